#pragma once
// The MLLP sender: one TCP connection to a host and port that the client keeps up while it runs.
//
// start() connects, and while the client runs and is not connected it tries again every 500 ms,
// also after the peer closed the connection; stop() ends the connection and the retries. Frames
// read from the peer become messageArrived, framing faults receiveError with their text.
// "Unusable" means a host that cannot be resolved or is no valid address (or port 0): there is no
// point in retrying, so the client stays unusable until stop().
// Raw bytes are logged only under "qv.net.mllp.wire" (off by default). Used by one thread.

#include "platform/net/QvMllpFraming.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

enum class QvMllpClientStatus { Stopped, NotConnected, Connecting, WaitingToReconnect, Connected, TimedOut, Unusable };

inline constexpr int kMllpReconnectMs = 500;

class QvMllpClient : public QObject {
    Q_OBJECT
public:
    explicit QvMllpClient(QObject* parent = nullptr);
    ~QvMllpClient() override;

    // A connection attempt longer than this ends as TimedOut (then the next attempt is waited for).
    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    // A frame begun and not finished within this is dropped and reported, and the connection is
    // closed (and made again after the reconnect wait): what follows would be read out of step.
    void setReceiveTimeout(int ms) { receiveTimeoutMs_ = ms; }

    void start(const QString& host, quint16 port);
    void stop();
    QvMllpClientStatus status() const { return status_; }

    // Frames and writes the message; true when the client was connected, or connecting, and wrote
    // all of it (what is written while connecting goes out once connected).
    bool send(const QByteArray& message);

    // While receiveError is emitted for a framing fault: the bytes read with it, the fault's among
    // them; empty otherwise.
    const QByteArray& lastReceived() const { return reading_; }

    // Runs the event loop until the client is connected, stopped or unusable, or ms have passed;
    // true when connected. stop() ends the wait at once.
    bool waitForConnectedOrStopped(int ms);

Q_SIGNALS:
    void statusChanged(QvMllpClientStatus status);
    void messageArrived(const QByteArray& message);
    void receiveError(const QString& text);

private:
    void setStatus(QvMllpClientStatus status);
    void attempt();
    void connected();
    void lost(QvMllpClientStatus status);
    void socketError(QAbstractSocket::SocketError error);
    void readReady();
    void receiveTimedOut();

    QTcpSocket* socket_;
    QTimer retry_, connectTimer_, receiveTimer_;
    QvMllpUnframer unframer_;
    QByteArray reading_;
    QString host_;
    quint16 port_ = 0;
    bool running_ = false;
    int connectTimeoutMs_ = 10000;
    int receiveTimeoutMs_ = 30000;
    QvMllpClientStatus status_ = QvMllpClientStatus::Stopped;
};
