#pragma once
// What the registry upload tells the user while it runs: the notice window implements this, the
// uploader (publishing) speaks to it without knowing the window.

#include <QString>

class QvRegistrationNotice {
public:
    enum class Status { Uploading, Completed, TimedOut };

    virtual ~QvRegistrationNotice() = default;
    virtual void setRegistration(const QString& registry, const QString& profile) = 0;
    virtual void setStatus(Status status) = 0;
    // The server's reply page.
    virtual void showReply(const QString& html) = 0;

    static QString statusText(Status status);
};
