#include "platform/net/QvMllpServer.h"

#include "platform/QvIniFile.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <deque>

Q_LOGGING_CATEGORY(lcMllpWire, "qv.net.mllp.wire", QtWarningMsg)

namespace {

// Bytes read from a connection at a time: with nothing read while a message waits for its
// answer, this bounds what one connection holds besides the frame being read.
constexpr qint64 kReadChunk = 64 * 1024;

// The path "fValServ\" of the service window's form storage: its section is the path without "\".
const QString kBindSection = QStringLiteral("fValServ");
const QString kBindKey = QStringLiteral("BindAddress");
const QString kEveryInterface = QStringLiteral("0.0.0.0");

}  // namespace

struct QvMllpServer::Connection {
    QPointer<QTcpSocket> socket;
    QString peer;
    QvMllpUnframer unframer;
    QTimer timer;
    std::deque<QByteArray> ready;  // frames read and not yet delivered
    bool awaiting = false;         // a delivered message waits for its answer
    QElapsedTimer active;          // since the last byte read or answer written
    explicit Connection(qsizetype maxFrame) : unframer(maxFrame) { timer.setSingleShot(true); }
};

QvMllpServer::QvMllpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    connect(server_, &QTcpServer::newConnection, this, &QvMllpServer::acceptPending);
}

QvMllpServer::~QvMllpServer() {
    for (auto& [id, c] : connections_)
        if (c->socket)
            c->socket->disconnect(this);
}

bool QvMllpServer::listen(const QHostAddress& address, quint16 port) {
    if (server_->isListening())
        close();
    if (!server_->listen(address, port))
        return false;
    Q_EMIT listeningChanged(true);
    return true;
}

bool QvMllpServer::isListening() const { return server_->isListening(); }

quint16 QvMllpServer::port() const { return server_->serverPort(); }

QString QvMllpServer::errorString() const { return server_->errorString(); }

void QvMllpServer::close() {
    const bool was = server_->isListening();
    server_->close();
    while (!connections_.empty())
        dropConnection(connections_.begin()->first);
    if (was)
        Q_EMIT listeningChanged(false);
}

QString QvMllpServer::peerText(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}

QvMllpServer::Connection* QvMllpServer::find(quint64 id) {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

void QvMllpServer::acceptPending() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString peer = peerText(socket->peerAddress());
        if (int(connections_.size()) >= maxConnections_ && !replaceIdle()) {
            // Over the limit: closed before any byte is read or written.
            socket->abort();
            socket->deleteLater();
            Q_EMIT connectionRefused(peer);
            continue;
        }
        const quint64 id = nextId_++;
        auto c = std::make_unique<Connection>(maxFrameSize_);
        c->socket = socket;
        c->peer = peer;
        socket->setReadBufferSize(kReadChunk);
        connect(&c->timer, &QTimer::timeout, this, [this, id] { timedOut(id); });
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readFrom(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { dropConnection(id); });
        c->active.start();
        Connection& added = *c;
        connections_.emplace(id, std::move(c));
        armTimer(added);
        Q_EMIT peerConnected(id, peer);
        readFrom(id);  // bytes that came with the connection
    }
}

void QvMllpServer::readFrom(quint64 id) {
    Connection* c = find(id);
    if (!c || !c->socket || c->awaiting || !c->ready.empty())
        return;
    // Bounded by what is there: reading kReadChunk would make (and shrink) a 64 KB array each time.
    const QByteArray bytes = c->socket->read(std::min(c->socket->bytesAvailable(), kReadChunk));
    if (bytes.isEmpty())
        return;
    c->active.start();
    qCDebug(lcMllpWire).noquote() << "received from" << c->peer << bytes.toHex(' ');
    bool oversize = false;
    for (QvMllpEvent& event : c->unframer.feed(bytes)) {
        if (event.isFrame) {
            c->ready.push_back(std::move(event.message));
            continue;
        }
        oversize = oversize || event.fault == QvMllpFault::Oversize;
        Q_EMIT framingFault(id, event.fault, event.text);
        if (!find(id))
            return;
    }
    if (oversize) {
        // Nothing after an oversized frame is trusted: the frames read with it are dropped too.
        c->ready.clear();
        c->socket->abort();
        return;
    }
    armTimer(*c);
    deliverNext(id);
}

void QvMllpServer::deliverNext(quint64 id) {
    Connection* c = find(id);
    if (!c || c->awaiting)
        return;
    if (c->ready.empty()) {
        if (c->socket && c->socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, [this, id] { readFrom(id); }, Qt::QueuedConnection);
        return;
    }
    QByteArray message = std::move(c->ready.front());
    c->ready.pop_front();
    c->awaiting = true;
    // While the owner works on the message no time-out runs: nothing is read.
    armTimer(*c);
    Q_EMIT messageArrived(id, message, c->peer);
}

void QvMllpServer::reply(quint64 connection, const QByteArray& message) {
    Connection* c = find(connection);
    if (!c || !c->awaiting)
        return;
    if (!message.isEmpty() && c->socket) {
        const QByteArray frame = QvMllp::frameMessage(message);
        qCDebug(lcMllpWire).noquote() << "sent to" << c->peer << frame.toHex(' ');
        c->socket->write(frame);
    }
    answered(connection);
}

void QvMllpServer::noReply(quint64 connection) {
    Connection* c = find(connection);
    if (c && c->awaiting)
        answered(connection);
}

void QvMllpServer::answered(quint64 id) {
    Connection* c = find(id);
    c->awaiting = false;
    c->active.start();
    armTimer(*c);
    // Queued: the owner's slot that answered returns before the next message arrives. With no
    // frame waiting and nothing read, the socket's next readyRead brings the next message.
    if (!c->ready.empty() || (c->socket && c->socket->bytesAvailable() > 0))
        QMetaObject::invokeMethod(this, [this, id] { deliverNext(id); }, Qt::QueuedConnection);
}

// The connection's one timer, counted from the last byte read or answer written: the receive
// time-out while a frame is open, the idle limit while nothing is open, read or awaited, none
// while the owner works on a message.
void QvMllpServer::armTimer(Connection& c) {
    const int ms = c.awaiting                ? 0
                   : c.unframer.inFrame()    ? receiveTimeoutMs_
                   : c.ready.empty()         ? idleLimitMs_
                                             : 0;
    if (ms > 0)
        c.timer.start(ms);
    else
        c.timer.stop();
}

bool QvMllpServer::isIdle(const Connection& c) const {
    return !c.awaiting && c.ready.empty() && !c.unframer.inFrame() && c.socket && c.socket->bytesAvailable() == 0;
}

// Room for a new connection: the one idle longest goes. False when none is idle.
bool QvMllpServer::replaceIdle() {
    quint64 oldest = 0;
    qint64 longest = -1;
    for (const auto& [id, c] : connections_)
        if (isIdle(*c) && c->active.elapsed() > longest) {
            oldest = id;
            longest = c->active.elapsed();
        }
    if (longest < 0)
        return false;
    closeIdle(oldest);
    return true;
}

void QvMllpServer::closeIdle(quint64 id) {
    const QString peer = find(id)->peer;
    dropConnection(id, true);
    Q_EMIT idleClosed(id, peer);
}

void QvMllpServer::timedOut(quint64 id) {
    Connection* c = find(id);
    if (!c || c->awaiting)
        return;
    if (!c->unframer.inFrame()) {
        if (isIdle(*c))
            closeIdle(id);
        return;
    }
    const QString text = kMllpTimedOutText.arg(receiveTimeoutMs_).arg(c->unframer.partial().size());
    c->unframer.reset();
    Q_EMIT receiveTimedOut(id, text);
    if ((c = find(id)) && c->socket)
        c->socket->abort();
}

void QvMllpServer::dropConnection(quint64 id, bool graceful) {
    const auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    std::unique_ptr<Connection> c = std::move(it->second);
    connections_.erase(it);
    c->timer.stop();
    if (c->socket) {
        c->socket->disconnect(this);
        if (graceful)
            c->socket->disconnectFromHost();
        else
            c->socket->abort();
        c->socket->deleteLater();
    }
    // What the peer left unfinished; frames read and not delivered go with the connection.
    for (const QvMllpEvent& event : c->unframer.finish())
        Q_EMIT framingFault(id, event.fault, event.text);
    Q_EMIT peerDisconnected(id, c->peer);
}

QHostAddress QvMllp::bindAddress(QvIniFile& ini) {
    const QString text = ini.readString(kBindSection, kBindKey).trimmed();
    if (text.isEmpty())
        return QHostAddress(QHostAddress::Any);
    if (text == kEveryInterface)
        return QHostAddress(QHostAddress::AnyIPv4);
    return QHostAddress(text);
}

QString QvMllp::listeningText(const QHostAddress& address, quint16 port) {
    const bool every = address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4) ||
                       address == QHostAddress(QHostAddress::AnyIPv6);
    return QStringLiteral("Listening on %1, port %2")
        .arg(every ? QStringLiteral("every interface") : QvMllpServer::peerText(address))
        .arg(port);
}
