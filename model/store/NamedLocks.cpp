#include "model/store/NamedLocks.h"

#include "model/text/ModelHelpers.h"

#include "model/store/Checksums.h"
#include "model/store/TempFiles.h"
#include "platform/QvFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;  // none: wait without limit

// The in-process side of a lock. An entry with count 0 is being taken by its owner, which is
// still waiting for the file lock; other threads wait for it as for a held lock.
struct Held {
    std::thread::id owner;
    int count = 0;
    int fd = -1;
    QByteArray filePath;
};

// A lock file kept open between this process's takes (QvLocks::keepFile). fd is -1 while a take
// uses it (the Held entry has it then) or before the first take.
struct Kept {
    int keepers = 0;
    int fd = -1;
    QByteArray filePath;
};

std::mutex tableMutex;
std::condition_variable tableChanged;
std::map<QString, Held> heldLocks;  // by normalised name, guarded by tableMutex
std::map<QString, Kept> keptFiles;  // by normalised name, guarded by tableMutex

QString normalisedName(const QString& name) {
    QString n = name;
    n.remove(u'\\');
    return n;
}

// The lock folder, checked once for the runtime folder it was made in: a lock is taken per
// message by the service, and checking and making the folder each time cost several system calls.
// fresh checks it again (the folder was removed since).
QByteArray lockFolder(bool fresh) {
    static std::mutex mutex;
    static QString runtime;
    static QByteArray folder;
    std::lock_guard guard(mutex);
    const QString now = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (fresh || folder.isEmpty() || now != runtime) {
        folder.clear();  // stays empty when the check throws, so that the next lock checks again
        folder = QFile::encodeName(QvLocks::folder());
        runtime = now;
    }
    return folder;
}

QByteArray lockFilePath(const QString& name, bool fresh) {
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    return lockFolder(fresh) + '/' + hash + ".lock";
}

[[noreturn]] void throwSystem(const QString& what, const QString& name, int err) {
    throw QvLockError(QStringLiteral("%1 for the lock \"%2\": %3").arg(what, name, QvFiles::errnoText(err)), err);
}

// 1 when the flock is taken, 0 at the deadline, -errno on a system failure.
int flockUntil(int fd, const Deadline& deadline) {
    if (!deadline) {
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                return -errno;
        return 1;
    }
    // flock has no time-out of its own: poll, with pauses growing to a fiftieth of a second.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 1;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return -errno;
        const auto now = Clock::now();
        if (now >= *deadline)
            return 0;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// The file at path is the one fd holds: the last holder removes the file before it lets go, and a
// lock won on a removed file is no lock.
bool isNamedFile(int fd, const QByteArray& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

// Takes the lock on a kept descriptor: 1 when it is held, 0 at the deadline, -1 when the file was
// removed or replaced since (the descriptor is then closed).
int lockKeptFile(const QString& displayName, int fd, const QByteArray& path, const Deadline& deadline) {
    const int got = flockUntil(fd, deadline);
    if (got < 0)
        throwSystem(QStringLiteral("Cannot lock the file %1").arg(QFile::decodeName(path)), displayName, -got);
    if (got == 0)
        return 0;
    if (isNamedFile(fd, path))
        return 1;
    ::close(fd);
    return -1;
}

// Takes the lock file at path; returns the descriptor that holds it, -1 at the deadline, or -2
// when the lock folder is gone.
int lockFile(const QString& displayName, const QByteArray& path, const Deadline& deadline) {
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOENT)
                return -2;
            throwSystem(QStringLiteral("Cannot open the lock file %1").arg(QFile::decodeName(path)), displayName, errno);
        }
        const int got = flockUntil(fd, deadline);
        if (got <= 0) {
            ::close(fd);
            if (got == 0)
                return -1;
            throwSystem(QStringLiteral("Cannot lock the file %1").arg(QFile::decodeName(path)), displayName, -got);
        }
        if (isNamedFile(fd, path))
            return fd;
        ::close(fd);  // removed by its last holder since it was opened: open the name again
    }
}

bool acquire(const QString& displayName, const Deadline& deadline) {
    const QString name = normalisedName(displayName);
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(tableMutex);
    for (;;) {
        const auto it = heldLocks.find(name);
        if (it == heldLocks.end())
            break;
        if (it->second.owner == self) {
            ++it->second.count;
            return true;
        }
        if (!deadline) {
            tableChanged.wait(guard);
        } else if (tableChanged.wait_until(guard, *deadline) == std::cv_status::timeout) {
            if (heldLocks.count(name) != 0)
                return false;
        }
    }
    heldLocks[name] = Held{self, 0, -1, {}};
    // A kept file is used by one take at a time: the Held entry just made keeps other threads out.
    int keptFd = -1;
    QByteArray keptPath;
    if (const auto kept = keptFiles.find(name); kept != keptFiles.end() && kept->second.fd >= 0) {
        keptFd = std::exchange(kept->second.fd, -1);
        keptPath = kept->second.filePath;
    }
    guard.unlock();

    const auto forget = [&] {
        guard.lock();
        heldLocks.erase(name);
        tableChanged.notify_all();
    };
    if (keptFd >= 0) {
        int got = -1;
        try {
            got = lockKeptFile(displayName, keptFd, keptPath, deadline);
        } catch (...) {
            ::close(keptFd);
            forget();
            throw;
        }
        if (got >= 0) {
            guard.lock();
            if (got == 0) {
                // The deadline: the file stays kept for the next take.
                if (const auto kept = keptFiles.find(name); kept != keptFiles.end())
                    kept->second.fd = keptFd;
                else
                    ::close(keptFd);
                heldLocks.erase(name);
                tableChanged.notify_all();
                return false;
            }
            Held& held = heldLocks[name];
            held.count = 1;
            held.fd = keptFd;
            held.filePath = keptPath;
            return true;
        }
        // Removed or replaced by another process's last release: the name is opened again below.
    }
    QByteArray path;
    int fd = -1;
    try {
        path = lockFilePath(name, false);
        fd = lockFile(displayName, path, deadline);
        if (fd == -2) {
            path = lockFilePath(name, true);
            fd = lockFile(displayName, path, deadline);
        }
        if (fd == -2)
            throwSystem(QStringLiteral("Cannot open the lock file %1").arg(QFile::decodeName(path)), displayName, ENOENT);
    } catch (...) {
        forget();
        throw;
    }
    if (fd < 0) {
        forget();
        return false;
    }
    guard.lock();
    Held& held = heldLocks[name];
    held.count = 1;
    held.fd = fd;
    held.filePath = path;
    return true;
}

}  // namespace

void QvLocks::keepFile(const QString& displayName) {
    std::lock_guard guard(tableMutex);
    ++keptFiles[normalisedName(displayName)].keepers;
}

void QvLocks::endKeepingFile(const QString& displayName) {
    std::lock_guard guard(tableMutex);
    const auto kept = keptFiles.find(normalisedName(displayName));
    if (kept == keptFiles.end() || --kept->second.keepers > 0)
        return;
    // Taken now, the file goes at its last release; free, it goes now, removed while locked as a
    // last release removes it. Held elsewhere, its holder removes it.
    if (const int fd = kept->second.fd; fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isNamedFile(fd, kept->second.filePath))
            ::unlink(kept->second.filePath.constData());
        ::close(fd);
    }
    keptFiles.erase(kept);
}

QString QvLocks::folder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    const bool runtimeUsable = !runtime.isEmpty() && ::stat(QFile::encodeName(runtime).constData(), &st) == 0 &&
                               S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                               ::access(QFile::encodeName(runtime).constData(), W_OK | X_OK) == 0;
    const QString folder = runtimeUsable ? runtime + QStringLiteral("/quorvane-locks")
                                         : QDir::tempPath() + QStringLiteral("/quorvane-locks-%1").arg(::geteuid());
    const QString reason = QvTempFiles::makePrivateFolder(folder);
    if (!reason.isEmpty())
        throw QvLockError(reason);
    return folder;
}

void LockPath(const QString& name) { acquire(name, std::nullopt); }

bool TryLockPath(const QString& name, int ms) {
    return acquire(name, Clock::now() + std::chrono::milliseconds(std::max(ms, 0)));
}

void UnlockPath(const QString& displayName) {
    const QString name = normalisedName(displayName);
    {
        std::lock_guard guard(tableMutex);
        const auto it = heldLocks.find(name);
        if (it == heldLocks.end())
            throw QvLockError(QStringLiteral("Cannot release the lock \"%1\": it is not held").arg(displayName));
        Held& held = it->second;
        if (held.owner != std::this_thread::get_id() || held.count == 0)
            throw QvLockError(
                QStringLiteral("Cannot release the lock \"%1\": another thread holds it").arg(displayName));
        if (--held.count > 0)
            return;
        if (const auto kept = keptFiles.find(name); kept != keptFiles.end()) {
            // Kept for the next take: unlocked, not removed.
            ::flock(held.fd, LOCK_UN);
            kept->second.fd = held.fd;
            kept->second.filePath = held.filePath;
        } else {
            // Removed while still locked, so that no other process can win the lock on a stale file.
            ::unlink(held.filePath.constData());
            ::close(held.fd);
        }
        heldLocks.erase(it);
    }
    tableChanged.notify_all();
}

QString NewGuidCrcId() {
    return QvChecksums::crc32Text(StringCrc32(QvIds::newBracedGuidText()));
}

const QString& QvLocks::instanceId() {
    static const QString id = NewGuidCrcId();
    return id;
}

void QvLocks::holdInstanceLock() { LockPath(QvLocks::instanceId()); }

void QvLocks::releaseInstanceLock() { UnlockPath(QvLocks::instanceId()); }
