#include "model/store/TempFiles.h"

#include "model/store/NamedLocks.h"
#include "model/store/QvShellOp.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// lstat: a dangling symbolic link takes a name as well as a file does.
bool nameTaken(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Takes prefix + n + suffix in folder for the first free n from `from` on; the file is created
// empty (0600) and its descriptor returned in fd when fd is given, else closed. taken: the n used.
QString reserveUnique(const QString& folder, const QString& prefix, const QString& suffix, qint64 from = 0,
                      qint64* taken = nullptr, int* fd = nullptr) {
    QString dir = folder.isEmpty() ? GetTempFolder() : withSlash(folder);
    if (!folder.isEmpty() && !QFileInfo(dir).isDir())
        QDir().mkpath(dir);  // a failure shows in the open below, with its reason
    QvFiles::countFileCalls(1);
    for (qint64 n = from;; ++n) {
        const QString name = prefix + QString::number(n) + suffix;
        // The bare name is also checked in the working folder, which keeps the numbering the
        // program always had when it runs from its temporary folder.
        QvFiles::countFileCalls(1);
        if (QFileInfo::exists(name))
            continue;
        const QString path = dir + name;
        QvFiles::countFileCalls(1);
        const int made = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (made >= 0) {
            if (fd)
                *fd = made;
            else
                ::close(made);
            QvFiles::countFileCalls(fd ? 0 : 1);
            if (taken)
                *taken = n;
            return path;
        }
        if (errno == EEXIST)
            continue;
        const int err = errno;
        throw QvIoError(QStringLiteral("Cannot create the temporary file %1: %2").arg(path, QvFiles::errnoText(err)),
                        err);
    }
}

// Canonical forms of the folders whose files a purge may delete; missing folders are left out.
QStringList ownRoots(const QStringList& ownFolders) {
    QStringList roots;
    for (const QString& folder : ownFolders + QStringList{GetTempFolder()}) {
        const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            roots.append(canonical == u'/' ? canonical : canonical + u'/');
    }
    return roots;
}

enum class Purge { Keep, Drop };

// The canonical path of an existing file inside one of the own folders; empty otherwise.
QString ownFile(const QString& path, const QStringList& roots) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const bool own = !canonical.isEmpty() && std::any_of(roots.begin(), roots.end(), [&](const QString& root) {
        return canonical.startsWith(root);
    });
    return own ? canonical : QString();
}

// One entry: "<owner>=<path>" or a bare path without owner. Drop when the file is gone or was
// deleted, and when it lies outside the own folders (it is never ours to delete); Keep while its
// owner runs or when the deletion failed, so that a later purge tries again.
Purge purgeEntry(const QString& entry, const QStringList& roots) {
    const qsizetype eq = entry.indexOf(u'=');
    QString path = eq < 0 ? QString() : entry.mid(eq + 1).section(u'=', 0, 0);
    const bool bare = path.isEmpty();
    if (bare)
        path = entry;
    if (!QFileInfo::exists(path))
        return Purge::Drop;
    const QString canonical = ownFile(path, roots);
    if (canonical.isEmpty())
        return Purge::Drop;
    if (bare)
        return QFile::remove(canonical) ? Purge::Drop : Purge::Keep;
    // The owner's identifier is free when that instance no longer runs; it is also ours to take
    // again when the owner is this instance.
    const QString owner = entry.left(eq);
    if (!TryLockPath(owner, 0))
        return Purge::Keep;
    QvLockRelease release(owner);
    return QFile::remove(canonical) ? Purge::Drop : Purge::Keep;
}

// Treats the entries from the last to the first, removing those that are done with.
void purgeList(QStringList& entries, const QStringList& roots) {
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (purgeEntry(entries.at(i), roots) == Purge::Drop)
            entries.removeAt(i);
}

}  // namespace

QString QvTempFiles::makePrivateFolder(const QString& folder) {
    const QByteArray p = QFile::encodeName(folder);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("Cannot create the folder %1: %2").arg(folder, QvFiles::errnoText(errno));
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0)
        return QStringLiteral("Cannot examine the folder %1: %2").arg(folder, QvFiles::errnoText(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("The folder %1 is a symbolic link; expected a folder of our own").arg(folder);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("The folder %1 belongs to user %2; expected user %3")
            .arg(folder)
            .arg(st.st_uid)
            .arg(::geteuid());
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return QStringLiteral("Cannot make the folder %1 private: %2").arg(folder, QvFiles::errnoText(errno));
    return {};
}

QString GetTempFolder() {
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty())
        base = qEnvironmentVariable("TMP");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    base = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    struct stat st {};
    if (::stat(QFile::encodeName(base).constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(base).absolutePath());
        ::mkdir(QFile::encodeName(base).constData(), 0700);
    }
    const int err = ::stat(QFile::encodeName(base).constData(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (err != 0)
        throw QvIoError(QStringLiteral("Cannot use the temporary folder %1: %2").arg(base, QvFiles::errnoText(err)), err);
    if (st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return withSlash(base);
    const QString own = withSlash(base) + QStringLiteral("quorvane-%1").arg(::geteuid());
    const QString reason = QvTempFiles::makePrivateFolder(own);
    if (!reason.isEmpty())
        throw QvIoError(reason);
    return own + u'/';
}

QString UniqueTempFileName(const QString& folder, const QString& prefix) {
    return reserveUnique(folder, prefix, QStringLiteral(".tmp"));
}

QString UniqueTempFileNameExt(const QString& folder, const QString& prefix, const QString& ext) {
    return reserveUnique(folder, prefix, u'.' + ext);
}

QString QvTempFiles::takeNextTempFile(const QString& folder, const QString& prefix, qint64& next, int& fd) {
    qint64 taken = 0;
    const QString path = reserveUnique(folder, prefix, QStringLiteral(".tmp"), next, &taken, &fd);
    next = taken + 1;
    return path;
}

QString UniqueFileName(const QString& path) {
    if (!nameTaken(path))
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash)
        dot = path.size();
    const QString stem = path.left(dot);
    const QString ext = path.mid(dot);
    for (qint64 n = 1;; ++n) {
        const QString candidate = stem + u'_' + QString::number(n) + ext;
        if (!nameTaken(candidate))
            return candidate;
    }
}

QString UniqueFolderName(const QString& folder, const QString& prefix) {
    const QString dir = folder.isEmpty() ? GetTempFolder() : withSlash(folder);
    // A file of the name takes it as well: no folder could be made there.
    for (qint64 n = 0;; ++n) {
        const QString candidate = dir + prefix + QString::number(n);
        if (!nameTaken(candidate))
            return candidate;
    }
}

QString NewValidationSessionFolder(const QString& projectsFolder) {
    const QString parent = projectsFolder + QStringLiteral("--MsgValSessions");
    QDir().mkdir(parent);
    const QString lockName = QStringLiteral("LockVSF");
    LockPath(lockName);
    QvLockRelease release(lockName);
    // The lock orders the instances of this program; mkdir's EEXIST keeps anyone else that makes
    // folders here from sharing one with us.
    for (;;) {
        const QString path = UniqueFolderName(parent + u'/', QStringLiteral("ValidationSession"));
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0 || errno != EEXIST)
            return path;
    }
}

QString PrepareSessionSubfolder(const QString& sessionFolder, const QString& name) {
    const QString path = withSlash(sessionFolder) + name;
    if (QFileInfo(path).isDir())
        EmptyFolder(path, true);
    else
        QDir().mkpath(path);
    return path;
}

void RecordTempFile(QString& tempFileList, const QString& tempFileFile, const QString& path) {
    QStringList entries = QvText::fromCommaText(tempFileList);
    entries.append(QvLocks::instanceId() + u'=' + path);
    tempFileList = QvText::commaText(entries);
    if (!tempFileFile.isEmpty())
        QvFiles::writeTextLines(tempFileFile, entries);
}

void PurgeOrphanTempFiles(QString& tempFileList, const QString& tempFileFile, const QStringList& ownFolders) {
    const QStringList roots = ownRoots(ownFolders);
    if (!tempFileFile.isEmpty() && QFileInfo::exists(tempFileFile)) {
        QStringList lines = QvFiles::readTextLines(tempFileFile);
        purgeList(lines, roots);
        QvFiles::writeTextLines(tempFileFile, lines);
    }
    QStringList entries = QvText::fromCommaText(tempFileList);
    purgeList(entries, roots);
    tempFileList = QvText::commaText(entries);
    if (!tempFileFile.isEmpty())
        QvFiles::writeTextLines(tempFileFile, entries);
}

void QvTempFiles::ensureTempFileFile(QString& tempFileFile, const QString& tempFileList, const QString& homeDir) {
    if (!tempFileFile.isEmpty() && QFileInfo::exists(tempFileFile))
        return;
    tempFileFile = UniqueTempFileName(homeDir, QStringLiteral("QVNtmplist"));
    QvFiles::writeTextLines(tempFileFile, QvText::fromCommaText(tempFileList));
}

void QvTempFiles::removeEmptyListFile(const QString& tempFileFile, const QString& tempFileList) {
    if (tempFileFile.isEmpty() || !QvText::fromCommaText(tempFileList).isEmpty() || !QFileInfo::exists(tempFileFile))
        return;
    // Another running instance may have written its entries here since; those are kept.
    if (QvFiles::readTextLines(tempFileFile).isEmpty())
        QFile::remove(tempFileFile);
}
