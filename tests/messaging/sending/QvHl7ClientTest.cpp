// The HL7 client and the generation run against a receiving application of our own on 127.0.0.1.

#include "messaging/sending/QvGenerationRun.h"
#include "messaging/sending/QvHl7Client.h"
#include "platform/QvPrompter.h"
#include "tests/messaging/sending/Hl7RecordingServer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// MSH-10 is "C<id>", and the recording server puts that into its ACK's MSA, so each reply names
// the message it answers.
QString message(int id) {
    return QStringLiteral("MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|C%1|P|2.5.1\rPID|1||%1\r").arg(id);
}

// A client and a run over it, with the tab's hooks recording into lists.
struct RunHarness {
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    Hl7RecordingServer server;
    QvHl7Client client;
    // The run is built over client, which is declared just above it and so exists first.
    QvGenerationRun run{client};
    QStringList generated, acks;
    int counted = 0, ackCount = 0, passes = 0, built = 0;
    bool finished = false;

    // The server listens on a loopback port the system chooses, and the client is pointed at it.
    // BuildEntry numbers messages by call count, so the n-th built message carries control id Cn.
    // MessagesShown sets counted, while MessageCounted adds one to it.
    explicit RunHarness(Hl7RecordingServer::Mode mode = Hl7RecordingServer::Mode::Answer) {
        server.mode = mode;
        EXPECT_TRUE(server.listen());
        client.setServerIp(QStringLiteral("127.0.0.1"));
        client.setServerPort(QString::number(server.port()));
        run.BuildEntry = [this](const QString&) {
            ++built;
            return QvBuiltEntry{message(built), message(built)};
        };
        run.AppendGenerated = [this](const QString& text) { generated << text; };
        run.AppendAck = [this](const QString& text) { acks << text; };
        run.MessageCounted = [this] { ++counted; };
        run.MessagesShown = [this](int n) { counted = n; };
        run.AckCounted = [this] { ++ackCount; };
        run.PassStarted = [this] { ++passes; };
        run.Finished = [this] { finished = true; };
    }
    // Presses Connect, then waits up to 5 seconds for the client to report it is connected.
    bool connect() {
        client.connectClicked();
        return waitUntil([this] { return client.connected(); }, 5000);
    }
    bool waitFinished(int ms = 10000) { return waitUntil([this] { return finished; }, ms); }
    // Acceptance of ACKs is on by default, with a 5-second time-out.
    static QvGenerationRunSettings settings(bool acceptAck = true, int timeout = 5) {
        QvGenerationRunSettings s;
        s.AcceptAck = acceptAck;
        s.AckTimeoutSeconds = timeout;
        return s;
    }
};

// Messages are separated by one empty line, with none after the last. MSH gets trailing spaces and
// PID leading spaces, so sending must trim both. Control ids are F1, F2, and so on.
QStringList fileOf(int messages) {
    QStringList lines;
    for (int i = 1; i <= messages; ++i) {
        if (i > 1)
            lines << QString();
        lines << QStringLiteral("MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|F%1|P|2.5.1  ").arg(i)
              << QStringLiteral("  PID|1||%1").arg(i);
    }
    return lines;
}

// The exact bytes expected for file message i: VT, the trimmed MSH and PID each ended by CR, then
// FS CR.
QByteArray frameOfFileMessage(int i) {
    return "\x0BMSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|F" + QByteArray::number(i) + "|P|2.5.1\rPID|1||" +
           QByteArray::number(i) + "\r\x1C\r";
}

}  // namespace

// Read/Send: each message goes out as VT + its lines trimmed, each ended by CR, + FS CR, and
// nothing else reaches the server.
TEST(QvHl7ClientTest, ReadSendFramesEachMessageAndNothingElse) {
    // A limit of 0 sends every message; frames is how many should reach the server.
    struct Case {
        const char* name;
        QStringList lines;
        int limit;
        int frames;
    };
    QStringList doubled = fileOf(3);
    // Index 3 is where message 2's MSH starts, so inserting there puts a second empty line right
    // after message 1's separator.
    doubled.insert(3, QString());  // two empty lines in a row make no empty message
    const Case cases[] = {
        {"three messages, the last without an empty line after it", fileOf(3), 0, 3},
        {"two empty lines in a row", doubled, 0, 3},
        {"Send # 2 of five", fileOf(5), 2, 2},
    };
    // Each case has its own harness, and so its own server, port and counters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHarness h;
        ASSERT_TRUE(h.connect());
        ASSERT_TRUE(h.run.startReadSend(c.lines, c.limit, RunHarness::settings()));
        ASSERT_TRUE(h.waitFinished());
        QByteArray expected;
        for (int i = 1; i <= c.frames; ++i)
            expected += frameOfFileMessage(i);
        EXPECT_EQ(h.server.bytes, expected);
        EXPECT_EQ(h.counted, c.frames);
        EXPECT_EQ(h.ackCount, c.frames);
        ASSERT_EQ(h.acks.size(), c.frames);
        // The last recorded ACK names the last message sent and ends with CRLF.
        EXPECT_TRUE(h.acks.last().contains(QStringLiteral("MSA|AA|F%1\r\n").arg(c.frames)));
    }
}

// No Connect is pressed. All three messages are still counted, no connection is made and no ACK is
// recorded. The generated pane receives three empty strings.
TEST(QvHl7ClientTest, ReadSendWithoutConnectionShowsAndCountsButSendsNothing) {
    RunHarness h;
    ASSERT_TRUE(h.run.startReadSend(fileOf(3), 0, RunHarness::settings()));
    ASSERT_TRUE(h.waitFinished());
    EXPECT_EQ(h.server.connections, 0);
    EXPECT_EQ(h.counted, 3);
    EXPECT_TRUE(h.acks.isEmpty());
    EXPECT_EQ(h.generated.count(QString()), 3);
}

// A build run: armed, one message per entry, each waited for and its reply recorded.
TEST(QvHl7ClientTest, BuildRunRecordsTheReplyOfEachMessage) {
    RunHarness h;
    ASSERT_TRUE(h.connect());
    ASSERT_TRUE(h.run.startBuild({QStringLiteral("a"), QStringLiteral("b")}, 2, RunHarness::settings()));
    ASSERT_TRUE(h.waitFinished());
    EXPECT_EQ(h.server.frames.size(), 4);
    EXPECT_EQ(h.passes, 2);
    ASSERT_EQ(h.acks.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(h.acks.at(i).contains(QStringLiteral("MSA|AA|C%1\r\n").arg(i + 1))) << i;
}

// A reply that arrived before the wait's first test ends it at once: well below the time-out.
TEST(QvHl7ClientTest, ReplyEndsTheWaitAtOnce) {
    // The time-out is 20 seconds, so finishing within 5 shows the wait ended on the reply itself.
    RunHarness h;
    ASSERT_TRUE(h.connect());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(h.run.startBuild({QStringLiteral("a")}, 1, RunHarness::settings(true, 20)));
    ASSERT_TRUE(h.waitFinished(20000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(h.ackCount, 1);
}

// With a 2-second time-out and no reply, the recorded text is the no-ACK message, and it still
// counts as an ACK.
TEST(QvHl7ClientTest, SilentServerGivesTheNoAckTextCounted) {
    RunHarness h(Hl7RecordingServer::Mode::Silent);
    ASSERT_TRUE(h.connect());
    h.client.ClientArmed = true;
    ASSERT_TRUE(h.run.startBuild({QStringLiteral("a")}, 1, RunHarness::settings(true, 2)));
    ASSERT_TRUE(h.waitFinished(8000));
    ASSERT_EQ(h.acks.size(), 1);
    EXPECT_EQ(h.acks.first(), QStringLiteral("No ACK Response within TimeOut period\r\n\n"));
    EXPECT_EQ(h.ackCount, 1);
}

// With AcceptAck off the run finishes well inside the 20-second time-out and records nothing. The
// frames may reach the server after the run ends, which is why the test waits for both.
TEST(QvHl7ClientTest, WithoutAcceptAckNothingIsWaitedForOrRecorded) {
    RunHarness h(Hl7RecordingServer::Mode::Silent);
    ASSERT_TRUE(h.connect());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(h.run.startBuild({QStringLiteral("a"), QStringLiteral("b")}, 1, RunHarness::settings(false, 20)));
    ASSERT_TRUE(h.waitFinished());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(h.acks.isEmpty());
    EXPECT_EQ(h.ackCount, 0);
    EXPECT_TRUE(waitUntil([&] { return h.server.frames.size() == 2; }, 3000));
}

// The first reply comes only after the second message: it answers the first and is dropped, so
// the second message's slot holds the second's reply, never the first's.
TEST(QvHl7ClientTest, LateReplyIsNotRecordedForTheNextMessage) {
    // The time-out is one second. The server holds the first frame until the second arrives, then
    // answers both; the first slot has already timed out.
    RunHarness h(Hl7RecordingServer::Mode::AnswerLate);
    ASSERT_TRUE(h.connect());
    ASSERT_TRUE(h.run.startBuild({QStringLiteral("a"), QStringLiteral("b")}, 1, RunHarness::settings(true, 1)));
    ASSERT_TRUE(h.waitFinished());
    ASSERT_EQ(h.acks.size(), 2);
    EXPECT_TRUE(h.acks.at(0).startsWith(QStringLiteral("No ACK Response")));
    EXPECT_TRUE(h.acks.at(1).contains(QStringLiteral("MSA|AA|C2\r\n"))) << h.acks.at(1).toStdString();
}

// A reply that is not a frame gives a receive-error message ending in a CR and "Disconnecting".
// The client then disarms, stops running and sends disconnected.
TEST(QvHl7ClientTest, GarbageIsAReceiveErrorThatDisarms) {
    RunHarness h(Hl7RecordingServer::Mode::Garbage);
    ASSERT_TRUE(h.connect());
    bool disconnected = false;
    QObject::connect(&h.client, &QvHl7Client::disconnected, [&] { disconnected = true; });
    h.client.SendHl7Message(message(1));
    ASSERT_TRUE(waitUntil([&] { return disconnected; }, 5000));
    ASSERT_FALSE(h.prompter.messages().isEmpty());
    EXPECT_TRUE(h.prompter.messages().last().startsWith(QStringLiteral("HL7 Client Receive error: ")));
    EXPECT_TRUE(h.prompter.messages().last().endsWith(QStringLiteral("\rDisconnecting")));
    EXPECT_FALSE(h.client.ClientArmed);
    EXPECT_FALSE(h.client.running());
}

// The server closes after the first frame, and the client connects again. The gap between the two
// connection times must fall between 400 and 3000 ms.
TEST(QvHl7ClientTest, ServerClosingGivesAReconnectAfterHalfASecond) {
    RunHarness h(Hl7RecordingServer::Mode::CloseAfterOne);
    ASSERT_TRUE(h.connect());
    h.client.SendHl7Message(message(1));
    ASSERT_TRUE(waitUntil([&] { return h.server.connections == 2; }, 5000));
    const qint64 gap = h.server.connectTimes.at(1) - h.server.connectTimes.at(0);
    EXPECT_GE(gap, 400);
    EXPECT_LT(gap, 3000);
}

// With an empty port, Connect only prompts, and the client stays unarmed and not running.
TEST(QvHl7ClientTest, ConnectChecks) {
    RunHarness h;
    h.client.setServerPort(QString());
    h.client.connectClicked();
    EXPECT_EQ(h.prompter.messages(), QStringList{QStringLiteral("Enter Server Port")});
    EXPECT_FALSE(h.client.ClientArmed);
    EXPECT_FALSE(h.client.running());

    h.client.setServerPort(QString::number(h.server.port()));
    ASSERT_TRUE(h.connect());
    EXPECT_TRUE(h.client.ClientArmed);
    // Connect while running only re-arms: no second connection.
    h.client.ClientArmed = false;
    h.client.connectClicked();
    EXPECT_TRUE(h.client.ClientArmed);
    // Gives the event loop 100 ms, in which a second connection would have had time to show up.
    spin(100);
    EXPECT_EQ(h.server.connections, 1);
    h.prompter.clear();
    // While connected the time-out change is refused with a message, and LastAckTimeout keeps 30;
    // once disconnected, 5 is taken.
    EXPECT_FALSE(h.client.setAckTimeout(5));
    EXPECT_EQ(h.prompter.messages(),
              QStringList{QStringLiteral("Must disconnect HL7 client to change ACK timeout. \rRestart after change is made.")});
    EXPECT_EQ(h.client.LastAckTimeout, 30);
    h.client.disconnectClicked();
    EXPECT_TRUE(h.client.setAckTimeout(5));
    EXPECT_EQ(h.client.LastAckTimeout, 5);
}

// The connect wait is bounded by the ACK time-out, and abandoning it ends it at once; either way
// the message is not sent and the error names the address.
TEST(QvHl7ClientTest, ConnectWaitIsBounded) {
    // No one listens on the free port, and the time-out is one second. Abandoning right after the
    // send must finish within 500 ms, and otherwise within 3000. Either way sendFinished reports
    // false and one error message names the address and port.
    struct Case {
        const char* name;
        bool abandon;
    };
    for (const Case c : {Case{"time-out", false}, Case{"stop", true}}) {
        SCOPED_TRACE(c.name);
        QvRecordingPrompter prompter;
        QvPrompterScope scope(&prompter);
        QvHl7Client client;
        const quint16 port = freeLoopbackPort();  // nobody listens there
        client.setServerIp(QStringLiteral("127.0.0.1"));
        client.setServerPort(QString::number(port));
        ASSERT_TRUE(client.setAckTimeout(1));
        std::optional<bool> outcome;
        QObject::connect(&client, &QvHl7Client::sendFinished, [&](bool sent) { outcome = sent; });
        QElapsedTimer clock;
        clock.start();
        client.SendHl7Message(message(1));
        if (c.abandon)
            client.abandonWait();
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 5000));
        EXPECT_FALSE(*outcome);
        EXPECT_LT(clock.elapsed(), c.abandon ? 500 : 3000);
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Client connection Error: [QVN Msg Gen] ")));
        EXPECT_TRUE(prompter.messages().first().contains(QStringLiteral("127.0.0.1 port %1").arg(port)));
        client.StopHl7Client();
    }
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Created before RUN_ALL_TESTS, so it exists for every test's sockets, timers and waits.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
