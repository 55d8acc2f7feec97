// The SMTP sender against a server of the test on 127.0.0.1: the mail as Python's email reads it,
// headers that no input can extend, a closed port, and an exchanger that stays silent.
#include "platform/net/QvSmtpMail.h"

#include "tests/PythonScript.h"
#include "SmtpTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

// Sends on a worker thread while this thread's event loop serves the test server.
QString sendServed(const QString& host, quint16 port, const QvMailMessage& message, const QvSmtpTimeouts& timeouts = {}) {
    // The lambda captures by reference; sent.get() below waits for the worker, so the captured
    // arguments outlive it.
    std::future<QString> sent = std::async(std::launch::async, [&] { return QvSmtpMail::send(host, port, message, timeouts); });
    QElapsedTimer clock;
    clock.start();
    // Pumps this thread's events in 10 ms steps so the test server, which lives here, can answer;
    // after 60000 ms pumping stops and get() simply blocks until send returns.
    while (sent.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready && clock.elapsed() < 60000)
        QCoreApplication::processEvents();
    return sent.get();
}

// Prints the subject, the To header, each attachment's file name and size, and the plain-text
// body, as Python's email package decodes them.
const char* kReadMail = R"(
import email, email.policy, sys
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
print(m['Subject'])
print(m['To'])
for part in m.iter_attachments():
    print(part.get_filename(), len(part.get_content()))
print(m.get_body(('plain',)).get_content().strip())
)";

}  // namespace

TEST(QvSmtpMailTest, MailReadsBackWithSubjectRecipientsAndAttachments) {
    QTemporaryDir dir;
    QFile attachment(dir.filePath(QStringLiteral("setup.e_e")));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write(QByteArray(3000, '\x01'));
    attachment.close();
    SmtpTestServer server;
    QvMailMessage message;
    message.from = QStringLiteral("me@example.org");
    // The display name has a non-ASCII letter, so it must travel as an encoded word and come back
    // decoded in the To line.
    message.recipients = {{QStringLiteral("reg@example.org"), QStringLiteral("Registry Désk")}};
    message.subject = QStringLiteral("Profile Registration: Lab.qvn");
    // A line holding only a dot would end DATA unless the sender stuffs it; the test server
    // removes the stuffing.
    message.text = QStringLiteral("Hello\r\n.\r\nend");
    message.attachments = {attachment.fileName()};
    ASSERT_EQ(sendServed(QStringLiteral("127.0.0.1"), server.port(), message), QString());
    ASSERT_EQ(server.mails.size(), 1);
    QFile stored(dir.filePath(QStringLiteral("mail.eml")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(server.mails.first());
    stored.close();
    const PythonRun run = runPython(QString::fromLatin1(kReadMail), {stored.fileName()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The text's lone dot survives the transfer.
    EXPECT_EQ(run.out.trimmed().remove(u'\r'), QStringLiteral("Profile Registration: Lab.qvn\nRegistry Désk <reg@example.org>\n"
                                                 "setup.e_e 3000\nHello\n.\nend"));
    // The envelope carries bare addresses, without the display name.
    EXPECT_EQ(server.envelopes, QList<QByteArray>({"MAIL FROM:<me@example.org>", "RCPT TO:<reg@example.org>"}));
}

TEST(QvSmtpMailTest, LineBreaksNeverReachTheHeaders) {
    // Dropping CR and LF keeps a value from starting a new header such as Bcc.
    EXPECT_EQ(QvSmtpMail::singleLine(QStringLiteral("a\r\nBcc: x@y\n")), QStringLiteral("aBcc: x@y"));
    EXPECT_EQ(QvSmtpMail::headerWord(QStringLiteral("plain")), QByteArray("plain"));
    // Non-ASCII text becomes an RFC 2047 UTF-8 Base64 encoded word; ASCII text is left as it is.
    EXPECT_EQ(QvSmtpMail::headerWord(QStringLiteral("é")), QByteArray("=?UTF-8?B?w6k=?="));
}

TEST(QvSmtpMailTest, ClosedPortAndSilentExchangerFail) {
    quint16 closed = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    QvMailMessage message;
    message.from = QStringLiteral("me@example.org");
    message.recipients = {{QStringLiteral("reg@example.org"), QString()}};
    EXPECT_FALSE(sendServed(QStringLiteral("127.0.0.1"), closed, message).isEmpty());
    SmtpTestServer silent;
    // The greeting is held back for a minute, so the send can only end by its own time-out.
    silent.greetingDelayMs = 60000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(sendServed(QStringLiteral("127.0.0.1"), silent.port(), message, {3000, 1}).isEmpty());
    // The send must fail well before the held greeting, using the time-outs it was given.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(silent.mails.isEmpty());
}
