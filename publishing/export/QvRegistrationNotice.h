#pragma once
// What the registry upload tells the user while it runs: the notice window implements this, the
// uploader speaks to it without knowing the window.

#include <QByteArray>
#include <QString>

class QvRegistrationNotice {
public:
    enum class Status { Uploading, Completed, TimedOut, Failed };

    virtual ~QvRegistrationNotice() = default;
    virtual void setRegistration(const QString& registry, const QString& profile) = 0;
    // detail: the error text of Failed.
    virtual void setStatus(Status status, const QString& detail = {}) = 0;
    // Shows the server's reply (an HTML page, or plain text as it is) and gives back its text.
    virtual QString showReply(const QByteArray& body, const QString& contentType) = 0;

    static QString statusText(Status status, const QString& detail = {});
};
