#pragma once
// One e-mail delivered straight to a mail exchanger over SMTP (libcurl), without authentication:
// a text part and the attachments, each base64-encoded. Header texts are cut at CR and LF so that
// no input adds a header; non-ASCII header texts are encoded words (UTF-8, base64). Blocking: meant
// for a worker thread; it touches no Qt object but its arguments.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct QvMailMessage {
    QString from;
    QList<QPair<QString, QString>> recipients;  // address, display name
    QString subject;
    QString text;
    QStringList attachments;  // paths; each is attached under its file name
};

struct QvSmtpTimeouts {
    int connectMs = 3000;
    // An exchanger that sends nothing for this long while the mail goes out is given up.
    int silenceSeconds = 30;
};

namespace QvSmtpMail {

constexpr quint16 kSmtpPort = 25;

// text without CR and LF.
QString singleLine(const QString& text);
// An RFC 2047 encoded word for text with non-ASCII characters; ASCII text as it is.
QByteArray headerWord(const QString& text);

// Sends message through host:port; empty on success, else the error text.
QString send(const QString& host, quint16 port, const QvMailMessage& message, const QvSmtpTimeouts& timeouts = {});

}  // namespace QvSmtpMail
