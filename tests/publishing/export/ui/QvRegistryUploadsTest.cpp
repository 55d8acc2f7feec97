// The registry posts over the program with the shipped sample: the report tab's registry button
// and its messages, the choice of registries, both posts against a server of the test on
// 127.0.0.1 with the request as recorded, the identifier kept only from the public registry's
// reply for the profile it was asked for, the notices placed by target, and the moved notice window.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"
#include "tests/publishing/export/HttpTestServer.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"
#include "platform/widgets/QvFormFont.h"
#include "publishing/export/QvFormPoster.h"
#include "publishing/export/QvRegistryPost.h"
#include "publishing/export/ui/QvExportPart.h"
#include "publishing/export/ui/QvRegistryUploads.h"
#include "publishing/export/ui/TfAutoReg.h"
#include "publishing/export/ui/TfRegNote.h"
#include "publishing/reports/ui/QvRegistryButton.h"
#include "publishing/reports/ui/QvReportsPart.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

const char* kOid = "2.16.840.1.113883.19.1";

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<TfRegNote*> notices() {
    QList<TfRegNote*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* note = qobject_cast<TfRegNote*>(w))
            found.append(note);
    std::sort(found.begin(), found.end(), [](TfRegNote* a, TfRegNote* b) { return a->y() < b->y(); });
    return found;
}

void closeNotices() {
    for (TfRegNote* note : notices())
        delete note;
}

// The program with the reports and export parts, the shipped sample open as "Lab.qvn", and a
// registry server of the test for both targets.
class RegistryWorld : public ::testing::Test {
protected:
    void SetUp() override {
        program.create();
        frame.menu(QStringLiteral("Tools"));
        reports = std::make_unique<QvReportsPart>(frame, document(), settings(), program.settingsPath());
        part = std::make_unique<QvExportPart>(frame, document(), settings(), program.activeLibraries(), program.ini());
        ASSERT_TRUE(QDir().mkpath(folder.lib() + "RegistryTransforms"));
        QFile::copy(QvPaths::programDir() + "Lib/RegistryTransforms/ExportHL7RegTX.xsl",
                    folder.lib() + "RegistryTransforms/ExportHL7RegTX.xsl");
        settings().LibDir = folder.lib();
        settings().URLRegistryAuto = address("/public");
        settings().URLLocRegistryAuto = address("/local");
        settings().RegTemplate = QvPaths::programDir() + "Lib/RegistryTemplates/QVNHL7ContentTemplate.txt";
        settings().LocRegTemplate = settings().RegTemplate;
        settings().RegDefaults = "Organization=Alpha";
        settings().LocRegDefaults = "Organization=Beta";
        const QString profile = folder.startPath() + "Lab.qvn";
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", profile));
        ASSERT_TRUE(document().LoadProfile(profile));
        document().ProfilePath = profile;
        header().HL7OID = "old";
        frame.shownHeaderTexts = {header().SpecName, header().MsgType, header().EventType, header().MsgStruct};
        Q_EMIT frame.documentOpened();
        frame.runDialog = [this](QDialog& dialog) {
            auto* choice = qobject_cast<TfAutoReg*>(&dialog);
            if (!choice)
                return int(QDialog::Rejected);
            choice->ui.chkHL7->setChecked(choosePublic);
            choice->ui.chkLocal->setChecked(chooseLocal);
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override {
        closeNotices();
        part.reset();
        reports.reset();
        program.shutDown();
    }
    QString address(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path)); }
    QvProfileDocument& document() const { return *program.document(); }
    TQVNSettings& settings() const { return program.settings(); }
    TMsgStats& header() const { return *document().CurrentHeader(); }
    QvRegistryUploads& uploads() const { return part->registryUploads(); }
    QTextEdit& editor() const { return *reports->view().editor; }
    QStringList statuses() const {
        QStringList texts;
        for (TfRegNote* note : notices())
            texts << note->ui.lbStatus->text();
        return texts;
    }

    HttpTestServer server;
    TestFrame frame;
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvReportsPart> reports;
    std::unique_ptr<QvExportPart> part;
    bool choosePublic = true;
    bool chooseLocal = true;
};

}  // namespace

TEST_F(RegistryWorld, BothTargetsPostOneAfterTheOtherAndOnlyThePublicReplyIsKept) {
    server.replyBody = QByteArray(" 1 ") + kOid + " ";
    uploads().offerRegistration("<Registry/>");
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /public "));
    EXPECT_TRUE(server.requests[1].head.startsWith("POST /local "));
    EXPECT_EQ(header().HL7OID, QString::fromLatin1(kOid));
    EXPECT_EQ(frame.modifiedMarks, 1);
    // The template's lines ended with CR LF, its placeholders filled by hand.
    QByteArray expected = bytesOf(settings().RegTemplate).replace("\r\n", "\n").replace("\n", "\r\n");
    expected.replace("__boundary value__", "-----------------------------7d12eb15603be")
        .replace("__Organization__", "Alpha")
        .replace("__date__", QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toUtf8())
        .replace("__filename__", "\"" + header().SpecName.toUtf8() + "_ADT_A01 ver:" + header().Version.toUtf8() + ".xml\"")
        .replace("__file__", "<Registry/>");
    EXPECT_EQ(server.requests[0].body, expected);
    EXPECT_EQ(server.requests[0].header("Content-Type"),
              QByteArray("multipart/form-data;boundary=---------------------------7d12eb15603be"));
    EXPECT_EQ(server.requests[0].header("Pragma"), QByteArray("no-cache"));
    EXPECT_TRUE(server.requests[1].body.contains("\r\n\r\nBeta\r\n"));
    ASSERT_EQ(notices().size(), 2);
    EXPECT_EQ(notices()[1]->pos() - notices()[0]->pos(), QPoint(TfRegNote::kCascadeStep, TfRegNote::kCascadeStep));
    EXPECT_EQ(statuses(), QStringList({"Registration Completed", "Registration Completed"}));
    EXPECT_EQ(notices()[0]->ui.stReg->text(), address("/public"));
    EXPECT_EQ(notices()[0]->ui.stProfile->text(), header().SpecName);
}

TEST_F(RegistryWorld, TheLocalReplyKeepsNothing) {
    choosePublic = false;
    server.replyBody = QByteArray("1 ") + kOid;
    uploads().offerRegistration("<Registry/>");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /local "));
    EXPECT_EQ(header().HL7OID, QStringLiteral("old"));
}

TEST_F(RegistryWorld, AFailedPostKeepsTheIdentifier) {
    chooseLocal = false;
    struct Case {
        const char* fault;
        std::function<void()> arrange;
        QString status;
    };
    const std::vector<Case> cases = {
        {"silence", [this] { server.silent = true; uploads().poster().setTimeout(1000); },
         "Registration process TIMED OUT. Try again later"},
        {"rejected", [this] { server.silent = false; server.replyBody = "0 rejected"; }, "Registration Completed"},
        {"closed port", [this] { settings().URLRegistryAuto = "http://user:s3cret@127.0.0.1:1/x"; }, "Registration failed: "},
        {"reply over 1 MiB", [this] { settings().URLRegistryAuto = address("/public"); server.replyBody = QByteArray(2 << 20, 'a'); },
         "Registration failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        c.arrange();
        uploads().offerRegistration("<Registry/>");
        ASSERT_EQ(notices().size(), 1);
        EXPECT_TRUE(notices()[0]->ui.lbStatus->text().startsWith(c.status)) << notices()[0]->ui.lbStatus->text().toStdString();
        EXPECT_FALSE(notices()[0]->ui.stReg->text().contains("s3cret"));
        EXPECT_EQ(header().HL7OID, QStringLiteral("old"));
        closeNotices();
    }
}

TEST_F(RegistryWorld, AReplyAfterItsProfileWasDroppedChangesNothing) {
    chooseLocal = false;
    server.onRequest = [this] {
        EXPECT_TRUE(uploads().pending());
        Q_EMIT frame.documentDropped();
    };
    uploads().offerRegistration("<Registry/>");
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(header().HL7OID, QStringLiteral("old"));
    EXPECT_FALSE(uploads().pending());
}

TEST_F(RegistryWorld, AProfileWithoutNameIsNotPosted) {
    frame.shownHeaderTexts.specName.clear();
    uploads().offerRegistration("<Registry/>");
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(frame.recorder.messages(), QStringList({"Specification name (as a minimum) required to register profile"}));
    EXPECT_EQ(frame.profilePageShown, 1);
}

TEST(TfAutoRegTest, BoxesFollowTheTwoAddresses) {
    const struct {
        const char* pub;
        const char* loc;
        bool hl7;
        bool local;
    } rows[] = {{"http://a", "", true, false}, {"", "http://b", false, true}, {"http://a", "http://b", true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.pub) + "|" + r.loc);
        TfAutoReg choice(QString::fromLatin1(r.pub), QString::fromLatin1(r.loc));
        EXPECT_EQ(choice.windowTitle(), QStringLiteral("QVN Auto Profile Registration"));
        EXPECT_EQ(choice.ui.chkHL7->isEnabled(), r.hl7);
        EXPECT_EQ(choice.ui.chkLocal->isEnabled(), r.local);
        choice.ui.chkHL7->setChecked(true);
        choice.ui.chkLocal->setChecked(true);
        EXPECT_EQ(choice.registerPublic(), r.hl7);
        EXPECT_EQ(choice.registerLocal(), r.local);
    }
}

TEST_F(RegistryWorld, OnlyTheLocalAddressOffersOnlyTheLocalPost) {
    settings().URLRegistryAuto.clear();
    uploads().offerRegistration("<Registry/>");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /local "));
}

// ---- the report tab's registry button -------------------------------------------------------------

TEST_F(RegistryWorld, RegistryButtonNeedsAReportAndTheStylesheet) {
    QvRegistryButton& button = reports->registry();
    EXPECT_EQ(button.tbReg()->text(), QStringLiteral("Generate HL7 registry profile"));
    EXPECT_EQ(button.tbReg()->objectName(), QStringLiteral("tbReg"));
    editor().setPlainText("one line");
    button.tbRegClick();
    EXPECT_EQ(frame.recorder.messages(), QStringList({"Run Report for registry first"}));
    frame.recorder.clear();
    editor().setPlainText("<a>\n</a>");
    settings().LibDir = folder.startPath();
    button.tbRegClick();
    EXPECT_EQ(frame.recorder.messages(),
              QStringList({"Required transform file not available:\r\r" + folder.startPath() + "RegistryTransforms/ExportHL7RegTX.xsl"}));
    EXPECT_TRUE(frame.dialogs.isEmpty());
}

TEST_F(RegistryWorld, ABrokenTransformStillOffersThePost) {
    frame.runDialog = [this](QDialog&) {
        EXPECT_FALSE(reports->registry().tbReg()->isEnabled());
        return int(QDialog::Rejected);
    };
    editor().setPlainText("not\nxml <");
    reports->registry().tbRegClick();
    // The transform shows where the text is broken, then the button says it could not translate.
    ASSERT_EQ(frame.recorder.messages().size(), 2);
    EXPECT_TRUE(frame.recorder.messages()[1].startsWith("Unable to translate: \r\r"));
    EXPECT_EQ(frame.dialogs, QStringList({"QVN Auto Profile Registration"}));
    EXPECT_TRUE(reports->registry().tbReg()->isEnabled());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(RegistryWorld, TheRegistryXmlIsShownReindentedAndPosted) {
    chooseLocal = false;
    server.replyBody = QByteArray("1 ") + kOid;
    editor().setPlainText("<?xml version=\"1.0\"?>\n<Specification SpecName=\"Lab\"><Message/></Specification>");
    reports->registry().tbRegClick();
    EXPECT_TRUE(frame.recorder.messages().isEmpty()) << frame.recorder.messages().join('|').toStdString();
    EXPECT_TRUE(editor().toPlainText().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].body.contains(editor().toPlainText().toUtf8()));
    EXPECT_EQ(header().HL7OID, QString::fromLatin1(kOid));
}

// ---- the notice window ----------------------------------------------------------------------------

TEST(TfRegNoteTest, PlacedByTargetShowsStatusesAndIsFreedOnClose) {
    QWidget main;
    main.setGeometry(100, 100, 400, 300);
    QPointer<TfRegNote> first = new TfRegNote(&main, 1);
    QPointer<TfRegNote> second = new TfRegNote(&main, 2);
    EXPECT_EQ(second->pos() - first->pos(), QPoint(TfRegNote::kCascadeStep, TfRegNote::kCascadeStep));
    EXPECT_EQ(first->pos(), QPoint(main.frameGeometry().left() + main.frameGeometry().width() / 2 + 10,
                                   main.frameGeometry().top() + 10));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(first->isModal());
    QvRegistrationNotice* notice = first.data();
    notice->setRegistration(QStringLiteral("Registry"), QStringLiteral("ADT_A01"));
    const struct {
        QvRegistrationNotice::Status status;
        const char* text;
    } rows[] = {{QvRegistrationNotice::Status::Uploading, "Uploading to server..."},
                {QvRegistrationNotice::Status::Completed, "Registration Completed"},
                {QvRegistrationNotice::Status::TimedOut, "Registration process TIMED OUT. Try again later"},
                {QvRegistrationNotice::Status::Failed, "Registration failed: Connection refused"}};
    for (const auto& r : rows) {
        notice->setStatus(r.status, QStringLiteral("Connection refused"));
        EXPECT_EQ(first->ui.lbStatus->text(), QString::fromUtf8(r.text));
    }
    EXPECT_EQ(first->ui.stProfile->text(), QStringLiteral("ADT_A01"));
    EXPECT_EQ(notice->showReply("<html><body><p> 1 2.16 </p></body></html>", "text/html; charset=utf-8").trimmed(),
              QStringLiteral("1 2.16"));
    EXPECT_EQ(notice->showReply("<b>1 x</b>", "text/plain"), QStringLiteral("<b>1 x</b>"));
    first->show();
    QTest::mouseClick(first->ui.bbOK, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    delete second.data();
}

TEST(TfRegNoteTest, TakesTheProgramFont) {
    QStringList applied;
    QvFormFont::setApplier([&applied](QWidget* form) { applied << form->objectName(); });
    {
        QPointer<TfRegNote> note = new TfRegNote(nullptr, 1);
        TfAutoReg choice({}, {});
        delete note.data();
    }
    QvFormFont::setApplier({});
    EXPECT_EQ(applied, QStringList({"fRegNote", "fAutoReg"}));
}
