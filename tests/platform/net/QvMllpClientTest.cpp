// The MLLP sender against a server written with python3-hl7 (connect, send, reply, the server
// closing and the reconnect, stop), an unresolvable host, a server that accepts nothing (the
// connect time-out), and the bounded wait that stop ends.

#include "platform/net/QvMllpClient.h"

#include "tests/platform/net/MllpTestPeer.h"
#include "tests/QvTestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kMessage = "MSH|^~\\&|LAB|MAIN|HIS|ICU|20240101120000||ADT^A01|%1|P|2.5\rPID|1||42";

QByteArray message(const char* controlId) { return QByteArray(kMessage).replace("%1", controlId); }

// tests/platform/net/mllp_peer_server.py, run by the system's Python; stopped by closing its input.
struct PythonPeerServer {
    QProcess process;
    quint16 port = 0;
    QByteArray out;

    bool start() {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QvTestPaths::sourceDir() + QStringLiteral("/tests/platform/net/mllp_peer_server.py")});
        if (!process.waitForStarted(10000))
            return false;
        waitUntil([this] { return read().contains('\n'); }, 10000);
        const QList<QByteArray> words = out.split('\n').value(0).split(' ');
        port = words.value(0) == "port" ? words.value(1).toUShort() : 0;
        return port != 0;
    }
    QByteArray& read() {
        out += process.readAllStandardOutput();
        return out;
    }
    int connections() { return int(read().count("connected")); }
    ~PythonPeerServer() {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
};

// Records every status the client passes through, with the time it was reached.
struct Recorder {
    std::vector<QvMllpClientStatus> statuses;
    std::vector<qint64> times;
    std::vector<QByteArray> messages;
    std::vector<QString> errors;
    QElapsedTimer clock;
    explicit Recorder(QvMllpClient& client) {
        clock.start();
        QObject::connect(&client, &QvMllpClient::statusChanged, [this](QvMllpClientStatus s) {
            statuses.push_back(s);
            times.push_back(clock.elapsed());
        });
        QObject::connect(&client, &QvMllpClient::messageArrived,
                         [this](const QByteArray& m) { messages.push_back(m); });
        QObject::connect(&client, &QvMllpClient::receiveError, [this](const QString& e) { errors.push_back(e); });
    }
    // The time the status was last reached; -1 when never.
    qint64 lastTime(QvMllpClientStatus s) const {
        for (size_t i = statuses.size(); i-- > 0;)
            if (statuses[i] == s)
                return times[i];
        return -1;
    }
};

TEST(QvMllpClient, AgainstAPythonHl7Server) {
    PythonPeerServer server;
    ASSERT_TRUE(server.start()) << server.process.readAllStandardError().toStdString();
    QvMllpClient client;
    Recorder rec(client);
    EXPECT_FALSE(client.send(message("0"))) << "nothing is written before the connection";

    client.start(QStringLiteral("127.0.0.1"), server.port);
    ASSERT_TRUE(client.waitForConnectedOrStopped(5000));
    EXPECT_EQ(rec.statuses, (std::vector{QvMllpClientStatus::NotConnected, QvMllpClientStatus::Connecting,
                                         QvMllpClientStatus::Connected}));

    // Send and reply: the peer's ACK names our control id.
    ASSERT_TRUE(client.send(message("M1")));
    ASSERT_TRUE(waitUntil([&] { return !rec.messages.empty(); }, 5000));
    EXPECT_TRUE(rec.messages[0].contains("\rMSA|AA|M1")) << rec.messages[0].toStdString();

    // The server closes after its reply: the client waits about 500 ms and connects again.
    const size_t before = rec.statuses.size();
    ASSERT_TRUE(client.send(message("CLOSE")));
    ASSERT_TRUE(waitUntil([&] { return rec.statuses.size() > before + 2 &&
                                       client.status() == QvMllpClientStatus::Connected; }, 5000));
    EXPECT_EQ(rec.messages.size(), 2u);
    const std::vector<QvMllpClientStatus> again(rec.statuses.begin() + before, rec.statuses.end());
    EXPECT_EQ(again, (std::vector{QvMllpClientStatus::NotConnected, QvMllpClientStatus::WaitingToReconnect,
                                  QvMllpClientStatus::Connecting, QvMllpClientStatus::Connected}));
    const qint64 waited = rec.lastTime(QvMllpClientStatus::Connecting) - rec.lastTime(QvMllpClientStatus::WaitingToReconnect);
    EXPECT_GE(waited, kMllpReconnectMs - 50);
    EXPECT_LT(waited, kMllpReconnectMs + 1000);
    ASSERT_TRUE(waitUntil([&] { return server.connections() == 2; }, 3000));

    // Closed again, then stopped while waiting to reconnect: no further attempt.
    ASSERT_TRUE(client.send(message("CLOSE")));
    ASSERT_TRUE(waitUntil([&] { return client.status() == QvMllpClientStatus::WaitingToReconnect; }, 5000));
    client.stop();
    EXPECT_EQ(client.status(), QvMllpClientStatus::Stopped);
    const size_t stopped = rec.statuses.size();
    spin(3 * kMllpReconnectMs);
    EXPECT_EQ(rec.statuses.size(), stopped);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_FALSE(client.send(message("M9")));
}

TEST(QvMllpClient, AMessageSentWhileConnectingGoesOutOnceConnected) {
    PythonPeerServer server;
    ASSERT_TRUE(server.start()) << server.process.readAllStandardError().toStdString();
    QvMllpClient client;
    Recorder rec(client);
    client.start(QStringLiteral("127.0.0.1"), server.port);
    ASSERT_EQ(client.status(), QvMllpClientStatus::Connecting);
    ASSERT_TRUE(client.send(message("C1")));
    ASSERT_TRUE(waitUntil([&] { return !rec.messages.empty(); }, 5000));
    EXPECT_TRUE(rec.messages[0].contains("\rMSA|AA|C1")) << rec.messages[0].toStdString();
}

TEST(QvMllpClient, UnresolvableHostIsUnusableUntilStop) {
    QvMllpClient client;
    Recorder rec(client);
    client.start(QStringLiteral("no-such-host.invalid"), 2575);
    EXPECT_FALSE(client.waitForConnectedOrStopped(10000));
    ASSERT_EQ(client.status(), QvMllpClientStatus::Unusable);
    const size_t reached = rec.statuses.size();
    spin(3 * kMllpReconnectMs);
    EXPECT_EQ(rec.statuses.size(), reached) << "an unusable client makes no further attempt";
    EXPECT_FALSE(rec.errors.empty());
    client.stop();
    EXPECT_EQ(client.status(), QvMllpClientStatus::Stopped);
}

// A listening socket on 127.0.0.1 that never accepts, its queue of finished handshakes full: the
// kernel drops every further SYN, so a connection attempt neither succeeds nor fails on its own.
struct FullBacklogListener {
    int fd = -1;
    quint16 port = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers;

    bool start() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 0) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return false;
        port = ntohs(address.sin_port);
        // Connections that complete fill the queue; the first that does not shows it is full.
        for (int i = 0; i < 8; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, port);
            if (!fillers.back()->waitForConnected(300))
                return true;
        }
        return false;
    }
    ~FullBacklogListener() {
        fillers.clear();
        if (fd >= 0)
            ::close(fd);
    }
};

TEST(QvMllpClient, AServerThatAcceptsNothingTimesOutAndIsTriedAgain) {
    FullBacklogListener listener;
    ASSERT_TRUE(listener.start());
    constexpr int kConnectTimeoutMs = 300;
    QvMllpClient client;
    client.setConnectTimeout(kConnectTimeoutMs);
    Recorder rec(client);
    client.start(QStringLiteral("127.0.0.1"), listener.port);
    const auto timeOuts = [&rec] {
        return std::count(rec.statuses.begin(), rec.statuses.end(), QvMllpClientStatus::TimedOut);
    };
    ASSERT_TRUE(waitUntil([&] { return timeOuts() >= 2; }, 5000));
    client.stop();
    ASSERT_GE(rec.statuses.size(), 5u);
    const std::vector<QvMllpClientStatus> first(rec.statuses.begin(), rec.statuses.begin() + 5);
    EXPECT_EQ(first, (std::vector{QvMllpClientStatus::NotConnected, QvMllpClientStatus::Connecting,
                                  QvMllpClientStatus::TimedOut, QvMllpClientStatus::Connecting,
                                  QvMllpClientStatus::TimedOut}));
    // The attempt lasts the time-out, the next one follows after the reconnect wait.
    const qint64 attempt = rec.times[2] - rec.times[1];
    EXPECT_GE(attempt, kConnectTimeoutMs - 50);
    EXPECT_LT(attempt, kConnectTimeoutMs + 700);
    const qint64 waited = rec.times[3] - rec.times[2];
    EXPECT_GE(waited, kMllpReconnectMs - 50);
    EXPECT_LT(waited, kMllpReconnectMs + 1000);
    EXPECT_EQ(client.status(), QvMllpClientStatus::Stopped);
}

TEST(QvMllpClient, StartWithoutAnAddressIsUnusable) {
    struct Case {
        const char* fault;
        QString host;
        quint16 port;
    };
    const Case cases[] = {{"an empty host", QString(), 2575}, {"port 0", QStringLiteral("127.0.0.1"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvMllpClient client;
        client.start(c.host, c.port);
        EXPECT_EQ(client.status(), QvMllpClientStatus::Unusable);
    }
}

TEST(QvMllpClient, StopEndsTheWait) {
    // A port that was free a moment ago: every attempt is refused, so the client keeps retrying.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QvMllpClient client;
    Recorder rec(client);
    client.start(QStringLiteral("127.0.0.1"), port);
    QTimer::singleShot(3 * kMllpReconnectMs, &client, [&] { client.stop(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.waitForConnectedOrStopped(20000));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(client.status(), QvMllpClientStatus::Stopped);
    // It did retry while it ran.
    EXPECT_GE(std::count(rec.statuses.begin(), rec.statuses.end(), QvMllpClientStatus::Connecting), 2);
}

}  // namespace
