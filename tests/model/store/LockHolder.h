#pragma once
// Drives the lock_holder program from a test: a real second process that holds named locks or
// races for unique names.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include "tests/QvTestPaths.h"

class LockHolder {
public:
    explicit LockHolder(const QStringList& args) {
        process_.start(QvTestPaths::program(QStringLiteral("qv_lock_holder")), args);
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The next line of output without its line end; empty when none came within ms.
    QString readLine(int ms = 30000) {
        const QDeadlineTimer deadline(ms);
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
               process_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return process_.canReadLine() ? QString::fromLocal8Bit(process_.readLine()).trimmed() : QString();
    }
    // Every line it writes until it ends (at most ms).
    QStringList readToEnd(int ms = 60000) {
        process_.waitForFinished(ms);
        return QString::fromLocal8Bit(process_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    void writeLine(const QByteArray& line) {
        process_.write(line + '\n');
        process_.waitForBytesWritten(30000);
    }
    // Ends its input: a holder releases its lock and exits.
    bool finish(int ms = 30000) {
        process_.closeWriteChannel();
        return process_.waitForFinished(ms) && process_.exitCode() == 0;
    }
    // SIGKILL, as a crash: the process never releases anything itself.
    void kill() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(30000);
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    QProcess process_;
};

// The lock wait a test gives a profile operation while a LockHolder keeps the lock: long enough to
// show that the operation waited rather than gave up at once, short enough not to slow the suite.
// The product waits 5 seconds.
constexpr int kShortLockWaitMs = 200;
// What an operation given kShortLockWaitMs must at least have waited (timers may round down).
constexpr int kShortLockWaitFloorMs = kShortLockWaitMs * 9 / 10;

// What TryLockPath(name, 0) says in another process: "free" or "taken".
inline QString LockStateElsewhere(const QString& name) {
    LockHolder probe({QStringLiteral("try"), name});
    const QString state = probe.readLine();
    probe.finish();
    return state;
}
