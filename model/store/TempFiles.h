#pragma once
// Temporary files and folders: unique names, the numbered session folders of the validation
// service, and the registry that lets a later instance delete the temporary files of one that
// ended or crashed.
//
// Folders returned end with "/". Failures to make a temporary file or folder raise QvIoError with
// the path and the system's reason, unless a function says otherwise.

#include <QString>
#include <QStringList>

namespace QvTempFiles {

// Creates folder (one level, mode 0700) when missing and checks that it is a real folder (not a
// symbolic link) of the current user; group and other bits are taken away. Returns an empty text
// when the folder is usable, else the reason, naming the folder.
QString makePrivateFolder(const QString& folder);

}  // namespace QvTempFiles

// The temporary folder: TEMP, else TMP, else /tmp, created with its parents when missing. When
// that folder is shared (not ours, or writable by group or others, as /tmp is), the result is our
// private sub-folder "quorvane-<uid>" in it, so no other user can plant or read our files there.
QString GetTempFolder();

// folder + prefix + n + ".tmp" for the first free n from 0. The file is created empty before the
// name is returned, so that no other process or thread gets the same name. An empty folder means
// GetTempFolder(); a missing folder is created with its parents.
QString UniqueTempFileName(const QString& folder, const QString& prefix);
// As UniqueTempFileName, with "." + ext instead of ".tmp".
QString UniqueTempFileNameExt(const QString& folder, const QString& prefix, const QString& ext);
namespace QvTempFiles {

// UniqueTempFileName for a caller that never deletes the files it names, so that the first free
// number is never below the one after its last: numbers are tried from next on (O_EXCL still
// skips a name someone else took), and next becomes the number after the one taken. The file is
// created empty (mode 0600) and left open for writing: fd is the caller's.
QString takeNextTempFile(const QString& folder, const QString& prefix, qint64& next, int& fd);

}  // namespace QvTempFiles

// path itself when nothing has that name, else folder/name_N.ext for the first free N from 1.
// Nothing is created.
QString UniqueFileName(const QString& path);
// folder + prefix + N for the first N from 0 that nothing has taken; the folder is not created.
QString UniqueFolderName(const QString& folder, const QString& prefix);

// Creates and returns <projectsFolder>--MsgValSessions/ValidationSession<N> for a new N.
// projectsFolder ends with "/". Folder creation is not checked: a folder that could not be made
// shows up when the first file is written into it.
QString NewValidationSessionFolder(const QString& projectsFolder);
// sessionFolder/name, emptied to the trash when it exists, else created with its parents.
QString PrepareSessionSubfolder(const QString& sessionFolder, const QString& name);

// The registry of temporary files is kept in two settings values: tempFileList, the entries
// "<instance id>=<path>" as comma text, and tempFileFile, the path of a text file with the same
// entries one per line, rewritten at every change so that the entries outlive a crash.

// Registers a temporary file of this instance.
void RecordTempFile(QString& tempFileList, const QString& tempFileFile, const QString& path);
// Deletes the registered files whose owner no longer runs or is this instance, and drops their
// entries; an entry without owner ("path" alone) is deleted at once. A file is only ever deleted
// when it lies inside one of ownFolders or GetTempFolder(); an entry naming a file anywhere else
// is dropped and the file left alone. A file that cannot be deleted keeps its entry.
void PurgeOrphanTempFiles(QString& tempFileList, const QString& tempFileFile, const QStringList& ownFolders);

namespace QvTempFiles {

// When tempFileFile names no existing file: names a new one in homeDir and writes the entries of
// tempFileList into it.
void ensureTempFileFile(QString& tempFileFile, const QString& tempFileList, const QString& homeDir);
// At the end of an instance: deletes the file named by tempFileFile when it holds no entry and
// tempFileList has none either. The next start names a new one.
void removeEmptyListFile(const QString& tempFileFile, const QString& tempFileList);

}  // namespace QvTempFiles
