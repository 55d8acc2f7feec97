#include "model/store/NamedLocks.h"

#include "tests/EnvOverride.h"
#include "tests/model/store/LockHolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// ctest runs test cases side by side: every case locks names of its own.
QString uniqueName(const char* what) { return QStringLiteral("qvtest-%1-%2").arg(QLatin1String(what), NewGuidCrcId()); }

const QString kFree = QStringLiteral("free");
const QString kTaken = QStringLiteral("taken");

}  // namespace

TEST(NamedLocks, HeldByAnotherProcessUntilThatProcessIsKilled) {
    const QString name = uniqueName("killed");
    LockHolder holder({QStringLiteral("hold"), name});
    ASSERT_EQ(holder.readLine(), QStringLiteral("held")) << holder.errors().toStdString();

    EXPECT_FALSE(TryLockPath(name, 0));
    EXPECT_FALSE(TryLockPath(name, 50));  // the time-out path, not only the single test

    holder.kill();
    ASSERT_TRUE(TryLockPath(name, 0));  // a crashed holder leaves the lock free
    EXPECT_EQ(LockStateElsewhere(name), kTaken);
    UnlockPath(name);
    EXPECT_EQ(LockStateElsewhere(name), kFree);
}

TEST(NamedLocks, HolderThatEndsNormallyReleasesIt) {
    const QString name = uniqueName("finished");
    LockHolder holder({QStringLiteral("hold"), name});
    ASSERT_EQ(holder.readLine(), QStringLiteral("held"));
    EXPECT_FALSE(TryLockPath(name, 0));
    ASSERT_TRUE(holder.finish());
    ASSERT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
}

TEST(NamedLocks, TakenTwiceByOneThreadNeedsTwoReleases) {
    const QString name = uniqueName("twice");
    LockPath(name);
    LockPath(name);  // re-entrant: would block for ever if it were not
    EXPECT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
    UnlockPath(name);
    EXPECT_EQ(LockStateElsewhere(name), kTaken);  // one take is still held
    UnlockPath(name);
    EXPECT_EQ(LockStateElsewhere(name), kFree);
    EXPECT_THROW(UnlockPath(name), QvLockError);  // one release too many
}

TEST(NamedLocks, NamesDifferingOnlyInBackslashesAreOneLock) {
    const QString id = NewGuidCrcId();
    const QString withSlashes = QStringLiteral("C:\\%1\\b.qvn").arg(id);
    const QString without = QStringLiteral("C:%1b.qvn").arg(id);
    LockPath(withSlashes);
    EXPECT_EQ(LockStateElsewhere(without), kTaken);
    EXPECT_TRUE(TryLockPath(without, 0));  // the same lock, taken again by its holder
    UnlockPath(without);
    UnlockPath(withSlashes);
    EXPECT_EQ(LockStateElsewhere(without), kFree);
}

TEST(NamedLocks, AnotherThreadWaitsAsAnotherProcessWould) {
    const QString name = uniqueName("thread");
    LockPath(name);
    bool tookAtOnce = true;
    bool releaseRefused = false;
    std::thread([&] {
        tookAtOnce = TryLockPath(name, 0);
        try {
            UnlockPath(name);
        } catch (const QvLockError& e) {
            releaseRefused = e.message().contains(name);
        }
    }).join();
    EXPECT_FALSE(tookAtOnce);
    EXPECT_TRUE(releaseRefused);

    // A waiting thread gets the lock once this thread lets go, whichever comes first.
    bool tookAfterWait = false;
    std::thread waiter([&] {
        tookAfterWait = TryLockPath(name, 60000);
        if (tookAfterWait)
            UnlockPath(name);
    });
    UnlockPath(name);
    waiter.join();
    EXPECT_TRUE(tookAfterWait);
    EXPECT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
}

TEST(NamedLocks, ReleaseOfALockNobodyHoldsThrows) {
    const QString name = uniqueName("none");
    try {
        UnlockPath(name);
        FAIL() << "no exception";
    } catch (const QvLockError& e) {
        EXPECT_TRUE(e.message().contains(name)) << e.what();
    }
}

TEST(NamedLocks, LockFolderIsPrivate) {
    const QString name = uniqueName("folder");
    LockPath(name);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(QvLocks::folder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
    UnlockPath(name);
}

TEST(NamedLocks, RefusesALockFolderThatIsASymbolicLink) {
    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.filePath(QStringLiteral("quorvane-locks"))));
    const QString name = uniqueName("symlink");
    {
        const EnvOverride inRuntime("XDG_RUNTIME_DIR", runtime.path());
        EXPECT_THROW(LockPath(name), QvLockError);
    }
    // The failed take left nothing behind: the name is free to take normally.
    ASSERT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
}

TEST(NamedLocks, ALockFolderRemovedBetweenLocksIsMadeAgain) {
    // A runtime folder of the test's own: other test processes share the usual lock folder.
    QTemporaryDir runtime;
    const EnvOverride inRuntime("XDG_RUNTIME_DIR", runtime.path());
    const QString name = uniqueName("removed");
    ASSERT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
    ASSERT_TRUE(QDir(runtime.filePath(QStringLiteral("quorvane-locks"))).removeRecursively());
    EXPECT_TRUE(TryLockPath(name, 0));
    EXPECT_EQ(LockStateElsewhere(name), kTaken);
    UnlockPath(name);
    EXPECT_EQ(LockStateElsewhere(name), kFree);
}

namespace {

// The file a lock is held on, named as the locks name it.
QString lockFileOf(const QString& name) {
    return QvLocks::folder() + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".lock");
}

}  // namespace

// A kept file outlives our releases, and the lock stays one lock with other processes: one that
// takes it between our takes removes the file at its release, and our next take holds the file
// made again, not the removed one.
TEST(NamedLocks, AKeptFileStaysOneLockWithOtherProcesses) {
    const QString name = uniqueName("kept");
    QvLocks::keepFile(name);
    ASSERT_TRUE(TryLockPath(name, 0));
    UnlockPath(name);
    EXPECT_TRUE(QFile::exists(lockFileOf(name)));

    EXPECT_EQ(LockStateElsewhere(name), kFree);
    EXPECT_FALSE(QFile::exists(lockFileOf(name)));  // removed by the other process's release
    ASSERT_TRUE(TryLockPath(name, 0));
    EXPECT_EQ(LockStateElsewhere(name), kTaken);
    UnlockPath(name);

    {
        LockHolder holder({QStringLiteral("hold"), name});
        ASSERT_EQ(holder.readLine(), QStringLiteral("held")) << holder.errors().toStdString();
        EXPECT_FALSE(TryLockPath(name, 0));
        EXPECT_FALSE(TryLockPath(name, 30));
        ASSERT_TRUE(holder.finish());
    }
    ASSERT_TRUE(TryLockPath(name, 0));
    EXPECT_EQ(LockStateElsewhere(name), kTaken);
    UnlockPath(name);

    QvLocks::endKeepingFile(name);
    EXPECT_FALSE(QFile::exists(lockFileOf(name)));
    EXPECT_EQ(LockStateElsewhere(name), kFree);
}

// Keeping that ends while the lock is held leaves the removal to the last release.
TEST(NamedLocks, KeepingEndedWhileHeldRemovesTheFileAtTheLastRelease) {
    const QString name = uniqueName("kept-held");
    QvLocks::keepFile(name);
    QvLocks::keepFile(name);
    ASSERT_TRUE(TryLockPath(name, 0));
    QvLocks::endKeepingFile(name);
    QvLocks::endKeepingFile(name);
    EXPECT_TRUE(QFile::exists(lockFileOf(name)));
    EXPECT_EQ(LockStateElsewhere(name), kTaken);
    UnlockPath(name);
    EXPECT_FALSE(QFile::exists(lockFileOf(name)));
}

TEST(NamedLocks, InstanceIdentifierIsHeldAsALock) {
    const QRegularExpression eightHex(QStringLiteral("^[0-9A-F]{8}$"));
    EXPECT_TRUE(eightHex.match(NewGuidCrcId()).hasMatch());
    EXPECT_NE(NewGuidCrcId(), NewGuidCrcId());
    EXPECT_TRUE(eightHex.match(QvLocks::instanceId()).hasMatch());
    EXPECT_EQ(&QvLocks::instanceId(), &QvLocks::instanceId());

    EXPECT_EQ(LockStateElsewhere(QvLocks::instanceId()), kFree);
    QvLocks::holdInstanceLock();
    EXPECT_EQ(LockStateElsewhere(QvLocks::instanceId()), kTaken);
    EXPECT_TRUE(TryLockPath(QvLocks::instanceId(), 0));  // within the instance it succeeds
    UnlockPath(QvLocks::instanceId());
    QvLocks::releaseInstanceLock();
    EXPECT_EQ(LockStateElsewhere(QvLocks::instanceId()), kFree);
}
