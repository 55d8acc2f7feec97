#pragma once
// Whole-file writes that never leave a half-written file behind.

#include <QByteArray>
#include <QString>

namespace QvFiles {

// Writes bytes to path atomically: a temporary file in the same folder is written, flushed,
// fsynced and closed, then renamed over path and the folder fsynced. The new file keeps the mode
// bits of the file it replaces. On failure the temporary file is removed, path is left as it was,
// and a QvIoError names the step, the file and the system's reason.
// lockedFd: when non-null, the temporary file stays open and takes an exclusive flock before the
// rename, so that a lock held on the old file passes to the new one without a gap; the caller
// then owns the returned descriptor.
void writeFileAtomically(const QString& path, const QByteArray& bytes, int* lockedFd = nullptr);

// Renames without ever replacing an existing target; returns false (errno set) on failure.
bool renameNoReplace(const QString& from, const QString& to);

// The mode bits a new file gets from the process's umask (0666 less the umask).
unsigned defaultFileMode();
// Gives newFile the mode of the file it is about to replace, or defaultFileMode() when there is none.
void setModeOfReplacement(const QString& newFile, const QString& replaced);

// Text of an errno value.
QString errnoText(int err);

}  // namespace QvFiles
