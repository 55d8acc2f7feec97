// The pass-through relay against a downstream endpoint of our own on 127.0.0.1 that answers,
// is down, answers late, refuses, answers garbage: what the sender gets back, what the endpoint
// receives, the counts and the receive-error record.

#include "tests/messaging/service/ValidationServiceFixture.h"
#include "tests/messaging/service/RelayDownstream.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

class ValidationServiceRelayTest : public ValidationServiceTest {
protected:
    void SetUp() override {
        ValidationServiceTest::SetUp();
        // Both connections are made after the base SetUp has run. relayErrors keeps every
        // relayError text in order. lamp holds the last value of relayRunningChanged, which the
        // tests poll through waitUntil because the relay starts and stops asynchronously.
        QObject::connect(&service, &QvValidationService::relayError, [this](const QString& text) { relayErrors << text; });
        QObject::connect(&service, &QvValidationService::relayRunningChanged, [this](bool on) { lamp = on; });
    }
    // The service started with the relay to port and connected when the endpoint listens.
    bool startRelaying(quint16 port, bool connected = true) {
        // Returns false when either start or connectRelay refuses. With connected false (no
        // endpoint listening) it returns right after connectRelay, because no connection could
        // ever be counted. Otherwise it waits up to 5 s for the endpoint to see its first
        // connection.
        if (!start() || !service.connectRelay(QStringLiteral("127.0.0.1"), QString::number(port)))
            return false;
        return !connected || waitUntil([&] { return downstream->connections > 0; }, 5000);
    }

    // Held through unique_ptr so the table-driven test can replace it with a new endpoint for each
    // case, whose frames, connection count and mode start fresh.
    std::unique_ptr<RelayDownstream> downstream = std::make_unique<RelayDownstream>();
    QStringList relayErrors;
    bool lamp = false;
};

quint16 closedPort() {
    // The server listens on a port the system picks and is destroyed on return, so the port was
    // free a moment ago and now has nothing listening on it. The "down" case relays to it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// ---- what the sender gets back ---------------------------------------------------------------------

struct RelayCase {
    const char* name;
    RelayDownstream::Mode mode;
    bool down;          // no endpoint on the port
    // Copied into AckTimeoutSec; 0 makes every relayed message end in the time-out text.
    int ackTimeoutSec;
    // How long the endpoint waits before its first reply and before each later reply.
    int delayFirstMs, delayLaterMs;
    bool ackReturn;
    QByteArray expected;  // the first sender's reply
};

TEST_F(ValidationServiceRelayTest, TheSenderGetsTheEndpointsReplyOrTheTimeOutText) {
    const QByteArray first = serviceMessage("P1", kNoPatientIdPid);
    // The reply the endpoint itself gives to first. With the relay running, the sender gets this
    // instead of our own CE, although the row still fails.
    const QByteArray answer = RelayDownstream::ackFor(first);
    const QByteArray timedOut = kAckTimedOutText.toLatin1();
    const std::vector<RelayCase> cases = {
        {"answering", RelayDownstream::Mode::Answer, false, 5, 0, 0, false, answer},
        {"answering with ACK Return on", RelayDownstream::Mode::Answer, false, 5, 0, 0, true, answer},
        {"down", RelayDownstream::Mode::Answer, true, 2, 0, 0, true, timedOut},
        // The late first reply comes while the second is awaited.
        {"slow", RelayDownstream::Mode::Answer, false, 2, 3000, 1500, true, timedOut},
        {"refusing", RelayDownstream::Mode::Refuse, false, 1, 0, 0, true, timedOut},
        {"garbage", RelayDownstream::Mode::Garbage, false, 1, 0, 0, true, timedOut},
        {"ACK time-out 0", RelayDownstream::Mode::Answer, false, 0, 0, 0, true, timedOut},
    };
    // In the slow case, the endpoint holds its first reply 3000 ms, past the 2 s time-out, so
    // first gets the time-out text. The reply to first then arrives while the reply to second
    // (delayed 1500 ms) is awaited, and it must not be handed to the second sender.
    for (const RelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        downstream = std::make_unique<RelayDownstream>();
        downstream->mode = c.mode;
        downstream->delayFirstMs = c.delayFirstMs;
        downstream->delayLaterMs = c.delayLaterMs;
        relayErrors.clear();
        // Starts as a port with no listener and is replaced by the endpoint's port unless the case
        // is down.
        quint16 port = closedPort();
        if (!c.down) {
            ASSERT_TRUE(downstream->listen());
            port = downstream->server.serverPort();
        }
        // Reset for each case so that one case's AckReturn or time-out never carries into the
        // next.
        setup.Options = QvValidationServiceOptions();
        setup.Options.AckReturn = c.ackReturn;
        setup.Options.AckTimeoutSec = c.ackTimeoutSec;
        ASSERT_TRUE(startRelaying(port, !c.down));
        ASSERT_TRUE(waitUntil([&] { return lamp; }, 3000)) << "the lamp is on while the client runs";
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(send(first), c.expected);
        // The longest ACK time-out in the table is 5 s, and the answering cases reply at once, so
        // 10 s bounds every case with room to spare.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(lastRow().result, QStringLiteral("Fail")) << "validated as without the relay";
        // A refusing endpoint takes no frames and a down one has no endpoint, so the second-sender
        // checks only run where frames arrive.
        if (c.mode != RelayDownstream::Mode::Refuse && !c.down) {
            // The second sender gets its own reply, never the late answer to the first.
            const QByteArray second = serviceMessage("P2", kCleanPid);
            const QByteArray reply = send(second);
            // A zero time-out or a garbage reply gives the time-out text even to the second
            // sender. Only an answering endpoint with a positive time-out gives its own ACK.
            if (c.ackTimeoutSec > 0 && c.mode == RelayDownstream::Mode::Answer)
                EXPECT_EQ(reply, RelayDownstream::ackFor(second));
            else
                EXPECT_EQ(reply, timedOut);
            // Both frames arrive even when the time-out is 0 or the replies are garbage. The
            // time-out text decides only what the sender is told.
            EXPECT_EQ(downstream->frames.size(), 2);
            EXPECT_EQ(downstream->connections, 1) << "the connection is kept";
        }
        // Of these cases, only garbage replies make a relayError. A time-out, a refusal and an
        // absent endpoint leave the record empty.
        EXPECT_EQ(relayErrors.isEmpty(), c.mode != RelayDownstream::Mode::Garbage) << relayErrors.join('\n').toStdString();
        service.disconnectRelay(false);
        // The lamp must go out before stop so that the next case's wait for the lamp sees a fresh
        // rise.
        EXPECT_TRUE(waitUntil([&] { return !lamp; }, 3000));
        stop();
    }
}

TEST_F(ValidationServiceRelayTest, TheMessageIsRelayedTrimmedWithOneCarriageReturn) {
    ASSERT_TRUE(downstream->listen());
    ASSERT_TRUE(startRelaying(downstream->server.serverPort()));
    const QByteArray message = serviceMessage("T1", kCleanPid);
    // The trailing blank and the two extra carriage returns are stripped. The frame the endpoint
    // receives is the built message between VT and FS CR, and the sender still gets the endpoint's
    // reply.
    EXPECT_EQ(send(message + " \r\r"), RelayDownstream::ackFor(message));
    ASSERT_EQ(downstream->frames.size(), 1);
    EXPECT_EQ(downstream->frames.first(), '\x0B' + message + "\x1C\r");
    // The counters are updated asynchronously after the reply, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return service.relaySent() == 1 && service.relayAcked() == 1; }, 3000));
}

// What the service refuses never reaches the endpoint: no HL7 content (no reply), content that
// cannot be parsed and content refused unparsed (our refusal).
TEST_F(ValidationServiceRelayTest, TheRelayForwardsOnlyWhatTheServiceWouldAnswer) {
    ASSERT_TRUE(downstream->listen());
    // Low enough that the third refused message, with its run of empty PID fields, is refused
    // unparsed, while the clean message sent after the loop is parsed and relayed.
    setup.Options.MaxSeparators = 25;
    ASSERT_TRUE(startRelaying(downstream->server.serverPort()));
    const struct {
        const char* fault;
        QByteArray message;
        QByteArray msa;  // empty: no reply
    } refused[] = {
        {"a leading blank is no HL7 content", ' ' + serviceMessage("R1", kCleanPid), ""},
        {"a header of three letters", "MSH\r", "\rMSA|CR|\r"},
        {"more separators than the limit", serviceMessage("R3", QStringLiteral("PID|1||12345||DOE|||||||||")),
         "\rMSA|CR|R3\r"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.fault);
        const QByteArray reply = send(r.message, !r.msa.isEmpty());
        EXPECT_EQ(reply.isEmpty(), r.msa.isEmpty()) << reply.toStdString();
        // An empty MSA is contained in any reply. For the no-content case, only the emptiness
        // check above does the work.
        EXPECT_TRUE(reply.contains(r.msa)) << reply.toStdString();
        // gtest evaluates the streamed frames.first() only when the expectation fails, that is,
        // only when frames is not empty.
        EXPECT_TRUE(downstream->frames.isEmpty()) << downstream->frames.first().toStdString();
    }
    EXPECT_EQ(service.relaySent(), 0);
    // After the three refusals the relay still forwards, and the endpoint's reply reaches the
    // sender.
    const QByteArray message = serviceMessage("R4", kCleanPid);
    EXPECT_EQ(send(message), RelayDownstream::ackFor(message));
    EXPECT_EQ(downstream->frames.size(), 1);
}

TEST_F(ValidationServiceRelayTest, AReceiveErrorIsRecordedAndSavedWithTheSession) {
    downstream->mode = RelayDownstream::Mode::Garbage;
    ASSERT_TRUE(downstream->listen());
    setup.Options.AckTimeoutSec = 1;
    ASSERT_TRUE(startRelaying(downstream->server.serverPort()));
    const QByteArray message = serviceMessage("G1", kCleanPid);
    // The garbage reply makes the sender's answer the time-out text after 1 s. Only the recorded
    // error is checked here.
    send(message);
    ASSERT_TRUE(waitUntil([&] { return !relayErrors.isEmpty(); }, 3000));
    const QString record = relayErrors.first();
    // The record is the receive-error text, the reason, a blank line, and after two carriage
    // returns the message that was relayed.
    EXPECT_TRUE(record.startsWith(kReceiveErrorText + QStringLiteral("no frame at all\r\n\r"))) << record.toStdString();
    EXPECT_TRUE(record.endsWith(QStringLiteral("\r\r") + QString::fromLatin1(message))) << record.toStdString();
    // Read before close, which saves the session's files into this folder.
    const QString folder = service.sessionFolder();
    service.close(true);
    const QStringList saved = QDir(folder).entryList({QStringLiteral("SessionRcvErrors*")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QString::fromLatin1(fileBytes(folder + saved.first())).contains(QStringLiteral("no frame at all")));
}

// ---- the owner's controls ----------------------------------------------------------------------------

TEST_F(ValidationServiceRelayTest, ConnectRefusesEmptyBoxesAndTheTimeOutIsLockedWhileRunning) {
    ASSERT_TRUE(downstream->listen());
    ASSERT_TRUE(start());
    const QString port = QString::number(downstream->server.serverPort());
    // A port of one blank counts as empty. The port is checked and prompted for before the IP, as
    // the order of the prompter's messages shows.
    EXPECT_FALSE(service.connectRelay(QStringLiteral("127.0.0.1"), QStringLiteral(" ")));
    EXPECT_FALSE(service.connectRelay(QString(), port));
    EXPECT_EQ(prompter.messages(), (QStringList{kEnterRelayPortText, kEnterRelayIpText}));
    EXPECT_TRUE(service.setAckTimeout(7));
    EXPECT_EQ(service.ackTimeout(), 7);
    ASSERT_TRUE(service.connectRelay(QStringLiteral("127.0.0.1"), port));
    ASSERT_TRUE(waitUntil([&] { return service.isRelayRunning(); }, 3000));
    // While the relay runs, the ACK time-out is locked. The call fails, the value stays 7 and the
    // prompter says why.
    EXPECT_FALSE(service.setAckTimeout(3));
    EXPECT_EQ(service.ackTimeout(), 7);
    EXPECT_EQ(prompter.messages().last(), kAckTimeoutLockedText);
    service.disconnectRelay();
    EXPECT_TRUE(waitUntil([&] { return !lamp && !service.isRelayRunning(); }, 3000));
    EXPECT_TRUE(service.setAckTimeout(3));
    // Without the relay our own acknowledgement answers again.
    EXPECT_TRUE(send(serviceMessage("O1", kCleanPid)).contains("MSA|CA|O1"));
    EXPECT_EQ(downstream->frames.size(), 0);
}

TEST_F(ValidationServiceRelayTest, AnAddressThatCannotBeUsedIsAStartupError) {
    ASSERT_TRUE(start());
    // A port that is no number is not refused up front. connectRelay returns true and the failure
    // comes later as a relay startup error, with the relay never running.
    ASSERT_TRUE(service.connectRelay(QStringLiteral("127.0.0.1"), QStringLiteral("x")));
    ASSERT_TRUE(waitUntil([&] { return !relayErrors.isEmpty(); }, 3000));
    EXPECT_TRUE(relayErrors.first().startsWith(kRelayStartupErrorText)) << relayErrors.first().toStdString();
    EXPECT_FALSE(service.isRelayRunning());
    relayErrors.clear();
    // Disconnecting a relay that never ran gives exactly one record, the unusable text.
    service.disconnectRelay();
    ASSERT_TRUE(waitUntil([&] { return !relayErrors.isEmpty(); }, 3000));
    EXPECT_EQ(relayErrors, QStringList{kRelayUnusableText});
}

}  // namespace
