/*
 * Submits a profile package by mail, or keeps a zip of it for manual submission. The
 * QvMailSubmission helpers check input, build subjects, rename risky attachment extensions and
 * manage the "--Mail" folders. QvMailDelivery::submit validates, tries each DNS server for the
 * recipient domain's mail exchangers, zips the package, and keeps a copy. It then either stops
 * with that copy or sends through the exchangers in turn. Each SMTP send runs on a worker thread
 * while a local event loop keeps events flowing. The package folder and the exchanger list are
 * discarded at the end of each submit that gets past validation and the manual-submission
 * question.
 */
#include "publishing/export/QvMailSubmission.h"

#include "model/store/QvShellOp.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvZipWriter.h"
#include "platform/net/QvDnsMxLookup.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <thread>

namespace QvMailSubmission {

const QString kNoDnsResponse = QStringLiteral("There is no response from the DNS server !");
const QString kMailSent = QStringLiteral("Mail successfully sent and available for pickup by recipient !");
const QString kCouldNotSend = QStringLiteral("Could not send mail to remote server - please try again later.");

namespace {

const QStringList kDangerous = {QStringLiteral(".zip"), QStringLiteral(".exe"), QStringLiteral(".dll"),
                                QStringLiteral(".com"), QStringLiteral(".bat"), QStringLiteral(".scr")};

QString mailFolder(const QString& projectDir) {
    return QvPaths::withTrailingSlash(projectDir) + QStringLiteral("--Mail/");
}

}  // namespace

QString inputErrors(const QvSubmissionInput& input) {
    QString errors;
    // Each missing item adds CR, », and its text. Example: no sender and no recipients give
    // "\r»Sender email not filled in\r»No recipients". Empty means valid.
    const auto add = [&errors](bool missing, const char* text) {
        if (missing)
            errors += QStringLiteral("\r\u00BB") + QLatin1String(text);
    };
    add(input.dnsServer.trimmed().isEmpty(), "DNS server not filled in");
    add(input.sender.trimmed().isEmpty(), "Sender email not filled in");
    add(input.recipients.isEmpty(), "No recipients");
    add(input.reason == QvSubmissionReason::None, "No reason for submission");
    return errors;
}

QString subject(QvSubmissionReason reason, const QString& profileFileName, const QString& otherSubject) {
    switch (reason) {
    case QvSubmissionReason::Review: return QStringLiteral("Profile Review: ") + profileFileName;
    case QvSubmissionReason::Registration: return QStringLiteral("Profile Registration: ") + profileFileName;
    // Other returns the caller's subject unchanged; None gives an empty subject.
    case QvSubmissionReason::Other: return otherSubject;
    case QvSubmissionReason::None: break;
    }
    return {};
}

QString recipientDomain(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1).trimmed();
}

QString safeAttachmentName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The extension runs from the last dot and is compared ignoring case. Names with no dot, with
    // an extension shorter than three characters, or with one not in the list come back unchanged.
    if (dot < 0 || fileName.size() - dot < 3 || !kDangerous.contains(fileName.mid(dot), Qt::CaseInsensitive))
        return fileName;
    QString safe = fileName;
    // The extension's second character becomes an underscore: "setup.EXE" gives "setup.E_E" and
    // "a.zip" gives "a.z_p".
    safe[dot + 2] = u'_';
    return safe;
}

QStringList renameDangerousFiles(const QString& folder) {
    QDir dir(folder);
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        const QString safe = safeAttachmentName(name);
        // A file is renamed only when the new name is free and the rename works; otherwise its
        // original path is listed. Either way there is one path per file, in name order.
        if (safe != name && !dir.exists(safe) && dir.rename(name, safe))
            files.append(dir.filePath(safe));
        else
            files.append(dir.filePath(name));
    }
    return files;
}

QString makePackageFolder(const QString& projectDir) {
    const QString folder = UniqueFolderName(mailFolder(projectDir), QStringLiteral("QVNMail_"));
    QDir().mkpath(folder);
    // The slash is added so callers can append file names directly.
    return QvPaths::withTrailingSlash(folder);
}

QString keptZipPath(const QString& projectDir, const QString& title) {
    QDir().mkpath(mailFolder(projectDir));
    // The mail folder is made first; the name comes from the profile title.
    return UniqueFileName(mailFolder(projectDir) + title + QStringLiteral(".zip"));
}

void discard(const QString& path) {
    // Missing paths are ignored. Recycling is tried first, and permanent deletion is used only
    // when recycling reports failure.
    if (!QFileInfo::exists(path) || RecyclePath(path))
        return;
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

}  // namespace QvMailSubmission

QvMailDelivery::QvMailDelivery(QvPrompter& prompter, QObject* parent) : QObject(parent), prompter_(prompter) {}

void QvMailDelivery::log(const QString& text) {
    // Every log line goes to both the signal and the prompter's status.
    Q_EMIT logged(text);
    prompter_.setStatus(text);
}

bool QvMailDelivery::CheckSubmissionInput(const QvSubmissionInput& input) {
    const QString errors = QvMailSubmission::inputErrors(input);
    if (errors.isEmpty())
        return true;
    log(QStringLiteral("Validation Error: ") + errors);
    prompter_.messageDialog(QStringLiteral("Cannot proceed due to the following errors:\r\n") + errors,
                            QvPrompter::Kind::Information, QvPrompter::Buttons::Ok);
    return false;
}

bool QvMailDelivery::ResolveMailExchangers(const QString& dnsServer, const QString& domain, int timeoutMs) {
    // Cleared first, so a failed lookup leaves no exchangers from an earlier call.
    exchangers_.clear();
    log(QStringLiteral("Setting up DNS query parameters"));
    log(QStringLiteral("Resolving DNS for domain: ") + domain);
    const QHostAddress server(dnsServer.trimmed());
    QvDnsMxLookup lookup;
    // The server must be a literal IP address: QHostAddress is null for anything else, and the
    // error is then built without any query.
    const QvDnsMxLookup::Result result = server.isNull()
                                             ? QvDnsMxLookup::Result{false, {}, dnsServer + QStringLiteral(" is no IP address")}
                                             : lookup.lookup(server, dnsPort, domain, timeoutMs);
    // Lookup errors are only logged, so resolveAny quietly moves on. An unanswered query or an
    // empty host list shows the dialog, once for each server that fails that way.
    if (!result.error.isEmpty()) {
        log(QStringLiteral("Error resolving domain ") + domain + u'\r' + result.error);
        return false;
    }
    if (!result.answered || result.hosts.isEmpty()) {
        log(QStringLiteral("No response from the DNS server"));
        prompter_.showMessage(QvMailSubmission::kNoDnsResponse);
        return false;
    }
    exchangers_ = result.hosts;
    return true;
}

bool QvMailDelivery::SendViaHost(const QString& host, const QvMailMessage& message) {
    Q_EMIT captionChanged(QStringLiteral("Trying to sendmail via: ") + host);
    log(QStringLiteral("Trying to sendmail via: ") + host);
    log(QStringLiteral("Attempting connect"));
    QString error;
    QEventLoop loop;
    // The port and time-outs are copied in; host, message and error are captured by reference and
    // stay valid because join runs before the method returns.
    std::thread worker([&, port = smtpPort, timeouts = smtpTimeouts] {
        error = QvSmtpMail::send(host, port, message, timeouts);
        // Queued, so a worker that finishes before exec starts still ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // The send is a single call, so these connect and disconnect lines are logged only after it
    // succeeded.
    if (error.isEmpty()) {
        log(QStringLiteral("Successful connect ... sending message"));
        log(QStringLiteral("Attempting disconnect"));
        log(QStringLiteral("Successful disconnect"));
    } else {
        log(QStringLiteral("Error sending message: ") + error);
    }
    Q_EMIT captionChanged(QString());
    return error.isEmpty();
}

bool QvMailDelivery::sendMail(const QvMailMessage& message) {
    // Exchangers are tried in the order the lookup gave them; the first success ends the loop.
    for (const QString& host : std::as_const(exchangers_)) {
        log(QStringLiteral("Attempting to send mail"));
        if (SendViaHost(host, message)) {
            log(QvMailSubmission::kMailSent);
            prompter_.showMessage(QvMailSubmission::kMailSent);
            return true;
        }
    }
    log(QvMailSubmission::kCouldNotSend);
    prompter_.showMessage(QvMailSubmission::kCouldNotSend);
    exchangers_.clear();
    return false;
}

bool QvMailDelivery::resolveAny(const QvSubmission& submission) {
    const QString domain = QvMailSubmission::recipientDomain(submission.recipientAddress);
    // The domain comes from recipientAddress. An empty server list gives false, which submit
    // treats as manual submission.
    for (const QString& server : submission.dnsServers)
        if (ResolveMailExchangers(server, domain, submission.dnsTimeoutMs))
            return true;
    return false;
}

QvSubmissionOutcome QvMailDelivery::submit(const QvSubmission& submission) {
    if (!CheckSubmissionInput(submission.input))
        return QvSubmissionOutcome::Refused;
    const bool manual = !resolveAny(submission);
    // Only the manual path asks. No returns Abandoned before any folder is made.
    if (manual) {
        prompter_.beep();
        if (prompter_.messageDialog(QStringLiteral("Unable to connect with mail server.\rContinue to create ZIP archive for manual submission?"),
                                    QvPrompter::Kind::Warning, QvPrompter::Buttons::YesNo) != QvPrompter::Answer::Yes)
            return QvSubmissionOutcome::Abandoned;
    }
    const QString folder = QvMailSubmission::makePackageFolder(submission.projectDir);
    QvSubmissionOutcome outcome = QvSubmissionOutcome::NotSent;
    try {
        // The zip is built and kept even when it is about to be mailed.
        const QString kept = packZip(submission, folder);
        if (manual) {
            prompter_.showMessage(QStringLiteral("Zip Archive available: \r") + kept);
            outcome = QvSubmissionOutcome::Kept;
        } else if (sendMail(message(submission, folder))) {
            outcome = QvSubmissionOutcome::Sent;
        }
    } catch (const QvError& e) {
        log(e.message());
        prompter_.showMessage(e.message());
    }
    // The package folder goes on every outcome from here, including after a caught error.
    QvMailSubmission::discard(QDir(folder).absolutePath());
    exchangers_.clear();
    return outcome;
}

QString QvMailDelivery::packZip(const QvSubmission& submission, const QString& folder) {
    const QString zip = folder + QStringLiteral("QVNZipFile.zip");
    QStringList files;
    // Only files that buildPackage returned and that exist go into the zip.
    for (const QString& file : submission.buildPackage(folder))
        if (QFileInfo::exists(file))
            files.append(file);
    QvZipWriter::writeFlat(zip, files);
    const QString kept = QvMailSubmission::keptZipPath(submission.projectDir, submission.profileTitle);
    // A failed copy throws; submit catches it and reports NotSent.
    if (!QFile::copy(zip, kept))
        throw QvIoError(QStringLiteral("The zip archive cannot be copied to ") + kept);
    // The packaged files are discarded once the kept copy exists.
    for (const QString& file : files)
        QvMailSubmission::discard(file);
    return kept;
}

QvMailMessage QvMailDelivery::message(const QvSubmission& submission, const QString& folder) {
    log(QStringLiteral("Assigning mail message properties"));
    QvMailMessage mail;
    mail.from = submission.input.sender;
    mail.recipients = submission.recipients;
    mail.subject = QvMailSubmission::subject(submission.input.reason, submission.profileFileName, submission.otherSubject);
    mail.text = submission.text;
    for (const QString& attachment : submission.attachments)
        QFile::copy(attachment, folder + QFileInfo(attachment).fileName());
    // Every file left in the folder is attached, including QVNZipFile.zip from packZip, which goes
    // out renamed to QVNZipFile.z_p.
    mail.attachments = QvMailSubmission::renameDangerousFiles(folder);
    return mail;
}
