/*
 * A test double for the registry post that binds to a free local port and records what a client
 * sends. Each accepted socket gets its own heap buffer, which collects bytes until the blank line
 * that ends the head and then the Content-Length bytes of body. Only then is a RecordedRequest
 * appended, onRequest called and, unless silent is set, a single reply written. The reply always
 * closes the connection. With TLS the server is a QSslServer, which queues a connection only after
 * its handshake succeeds, so a client that refuses the certificate leaves requests empty.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the registry post: records each request (method, head,
// body) and answers with a set reply, or stays silent. With a certificate it speaks TLS.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct RecordedRequest {
    QByteArray method;
    QByteArray head;  // request line and headers
    QByteArray body;
    // Returns the value of the first header whose name matches, ignoring case, with spaces and the
    // trailing carriage return trimmed: the line "Content-Length: 12\r" gives "12" for the name
    // "content-length".
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        // An absent header gives an empty array, which serve turns into a Content-Length of 0 and
        // so an empty body.
        return {};
    }
};

class HttpTestServer : public QObject {
public:
    // Without a certificate: plain HTTP.
    explicit HttpTestServer(const QString& certificate = {}, const QString& key = {}) {
        QTcpServer* server = &plain_;
        if (!certificate.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            QFile crt(certificate), pem(key);
            crt.open(QIODevice::ReadOnly);
            pem.open(QIODevice::ReadOnly);
            tls.setLocalCertificate(QSslCertificate(crt.readAll()));
            tls.setPrivateKey(QSslKey(pem.readAll(), QSsl::Rsa));
            secure_.setSslConfiguration(tls);
            server = &secure_;
        }
        // Port 0 lets the system choose a free port; port_ is read back only after listen has
        // bound it.
        server->listen(QHostAddress::LocalHost, 0);
        port_ = server->serverPort();
        // Drains every queued connection on each signal, since several may be pending when it
        // fires.
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return port_; }
    QList<RecordedRequest> requests;
    bool silent = false;
    // Called with each request as it comes, before the answer.
    std::function<void()> onRequest;
    QByteArray replyType = "text/html";
    QByteArray replyBody = "1 2.16.840.1.113883.19.1";

private:
    void serve(QTcpSocket* socket) {
        // One buffer per connection holds partial reads; the destroyed connection below deletes it
        // together with its socket.
        auto* buffer = new QByteArray;
        connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            RecordedRequest request;
            request.head = buffer->left(end);
            request.method = request.head.left(request.head.indexOf(' '));
            const qsizetype length = request.header("Content-Length").toLongLong();
            // Waits for the whole body: with the head ending at 100 and a Content-Length of 5, the
            // buffer needs 109 bytes.
            if (buffer->size() < end + 4 + length)
                return;
            request.body = buffer->mid(end + 4, length);
            // Cleared so that a further request on the same connection is parsed from its own
            // start.
            buffer->clear();
            requests.append(request);
            if (onRequest)
                onRequest();
            if (!silent)
                answer(socket);
        });
    }

    void answer(QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + replyType + "\r\nContent-Length: " +
                      QByteArray::number(replyBody.size()) + "\r\nConnection: close\r\n\r\n" + replyBody);
        // Closing after the reply matches the Connection: close header; the disconnect then
        // triggers deleteLater on the socket.
        socket->disconnectFromHost();
    }

    QTcpServer plain_;
    QSslServer secure_;
    quint16 port_ = 0;
};
