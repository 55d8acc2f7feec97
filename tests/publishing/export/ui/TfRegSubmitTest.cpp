// The e-mail submission dialog offscreen: its address book over the three lists, Submit only with
// recipients, the subject only for "Other", its ini round trip; and "Send Profile..." sending the
// sample profile through a DNS responder and an SMTP server of the test on 127.0.0.1, the mail read
// back with Python's email, zipfile and unzip -t.
#include "tests/ProgramFolder.h"
#include "tests/PythonScript.h"
#include "tests/TestFrame.h"
#include "tests/platform/net/DnsTestResponder.h"
#include "tests/platform/net/SmtpTestServer.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "publishing/export/ui/QvExportPart.h"
#include "publishing/export/ui/TfRegSubmit.h"
#include "tests/WidgetTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SubmitWorld : public ::testing::Test {
protected:
    void SetUp() override {
        program.create();
        settings().ProjectDir = QvPaths::withTrailingSlash(projects.path());
        part = std::make_unique<QvExportPart>(frame, document(), settings(), program.activeLibraries(), program.ini());
        profile = folder.startPath() + "Lab.qvn";
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", profile));
        ASSERT_TRUE(document().LoadProfile(profile));
        document().ProfilePath = profile;
    }
    void TearDown() override {
        part.reset();
        program.shutDown();
    }
    QvProfileDocument& document() const { return *program.document(); }
    TQVNSettings& settings() const { return program.settings(); }
    TfRegSubmit* makeDialog() {
        dialog = std::make_unique<TfRegSubmit>(document(), settings(), program.ini(), QvRegSubmitSources{{"127.0.0.1"}, {}, {}});
        return dialog.get();
    }
    void addAddressee(TfRegSubmit& d, const QString& name, const QString& address) {
        d.ui.leAName->setText(name);
        d.ui.leEMAddress->setText(address);
        d.btnAddEMClick();
    }

    QTemporaryDir projects;
    TestFrame frame;
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvExportPart> part;
    std::unique_ptr<TfRegSubmit> dialog;
    QString profile;
};

}  // namespace

TEST_F(SubmitWorld, AddressBookKeepsItsThreeListsInStep) {
    TfRegSubmit& d = *makeDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("QVN Mail Profile Registration"));
    EXPECT_FALSE(d.ui.btnSendMail->isEnabled());
    addAddressee(d, "Registry", "reg@example.org");
    addAddressee(d, "Reviewer", "rev@example.org");
    EXPECT_EQ(itemTexts(d.ui.lbEMname), QStringList({"Registry", "Reviewer"}));
    EXPECT_EQ(itemTexts(d.ui.lbEMAddr), QStringList({"reg@example.org", "rev@example.org"}));
    EXPECT_EQ(itemTexts(d.ui.cbRecips), QStringList({"reg@example.org", "rev@example.org"}));
    EXPECT_TRUE(d.ui.leAName->text().isEmpty());
    EXPECT_EQ(d.ui.lbEMname->currentRow(), 1);
    // Typing the next addressee renames nothing.
    d.ui.leAName->setText("Next");
    Q_EMIT d.ui.leAName->textEdited("Next");
    EXPECT_EQ(itemTexts(d.ui.lbEMname), QStringList({"Registry", "Reviewer"}));
    EXPECT_TRUE(d.ui.btnSendMail->isEnabled());
    EXPECT_TRUE(d.ui.btnDelEM->isEnabled());
    d.ui.lbEMname->setCurrentRow(0);
    EXPECT_EQ(d.ui.leEMAddress->text(), QStringLiteral("reg@example.org"));
    EXPECT_EQ(d.ui.leAName->text(), QStringLiteral("Registry"));
    d.ui.leEMAddress->setText("new@example.org");
    Q_EMIT d.ui.leEMAddress->textEdited("new@example.org");
    EXPECT_EQ(itemTexts(d.ui.lbEMAddr), QStringList({"new@example.org", "rev@example.org"}));
    EXPECT_EQ(itemTexts(d.ui.cbRecips), QStringList({"new@example.org", "rev@example.org"}));
    d.btnDelEMClick();
    EXPECT_EQ(itemTexts(d.ui.lbEMname), QStringList({"Reviewer"}));
    EXPECT_EQ(itemTexts(d.ui.lbEMAddr), QStringList({"rev@example.org"}));
    EXPECT_EQ(itemTexts(d.ui.cbRecips), QStringList({"rev@example.org"}));
    d.btnRemRecipClick();
    EXPECT_EQ(d.ui.cbRecips->count(), 0);
    EXPECT_FALSE(d.ui.btnSendMail->isEnabled());
    EXPECT_EQ(itemTexts(d.ui.lbEMname), QStringList({"Reviewer"}));
}

TEST_F(SubmitWorld, OtherEnablesTheSubject) {
    TfRegSubmit& d = *makeDialog();
    EXPECT_FALSE(d.ui.edtSubject->isEnabled());
    d.ui.rbOther->setChecked(true);
    EXPECT_TRUE(d.ui.edtSubject->isEnabled());
    d.ui.edtSubject->setText("Own words");
    d.ui.rbReview->setChecked(true);
    EXPECT_FALSE(d.ui.edtSubject->isEnabled());
    EXPECT_TRUE(d.ui.edtSubject->text().isEmpty());
}

TEST_F(SubmitWorld, IniRoundTrip) {
    {
        TfRegSubmit& d = *makeDialog();
        addAddressee(d, "Registry", "reg@example.org");
        addAddressee(d, "Reviewer", "rev@example.org");
        d.ui.cbRecips->setCurrentIndex(1);
        d.ui.lePhone->setText("555");
        d.ui.leSEMAil->setText("me@example.org");
        d.ui.leDNSTO->setText("700");
        d.ui.chkQvnP->setChecked(true);
        d.ui.chkSegLib->setChecked(true);
        d.reject();
    }
    EXPECT_EQ(program.ini().readString("fRegSubmit", "lePhone.Text"), QStringLiteral("555"));
    TfRegSubmit& d = *makeDialog();
    EXPECT_EQ(d.ui.lePhone->text(), QStringLiteral("555"));
    EXPECT_EQ(itemTexts(d.ui.lbEMname), QStringList({"Registry", "Reviewer"}));
    EXPECT_EQ(itemTexts(d.ui.cbRecips), QStringList({"reg@example.org", "rev@example.org"}));
    EXPECT_EQ(d.ui.cbRecips->currentText(), QStringLiteral("rev@example.org"));
    EXPECT_EQ(d.ui.edtSender->text(), QStringLiteral("me@example.org"));
    EXPECT_EQ(d.ui.edtTimeOut->text(), QStringLiteral("700"));
    EXPECT_TRUE(d.ui.chkQvnP->isChecked());
    EXPECT_TRUE(d.ui.chkSegLib->isChecked());
    EXPECT_TRUE(d.ui.cbSegLib->isEnabled());
    EXPECT_TRUE(d.ui.btnDelEM->isEnabled());
}

TEST_F(SubmitWorld, SendProfileMailsThePackageToTheExchangerThatTakesIt) {
    DnsTestResponder dns;
    dns.exchangers = {{20, "127.0.0.1"}, {5, "127.0.0.3"}};
    SmtpTestServer smtp{QHostAddress::LocalHost};
    smtp.greetingDelayMs = 2000;
    const QString attachment = projects.filePath("setup.exe");
    {
        QFile file(attachment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MZ");
    }
    const QString id = document().CurrentHeader()->QVNProfileID;
    const QString registry = settings().ProfileDiretory;
    const int nodes = document().MsgTree.count();
    QStringList log;
    int ticks = 0;
    frame.runDialog = [&](QDialog& shown) {
        auto& d = static_cast<TfRegSubmit&>(shown);
        d.delivery().dnsPort = dns.port();
        d.delivery().smtpPort = smtp.port();
        d.ui.cbDNS->clear();
        d.ui.cbDNS->addItem("127.0.0.1");
        d.ui.edtSender->setText("me@example.org");
        d.ui.leAName->setText("Registry");
        d.ui.leEMAddress->setText("reg@example.org");
        d.btnAddEMClick();
        d.ui.rbRegistration->setChecked(true);
        d.ui.chkQvnP->setChecked(true);
        d.ui.chkER7->setChecked(true);
        d.ui.cbAttach->addItem(attachment);
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(100);
        d.btnSendMailClick();
        for (int i = 0; i < d.ui.lbEvents->count(); ++i)
            log << d.ui.lbEvents->item(i)->text();
        return int(QDialog::Accepted);
    };
    part->miSendprof()->trigger();
    EXPECT_EQ(log.filter("Trying to sendmail via: "),
              QStringList({"Trying to sendmail via: 127.0.0.3", "Trying to sendmail via: 127.0.0.1"}));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), QStringLiteral("Mail successfully sent and available for pickup by recipient !"));
    EXPECT_GE(ticks, 10);  // the greeting held back 2 s while the window's event loop ran
    ASSERT_EQ(smtp.mails.size(), 1);
    const QString stored = projects.filePath("mail.eml");
    {
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(smtp.mails.first());
    }
    const QString out = projects.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const PythonRun again = runPython(R"(
import email, email.policy, sys, zipfile, io, os
m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
print(m['Subject'])
for part in m.iter_attachments():
    print(part.get_filename())
    data = part.get_content()
    open(os.path.join(sys.argv[2], part.get_filename()), 'wb').write(data)
    if part.get_filename().endswith('.z_p'):
        z = zipfile.ZipFile(io.BytesIO(data))
        print('bad:' + str(z.testzip()) + ' ' + ','.join(sorted(z.namelist())))
        z.extractall(sys.argv[2])
)", {stored, out});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed().split(u'\n'),
              QStringList({"Profile Registration: Lab.qvn", "QVNZipFile.z_p", "bad:None Lab.er7,Lab.qvn", "setup.e_e"}));
    QProcess unzip;
    unzip.start("unzip", {"-t", out + "/QVNZipFile.z_p"});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    EXPECT_EQ(document().CurrentHeader()->QVNProfileID, id);
    EXPECT_EQ(document().ProfilePath, profile);
    EXPECT_EQ(settings().ProfileDiretory, registry);
    EXPECT_EQ(QDir(projects.filePath("--Mail")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Lab.zip"}));
    ASSERT_TRUE(document().LoadProfile(out + "/Lab.qvn"));
    EXPECT_EQ(document().MsgTree.count(), nodes);
}

TEST_F(SubmitWorld, RegistryPagesOpenInTheDesktopBrowser) {
    part->RegisterProfileLocally1()->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList({"Start a new specification or open an existing one first"}));
    Q_EMIT frame.documentOpened();
    frame.recorder.clear();
    settings().URLLocRegistry.clear();
    part->RegisterProfileLocally1()->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList({"No URL defined for local registry"}));
    settings().URLLocRegistry = "http://127.0.0.1/local";
    part->RegisterProfileLocally1()->trigger();
    EXPECT_EQ(frame.openedUrls, QList<QUrl>({QUrl("http://127.0.0.1/local")}));
    settings().URLRegBrowse.clear();
    part->BrowseHL7Registry1()->trigger();
    EXPECT_EQ(frame.openedUrls.last(), QUrl("https://www.hl7.org/"));
    EXPECT_EQ(settings().URLRegBrowse, QStringLiteral("https://www.hl7.org/"));
    EXPECT_FALSE(frame.asked.contains("newDocument"));
    Q_EMIT frame.documentDropped();
    frame.saveCommandEnabled = true;
    part->BrowseHL7Registry1()->trigger();
    EXPECT_TRUE(frame.asked.contains("newDocument"));
    EXPECT_FALSE(frame.saveCommandEnabled);
}
