/*
 * Runs one registry post. The notice is told the target and status, and the request body is built
 * from the template file, the defaults, the date and the profile XML. The poster then waits for
 * the reply, whose outcome picks the notice's final status and decides whether an identifier is
 * read.
 */
#include "publishing/export/QvRegistrySubmission.h"

#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "publishing/export/QvFormPoster.h"
#include "publishing/export/QvRegistrationNotice.h"
#include "publishing/export/QvRegistryPost.h"

#include <QUrl>

namespace {

// The filled request; throws QvIoError when the template cannot be read.
QByteArray requestBody(const QvRegistryTarget& target, const QvRegistryProfile& profile, const QString& date) {
    const QStringList lines = QvFiles::readTextLines(target.templatePath);
    const QString body = QvRegistryPost::BuildMultipartBody(lines, QvText::fromCommaText(target.defaults), date);
    const QString name = QvRegistryPost::quotedFileName(profile.specName, profile.messageType, profile.eventType,
                                                        profile.version);
    return QvRegistryPost::bodyBytes(QvRegistryPost::fillFile(body, name, profile.registryXml));
}

}  // namespace

QString PostRegistryForm(const QvRegistryTarget& target, const QvRegistryProfile& profile, QvRegistrationNotice& notice,
                         QvFormPoster& poster, const QString& date) {
    const QUrl url(target.address);
    // The address is shown with any password removed.
    notice.setRegistration(url.toString(QUrl::RemovePassword), profile.specName);
    notice.setStatus(QvRegistrationNotice::Status::Uploading);
    QvPostReply reply;
    try {
        // A QvError from reading the template or from the post becomes the reply's error text
        // instead of leaving the function.
        reply = poster.postAndWait(url, requestBody(target, profile, date));
    } catch (const QvError& e) {
        reply.error = e.message();
    }
    switch (reply.outcome) {
    case QvPostReply::Outcome::TimedOut:
        // A time-out also beeps.
        QvPrompter::current().beep();
        notice.setStatus(QvRegistrationNotice::Status::TimedOut);
        return {};
    case QvPostReply::Outcome::Failed:
        notice.setStatus(QvRegistrationNotice::Status::Failed, reply.error);
        return {};
    case QvPostReply::Outcome::Answered: break;
    }
    // Completed is shown before the reply page, and the text the page shows yields the identifier.
    notice.setStatus(QvRegistrationNotice::Status::Completed);
    return QvRegistryPost::registryIdentifier(notice.showReply(reply.body, reply.contentType));
}
