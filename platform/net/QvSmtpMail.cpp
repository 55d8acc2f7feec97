/*
 * Builds and sends one mail through libcurl's easy interface. send starts curl once per process,
 * fills a MIME body with a base64 text part and one base64 part per attachment, builds the
 * envelope recipient list and the From, To and Subject headers, sets the time-outs and runs the
 * transfer. The curl handle, MIME body and lists are owned by unique_ptr deleters, so every return
 * frees what was made. Header texts pass through singleLine and headerWord, so each stays one line
 * of ASCII.
 */
#include "platform/net/QvSmtpMail.h"

#include <QFileInfo>
#include <QHostAddress>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

using Curl = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Mime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;
using Slist = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// call_once makes the global set-up run a single time even when several worker threads send at
// once.
void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An address inside angle brackets, as the envelope and the headers want it.
QByteArray angled(const QString& address) { return '<' + QvSmtpMail::singleLine(address).trimmed().toUtf8() + '>'; }

// An empty name, or one made only of CR and LF, gives just "<x>"; a name "Lab" with address x
// gives "Lab <x>".
QByteArray mailbox(const QString& address, const QString& name) {
    const QString shown = QvSmtpMail::singleLine(name).trimmed();
    return shown.isEmpty() ? angled(address) : QvSmtpMail::headerWord(shown) + ' ' + angled(address);
}

QByteArray url(const QString& host, quint16 port) {
    const QHostAddress address(host);
    const QString shown = address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + host + u']' : host;
    return QStringLiteral("smtp://%1:%2").arg(shown).arg(port).toUtf8();
}

// From never carries a display name; the recipients are joined with ", " on one To line.
Slist headers(const QvMailMessage& message) {
    curl_slist* list = curl_slist_append(nullptr, ("From: " + mailbox(message.from, {})).constData());
    QByteArray to = "To: ";
    for (qsizetype i = 0; i < message.recipients.size(); ++i)
        to += (i ? ", " : "") + mailbox(message.recipients[i].first, message.recipients[i].second);
    list = curl_slist_append(list, to.constData());
    const QByteArray subject = "Subject: " + QvSmtpMail::headerWord(QvSmtpMail::singleLine(message.subject));
    list = curl_slist_append(list, subject.constData());
    return Slist(list, curl_slist_free_all);
}

// The text part and one part per attachment, all base64.
QString fillMime(curl_mime* mime, const QvMailMessage& message) {
    curl_mimepart* text = curl_mime_addpart(mime);
    const QByteArray body = message.text.toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    for (const QString& path : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime);
        // A file that cannot be opened ends the send before anything is sent; the partly filled
        // body is freed by the caller's Mime.
        if (curl_mime_filedata(part, QFile::encodeName(path).constData()) != CURLE_OK)
            return QStringLiteral("%1 cannot be attached").arg(path);
        curl_mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    return {};
}

}  // namespace

namespace QvSmtpMail {

// "a\r\nb" gives "ab"; the lines are joined, not separated by a space.
QString singleLine(const QString& text) {
    QString line = text;
    return line.remove(u'\r').remove(u'\n');
}

// One character outside 0x20 to 0x7E is enough to encode the whole text; otherwise it is returned
// unchanged as Latin-1 bytes.
QByteArray headerWord(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
    return text.toLatin1();
}

QString send(const QString& host, quint16 port, const QvMailMessage& message, const QvSmtpTimeouts& timeouts) {
    initCurl();
    Curl curl(curl_easy_init(), curl_easy_cleanup);
    // A null pointer in either unique_ptr is never passed to its deleter, so failing to make one
    // handle frees only the other.
    Mime mime(curl_mime_init(curl.get()), curl_mime_free);
    if (!curl || !mime)
        return QStringLiteral("the mail library cannot start");
    if (const QString error = fillMime(mime.get(), message); !error.isEmpty())
        return error;
    Slist recipients(nullptr, curl_slist_free_all);
    for (const auto& recipient : message.recipients)
        recipients.reset(curl_slist_append(recipients.release(), angled(recipient.first).constData()));
    const Slist head = headers(message);
    // Zeroed so that error[0] tells whether curl wrote a message of its own.
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url(host, port).constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, angled(message.from).constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, head.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connectMs));
    // A transfer slower than 1 byte per second for silenceSeconds is given up, as is a wait for
    // any server reply longer than that.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeouts.silenceSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeouts.silenceSeconds));
    // Time-outs are then kept without signals, which a worker thread needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return {};
    // curl's own message is preferred because it is more precise; without one, the generic text
    // for the result code is used.
    return QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
}

}  // namespace QvSmtpMail
