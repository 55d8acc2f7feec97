/*
 * Provides file operations that report failure as false rather than raising. It offers a
 * descriptor-based byte copy, a recursive copy and a no-replace rename behind ShellFileOperation,
 * trash moves in the desktop layout, and folder emptying and listing. Copies never replace an
 * existing name: freeTarget picks a " - Copy" variant instead. A trash move first claims a name by
 * creating its info file exclusively, then renames the path into files/, and removes the info file
 * again when the rename fails. Only CopyFileContents shows a message on failure.
 */
#include "model/store/QvShellOp.h"

#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of each read and write; the buffer lives on the stack.
constexpr qsizetype kCopyBlock = 2048;


// dst >= 0 means the destination is still open: it is closed and the partial file removed. Callers
// pass -1 when the destination was never opened or is already closed.
bool copyFailed(const QString& reason, int dst, const QString& destinationPath) {
    if (dst >= 0) {
        ::close(dst);
        ::unlink(QFile::encodeName(destinationPath).constData());
    }
    QvPrompter::current().showMessage(QStringLiteral("Unable to copy file: \r") + reason);
    return false;
}

// A free name in folder for a copy of fileName: "name - Copy.ext", then "name - Copy (2).ext", ...
QString collisionFreeName(const QString& folder, const QString& fileName) {
    // completeBaseName keeps all but the last suffix: "a.tar.gz" gives "a.tar - Copy.gz", then
    // "a.tar - Copy (2).gz". The loop has no upper bound.
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = folder + u'/' + base + QStringLiteral(" - Copy") +
                                  (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString freeTarget(const QString& target) {
    return QFileInfo::exists(target) ? collisionFreeName(QFileInfo(target).absolutePath(), QFileInfo(target).fileName())
                                     : target;
}

// Real folders are recreated with mkpath and copied entry by entry, hidden and system entries
// included. The first failure stops the walk and leaves what was already copied. Anything else
// goes to QFile::copy, which does not overwrite an existing target.
bool copyTree(const QString& source, const QString& target) {
    const QFileInfo info(source);
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir().mkpath(target))
            return false;
        const QDir dir(source);
        for (const QFileInfo& entry :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!copyTree(entry.filePath(), target + u'/' + entry.fileName()))
                return false;
        return true;
    }
    return QFile::copy(source, target);
}

bool shellCopy(const QStringList& paths, const QString& destination) {
    // Copies into a folder when the destination is an existing folder or several paths are given;
    // two paths to a missing "out" make "out" a folder. A single path to anything else goes to
    // that name, or to its " - Copy" variant.
    const bool intoFolder = QFileInfo(destination).isDir() || paths.size() > 1;
    if (intoFolder && !QDir().mkpath(destination))
        return false;
    for (const QString& path : paths) {
        // A missing source stops the copy; earlier copies stay in place.
        if (!QFileInfo::exists(path))
            return false;
        const QString target = intoFolder ? ShellCopyTarget(path, destination) : freeTarget(destination);
        if (!copyTree(path, target))
            return false;
    }
    return true;
}

}  // namespace

// lastIndexOf gives -1 when there is no '/', so mid(0) returns the whole text; "a/b.txt" gives
// "b.txt".
QString StripPath(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// "dir/a.tar.gz" gives "a.tar"; ".hidden" gives an empty title, as its dot is at index 0.
QString ExtractFileTitle(const QString& path) {
    const QString name = StripPath(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool CopyFileContents(const QString& sourcePath, const QString& destinationPath) {
    // When the source cannot be opened, nothing is created at the destination.
    const int src = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return copyFailed(QStringLiteral("%1: %2").arg(sourcePath, QvFiles::errnoText(errno)), -1, destinationPath);
    const int dst = ::open(QFile::encodeName(destinationPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (dst < 0) {
        const int err = errno;
        ::close(src);
        return copyFailed(QStringLiteral("%1: %2").arg(destinationPath, QvFiles::errnoText(err)), -1, destinationPath);
    }
    char block[kCopyBlock];
    for (;;) {
        const ssize_t n = ::read(src, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(src);
            return copyFailed(QStringLiteral("%1: %2").arg(sourcePath, QvFiles::errnoText(err)), dst, destinationPath);
        }
        if (n == 0)
            break;
        const ssize_t w = ::write(dst, block, size_t(n));
        if (w != n) {
            const int err = w < 0 ? errno : ENOSPC;  // a short write means the disk is full
            ::close(src);
            return copyFailed(QStringLiteral("%1: %2").arg(destinationPath, QvFiles::errnoText(err)), dst, destinationPath);
        }
    }
    ::close(src);
    // close can report a write error that write did not, so the result is checked and the
    // incomplete copy removed.
    if (::close(dst) != 0) {
        const int err = errno;
        ::unlink(QFile::encodeName(destinationPath).constData());
        return copyFailed(QStringLiteral("%1: %2").arg(destinationPath, QvFiles::errnoText(err)), -1, destinationPath);
    }
    return true;
}

// Empty paths or destination are refused. Every op other than Copy takes the rename path, which
// needs exactly one existing source.
bool ShellFileOperation(const QStringList& paths, QvShellOp op, const QString& destination) {
    if (paths.isEmpty() || destination.isEmpty())
        return false;
    if (op == QvShellOp::Copy)
        return shellCopy(paths, destination);
    if (paths.size() != 1 || !QFileInfo::exists(paths.first()))
        return false;
    return QvFiles::renameNoReplace(paths.first(), destination);
}

bool ShellCopyFiles(const QStringList& paths, const QString& destination) {
    if (destination.isEmpty())
        return false;
    return ShellFileOperation(paths, QvShellOp::Copy, destination);
}

bool ShellCopyFile(const QString& path, const QString& destination) {
    return ShellFileOperation({path}, QvShellOp::Copy, destination);
}

// The target keeps only the file's name, joined to folder and made absolute.
QString ShellCopyTarget(const QString& path, const QString& folder) {
    return freeTarget(QDir(folder).absoluteFilePath(QFileInfo(path).fileName()));
}

bool ShellRenameFile(const QString& path, const QString& destination) {
    return ShellFileOperation({path}, QvShellOp::Rename, destination);
}

namespace {

// The user's trash in the desktop's layout ("<data folder>/Trash"), when the data folder
// ($XDG_DATA_HOME, else ~/.local/share) exists and lies on the file system of path: a trashed
// path is renamed there, never copied. Empty otherwise: there is then no trash to use, and
// nothing is ever made in the working folder instead.
QString homeTrash(const QString& path) {
    // A relative XDG_DATA_HOME is ignored, as is an empty one.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    // lstat takes the device of the path itself, not of a link's target. Equal devices let the
    // trash move be a rename.
    struct stat dataStat {}, pathStat {};
    if (QDir::isRelativePath(data) || ::stat(QFile::encodeName(data).constData(), &dataStat) != 0 ||
        !S_ISDIR(dataStat.st_mode) || ::lstat(QFile::encodeName(path).constData(), &pathStat) != 0 ||
        dataStat.st_dev != pathStat.st_dev)
        return {};
    return QDir::cleanPath(data) + QStringLiteral("/Trash");
}

// Takes the name in trash/info for path's name (with ".2", ".3", ... when taken) by creating its
// ".trashinfo"; the name, or empty when no info file could be made.
QString takeTrashName(const QString& trash, const QString& path) {
    const QFileInfo info(path);
    // Path is percent-encoded with '/' kept; DeletionDate is local time without a zone.
    const QByteArray text = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(info.absoluteFilePath(), "/") +
                            "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + '\n';
    // Names 1 to 9999 are tried. O_EXCL makes claiming an info name atomic, so two processes never
    // get the same one.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? info.fileName() : info.fileName() + u'.' + QString::number(n);
        const QByteArray infoPath = QFile::encodeName(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        // The name also has to be free in files/. If it is not, the claimed info file is removed
        // and the next number is tried; a failed write gives up.
        if (written && !QFileInfo::exists(trash + QStringLiteral("/files/") + name))
            return name;
        ::unlink(infoPath.constData());
        if (!written)
            return {};
    }
    return {};
}

}  // namespace

bool RecyclePath(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // The path is cleaned and made absolute so the info file records a full path.
    const QString source = QFileInfo(QDir::cleanPath(path)).absoluteFilePath();
    const QString trash = homeTrash(source);
    if (trash.isEmpty())
        return false;
    // Trash, files and info are made with mode 0700 when missing; an existing one is accepted.
    for (const QString& folder : {trash, trash + QStringLiteral("/files"), trash + QStringLiteral("/info")})
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    const QString name = takeTrashName(trash, source);
    if (name.isEmpty())
        return false;
    if (QvFiles::renameNoReplace(source, trash + QStringLiteral("/files/") + name))
        return true;
    // Drops the claimed info file so the trash lists no entry without its file.
    QFile::remove(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
    return false;
}

bool RecycleFile(const QString& path) {
    const QFileInfo info(path);
    // Folders are refused here, although RecyclePath itself accepts them.
    if (!info.exists() || info.isDir())
        return false;
    return RecyclePath(info.absoluteFilePath());
}

void EmptyFolder(const QString& folder, bool recycle) {
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Sub-folders are emptied with EmptyFolderPlain, so their files are deleted even when
        // recycle is set, and the folders themselves stay. Links are never followed.
        if (entry.isDir() && !entry.isSymLink())
            EmptyFolderPlain(entry.filePath());
        else if (recycle && !entry.isSymLink())
            RecycleFile(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
}

void EmptyFolderPlain(const QString& folder) { EmptyFolder(folder, false); }

std::unique_ptr<QStringList> ListFiles(const QString& folder, const QString& mask) {
    const QDir dir(folder);
    // Null only when the folder is missing or unreadable; no match gives an empty list.
    if (!dir.exists() || !dir.isReadable())
        return nullptr;
    auto list = std::make_unique<QStringList>();
    // The mask is a single name filter; hidden files are included, and names are sorted without
    // case.
    const QFileInfoList entries =
        dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        list->append(entry.absoluteFilePath());
    return list;
}
