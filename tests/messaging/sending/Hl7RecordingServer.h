#pragma once
// A receiving application of our own on 127.0.0.1 for the client's tests: it records every byte
// that arrives and answers each frame as its mode says.

#include "platform/net/QvMllpFraming.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct Hl7RecordingServer {
    enum class Mode {
        Answer,         // an ACK naming the frame's MSH-10
        Silent,         // nothing
        Garbage,        // bytes that are no frame
        CloseAfterOne,  // the first connection is closed after its first frame
        AnswerLate,     // the first frame is answered when the second arrives, then both
    };
    Mode mode = Mode::Answer;
    QTcpServer server;
    QByteArray bytes;          // every byte of every connection, in order
    QList<QByteArray> frames;  // VT to FS CR
    int connections = 0;
    QList<qint64> connectTimes;  // msecs since epoch of each connection
    QvMllpUnframer unframer;
    QList<QByteArray> held;

    bool listen() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                connectTimes << QDateTime::currentMSecsSinceEpoch();
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return server.serverPort(); }
    static QByteArray controlId(const QByteArray& message) {
        const QList<QByteArray> fields = message.split('\r').first().split('|');
        return fields.size() > 9 ? fields.at(9) : QByteArray();
    }
    static QByteArray ackFor(const QByteArray& message) {
        const QByteArray id = controlId(message);
        return "\x0BMSH|^~\\&|RCV|RF|SND|SF|20240101120001||ACK^A01|R" + id + "|P|2.5.1\rMSA|AA|" + id + "\r\x1C\r";
    }
    void read(QTcpSocket* socket) {
        const QByteArray chunk = socket->readAll();
        bytes += chunk;
        // Our own unframer cuts the frames; bytes keeps what came, framing included.
        for (const QvMllpEvent& event : unframer.feed(chunk)) {
            if (!event.isFrame)
                continue;
            frames << QvMllp::frameMessage(event.message);
            answer(socket, event.message);
        }
    }
    void answer(QTcpSocket* socket, const QByteArray& message) {
        switch (mode) {
        case Mode::Answer:
            socket->write(ackFor(message));
            break;
        case Mode::Silent:
            break;
        case Mode::Garbage:
            socket->write("no frame at all\r\n");
            break;
        case Mode::CloseAfterOne:
            if (connections == 1 && frames.size() == 1)
                socket->disconnectFromHost();
            else
                socket->write(ackFor(message));
            break;
        case Mode::AnswerLate:
            held << message;
            if (held.size() == 2) {
                for (const QByteArray& m : held)
                    socket->write(ackFor(m));
                held.clear();
            }
            break;
        }
    }
};
