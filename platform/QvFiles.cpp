#include "platform/QvFiles.h"

#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QvFiles {
namespace {

std::atomic<qint64> callsMade{0};
std::atomic<qint64> syncsMade{0};

[[noreturn]] void fail(const QString& step, const QString& path, int err) {
    throw QvIoError(QStringLiteral("Cannot %1 \"%2\": %3").arg(step, path, errnoText(err)), err);
}

// True when fd is the file that name names now.
bool namesSameFile(int fd, const QByteArray& name) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// Strips one ".<x>.<hex>.tmp" from name, leaving x; false when name has another form.
bool stripTemporarySuffix(QStringView& name) {
    if (!name.startsWith(u'.') || !name.endsWith(u".tmp"))
        return false;
    const QStringView inner = name.sliced(1, name.size() - 5);
    const qsizetype dot = inner.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView hex = inner.sliced(dot + 1);
    if (hex.isEmpty() || hex.size() > 8)
        return false;
    for (QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    name = inner.first(dot);
    return true;
}

// Removes the file when it is a regular file that no process holds. The flock taken here is what
// keeps a live writer's temporary: the writer holds it from the moment the file exists.
void removeIfUnheld(const QByteArray& file) {
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesSameFile(fd, file))
        ::unlink(file.constData());
    ::close(fd);
}

}  // namespace

QvFileCalls fileCalls() { return {callsMade.load(), syncsMade.load()}; }

void countFileCalls(qint64 calls, qint64 syncs) {
    callsMade += calls;
    syncsMade += syncs;
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        countFileCalls(1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("write"), path, errno);
        }
        if (n == 0)
            fail(QStringLiteral("write"), path, ENOSPC);
        p += n;
        left -= n;
    }
}

bool syncFolder(const QString& folder) {
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return false;
    const bool synced = ::fsync(dfd) == 0;
    ::close(dfd);
    countFileCalls(2, 1);  // the folder's open and close, and its fsync
    return synced;
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int createHeldTemporary(const QString& path, QString& tmpPath) {
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                  QString::number(QRandomGenerator::global()->generate(), 16) + QStringLiteral(".tmp");
        const QByteArray name = QFile::encodeName(tmpPath);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        countFileCalls(2);  // the open and the flock
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const int err = errno;
        if (locked && namesSameFile(fd, name))
            return fd;
        ::close(fd);
        if (!locked && err != EWOULDBLOCK) {
            ::unlink(name.constData());
            errno = err;
            return -1;
        }
        // A sweep took the new file for a leftover in the moment before our lock: it removes the
        // file (or has removed it), and another name is tried.
    }
    errno = EEXIST;
    return -1;
}

bool isTemporaryOf(const QString& fileName, const QString& name) {
    QStringView rest(fileName);
    while (rest.size() > name.size() && stripTemporarySuffix(rest))
        if (rest == name)
            return true;
    return false;
}

void removeLeftoverTemporaries(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    countFileCalls(1 + entries.size());
    for (const QString& entry : entries)
        if (isTemporaryOf(entry, name))
            removeIfUnheld(QFile::encodeName(folder + u'/' + entry));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, int* lockedFd) {
    removeLeftoverTemporaries(path);
    QString tmpPath;
    const int fd = createHeldTemporary(path, tmpPath);
    if (fd < 0)
        fail(QStringLiteral("create a temporary file for"), path, errno);
    try {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
            fail(QStringLiteral("set the mode of"), tmpPath, errno);
        writeAll(fd, bytes, tmpPath);
        countFileCalls(1, 1);  // the mode's stat, and the fsync
        if (::fsync(fd) != 0)
            fail(QStringLiteral("flush"), tmpPath, errno);
        countFileCalls(1);
        if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0)
            fail(QStringLiteral("rename the temporary file over"), path, errno);
    } catch (...) {
        ::unlink(QFile::encodeName(tmpPath).constData());  // while still held, so no sweep and no new write meets the name
        ::close(fd);
        throw;
    }
    // The rename has happened; a folder that cannot be synced is not worth a failure.
    syncFolder(QFileInfo(path).absolutePath());
    if (lockedFd) {
        *lockedFd = fd;
    } else if (::close(fd) != 0) {
        fail(QStringLiteral("close"), path, errno);
    }
}

unsigned defaultFileMode() {
    // The umask can only be read without changing it through the process status.
    QFile status(QStringLiteral("/proc/self/status"));
    unsigned mask = 022;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                mask = line.mid(6).trimmed().toUInt(nullptr, 8);
    }
    return 0666 & ~mask;
}

void setModeOfReplacement(const QString& newFile, const QString& replaced) {
    struct stat st {};
    const unsigned mode = ::stat(QFile::encodeName(replaced).constData(), &st) == 0 ? (st.st_mode & 07777) : defaultFileMode();
    ::chmod(QFile::encodeName(newFile).constData(), mode);
}

bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag: a hard link fails on an existing target.
    struct stat st {};
    if (::lstat(f.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        if (::access(t.constData(), F_OK) == 0) {
            errno = EEXIST;
            return false;
        }
        return ::rename(f.constData(), t.constData()) == 0;
    }
    if (::link(f.constData(), t.constData()) != 0)
        return false;
    ::unlink(f.constData());
    return true;
}

QStringList readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return QvText::splitLines(QvText::fromWin1252(file.readAll()));
}

void writeTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += QvText::toWin1252(line) + "\r\n";
    writeFileAtomically(path, bytes);
}

}  // namespace QvFiles
