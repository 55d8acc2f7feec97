#pragma once
// A downstream receiver of our own on 127.0.0.1 for the pass-through relay's tests: it answers,
// answers late, refuses or answers garbage.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// The downstream receiver: reads MLLP frames and answers each with an ACK naming its MSH-10.
struct RelayDownstream {
    enum class Mode { Answer, Refuse, Garbage };
    Mode mode = Mode::Answer;
    int delayFirstMs = 0;  // the first reply comes this late
    int delayLaterMs = 0;  // and the later ones this late
    QTcpServer server;
    QList<QByteArray> frames;  // as they came, VT to FS CR
    int connections = 0;
    QByteArray buffer;

    bool listen() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                if (mode == Mode::Refuse) {
                    socket->close();
                    socket->deleteLater();
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
            }
        });
        return server.listen(QHostAddress::LocalHost, 0);
    }
    static QByteArray ackFor(const QByteArray& message) {
        const QList<QByteArray> fields = message.split('\r').first().split('|');
        const QByteArray id = fields.size() > 9 ? fields.at(9) : QByteArray();
        return "MSH|^~\\&|DS|DF|SND|SF|20240101120001||ACK^A01|R" + id + "|P|2.5.1\rMSA|AA|" + id + '\r';
    }
    void read(QTcpSocket* socket) {
        buffer += socket->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\x1C\r")) >= 0) {
            const QByteArray frame = buffer.left(end + 2);
            buffer.remove(0, end + 2);
            frames << frame;
            const QByteArray message = frame.mid(1, frame.size() - 3);
            if (mode == Mode::Garbage) {
                socket->write("no frame at all\r\n");
                continue;
            }
            const QByteArray reply = '\x0B' + ackFor(message) + "\x1C\r";
            const int delay = frames.size() == 1 ? delayFirstMs : delayLaterMs;
            if (delay == 0)
                socket->write(reply);
            else
                QTimer::singleShot(delay, socket, [socket, reply] { socket->write(reply); });
        }
    }
};
