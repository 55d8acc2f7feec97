/*
 * Maps each upload status to the text the notice shows.
 */
#include "publishing/export/QvRegistrationNotice.h"

QString QvRegistrationNotice::statusText(Status status, const QString& detail) {
    switch (status) {
    case Status::Uploading: return QStringLiteral("Uploading to server...");
    case Status::Completed: return QStringLiteral("Registration Completed");
    case Status::Failed: return QStringLiteral("Registration failed: ") + detail;
    // TimedOut falls through to the return below, which also covers any other value.
    case Status::TimedOut: break;
    }
    return QStringLiteral("Registration process TIMED OUT. Try again later");
}
