/*
 * Posts one form at a time. post creates the reply, connects readyRead to readReply, which gathers
 * the body up to a cap, and finished to done, then starts a single-shot timer. Whichever of done
 * and timedOut runs first clears reply_, which makes the other a no-op, and both end in finish.
 * finish emits finished once per post. postAndWait runs a local event loop until that signal.
 */
#include "publishing/export/QvFormPoster.h"

#include "publishing/export/QvRegistryPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QvFormPoster::QvFormPoster(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {
    timer_.setSingleShot(true);
    // The default time-out; setTimeout changes the interval for posts that start later.
    timer_.setInterval(kTimeoutMs);
    connect(&timer_, &QTimer::timeout, this, &QvFormPoster::timedOut);
}

QvFormPoster::~QvFormPoster() {
    if (reply_)
        reply_->abort();
}

bool QvFormPoster::post(const QUrl& url, const QByteArray& body) {
    if (pending())
        return false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QvRegistryPost::kContentType);
    request.setRawHeader("Pragma", QvRegistryPost::kPragma);
    // Per-post state is reset here, since finish clears only the body.
    body_.clear();
    tooLarge_ = false;
    reply_ = network_->post(request, body);
    connect(reply_, &QNetworkReply::readyRead, this, &QvFormPoster::readReply);
    connect(reply_, &QNetworkReply::finished, this, &QvFormPoster::done);
    timer_.start();
    return true;
}

QvPostReply QvFormPoster::postAndWait(const QUrl& url, const QByteArray& body) {
    QvPostReply answer;
    // Preset so a refused post returns this text with the default Failed outcome, without entering
    // the loop.
    answer.error = QStringLiteral("another post is pending");
    QEventLoop loop;
    const QMetaObject::Connection got = connect(this, &QvFormPoster::finished, &loop, [&](const QvPostReply& reply) {
        answer = reply;
        loop.quit();
    });
    if (post(url, body))
        loop.exec();
    // Disconnected so later posts never reach this loop or the finished answer.
    disconnect(got);
    return answer;
}

void QvFormPoster::readReply() {
    body_ += reply_->readAll();
    // Past the cap, the flag is set and the reply aborted; its finished signal then reaches done,
    // which reports the size error.
    if (body_.size() <= kMaxReplyBytes)
        return;
    tooLarge_ = true;
    reply_->abort();
}

void QvFormPoster::timedOut() {
    if (!reply_)
        return;
    // reply_ is cleared and the reply disconnected before the abort, so the finished signal the
    // abort raises never reaches done. Only the TimedOut answer is emitted.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    QvPostReply answer;
    answer.outcome = QvPostReply::Outcome::TimedOut;
    finish(answer);
}

void QvFormPoster::done() {
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    timer_.stop();
    reply->deleteLater();
    QvPostReply answer;
    // Bytes still unread count too. Example: 1,000,000 gathered plus 100,000 pending exceeds
    // 1,048,576.
    if (tooLarge_ || body_.size() + reply->bytesAvailable() > kMaxReplyBytes) {
        answer.error = QStringLiteral("the reply is larger than %1 bytes").arg(kMaxReplyBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        // Some texts name the address; never with its password.
        answer.error = reply->errorString().replace(reply->url().toString(),
                                                    reply->url().toString(QUrl::RemovePassword));
    } else {
        answer.outcome = QvPostReply::Outcome::Answered;
        // Whatever readyRead had not yet delivered is appended to the gathered body.
        answer.body = body_ + reply->readAll();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    }
    finish(answer);
}

void QvFormPoster::finish(const QvPostReply& reply) {
    // The body is cleared before emitting, so a slot that starts another post begins with an empty
    // buffer.
    body_.clear();
    Q_EMIT finished(reply);
}
