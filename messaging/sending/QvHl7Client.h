#pragma once
// The generation tab's HL7 client (IdHL7Cli): one MLLP connection to a receiving application, the
// reply slot AckReply, the status lamp and the ACK time-out. The session side of Disconnect (the
// panes, "Save as session") belongs to the tab: disconnected() tells it.
//
// Everything runs on the user-interface thread: the MLLP client delivers its replies there through
// the event loop, so AckReply needs no lock. Sends are serial: a reply is taken only when it
// answers the message sent last (QvAck::answers); a late reply to an earlier message is logged
// and dropped.
//
// The connect wait never blocks: send() starts the client and the message goes out once the
// client is connected, or is dropped with "Client connection Error: " when the ACK time-out (30 s
// when 0) passes first, when the client turns out unusable or when abandonWait() is called.

#include "platform/net/QvMllpClient.h"

#include <QObject>
#include <QString>
#include <QTimer>

inline const QString kNoAckText = QStringLiteral("No ACK Response within TimeOut period\r\n");

class QvHl7Client : public QObject {
    Q_OBJECT
public:
    explicit QvHl7Client(QObject* parent = nullptr);

    QvMllpClient IdHL7Cli;
    // The user asked for the client to be used; a run sends only while it is set.
    bool ClientArmed = false;
    // The reply of the message sent last, or the no-ACK text until one arrives.
    QString AckReply;
    // The ACK time-out in whole seconds last accepted.
    int LastAckTimeout = 30;

    bool running() const;
    bool connected() const { return IdHL7Cli.status() == QvMllpClientStatus::Connected; }
    // The lamp JvLED1: lit while the client runs after a connection, blinking exactly while lit.
    bool lampOn() const { return lampOn_; }
    QTimer& TimerHL7Connect() { return lampTimer_; }

    // "Server IP" and "Server Port" as typed. A change of the address stops a running client.
    void setServerIp(const QString& text);
    QString serverIp() const { return host_; }
    void setServerPort(const QString& text) { portText_ = text; }
    QString serverPort() const { return portText_; }

    // Connect: re-arms a running client; "Enter Server Port" for an empty port; otherwise starts
    // the client. Armed in both of the last cases.
    void connectClicked();
    // Disconnect: lamp off, the client stopped, disarmed; then disconnected().
    void disconnectClicked();
    void StopHl7Client();
    // Sends text as one frame: at once when connected; when the client is stopped it is started
    // and the text waits for the connection (sendFinished tells the outcome); when it runs without
    // a connection nothing is sent.
    void SendHl7Message(const QString& text);
    // A connect wait under way ends now with its error; the message is not sent.
    void abandonWait();
    bool waiting() const { return !pending_.isNull(); }
    // seAckTOChange: refused with its message while the client runs (answers false; the caller
    // shows LastAckTimeout again).
    bool setAckTimeout(int seconds);
    void StoreAckReply(const QByteArray& message);

    // Message text to wire bytes and back: Latin-1 unless MSH-18 of the first MSH names UTF-8.
    static QByteArray wireBytes(const QString& text);
    static QString wireText(const QByteArray& bytes);

Q_SIGNALS:
    void lampChanged(bool on);
    // A send is over: written (true) or dropped (false).
    void sendFinished(bool sent);
    void ackReplyChanged();
    // Disconnect ran (the button, or after a receive error).
    void disconnected();

private:
    void statusChanged(QvMllpClientStatus status);
    void lampTick();
    void receiveError(const QString& text);
    void finishWait(bool connected, const QString& reason);
    void writeNow(const QString& text);

    QString host_;
    QString portText_;
    QString pending_;      // the text waiting for the connection; null when none waits
    QString lastSent_;     // the message the next reply must answer
    QTimer connectWait_;
    QTimer lampTimer_;
    bool lampOn_ = false;
};
