#pragma once
// A raw TCP peer for the MLLP tests: writes bytes as given (so a test can send what no framer
// would) and keeps what comes back. Waits are bounded and run the event loop, so a server in the
// same thread keeps working meanwhile.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// Runs the event loop until done() or ms have passed; the last value of done().
inline bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs the event loop for ms: for tests that show something does NOT happen within a time.
inline void spin(int ms) {
    waitUntil([] { return false; }, ms);
}

// A loopback port free a moment ago, for a listener that must be given its port.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct MllpTestPeer {
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    MllpTestPeer() {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
    }
    bool connectTo(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }, 3000) &&
               !closed;
    }
    // Writes the bytes and waits until they have left this socket.
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        waitUntil([this] { return socket.bytesToWrite() == 0 || closed; }, 3000);
    }
    // Waits up to ms until count replies (each ended by FS CR) are in, without running the event
    // loop: what a server thread posts to this thread piles up meanwhile.
    void awaitRepliesBlocking(int count, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (received.count("\x1C\r") < count && clock.elapsed() < ms)
            socket.waitForReadyRead(200);
    }
};
