// The registry post against real servers on 127.0.0.1: the request as sent, replies, silence, a
// closed port, an oversized reply and a certificate the system does not trust.
#include "publishing/export/QvFormPoster.h"
#include "publishing/export/QvRegistryPost.h"

#include "HttpTestServer.h"
#include "tests/QvTestPaths.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

QUrl local(quint16 port, const char* scheme = "http") {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/register").arg(QLatin1String(scheme)).arg(port));
}

// The listener binds a port chosen by the system and closes it when it goes out of scope, so no
// server listens there when the test connects.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace

TEST(QvFormPosterTest, PostsTheBodyWithTheFormHeadersAndAnswersTheReply) {
    HttpTestServer server;
    QvFormPoster poster;
    // The non-ASCII character checks that the body is sent exactly as bodyBytes encodes it,
    // compared byte for byte below.
    const QByteArray body = QvRegistryPost::bodyBytes(QStringLiteral("--x\r\nÄ\r\n"));
    const QvPostReply reply = poster.postAndWait(local(server.port()), body);
    ASSERT_EQ(reply.outcome, QvPostReply::Outcome::Answered) << reply.error.toStdString();
    EXPECT_EQ(reply.body, server.replyBody);
    EXPECT_EQ(reply.contentType, QStringLiteral("text/html"));
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& request = server.requests.first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Content-Type"), QvRegistryPost::kContentType);
    EXPECT_EQ(request.header("Pragma"), QByteArray("no-cache"));
    EXPECT_EQ(request.body, body);
    // Once postAndWait has returned, the poster holds no request still in flight.
    EXPECT_FALSE(poster.pending());
}

TEST(QvFormPosterTest, SilenceTimesOut) {
    HttpTestServer server;
    server.silent = true;
    QvFormPoster poster;
    poster.setTimeout(1000);
    QElapsedTimer clock;
    clock.start();
    const QvPostReply reply = poster.postAndWait(local(server.port()), "x");
    EXPECT_EQ(reply.outcome, QvPostReply::Outcome::TimedOut);
    // A slightly lower bound than the 1000 ms timeout leaves room for the coarseness of the clock.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(reply.body.isEmpty());
}

TEST(QvFormPosterTest, FailuresGiveTheErrorAndNoBody) {
    HttpTestServer large;
    // A reply of 2 MiB is larger than the 1 MiB the case is named after, so the poster is expected
    // to fail.
    large.replyBody = QByteArray(2 * 1024 * 1024, 'a');
    const QString data = QvTestPaths::sourceDir() + QStringLiteral("/tests/publishing/export/data/");
    HttpTestServer selfSigned(data + QStringLiteral("selfsigned.crt"), data + QStringLiteral("selfsigned.key"));
    const std::vector<std::pair<const char*, QUrl>> cases = {
        {"closed port", local(closedPort())},
        {"reply over 1 MiB", local(large.port())},
        {"self-signed certificate", local(selfSigned.port(), "https")},
    };
    for (const auto& [fault, url] : cases) {
        SCOPED_TRACE(fault);
        QvFormPoster poster;
        // A long timeout makes each case end as Failed, not as TimedOut, and keeps the three
        // outcomes apart.
        poster.setTimeout(10000);
        const QvPostReply reply = poster.postAndWait(url, "x");
        EXPECT_EQ(reply.outcome, QvPostReply::Outcome::Failed);
        EXPECT_FALSE(reply.error.isEmpty());
        EXPECT_TRUE(reply.body.isEmpty());
    }
    // The refused handshake means the server never queued the connection, so nothing was recorded.
    EXPECT_TRUE(selfSigned.requests.isEmpty());
}

TEST(QvFormPosterTest, AnErrorNeverShowsThePassword) {
    QvFormPoster poster;
    QUrl url = local(closedPort());
    url.setUserName(QStringLiteral("user"));
    url.setPassword(QStringLiteral("s3cret"));
    const QvPostReply reply = poster.postAndWait(url, "x");
    EXPECT_EQ(reply.outcome, QvPostReply::Outcome::Failed);
    // The error text must not contain the password that was set in the URL.
    EXPECT_FALSE(reply.error.contains(QStringLiteral("s3cret")));
}
