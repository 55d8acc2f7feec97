#pragma once
// Posts a filled registry form over HTTP or HTTPS and hands back the reply's body and type, or why
// there is none. Certificates are checked as the system's store says; nothing is ignored. Bounded:
// a reply over kMaxReplyBytes and a post over its time-out fail. Bodies are never logged. Used on
// the thread that owns it; finished comes once per post, through its event loop.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

struct QvPostReply {
    enum class Outcome { Answered, TimedOut, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray body;
    QString contentType;
    QString error;  // for Failed: the network's error text
};

class QvFormPoster : public QObject {
    Q_OBJECT
public:
    // A registry that takes longer than a minute is given up.
    static constexpr int kTimeoutMs = 60000;
    // A reply page is a short text; anything larger is no registry's answer.
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    explicit QvFormPoster(QObject* parent = nullptr);
    ~QvFormPoster() override;

    void setTimeout(int ms) { timer_.setInterval(ms); }
    bool pending() const { return !reply_.isNull(); }
    // Starts the post with the form's Content-Type and "Pragma: no-cache"; false, with nothing
    // started, while another post is pending.
    bool post(const QUrl& url, const QByteArray& body);
    // post, then waits for its answer with the event loop running.
    QvPostReply postAndWait(const QUrl& url, const QByteArray& body);

Q_SIGNALS:
    void finished(const QvPostReply& reply);

private:
    void readReply();
    void timedOut();
    void done();
    void finish(const QvPostReply& reply);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    QTimer timer_;
    bool tooLarge_ = false;
};
