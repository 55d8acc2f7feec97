// The e-mail submission without its dialog: the input checks, subjects and renames, and whole
// submissions against a DNS responder and an SMTP server of the test on 127.0.0.1 (exchangers
// tried by preference, the mail read back by Python's email, the manual zip, every exchanger
// refusing). The package here is two small files; the dialog's test sends the real profile.
#include "publishing/export/QvMailSubmission.h"

#include "platform/QvPrompter.h"
#include "tests/PythonScript.h"
#include "tests/platform/net/DnsTestResponder.h"
#include "tests/platform/net/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace QvMailSubmission;

// Each missing field adds its own line starting with "\r»", always in the order DNS server,
// sender, recipients, reason. A DNS server of blanks only counts as missing. The reason Other
// counts as given, so each single-fault row names just one field.
TEST(QvMailSubmissionTest, InputErrorsListWhatIsMissing) {
    const QvSubmissionInput complete{"10.0.0.1", "me@x.org", {"a@y.org"}, QvSubmissionReason::Review};
    struct Case {
        const char* fault;
        QvSubmissionInput input;
        QString errors;
    };
    // The last row, a default-built input, is reused below as the text that CheckSubmissionInput
    // must log and show.
    const std::vector<Case> cases = {
        {"nothing missing", complete, ""},
        {"blank DNS server", {"  ", "me@x.org", {"a@y.org"}, QvSubmissionReason::Other}, "\r»DNS server not filled in"},
        {"no sender", {"1.2.3.4", "", {"a@y.org"}, QvSubmissionReason::Other}, "\r»Sender email not filled in"},
        {"all missing", {}, "\r»DNS server not filled in\r»Sender email not filled in\r»No recipients\r»No reason for submission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(inputErrors(c.input), c.errors);
    }
    // CheckSubmissionInput reports through two channels, one logged line and one prompter message,
    // and both carry the same text that inputErrors returns.
    QvRecordingPrompter prompter;
    QvMailDelivery delivery(prompter);
    QStringList log;
    // The lambda captures log by reference, which is sound only because log and delivery share
    // this scope.
    QObject::connect(&delivery, &QvMailDelivery::logged, [&log](const QString& line) { log << line; });
    EXPECT_FALSE(delivery.CheckSubmissionInput({}));
    EXPECT_EQ(log, QStringList({"Validation Error: " + cases.back().errors}));
    EXPECT_EQ(prompter.messages(), QStringList({"Cannot proceed due to the following errors:\r\n" + cases.back().errors}));
    // The complete input passes, so the earlier false result came from the errors and not from the
    // delivery object.
    EXPECT_TRUE(delivery.CheckSubmissionInput(complete));
}

// Review and Registration put the profile file name after a fixed prefix and ignore the third
// argument. Other uses the third argument verbatim.
TEST(QvMailSubmissionTest, SubjectPerReason) {
    EXPECT_EQ(subject(QvSubmissionReason::Review, "Lab.qvn", "x"), QStringLiteral("Profile Review: Lab.qvn"));
    EXPECT_EQ(subject(QvSubmissionReason::Registration, "Lab.qvn", "x"), QStringLiteral("Profile Registration: Lab.qvn"));
    EXPECT_EQ(subject(QvSubmissionReason::Other, "Lab.qvn", "Own words"), QStringLiteral("Own words"));
}

// For the listed extensions, the middle of the three letters becomes '_' whatever its case, and
// the other letters keep theirs: "setup.EXE" becomes "setup.E_E". A bare "zip", a four-letter
// "zipx" and "txt" pass unchanged.
TEST(QvMailSubmissionTest, DangerousExtensionsAreRenamed) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"QVNZipFile.zip", "QVNZipFile.z_p"}, {"setup.EXE", "setup.E_E"}, {"a.dll", "a.d_l"}, {"b.Com", "b.C_m"},
        {"c.bat", "c.b_t"}, {"d.scr", "d.s_r"}, {"notes.txt", "notes.txt"}, {"zip", "zip"}, {"archive.zipx", "archive.zipx"},
    };
    for (const auto& [name, safe] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(safeAttachmentName(name), safe);
    }
    // The domain is the text after '@'. An address without one gives a null QString.
    EXPECT_EQ(recipientDomain("reg@example.org"), QStringLiteral("example.org"));
    EXPECT_EQ(recipientDomain("nobody"), QString());
}

namespace {

// The script parses the raw mail with Python's email package. It prints the subject and then each
// attachment's file name. For the renamed zip it also prints testzip's result, which is None when
// every member checks out, and the sorted member names.
const char* kReadMail = R"(
import email, email.policy, sys, zipfile, io
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
print(m['Subject'])
for part in m.iter_attachments():
    print(part.get_filename())
    if part.get_filename().endswith('.z_p'):
        z = zipfile.ZipFile(io.BytesIO(part.get_content()))
        print('bad:' + str(z.testzip()) + ' ' + ','.join(sorted(z.namelist())))
)";

// A project folder, a DNS responder naming 127.0.0.3 (5) before 127.0.0.1 (20) and an SMTP server
// on 127.0.0.1 only, so that the first exchanger refuses.
class MailWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(projects.isValid());
        dns.exchangers = {{20, "127.0.0.1"}, {5, "127.0.0.3"}};
        // The test responders' ports replace the standard DNS and SMTP ports.
        delivery.dnsPort = dns.port();
        delivery.smtpPort = smtp.port();
        delivery.smtpTimeouts.connectMs = 1000;
        QObject::connect(&delivery, &QvMailDelivery::logged, [this](const QString& line) { log << line; });
        // The extra attachment has a lowercase ".exe", so it should arrive as "setup.e_e".
        QFile extra(projects.filePath("setup.exe"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write("MZ");
        submission.input = {"127.0.0.1", "me@example.org", {"reg@example.org"}, QvSubmissionReason::Registration};
        submission.dnsServers = {"127.0.0.1"};
        submission.dnsTimeoutMs = 300;
        submission.recipientAddress = "reg@example.org";
        submission.recipients = {{"reg@example.org", "Registry"}};
        submission.text = "Please register.";
        submission.attachments = {extra.fileName()};
        // The trailing slash matters because "--Mail", where the zips are kept, is made under this
        // folder.
        submission.projectDir = projects.path() + u'/';
        submission.profileTitle = "Lab";
        submission.profileFileName = "Lab.qvn";
        // The folder is joined to each name without adding a separator, so the folder passed in
        // must end with one. Each file holds its own name, so its content can be checked after the
        // round trip.
        submission.buildPackage = [](const QString& folder) {
            QStringList files;
            for (const char* name : {"Lab.qvn", "Lab.er7"}) {
                QFile file(folder + QLatin1String(name));
                file.open(QIODevice::WriteOnly);
                file.write(name);
                files << file.fileName();
            }
            return files;
        };
    }
    // Entries are sorted by name. The list is empty when "--Mail" was never made.
    QStringList mailEntries() const {
        return QDir(projects.filePath("--Mail")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Members are built in declaration order, so prompter exists before delivery takes it, and
    // delivery is destroyed first.
    QTemporaryDir projects;
    DnsTestResponder dns;
    SmtpTestServer smtp{QHostAddress::LocalHost};
    QvRecordingPrompter prompter;
    QvMailDelivery delivery{prompter};
    QvSubmission submission;
    QStringList log;
};

}  // namespace

TEST_F(MailWorld, TheMailGoesToTheFirstExchangerThatTakesIt) {
    EXPECT_EQ(delivery.submit(submission), QvSubmissionOutcome::Sent);
    const QStringList tried = log.filter("Trying to sendmail via: ");
    EXPECT_EQ(tried, QStringList({"Trying to sendmail via: 127.0.0.3", "Trying to sendmail via: 127.0.0.1"}));
    EXPECT_EQ(log.last(), kMailSent);
    EXPECT_EQ(prompter.messages(), QStringList({kMailSent}));
    ASSERT_EQ(smtp.mails.size(), 1);
    // The mail is written inside the temporary folder so that it goes away with the folder.
    const QString stored = projects.filePath("mail.eml");
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(smtp.mails.first());
    file.close();
    const PythonRun run = runPython(QString::fromLatin1(kReadMail), {stored});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected lines are the subject, the zip under its renamed extension, both package files
    // intact ("bad:None"), and the extra attachment renamed.
    EXPECT_EQ(run.out.trimmed().split(u'\n'),
              QStringList({"Profile Registration: Lab.qvn", "QVNZipFile.z_p", "bad:None Lab.er7,Lab.qvn", "setup.e_e"}));
    // A sent submission still leaves its zip in "--Mail".
    EXPECT_EQ(mailEntries(), QStringList({"Lab.zip"}));
}

TEST_F(MailWorld, NoDnsAnswerOffersTheZipForAManualSubmission) {
    // With no DNS answer, answering No abandons the submission and keeps no zip. Each Yes keeps
    // one, and the second becomes "Lab_1.zip" because "Lab.zip" already exists.
    dns.silent = true;
    prompter.queueAnswer(QvPrompter::Answer::No);
    EXPECT_EQ(delivery.submit(submission), QvSubmissionOutcome::Abandoned);
    EXPECT_EQ(prompter.messages().value(0), kNoDnsResponse);
    EXPECT_TRUE(mailEntries().isEmpty());
    for (const char* kept : {"Lab.zip", "Lab_1.zip"}) {
        SCOPED_TRACE(kept);
        // Clearing makes last() refer to this round's messages only.
        prompter.clear();
        prompter.queueAnswer(QvPrompter::Answer::Yes);
        EXPECT_EQ(delivery.submit(submission), QvSubmissionOutcome::Kept);
        const QString path = projects.filePath(QStringLiteral("--Mail/") + QLatin1String(kept));
        EXPECT_EQ(prompter.messages().last(), "Zip Archive available: \r" + path);
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_EQ(mailEntries(), QStringList({"Lab.zip", "Lab_1.zip"}));
    EXPECT_TRUE(smtp.mails.isEmpty());
}

TEST_F(MailWorld, EveryExchangerRefusing) {
    dns.exchangers = {{5, "127.0.0.3"}, {6, "127.0.0.4"}};
    EXPECT_EQ(delivery.submit(submission), QvSubmissionOutcome::NotSent);
    EXPECT_EQ(prompter.messages(), QStringList({kCouldNotSend}));
    // After the failure the exchanger list is empty, yet the zip is still kept.
    EXPECT_TRUE(delivery.exchangers().isEmpty());
    EXPECT_EQ(mailEntries(), QStringList({"Lab.zip"}));
}
