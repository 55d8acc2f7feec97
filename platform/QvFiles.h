#pragma once
// Whole-file writes that never leave a half-written file behind, and text files as lines.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QvFiles {

// Writes all of bytes to fd, retrying short writes; throws QvIoError naming path on failure.
void writeAll(int fd, const QByteArray& bytes, const QString& path);
// fsync of a folder, for new names in it; false when it could not be opened or synced.
bool syncFolder(const QString& folder);

// Writes bytes to path atomically: leftover temporaries of path are removed, then a new held
// temporary file in the same folder is written, flushed, fsynced and closed, renamed over path and
// the folder fsynced. The new file keeps the mode bits of the file it replaces. On failure the
// temporary file is removed, path is left as it was, and a QvIoError names the step, the file and
// the system's reason.
// lockedFd: when non-null, the temporary file stays open with its exclusive flock, so that a lock
// held on the old file passes to the new one without a gap; the caller then owns the returned
// descriptor.
void writeFileAtomically(const QString& path, const QByteArray& bytes, int* lockedFd = nullptr);

// Temporary files of a file are named "." + its name + "." + 1 to 8 lower-case hex digits + ".tmp"
// and lie beside it. Each is held with an exclusive flock from the moment it exists until it has been renamed
// into place or removed; the lock ends with the process, so a temporary that no process holds is the
// leftover of a write that was killed or crashed.

// Creates a new temporary file of path, open read/write and held; the caller owns the descriptor
// (closing it ends the hold). -1 with errno set on failure.
int createHeldTemporary(const QString& path, QString& tmpPath);
// True when fileName (without folder) is a temporary of the file named name, or a temporary of one
// of its temporaries (a temporary file that was itself written atomically).
bool isTemporaryOf(const QString& fileName, const QString& name);
// Removes the temporaries of path that no process holds (regular files only: a link or a folder of
// that name is kept). Nothing else is ever removed; a leftover that cannot be removed stays for the
// next time, without a failure.
void removeLeftoverTemporaries(const QString& path);

// Renames without ever replacing an existing target; returns false (errno set) on failure.
bool renameNoReplace(const QString& from, const QString& to);

// The mode bits a new file gets from the process's umask (0666 less the umask).
unsigned defaultFileMode();
// Gives newFile the mode of the file it is about to replace, or defaultFileMode() when there is none.
void setModeOfReplacement(const QString& newFile, const QString& replaced);

// The file-system calls made through these helpers and the temporary-name functions (probes,
// opens, writes, renames, directory entries read), and apart from them the fsyncs, since the
// process started: a session's cost per message is read from their growth. Thread-safe.
struct QvFileCalls {
    qint64 calls = 0;
    qint64 syncs = 0;
};
QvFileCalls fileCalls();
void countFileCalls(qint64 calls, qint64 syncs = 0);

// Text of an errno value.
QString errnoText(int err);

// A text file as a list of lines (8-bit text; CR, LF or CR LF end a line). Throws QvIoError when
// the file cannot be read.
QStringList readTextLines(const QString& path);
// Writes the lines, each followed by CR LF, atomically. Throws QvIoError naming the step that failed.
void writeTextLines(const QString& path, const QStringList& lines);

}  // namespace QvFiles
