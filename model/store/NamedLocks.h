#pragma once
// Named locks that keep the running instances of the program apart: profile files while they are
// loaded, compacted or counted, the numbering of validation session folders, and each instance's
// own identifier.
//
// A named lock serialises across processes and across threads. It belongs to the thread that took
// it and is re-entrant: that thread may take it again without waiting, and every take needs one
// release from the same thread. Names that differ only in their backslashes are one lock. A lock
// whose holding process ended, also by a crash, is free again.
//
// Thread-safe. Across processes the lock is an flock on a file named after a hash of the name, in a
// folder private to the user; the file is removed at the last release, unless it is kept.

#include "platform/QvError.h"

#include <QString>

#include <utility>

// A lock that cannot be made or is released wrongly; the message names the lock and keeps the
// system's reason.
class QvLockError : public QvError {
public:
    explicit QvLockError(const QString& message, int sysErrno = 0) : QvError(message), errno_(sysErrno) {}
    int sysErrno() const { return errno_; }

private:
    int errno_;
};

// Takes the lock, waiting without limit.
void LockPath(const QString& name);
// Takes the lock, waiting at most ms milliseconds (0: no wait). False on time-out.
bool TryLockPath(const QString& name, int ms);
// Releases one take. Throws QvLockError when the calling thread does not hold the lock.
void UnlockPath(const QString& name);

// Releases one take of a lock when the scope ends; made right after the take succeeded.
class QvLockRelease {
public:
    explicit QvLockRelease(QString name) : name_(std::move(name)) {}
    ~QvLockRelease() { UnlockPath(name_); }
    QvLockRelease(const QvLockRelease&) = delete;
    QvLockRelease& operator=(const QvLockRelease&) = delete;

private:
    QString name_;
};

// 8 upper-case hex digits: the checksum of a new GUID in its braced 38-character form.
QString NewGuidCrcId();

namespace QvLocks {

// This process's identifier, made on first use. While an instance runs it holds the identifier as
// a named lock, so other instances can tell that its temporary files are still in use.
const QString& instanceId();
void holdInstanceLock();
void releaseInstanceLock();

// While kept, a lock's file stays open between this process's takes and is unlocked, not removed,
// at the last release: a lock taken for every message then makes and removes no file each time.
// A take checks that the file is still the one named (another process's last release removes it)
// and opens the name again when it is not. Ended as often as kept; the file is removed when the
// keeping ends, or at the last release when the lock is held then.
void keepFile(const QString& name);
void endKeepingFile(const QString& name);

// The folder of the lock files (exposed for diagnostics and tests).
QString folder();

}  // namespace QvLocks
