/*
 * Drives one MLLP client for the generation tab. Connect and Disconnect start and stop it.
 * SendHl7Message either writes at once or starts the client and parks the text in pending_. Each
 * wait ends in finishWait, which clears pending_ and emits sendFinished; the wait ends when
 * statusChanged reports a connection, when connectWait_ fires, or when it is stopped or abandoned.
 * Replies come back through StoreAckReply, which keeps only those that answer lastSent_. Text is
 * converted to and from bytes as Latin-1 or UTF-8, decided by MSH-18.
 */
#include "messaging/sending/QvHl7Client.h"

#include "engine/message/QvAck.h"
#include "engine/message/THLMessage.h"
#include "platform/QvPrompter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHl7Client, "qv.messaging.sending.client")

namespace {

const QString kErrorName = QStringLiteral("QVN Msg Gen");

QString namedError(const QString& text) { return QStringLiteral("[") + kErrorName + QStringLiteral("] ") + text; }

// MSH-18 of the first MSH names UTF-8.
bool namesUtf8(const QString& text) {
    // Looks for the first "MSH" anywhere in the text.
    const qsizetype start = text.indexOf(QLatin1String("MSH"));
    // The character right after "MSH" is the field separator, so it must exist.
    if (start < 0 || start + 3 >= text.size())
        return false;
    const QChar separator = text.at(start + 3);
    const qsizetype end = text.indexOf(QLatin1Char('\r'), start);
    // Only the segment up to the first CR is split. For example, "MSH|^~\&|A" gives fields[0]
    // "MSH" and fields[1] "^~\&", so MSH-18 needs at least 18 fields.
    const QStringList fields = text.mid(start, end < 0 ? -1 : end - start).split(separator);
    // fields[0] is "MSH" and fields[1] MSH-2: MSH-n is fields[n - 1].
    return fields.size() > 17 && fields.at(17).contains(QLatin1String("UTF-8"), Qt::CaseInsensitive);
}

}  // namespace

QvHl7Client::QvHl7Client(QObject* parent) : QObject(parent) {
    AckReply = kNoAckText;
    IdHL7Cli.setReceiveTimeout(LastAckTimeout * 1000);
    // Single-shot, so a wait times out only once.
    connectWait_.setSingleShot(true);
    lampTimer_.setInterval(500);
    connect(&IdHL7Cli, &QvMllpClient::statusChanged, this, &QvHl7Client::statusChanged);
    connect(&IdHL7Cli, &QvMllpClient::messageArrived, this, &QvHl7Client::StoreAckReply);
    connect(&IdHL7Cli, &QvMllpClient::receiveError, this, &QvHl7Client::receiveError);
    connect(&lampTimer_, &QTimer::timeout, this, &QvHl7Client::lampTick);
    connect(&connectWait_, &QTimer::timeout, this, [this] {
        const int seconds = LastAckTimeout > 0 ? LastAckTimeout : 30;
        // A zero LastAckTimeout is reported as 30 seconds, the length SendHl7Message waits in that
        // case.
        finishWait(false, QStringLiteral("No connection to %1 port %2 within %3 seconds").arg(host_, portText_).arg(seconds));
    });
}

bool QvHl7Client::running() const {
    const QvMllpClientStatus status = IdHL7Cli.status();
    // A starting client counts as running as well as a connected one; only Stopped and Unusable do
    // not.
    return status != QvMllpClientStatus::Stopped && status != QvMllpClientStatus::Unusable;
}

void QvHl7Client::setServerIp(const QString& text) {
    // The new address is used at the next start.
    if (running())
        IdHL7Cli.stop();
    host_ = text;
}

void QvHl7Client::connectClicked() {
    if (running()) {
        ClientArmed = true;
        return;
    }
    QvPrompter& prompter = QvPrompter::current();
    if (portText_.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Enter Server Port"));
        return;
    }
    bool ok = false;
    const uint port = portText_.trimmed().toUInt(&ok);
    // The text is trimmed first, so " 2575 " is accepted, while "0", "70000" and "abc" are
    // refused.
    if (!ok || port == 0 || port > 65535) {
        // Not a port: said here rather than left to the unhandled-exception handler.
        prompter.showMessage(QStringLiteral("Client Startup Error: ") +
                             namedError(QStringLiteral("\"%1\" is no port number").arg(portText_)));
        return;
    }
    IdHL7Cli.start(host_, quint16(port));
    // Armed as soon as the start is requested, before any connection exists.
    ClientArmed = true;
}

void QvHl7Client::disconnectClicked() {
    lampTimer_.stop();
    // lampChanged is emitted only when the lamp was actually lit.
    if (lampOn_) {
        lampOn_ = false;
        Q_EMIT lampChanged(false);
    }
    // Any wait ends first, so its sendFinished(false) comes before disconnected().
    StopHl7Client();
    ClientArmed = false;
    Q_EMIT disconnected();
}

void QvHl7Client::StopHl7Client() {
    // The parked text is dropped with its message before the client stops.
    if (waiting())
        finishWait(false, QStringLiteral("Connection to %1 port %2 abandoned").arg(host_, portText_));
    // The MLLP client stops at once: there is no stop to wait for.
    if (IdHL7Cli.status() != QvMllpClientStatus::Stopped)
        IdHL7Cli.stop();
}

void QvHl7Client::SendHl7Message(const QString& text) {
    if (!running()) {
        if (waiting()) {
            // A second send while one is waiting drops the first text.
            finishWait(false, QStringLiteral("A send to %1 port %2 was already waiting").arg(host_, portText_));
        }
        bool ok = false;
        const uint port = portText_.trimmed().toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            QvPrompter::current().showMessage(QStringLiteral("Client connection Error: ") +
                                              namedError(QStringLiteral("\"%1\" is no port number").arg(portText_)));
            Q_EMIT sendFinished(false);
            return;
        }
        // waiting() tests pending_ for null, so a null text is stored as an empty string to still
        // mark the wait.
        pending_ = text.isNull() ? QStringLiteral("") : text;
        IdHL7Cli.start(host_, quint16(port));
        // The start can leave the client unusable at once, and no status change would then end the
        // wait.
        if (IdHL7Cli.status() == QvMllpClientStatus::Unusable) {
            finishWait(false, QStringLiteral("Client is unusable. Please close this window and start a new session."));
            return;
        }
        // The wait lasts the ACK time-out, or 30 seconds when it is 0.
        connectWait_.start((LastAckTimeout > 0 ? LastAckTimeout : 30) * 1000);
        return;
    }
    // A client that is running but not yet connected drops the text at once, without a message,
    // and leaves any pending wait alone.
    if (!connected()) {
        Q_EMIT sendFinished(false);
        return;
    }
    writeNow(text);
    Q_EMIT sendFinished(true);
}

void QvHl7Client::abandonWait() {
    if (waiting())
        finishWait(false, QStringLiteral("Connection to %1 port %2 abandoned").arg(host_, portText_));
}

void QvHl7Client::finishWait(bool isConnected, const QString& reason) {
    connectWait_.stop();
    // pending_ is cleared before writing or emitting, so waiting() is already false in any slot
    // connected to sendFinished.
    const QString text = pending_;
    pending_ = QString();
    if (isConnected) {
        writeNow(text);
        Q_EMIT sendFinished(true);
        return;
    }
    QvPrompter::current().showMessage(QStringLiteral("Client connection Error: ") + namedError(reason));
    Q_EMIT sendFinished(false);
}

void QvHl7Client::writeNow(const QString& text) {
    // Stored before the send, so the reply can be matched against it.
    lastSent_ = text;
    IdHL7Cli.send(wireBytes(text));
}

bool QvHl7Client::setAckTimeout(int seconds) {
    if (running()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Must disconnect HL7 client to change ACK timeout. \rRestart after change is made."));
        return false;
    }
    LastAckTimeout = seconds;
    // A zero time-out gives a 30-second receive time-out while LastAckTimeout stays 0.
    IdHL7Cli.setReceiveTimeout((seconds > 0 ? seconds : 30) * 1000);
    return true;
}

void QvHl7Client::StoreAckReply(const QByteArray& message) {
    const QString reply = wireText(message);
    // Before anything has been sent, any reply is taken.
    if (!lastSent_.isEmpty() && !QvAck::answers(reply, lastSent_)) {
        qCInfo(lcHl7Client) << "reply dropped: it answers no message sent last";
        return;
    }
    AckReply = reply;
    Q_EMIT ackReplyChanged();
}

void QvHl7Client::statusChanged(QvMllpClientStatus status) {
    if (status == QvMllpClientStatus::Connected) {
        lampTimer_.start();
        // The connection releases the parked text.
        if (waiting())
            finishWait(true, QString());
    } else {
        // Any other status after a connection is the component's disconnect.
        lampTimer_.stop();
        // Only Unusable ends a wait here; a wait through other statuses is left to connectWait_.
        if (status == QvMllpClientStatus::Unusable && waiting())
            finishWait(false, QStringLiteral("Client is unusable. Please close this window and start a new session."));
    }
}

void QvHl7Client::lampTick() {
    // The lamp follows running() rather than connected(), and the timer stops itself once the
    // client no longer runs.
    const bool on = running();
    if (!on)
        lampTimer_.stop();
    if (on != lampOn_) {
        lampOn_ = on;
        Q_EMIT lampChanged(on);
    }
}

void QvHl7Client::receiveError(const QString& text) {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("HL7 Client Receive error: ") + text + QStringLiteral("\r") +
                         QStringLiteral("Disconnecting"));
    // A receive error leads to a full Disconnect, including the disconnected() signal to the tab.
    disconnectClicked();
}

QByteArray QvHl7Client::wireBytes(const QString& text) {
    // For example, a message whose MSH-18 is "UNICODE UTF-8" is encoded as UTF-8; any other is
    // encoded as Latin-1.
    return namesUtf8(text) ? text.toUtf8() : text.toLatin1();
}

QString QvHl7Client::wireText(const QByteArray& bytes) {
    // The bytes are first read as Latin-1 so that MSH-18 can be inspected, then decoded again as
    // UTF-8 when it names UTF-8.
    const QString latin = QString::fromLatin1(bytes);
    return namesUtf8(latin) ? QString::fromUtf8(bytes) : latin;
}
