// The MLLP listener on real sockets on 127.0.0.1: a table of wire cases, the receive time-out,
// the connection limit, one message at a time per connection, the peer's address and the
// bind-address setting.

#include "platform/net/QvMllpServer.h"

#include "platform/QvIniFile.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The start block (VT) and end block (FS) of an MLLP frame; a frame is complete only when FS is
// followed by CR.
const QByteArray kVt("\x0B");
const QByteArray kFs("\x1C");

// Wraps one message into a complete frame; frame("MSH|1") is eight bytes: VT, the five message
// bytes, FS and CR.
QByteArray frame(const QByteArray& message) { return kVt + message + kFs + "\r"; }

// A listener on 127.0.0.1, port 0, with the test's receive time-out, and an owner that records
// every message and its faults and, unless told otherwise, answers "ACK " + the message.
struct Listener {
    QvMllpServer server;
    std::vector<QByteArray> messages;
    std::vector<quint64> connections;
    // The framing faults in the order the server signalled them; WireCases compares the whole
    // list, so an extra or missing fault fails the case.
    std::vector<QvMllpFault> faults;
    // The texts of receiveTimedOut, which the time-out test checks for the configured
    // milliseconds.
    std::vector<QString> timeouts;
    int disconnects = 0;
    int refused = 0;
    // Read at each arrival, so a test can switch it between messages; while false the owner leaves
    // a message unanswered and its connection stays busy.
    bool autoReply = true;

    // With the default limit of 1 a second connection competes with the first; the 300 ms receive
    // time-out keeps the time-out tests short.
    explicit Listener(int limit = 1) {
        server.setMaxConnections(limit);
        server.setReceiveTimeout(300);
        // The handlers capture this, so the Listener must stay where it was built for as long as
        // the server can signal.
        QObject::connect(&server, &QvMllpServer::messageArrived,
                         [this](quint64 id, const QByteArray& message, const QString&) {
                             messages.push_back(message);
                             connections.push_back(id);
                             // The answer echoes the message, so a peer that sent frame("MSH|1")
                             // expects frame("ACK MSH|1") back.
                             if (autoReply)
                                 server.reply(id, "ACK " + message);
                         });
        QObject::connect(&server, &QvMllpServer::framingFault,
                         [this](quint64, QvMllpFault fault, const QString&) { faults.push_back(fault); });
        QObject::connect(&server, &QvMllpServer::receiveTimedOut,
                         [this](quint64, const QString& text) { timeouts.push_back(text); });
        QObject::connect(&server, &QvMllpServer::peerDisconnected, [this] { ++disconnects; });
        QObject::connect(&server, &QvMllpServer::connectionRefused, [this] { ++refused; });
        // Port 0 lets the system choose a free port, read back through server.port(); the result
        // is stored because a constructor cannot use ASSERT.
        listening = server.listen(QHostAddress::LocalHost, 0);
    }
    // The default initialiser runs before the constructor body, so the body's assignment is the
    // value the tests see.
    bool listening = false;
};

TEST(QvMllpServer, WireCases) {
    struct Case {
        // The case's description, used only for SCOPED_TRACE.
        const char* fault;
        std::vector<QByteArray> writes;
        std::vector<QByteArray> messages;
        std::vector<QvMllpFault> faults;
        // Whether the server must close the peer's socket; checked only when the peer does not
        // close first.
        bool closedByServer;
        bool peerCloses = false;  // the peer closes once it has written
    };
    // One frame sent one byte per write, so the server must join the frame across many reads.
    QByteArray byteByByte = frame("MSH|^~\\&|A|1\rPID|1");
    std::vector<QByteArray> single;
    for (char c : byteByByte)
        single.push_back(QByteArray(1, c));
    // One byte over kMllpMaxFrameSize between VT and FS, followed by a CR as in a normal frame.
    const QByteArray oversize = kVt + QByteArray(kMllpMaxFrameSize + 1, 'x') + kFs + "\r";
    // In the FS-without-CR case, FS followed by X gives EndWithoutCr, the X left before the next
    // VT gives NoStartBlock, and MSH|2 is still delivered.
    const Case cases[] = {
        {"two frames in one write give two messages in order", {frame("MSH|1") + frame("MSH|2")},
         {"MSH|1", "MSH|2"}, {}, false},
        {"a frame written a byte at a time is whole", single, {"MSH|^~\\&|A|1\rPID|1"}, {}, false},
        {"junk before VT is skipped and reported", {"junk" + frame("MSH|1")}, {"MSH|1"},
         {QvMllpFault::NoStartBlock}, false},
        {"FS not followed by CR drops the frame", {kVt + "MSH|1" + kFs + "X" + frame("MSH|2")}, {"MSH|2"},
         {QvMllpFault::EndWithoutCr, QvMllpFault::NoStartBlock}, false},
        // The frame and the one after it: nothing is delivered once the cap is passed.
        {"an oversized frame closes the connection with nothing delivered", {oversize + frame("MSH|2")}, {},
         {QvMllpFault::Oversize}, true},
        {"a peer closing inside a frame is reported", {frame("MSH|1") + kVt + "MSH|2"}, {"MSH|1"},
         {QvMllpFault::IncompleteFrame}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh listener and peer for each case, so faults and messages from one case never
        // count in another.
        Listener listener;
        ASSERT_TRUE(listener.listening);
        MllpTestPeer peer;
        ASSERT_TRUE(peer.connectTo(listener.server.port()));
        for (const QByteArray& bytes : c.writes)
            peer.write(bytes);
        if (c.peerCloses) {
            // The reply to the whole frame first: the close must not overtake it.
            waitUntil([&] { return !listener.messages.empty(); }, 2000);
            peer.socket.disconnectFromHost();
        }
        // The expected bytes are every echoed answer framed and concatenated in the order the
        // messages were sent.
        QByteArray replies;
        for (const QByteArray& message : c.messages)
            replies += frame("ACK " + message);
        // Waits for all answers, at least the expected number of faults and, where required, the
        // server's close; a time-out here is not a failure in itself.
        waitUntil([&] { return (c.peerCloses || peer.received.size() >= replies.size()) &&
                               listener.faults.size() >= c.faults.size() && (!c.closedByServer || peer.closed); },
                  5000);
        // Gives extra messages or faults time to show up, so a case with more than expected fails.
        spin(50);  // anything more that would arrive
        EXPECT_EQ(listener.messages, c.messages);
        EXPECT_EQ(listener.faults, c.faults);
        // After the peer's own close, what it received and whether it counts as closed depend on
        // that close, so only messages and faults are compared.
        if (!c.peerCloses) {
            EXPECT_EQ(peer.received, replies);
            EXPECT_EQ(peer.closed, c.closedByServer);
        }
    }
}

TEST(QvMllpServer, ReceiveTimeOutDropsAPartialFrameOnly) {
    // A limit of two keeps the idle connection from being displaced by the partial one.
    Listener listener(2);
    ASSERT_TRUE(listener.listening);
    MllpTestPeer idle, partial;
    ASSERT_TRUE(idle.connectTo(listener.server.port()));
    ASSERT_TRUE(partial.connectTo(listener.server.port()));
    // VT with no FS leaves a frame open; after the 300 ms receive time-out the server closes this
    // connection.
    partial.write(kVt + "MSH|1");
    ASSERT_TRUE(waitUntil([&] { return partial.closed; }, 2000));
    ASSERT_EQ(listener.timeouts.size(), 1u);
    EXPECT_TRUE(listener.timeouts[0].contains("300 ms")) << listener.timeouts[0].toStdString();
    EXPECT_TRUE(listener.messages.empty());
    // The idle connection has outlived three time-outs and is still served.
    spin(900);
    // The idle connection has waited about 900 ms without being closed, because the receive
    // time-out runs only while a frame is open.
    EXPECT_FALSE(idle.closed);
    idle.write(frame("MSH|2"));
    ASSERT_TRUE(waitUntil([&] { return idle.received == frame("ACK MSH|2"); }, 2000));
}

// One connection allowed: what the first does when a second comes decides which one is served.
TEST(QvMllpServer, AConnectionBeyondTheLimitReplacesAnIdleOneOrIsClosedAtOnce) {
    struct Case {
        const char* fault;
        QByteArray firstWrites;   // before the second connects
        bool firstAwaits;         // the owner holds the first's message unanswered
        bool secondServed;
    };
    const Case cases[] = {
        {"a first connection inside a frame keeps its place", kVt + "MSH|1", false, false},
        {"a first connection awaiting its answer keeps its place", frame("MSH|1"), true, false},
        {"an idle first connection makes room", "", false, true},
        {"a first connection answered and idle makes room", frame("MSH|1"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Limit 1: the second connection is over the limit and either displaces the first or is
        // refused.
        Listener listener(1);
        ASSERT_TRUE(listener.listening);
        // In the awaiting case the owner leaves the first message unanswered, so the first
        // connection stays busy.
        listener.autoReply = !c.firstAwaits;
        int idleClosed = 0;
        QObject::connect(&listener.server, &QvMllpServer::idleClosed, [&] { ++idleClosed; });
        MllpTestPeer first;
        ASSERT_TRUE(first.connectTo(listener.server.port()));
        if (!c.firstWrites.isEmpty())
            first.write(c.firstWrites);
        // When a full frame was written, waits until the first is answered; in the awaiting case,
        // or when nothing complete was written, the condition holds at once.
        waitUntil([&] { return c.firstWrites.endsWith('\r') ? !first.received.isEmpty() || c.firstAwaits : true; },
                  2000);
        // Gives the server time to take in what the first connection wrote before the second
        // arrives.
        spin(50);
        // Turned back on so that the second connection is answered if it is served.
        listener.autoReply = true;
        MllpTestPeer second;
        second.connectTo(listener.server.port());
        second.socket.write(frame("MSH|2"));
        waitUntil([&] { return second.closed || second.received == frame("ACK MSH|2"); }, 2000);
        EXPECT_EQ(second.received == frame("ACK MSH|2"), c.secondServed) << second.received.toStdString();
        EXPECT_EQ(second.closed, !c.secondServed);
        // A refused second connection raises connectionRefused once; a served one means the first
        // was closed as idle instead.
        EXPECT_EQ(listener.refused, c.secondServed ? 0 : 1);
        EXPECT_EQ(idleClosed, c.secondServed ? 1 : 0);
        // A served case waits up to 2000 ms for the first to close; otherwise the first must still
        // be open after 200 ms.
        EXPECT_EQ(waitUntil([&] { return first.closed; }, c.secondServed ? 2000 : 200), c.secondServed)
            << "the idle one is closed, the busy one kept";
    }
}

TEST(QvMllpServer, AConnectionIdleLongerThanTheLimitIsClosed) {
    Listener listener(2);
    ASSERT_TRUE(listener.listening);
    // An idle connection is closed after 400 ms without traffic.
    listener.server.setIdleLimit(400);
    MllpTestPeer idle, busy;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(idle.connectTo(listener.server.port()));
    ASSERT_TRUE(busy.connectTo(listener.server.port()));
    // A frame every 200 ms keeps the busy one open.
    for (int i = 0; i < 5; ++i) {
        busy.write(frame("MSH|" + QByteArray::number(i)));
        spin(200);
    }
    EXPECT_TRUE(idle.closed);
    EXPECT_FALSE(busy.closed);
    // Proves the loop outlasted the idle limit, so the idle connection's close is not premature.
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(listener.messages.size(), 5u);
    // Once its frames stop, the busy connection is closed by the same idle limit.
    EXPECT_TRUE(waitUntil([&] { return busy.closed; }, 2000)) << "once it stops sending";
}

TEST(QvMllpServer, NextFrameWaitsForTheAnswer) {
    Listener listener;
    listener.autoReply = false;
    ASSERT_TRUE(listener.listening);
    MllpTestPeer peer;
    ASSERT_TRUE(peer.connectTo(listener.server.port()));
    // Both frames arrive in one write, but only the first is handed over while it is unanswered.
    peer.write(frame("MSH|1") + frame("MSH|2"));
    ASSERT_TRUE(waitUntil([&] { return !listener.messages.empty(); }, 2000));
    // Longer than the receive time-out: waiting for the owner is no time-out.
    spin(400);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_FALSE(peer.closed);
    listener.server.reply(listener.connections[0], "ACK 1");
    ASSERT_TRUE(waitUntil([&] { return listener.messages.size() == 2; }, 2000));
    // The first reply was written before the second message was handed over.
    EXPECT_TRUE(waitUntil([&] { return peer.received == frame("ACK 1"); }, 2000));
    // noReply releases the second message without writing anything, so the peer still holds only
    // the first answer and MSH|3 is handed over.
    listener.server.noReply(listener.connections[1]);
    peer.write(frame("MSH|3"));
    ASSERT_TRUE(waitUntil([&] { return listener.messages.size() == 3; }, 2000));
    EXPECT_EQ(listener.messages[1], "MSH|2");
    EXPECT_EQ(peer.received, frame("ACK 1"));
}

TEST(QvMllpServer, PeerTextShowsMappedAddressesAsIpv4) {
    struct Case {
        const char* fault;
        QString address;
        QString text;
    };
    const Case cases[] = {
        {"an IPv4-mapped address is shown as a.b.c.d", "::ffff:192.168.1.20", "192.168.1.20"},
        {"a plain IPv4 address stays", "127.0.0.1", "127.0.0.1"},
        {"a real IPv6 address stays", "fe80::1", "fe80::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // peerText is static, so no connection is needed to check the conversion.
        EXPECT_EQ(QvMllpServer::peerText(QHostAddress(c.address)), c.text);
    }
}

TEST(QvMllpServer, PeerAddressOfARealConnection) {
    Listener listener;
    QString peerText;
    QObject::connect(&listener.server, &QvMllpServer::peerConnected,
                     [&](quint64, const QString& peer) { peerText = peer; });
    // Listening on every address, IPv6 included: an IPv4 peer arrives as a mapped address.
    listener.server.close();
    ASSERT_TRUE(listener.server.listen(QHostAddress::Any, 0));
    MllpTestPeer peer;
    ASSERT_TRUE(peer.connectTo(listener.server.port()));
    ASSERT_TRUE(waitUntil([&] { return !peerText.isEmpty(); }, 2000));
    EXPECT_EQ(peerText, "127.0.0.1");
}

TEST(QvMllp, BindAddressSetting) {
    struct Case {
        const char* fault;
        const char* stored;  // nullptr: no key
        QHostAddress address;
    };
    const Case cases[] = {
        {"no key means every interface", nullptr, QHostAddress(QHostAddress::Any)},
        {"empty means every interface", "", QHostAddress(QHostAddress::Any)},
        {"0.0.0.0 means every IPv4 interface", "0.0.0.0", QHostAddress(QHostAddress::AnyIPv4)},
        {"any other text is that address", "127.0.0.1", QHostAddress("127.0.0.1")},
        {"a text that is no address gives none", "localhost-ish", QHostAddress()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new directory for each case, so a key written in one case is absent in the next.
        QTemporaryDir dir;
        QvIniFile ini(dir.filePath("QVN.ini"));
        if (c.stored)
            ini.writeString("fValServ", "BindAddress", c.stored);
        // Only the fValServ section is read; this value in fMain must never be returned.
        ini.writeString("fMain", "BindAddress", "192.0.2.99");  // another window's: ignored
        EXPECT_EQ(QvMllp::bindAddress(ini), c.address);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The application object lets sockets and timers run in the tests; InitGoogleTest takes its
    // own flags out of argc and argv first.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
