#pragma once
// The e-mail submission of a profile: the checks of the dialog's input, the package of the profile
// and its artefacts zipped, the recipient domain's mail exchangers asked of the DNS servers, and
// the mail delivered straight to them. Messages go through the prompter, progress to logged (the
// dialog's list of events). Used on the user-interface thread; the SMTP conversation runs on a
// worker thread while the caller's event loop keeps running.

#include "platform/net/QvSmtpMail.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QvPrompter;

// The submission reasons of the dialog, in its order.
enum class QvSubmissionReason : int { None = -1, Review = 0, Registration = 1, Other = 2 };

struct QvSubmissionInput {
    QString dnsServer;
    QString sender;
    QStringList recipients;
    QvSubmissionReason reason = QvSubmissionReason::None;
};

namespace QvMailSubmission {

extern const QString kNoDnsResponse;
extern const QString kMailSent;
extern const QString kCouldNotSend;

// The missing inputs, each behind "\r»"; empty when nothing is missing.
QString inputErrors(const QvSubmissionInput& input);
QString subject(QvSubmissionReason reason, const QString& profileFileName, const QString& otherSubject);
// The part of address after its "@"; empty without one.
QString recipientDomain(const QString& address);
// fileName with the second letter of a dangerous extension (.zip .exe .dll .com .bat .scr, any
// case) made "_", so that no mail system refuses or runs it; other names as they are.
QString safeAttachmentName(const QString& fileName);
// Renames every file of folder that safeAttachmentName changes; the files of folder afterwards.
QStringList renameDangerousFiles(const QString& folder);
// ProjectDir + "--Mail/" + "QVNMail_" + the first free number, created with its parents.
QString makePackageFolder(const QString& projectDir);
// ProjectDir + "--Mail/" + title + ".zip", or the first free title + "_" + n + ".zip".
QString keptZipPath(const QString& projectDir, const QString& title);
// A package file or folder to the trash, deleted when the trash refuses.
void discard(const QString& path);

}  // namespace QvMailSubmission

// One submission as the dialog hands it over.
struct QvSubmission {
    QvSubmissionInput input;
    QStringList dnsServers;                     // tried in this order
    int dnsTimeoutMs = 5000;
    QString recipientAddress;                   // the chosen recipient: its domain is asked for
    QList<QPair<QString, QString>> recipients;  // address, name
    QString otherSubject;
    QString text;
    QStringList attachments;
    QString projectDir;
    QString profileTitle;     // names the kept zip
    QString profileFileName;  // named in the subject
    // Writes the package files into the folder; the files written.
    std::function<QStringList(const QString& folder)> buildPackage;
};

enum class QvSubmissionOutcome { Refused, Abandoned, Kept, Sent, NotSent };

// The steps of a submission that talk to the network.
class QvMailDelivery : public QObject {
    Q_OBJECT
public:
    explicit QvMailDelivery(QvPrompter& prompter, QObject* parent = nullptr);

    // The ports only tests change.
    quint16 dnsPort = 53;
    quint16 smtpPort = QvSmtpMail::kSmtpPort;
    QvSmtpTimeouts smtpTimeouts;

    // False when input misses something; logs it and tells the user.
    bool CheckSubmissionInput(const QvSubmissionInput& input);
    // Asks dnsServer for the exchangers of domain, waiting at most timeoutMs; false, after telling
    // the user, when no answer comes or the server cannot be asked.
    bool ResolveMailExchangers(const QString& dnsServer, const QString& domain, int timeoutMs);
    const QStringList& exchangers() const { return exchangers_; }
    void dropExchangers() { exchangers_.clear(); }
    // Delivers message through host; the caller's event loop runs meanwhile.
    bool SendViaHost(const QString& host, const QvMailMessage& message);
    // Tries the exchangers in order until one takes message; tells the user the outcome.
    bool sendMail(const QvMailMessage& message);
    // The whole submission: input checked, exchangers found (else, when the user wants it, the
    // zip kept for a manual submission), the package zipped into a numbered folder under
    // "--Mail" and kept as a copy there, the mail sent; the numbered folder goes at the end.
    QvSubmissionOutcome submit(const QvSubmission& submission);

Q_SIGNALS:
    void logged(const QString& text);
    // "Trying to sendmail via: " + host while a host is tried, empty after.
    void captionChanged(const QString& caption);

private:
    void log(const QString& text);
    bool resolveAny(const QvSubmission& submission);
    // The package zipped as "QVNZipFile.zip" in folder, its files removed; the kept copy's path.
    QString packZip(const QvSubmission& submission, const QString& folder);
    QvMailMessage message(const QvSubmission& submission, const QString& folder);

    QvPrompter& prompter_;
    QStringList exchangers_;
};
