/*
 * An SMTP server for tests that runs on the owning thread's event loop: each accepted socket gets
 * its own Session, shared by that socket's readyRead handler. Incoming bytes are split into CRLF
 * lines, each going to command or, after DATA, to dataLine. Envelope lines and finished mail
 * bodies from every connection are added to the same public lists. The greeting waits
 * greetingDelayMs, so a client waiting for it can be made to time out.
 */
#pragma once
// An SMTP server for the tests: listens on one address, accepts every envelope, keeps the DATA of
// each mail, and can hold its greeting back for a while.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class SmtpTestServer : public QObject {
public:
    explicit SmtpTestServer(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0) {
        server_.listen(address, port);
        connect(&server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Drains every pending connection, since one signal can stand for several of them.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    QList<QByteArray> mails;       // the DATA of each mail, dot-stuffing undone
    QList<QByteArray> envelopes;   // MAIL and RCPT lines
    int greetingDelayMs = 0;

private:
    struct Session {
        QByteArray buffer;
        bool inData = false;
        QByteArray data;
    };

    void serve(QTcpSocket* socket) {
        // The handler's capture keeps the session alive for as long as the socket's connection
        // exists.
        auto session = std::make_shared<Session>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] { read(socket, *session); });
        // The socket is the timer's context, so a socket destroyed before the delay ends is never
        // written to.
        QTimer::singleShot(greetingDelayMs, socket, [socket] { socket->write("220 test ESMTP\r\n"); });
    }

    void read(QTcpSocket* socket, Session& s) {
        s.buffer += socket->readAll();
        qsizetype end;
        // Handles every complete line in the buffer; an unfinished line stays there until more
        // bytes arrive.
        while ((end = s.buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = s.buffer.left(end);
            s.buffer.remove(0, end + 2);
            if (s.inData)
                dataLine(socket, s, line);
            else
                command(socket, s, line);
        }
    }

    void dataLine(QTcpSocket* socket, Session& s, const QByteArray& line) {
        // A lone dot ends the mail: its body is stored and the client is told it was queued.
        if (line == ".") {
            s.inData = false;
            mails.append(s.data);
            s.data.clear();
            socket->write("250 queued\r\n");
            return;
        }
        // Removes one leading dot to undo dot-stuffing, so ".." is stored as ".", and restores the
        // CRLF taken off by read.
        s.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
    }

    void command(QTcpSocket* socket, Session& s, const QByteArray& line) {
        // Only the first four letters, upper-cased, choose the reply, so "mail from:" matches
        // MAIL; any other command is answered 250.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO" || verb == "HELO")
            socket->write("250 test\r\n");
        else if (verb == "MAIL" || verb == "RCPT") {
            envelopes.append(line);
            socket->write("250 ok\r\n");
        } else if (verb == "DATA") {
            s.inData = true;
            socket->write("354 go on\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 bye\r\n");
            socket->disconnectFromHost();
        } else
            socket->write("250 ok\r\n");
    }

    QTcpServer server_;
};
