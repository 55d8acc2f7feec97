// The session files as a user keeps them, over a whole session: the shipped sample profile,
// "Save session files" on, one sender awaiting each reply, 3,000 messages that each fail twice (so
// each writes a validation report). The file-system calls and fsyncs of the last 100 messages are
// those of the first 100.

#include "platform/QvFiles.h"
#include "tests/QvTestPaths.h"
#include "tests/messaging/service/ValidationServiceFixture.h"

#include <QFile>

namespace {

// The sample without EVN and PV1: two required segments missing, two findings, one report.
QByteArray failingSample(int number) {
    const QList<QByteArray> segments = sampleAdtA01(QStringLiteral("S%1").arg(number)).split('\r');
    return segments.at(0) + '\r' + segments.at(2) + '\r';
}

TEST_F(ValidationServiceTest, SessionFilesCostTheSameForTheLastMessagesAsForTheFirst) {
    const QString sample = projects + kSampleProfileName;
    ASSERT_TRUE(QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/") + kSampleProfileName, sample));
    setup.ProfileFile = sample;
    setup.Options.SaveSessionFiles = true;
    ASSERT_TRUE(start());
    constexpr int kMessages = 3000, kWindow = 100;
    QvFiles::QvFileCalls first, last;
    for (int i = 1; i <= kMessages; ++i) {
        const QvFiles::QvFileCalls before = QvFiles::fileCalls();
        const QByteArray reply = send(failingSample(i));
        ASSERT_TRUE(reply.contains("MSA|CE|S" + QByteArray::number(i))) << i << ": " << reply.toStdString();
        const QvFiles::QvFileCalls after = QvFiles::fileCalls();
        QvFiles::QvFileCalls& window = i <= kWindow ? first : last;
        if (i <= kWindow || i > kMessages - kWindow) {
            window.calls += after.calls - before.calls;
            window.syncs += after.syncs - before.syncs;
        }
    }
    EXPECT_EQ(sessionFiles(QStringLiteral("ValidationRpt*.tmp")).size(), kMessages);
    // A message log file filled up and the batch sync, once a second, may fall into either window.
    EXPECT_LE(std::abs(last.calls - first.calls), 10) << "first " << first.calls << ", last " << last.calls;
    EXPECT_LE(first.syncs, 10) << "synced in batches, not per file";
    EXPECT_LE(last.syncs, 10);
    EXPECT_LE(std::abs(last.syncs - first.syncs), 4);
    EXPECT_LE(first.calls, 10 * kWindow) << "a handful of calls per message";
}

}  // namespace
