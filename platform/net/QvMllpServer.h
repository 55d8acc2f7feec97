#pragma once
// The MLLP listener: a TCP server on one address and port that reads wire frames from each
// connection (one unframer per connection) and hands their messages to its owner.
//
// Our rules, where the program's behaviour leaves them open:
// - a frame larger than the maximum (kMllpMaxFrameSize) closes its connection; nothing of it is
//   delivered;
// - bytes before a start block are skipped to the next VT and reported as a framing fault;
// - the receive time-out drops only a frame begun and not finished (the connection is closed);
// - a connection idle between frames (no frame begun, no message awaiting its answer) for longer
//   than the idle limit is closed: a sender that keeps its connection, a port monitor or a
//   half-dead peer must not hold a place for ever;
// - a connection beyond the limit replaces the connection idle longest, which is closed; with none
//   idle it is accepted and closed at once, without reading or writing. So a sender that closes
//   and reconnects at once is served whether or not its closed connection has been noticed yet;
// - the messages of one connection are delivered in order, one at a time: the owner answers each
//   with reply() or noReply(), and the next frame of that connection is not delivered before then
//   (the answer may come later, after a wait for a downstream reply). While a message waits for its
//   answer nothing more is read from that connection, so a sender cannot queue up memory here.
// Raw message bytes are logged only under the category "qv.net.mllp.wire", off by default: they
// can be patient data. Used by one thread, the one that owns the object.

#include "platform/net/QvMllpFraming.h"

#include <QByteArray>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QvIniFile;

Q_DECLARE_LOGGING_CATEGORY(lcMllpWire)

// A framing fault of its own: a frame begun and not finished within the receive time-out.
inline const QString kMllpTimedOutText =
    QStringLiteral("receive time-out of %1 ms inside a frame after %2 message bytes: frame dropped, connection closed");

class QvMllpServer : public QObject {
    Q_OBJECT
public:
    explicit QvMllpServer(QObject* parent = nullptr);
    ~QvMllpServer() override;

    // Settings read by listen(); changing them later affects new connections and frames only.
    void setMaxConnections(int limit) { maxConnections_ = limit < 1 ? 1 : limit; }
    void setReceiveTimeout(int ms) { receiveTimeoutMs_ = ms; }
    void setMaxFrameSize(qsizetype bytes) { maxFrameSize_ = bytes; }
    // 0: idle connections stay open.
    void setIdleLimit(int ms) { idleLimitMs_ = ms; }
    int maxConnections() const { return maxConnections_; }
    int receiveTimeout() const { return receiveTimeoutMs_; }

    // False with errorString() when the address or port cannot be bound.
    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const;
    // The port bound (the one chosen by the system when 0 was asked).
    quint16 port() const;
    QString errorString() const;
    // Stops listening and closes every connection.
    void close();

    int connectionCount() const { return int(connections_.size()); }

    // The answer to the message last delivered on the connection: the reply is framed and written
    // (an empty reply writes nothing), and the connection's next frame may be delivered. Ignored
    // for a connection that has gone or has no message waiting.
    void reply(quint64 connection, const QByteArray& message);
    void noReply(quint64 connection);

    // The peer's address as text; an IPv4-mapped IPv6 address is shown as a.b.c.d.
    static QString peerText(const QHostAddress& address);

Q_SIGNALS:
    void listeningChanged(bool listening);
    void peerConnected(quint64 connection, const QString& peer);
    void peerDisconnected(quint64 connection, const QString& peer);
    // A connection beyond the limit, closed at once.
    void connectionRefused(const QString& peer);
    // An idle connection closed: after the idle limit, or to make room for a new one.
    void idleClosed(quint64 connection, const QString& peer);
    void messageArrived(quint64 connection, const QByteArray& message, const QString& peer);
    void framingFault(quint64 connection, QvMllpFault fault, const QString& text);
    // A frame begun and not finished within the receive time-out (the connection is closed).
    void receiveTimedOut(quint64 connection, const QString& text);

private:
    struct Connection;
    void acceptPending();
    void readFrom(quint64 id);
    void deliverNext(quint64 id);
    void answered(quint64 id);
    void timedOut(quint64 id);
    void armTimer(Connection& c);
    bool isIdle(const Connection& c) const;
    bool replaceIdle();
    void closeIdle(quint64 id);
    // Forgets the connection; its socket is reset, or closed in order when graceful.
    void dropConnection(quint64 id, bool graceful = false);
    Connection* find(quint64 id);

    QTcpServer* server_;
    int maxConnections_ = 1;
    int receiveTimeoutMs_ = 30000;
    int idleLimitMs_ = 0;
    qsizetype maxFrameSize_ = kMllpMaxFrameSize;
    quint64 nextId_ = 1;
    std::map<quint64, std::unique_ptr<Connection>> connections_;
};

namespace QvMllp {

// The address the validation service listens on: "QVN.ini" section "fValServ\" key "BindAddress".
// Empty (or missing) means every interface, IPv6 included, so that a sender on the same machine
// reaches it on 127.0.0.1 or ::1 (the "Service IP" only names the service's lock); "0.0.0.0" every
// IPv4 interface; anything else that address. A text that is no address gives a null QHostAddress.
QHostAddress bindAddress(QvIniFile& ini);

// "Listening on " + the address ("every interface" for any of the wildcard addresses) + ", port " +
// the port: what the window's status line and the service host say.
QString listeningText(const QHostAddress& address, quint16 port);

}  // namespace QvMllp
