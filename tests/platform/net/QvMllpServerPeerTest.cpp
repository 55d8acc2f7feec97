// The MLLP listener against an independent sender: python3-hl7's mllp_send sends a shared sample
// message to a QvMllpServer whose owner parses it and answers with BuildAck; mllp_send prints the
// acknowledgement it read back.

#include "platform/net/QvMllpServer.h"

#include "engine/message/QvAck.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/ParsedMessage.h"
#include "tests/platform/net/MllpTestPeer.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QvMllpServerPeer, MllpSendGetsTheAckOfItsMessage) {
    const QString dir = QvTestPaths::samplesDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    const QString samplePath = dir + QStringLiteral("/140_OML_O21_v251.hl7");
    QvEngineFixture engine;
    QFile sample(samplePath);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly)) << samplePath.toStdString();
    const QByteArray text = sample.readAll();

    QvMllpServer server;
    server.setReceiveTimeout(2000);
    std::unique_ptr<ParsedMessage> received;
    QString ack;
    QObject::connect(&server, &QvMllpServer::messageArrived,
                     [&](quint64 id, const QByteArray& message, const QString&) {
                         received = std::make_unique<ParsedMessage>(QString::fromLatin1(message));
                         ack = QvAck::replyText(BuildAck(QvFindingList(), received->msg, false, true));
                         server.reply(id, ack.toLatin1());
                     });
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    QProcess send;
    send.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("/usr/bin/mllp_send"), QStringLiteral("--loose"), QStringLiteral("--file"), samplePath,
                QStringLiteral("--port"), QString::number(server.port()), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(send.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return send.state() == QProcess::NotRunning; }, 30000));
    // mllp_send prints the frame it read as it came, start and end blocks included.
    const QString out = QString::fromLatin1(send.readAllStandardOutput()).remove(u'\x0B').remove(u'\x1C');
    ASSERT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();

    ASSERT_TRUE(received);
    EXPECT_TRUE(received->ok);
    // The message arrived whole: its first and last segments as in the file.
    const QStringList lines = QString::fromLatin1(text).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    EXPECT_EQ(received->msg.InputLines.first(), lines.first());
    EXPECT_EQ(received->msg.InputLines.last(), lines.last());
    // mllp_send prints the ACK it read: ours, segment for segment (it prints CR as line ends).
    ASSERT_FALSE(ack.isEmpty());
    const QStringList printed = out.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    EXPECT_EQ(printed, ack.split(u'\r', Qt::SkipEmptyParts)) << out.toStdString();
    EXPECT_TRUE(ack.contains(QStringLiteral("MSA|AA|") + received->msg.ControlID)) << ack.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
