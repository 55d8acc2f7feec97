#pragma once
// File-system operations used by many windows: byte copy, copy and rename that never overwrite,
// the desktop trash, emptying a folder and listing files. None of them raises: failures are false.

#include <QString>
#include <QStringList>

#include <memory>

enum class QvShellOp { Copy = 2, Rename = 4 };

// The text after the last path separator; the whole text when there is none.
QString StripPath(const QString& path);
// StripPath, cut before the last "." when there is one.
QString ExtractFileTitle(const QString& path);

// Byte-for-byte copy in blocks of 2048 bytes; the destination is created or truncated. Any error,
// a short write (a full disk) included, shows "Unable to copy file: " CR and the reason, removes
// the partial copy and returns false.
bool CopyFileContents(const QString& sourcePath, const QString& destinationPath);

// Copy: every path (file or folder) into the destination folder, or to the destination name for a
// single path; a name already taken there gets " - Copy" (and a number) instead of being replaced.
// Rename: the single path to the destination name, refused when that name exists.
bool ShellFileOperation(const QStringList& paths, QvShellOp op, const QString& destination);
bool ShellCopyFiles(const QStringList& paths, const QString& destination);  // false for an empty destination
bool ShellCopyFile(const QString& path, const QString& destination);
// Where ShellCopyFile(path, folder) puts its copy: the file's name in folder, or its " - Copy"
// name when that is taken.
QString ShellCopyTarget(const QString& path, const QString& folder);
bool ShellRenameFile(const QString& path, const QString& destination);

// Moves a file or folder to the desktop trash (the user's data folder's "Trash", with its info
// file), silently; false on any failure, and when there is no trash to use: no data folder
// (a service account) or one on another file system. Nothing is ever written elsewhere.
bool RecyclePath(const QString& path);
// RecyclePath for the full path of an existing file; false when the file does not exist.
bool RecycleFile(const QString& path);
// Deletes (or with recycle, trashes) every file of the folder; sub-folders are emptied, not
// removed. Symbolic links are removed as links, never followed.
void EmptyFolder(const QString& folder, bool recycle);
void EmptyFolderPlain(const QString& folder);

// Full paths of the files in folder whose names match the mask (wildcards, without case), sorted
// by name; null when the folder cannot be read.
std::unique_ptr<QStringList> ListFiles(const QString& folder, const QString& mask);
