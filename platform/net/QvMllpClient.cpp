/*
 * Keeps one MLLP connection up for as long as the client runs. start and attempt connect; lost
 * tears down and arms retry_, whose timeout calls attempt again. socketError either marks the
 * client Unusable or hands the fault to lost. readReady passes bytes through unframer_ and emits
 * messages and faults. A receive timer that runs out during a frame ends the connection through
 * lost. All of these share status_ and running_, and each path checks them again after emitting
 * signals, because a slot may call stop().
 */
#include "platform/net/QvMllpClient.h"

#include "platform/net/QvMllpServer.h"

#include <QEventLoop>
#include <QTcpSocket>

// Every timer is single-shot; lost re-arms retry_ on each loss.
QvMllpClient::QvMllpClient(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
    for (QTimer* timer : {&retry_, &connectTimer_, &receiveTimer_})
        timer->setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &QvMllpClient::attempt);
    connect(&connectTimer_, &QTimer::timeout, this, [this] { lost(QvMllpClientStatus::TimedOut); });
    connect(&receiveTimer_, &QTimer::timeout, this, &QvMllpClient::receiveTimedOut);
    connect(socket_, &QTcpSocket::connected, this, &QvMllpClient::connected);
    connect(socket_, &QTcpSocket::disconnected, this, [this] { lost(QvMllpClientStatus::NotConnected); });
    connect(socket_, &QTcpSocket::errorOccurred, this, &QvMllpClient::socketError);
    connect(socket_, &QTcpSocket::readyRead, this, &QvMllpClient::readReady);
}

// The socket is a child that ~QObject deletes after this class's members are gone; disconnecting
// first keeps its signals from reaching lost or socketError then.
QvMllpClient::~QvMllpClient() { socket_->disconnect(this); }

// Repeating the current status emits nothing.
void QvMllpClient::setStatus(QvMllpClientStatus status) {
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged(status);
}

void QvMllpClient::start(const QString& host, quint16 port) {
    // stop first, so an earlier connection, its timers and any partial frame are dropped.
    stop();
    host_ = host.trimmed();
    port_ = port;
    running_ = true;
    if (host_.isEmpty() || port_ == 0) {
        setStatus(QvMllpClientStatus::Unusable);
        return;
    }
    setStatus(QvMllpClientStatus::NotConnected);
    attempt();
}

void QvMllpClient::stop() {
    running_ = false;
    retry_.stop();
    connectTimer_.stop();
    receiveTimer_.stop();
    // Blocking signals keeps abort's own signals from reentering lost or socketError.
    socket_->blockSignals(true);
    socket_->abort();
    socket_->blockSignals(false);
    // A partial frame is discarded here without a receiveError.
    unframer_.reset();
    setStatus(QvMllpClientStatus::Stopped);
}

void QvMllpClient::attempt() {
    // Reached from start and from retry_; a zero or negative connect time-out leaves the attempt
    // unbounded.
    if (!running_ || status_ == QvMllpClientStatus::Unusable)
        return;
    setStatus(QvMllpClientStatus::Connecting);
    // Bytes of an earlier connection must not join a frame on this one.
    unframer_.reset();
    if (connectTimeoutMs_ > 0)
        connectTimer_.start(connectTimeoutMs_);
    socket_->connectToHost(host_, port_);
}

void QvMllpClient::connected() {
    connectTimer_.stop();
    setStatus(QvMllpClientStatus::Connected);
}

// The connection ended or could not be made: wait, then try again while running.
void QvMllpClient::lost(QvMllpClientStatus status) {
    connectTimer_.stop();
    receiveTimer_.stop();
    if (!running_ || status_ == QvMllpClientStatus::Unusable)
        return;
    // A frame cut off by the loss is reported before the status changes.
    for (const QvMllpEvent& event : unframer_.finish())
        Q_EMIT receiveError(event.text);
    socket_->blockSignals(true);
    socket_->abort();
    socket_->blockSignals(false);
    setStatus(status);
    if (!running_)
        return;  // a slot stopped the client
    // NotConnected is shown at once and then replaced by WaitingToReconnect, while TimedOut stays
    // until the next attempt sets Connecting.
    if (status == QvMllpClientStatus::NotConnected)
        setStatus(QvMllpClientStatus::WaitingToReconnect);
    retry_.start(kMllpReconnectMs);
}

void QvMllpClient::socketError(QAbstractSocket::SocketError error) {
    if (!running_)
        return;
    if (error == QAbstractSocket::HostNotFoundError) {
        // A name that does not resolve will not resolve on the next try either.
        Q_EMIT receiveError(socket_->errorString());
        // While Unusable, attempt and lost do nothing, so only start or stop leaves this state.
        connectTimer_.stop();
        socket_->blockSignals(true);
        socket_->abort();
        socket_->blockSignals(false);
        setStatus(QvMllpClientStatus::Unusable);
        return;
    }
    // Outside Connecting, no retry is started from here.
    if (status_ == QvMllpClientStatus::Connecting)
        lost(QvMllpClientStatus::NotConnected);
}

bool QvMllpClient::send(const QByteArray& message) {
    // While the connection is being made the socket keeps what is written and writes it once
    // connected: a message that comes in that moment is not lost to the peer.
    if (status_ != QvMllpClientStatus::Connected && status_ != QvMllpClientStatus::Connecting)
        return false;
    const QByteArray frame = QvMllp::frameMessage(message);
    qCDebug(lcMllpWire).noquote() << "sent to" << host_ << frame.toHex(' ');
    // write counts what the socket has taken into its buffer, so true means all of the frame was
    // queued.
    return socket_->write(frame) == frame.size();
}

void QvMllpClient::readReady() {
    const QByteArray bytes = socket_->readAll();
    qCDebug(lcMllpWire).noquote() << "received from" << host_ << bytes.toHex(' ');
    for (QvMllpEvent& event : unframer_.feed(bytes)) {
        if (event.isFrame) {
            Q_EMIT messageArrived(event.message);
        } else {
            // Set only while the signal runs, so lastReceived is filled only inside its slots.
            reading_ = bytes;
            Q_EMIT receiveError(event.text);
            reading_.clear();
        }
        if (status_ != QvMllpClientStatus::Connected)
            return;  // a slot stopped the client or the connection went
    }
    // The timer restarts with each read that leaves a frame open, so it counts silence since the
    // last bytes rather than the frame's whole age.
    if (unframer_.inFrame() && receiveTimeoutMs_ > 0)
        receiveTimer_.start(receiveTimeoutMs_);
    else
        receiveTimer_.stop();
}

void QvMllpClient::receiveTimedOut() {
    if (!unframer_.inFrame())
        return;
    const QString text = kMllpTimedOutText.arg(receiveTimeoutMs_).arg(unframer_.partial().size());
    // Resetting before lost keeps lost's finish() from reporting the same partial frame a second
    // time.
    unframer_.reset();
    Q_EMIT receiveError(text);
    if (status_ == QvMllpClientStatus::Connected)
        lost(QvMllpClientStatus::NotConnected);
}

bool QvMllpClient::waitForConnectedOrStopped(int ms) {
    // Stopped and Unusable end the wait too, since neither will become Connected by itself.
    const auto done = [this] {
        return status_ == QvMllpClientStatus::Connected || status_ == QvMllpClientStatus::Stopped ||
               status_ == QvMllpClientStatus::Unusable;
    };
    if (!done()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &QvMllpClient::statusChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
        limit.start(ms);
        loop.exec();
    }
    return status_ == QvMllpClientStatus::Connected;
}
