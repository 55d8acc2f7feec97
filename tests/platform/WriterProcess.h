#pragma once
// Drives the writer_process program from a test: a real second process that holds a temporary
// file of a file, or saves a compound file over and over until it is killed.

#include "platform/QvCompoundFile.h"
#include "tests/QvTestPaths.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

class WriterProcess {
public:
    explicit WriterProcess(const QStringList& args) {
        process_.start(QvTestPaths::program(QStringLiteral("qv_writer_process")), args);
    }
    ~WriterProcess() { kill(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // The next line of output without its line end; empty when none came within ms.
    QString readLine(int ms = 30000) {
        const QDeadlineTimer deadline(ms);
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
               process_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return process_.canReadLine() ? QString::fromLocal8Bit(process_.readLine()).trimmed() : QString();
    }
    // Reads up to the next line that is text, adding the lines read before it to skipped; false
    // when none came within ms.
    bool readUntil(const QString& text, QStringList& skipped, int ms = 30000) {
        const QDeadlineTimer deadline(ms);
        for (QString line = readLine(ms); !line.isEmpty(); line = readLine(int(deadline.remainingTime()))) {
            if (line == text)
                return true;
            skipped += line;
        }
        return false;
    }
    // Lets it run for ms, taking in what it writes meanwhile.
    void runFor(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(int(deadline.remainingTime()));
    }
    // SIGKILL, as a crash: the process never releases anything itself. Returns every line it wrote
    // that was not read yet.
    QStringList kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
        return QString::fromLocal8Bit(process_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

    // The content a save of version writes. Every stream tells its version, so a file mixing two
    // saves, or cut short, never reads as one version. Together about the size of a large profile.
    static constexpr int kStreams = 40;
    static QString streamName(int index) { return QStringLiteral("S%1").arg(index); }
    static QByteArray streamBytes(int version, int index) {
        QByteArray bytes = QByteArray::number(version) + ':' + QByteArray::number(index) + ':';
        bytes += QByteArray(64 * 1024, char('a' + (version * 7 + index) % 26));
        return bytes;
    }
    static void writeVersion(QvStorage& root, int version) {
        root.createStream(QStringLiteral("Version"))->write(QByteArray::number(version));
        for (int i = 0; i < kStreams; ++i)
            root.createStream(streamName(i))->write(streamBytes(version, i));
    }
    // The version the file says it holds; 0 for a file no save has written.
    static int versionOf(QvStorage& root) {
        if (!root.hasElement(QStringLiteral("Version")))
            return 0;
        return root.openStream(QStringLiteral("Version"), QvStorage::Access::ReadOnly)->content().toInt();
    }
    // True when every stream is the one a save of version wrote.
    static bool holdsVersion(QvStorage& root, int version) {
        for (int i = 0; i < kStreams; ++i) {
            if (!root.hasElement(streamName(i)) ||
                root.openStream(streamName(i), QvStorage::Access::ReadOnly)->content() != streamBytes(version, i))
                return false;
        }
        return true;
    }

private:
    QProcess process_;
};
