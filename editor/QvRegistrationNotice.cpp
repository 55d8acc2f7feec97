/*
 * Maps an upload status to its notice text; TimedOut, and any value outside the enum, give the
 * timeout message.
 */
#include "editor/QvRegistrationNotice.h"

QString QvRegistrationNotice::statusText(Status status) {
    switch (status) {
    case Status::Uploading: return QStringLiteral("Uploading to server...");
    case Status::Completed: return QStringLiteral("Registration Completed");
    case Status::TimedOut: break;
    }
    return QStringLiteral("Registration process TIMED OUT. Try again later");
}
