// The main window after start-up: closing, the recently-used and structure-list menus, the tray,
// session end, the internal-review window, the background picture, the version notice, the
// unhandled-exception handler, the capture tab's walk trace on the utility tab and the data links'
// constants root.
#include "StartedProgram.h"
#include "tests/messaging/datalinks/ConstantLines.h"

#include "messaging/sending/ui/QvMsgGenTab.h"
#include "editor/ui/QvStructurePart.h"
#include "messaging/sending/ui/QvSendingPart.h"

#include "app/ui/QvApplication.h"
#include "editor/ui/TfDocView.h"
#include "engine/validation/ValidationFindings.h"
#include "libraries/QvMasterTables.h"
#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfDebugParse.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/service/ui/TfQVNProfReg.h"
#include "engine/validation/QvEngineContext.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/program/StartupServices.h"
#include "model/store/StorageLayer.h"
#include "model/program/TQVNSettings.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvIniFile.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvTrayIcon.h"
#include "publishing/reviews/ui/TfIntRev.h"
#include "tests/StorageTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The question the closing path asks when tbSave is enabled.
const QString kExitQuestion = QStringLiteral("Save specification before exiting?");

// Reads the File menu from MruMenuBase on, that is, the list's separator and its entries. Each
// entry appears as "-" or as "object name=path".
QStringList mruItems(TfMain& w) {
    QStringList items;
    const QList<QAction*> actions = w.ui.mnuFile->actions();
    for (qsizetype i = w.MruMenuBase; i < actions.size(); ++i)
        items << (actions.at(i)->isSeparator() ? QStringLiteral("-") : actions.at(i)->objectName() + u'=' + actions.at(i)->data().toString());
    return items;
}

// An object whose event handler fails the way an operation without its own handler would.
class Failing : public QObject {
public:
    // Only QEvent::User throws; every other event goes to QObject::event unchanged.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw QvError(QStringLiteral("List index out of bounds (3)"));
        return QObject::event(e);
    }
};

}  // namespace

// ---- closing ----------------------------------------------------------------------------------------

TEST(Closing, UnsavedChangesAskBeforeExiting) {
    // Each case gives the start arguments, whether tbSave is enabled, the answer queued for the
    // exit question, whether that question must be asked and whether the close must go through.
    struct Case {
        const char* name;
        QStringList arguments;
        bool saveEnabled;
        QvPrompter::Answer answer;
        bool asked;
        bool closes;
    };
    const Case cases[] = {
        {"No closes", {}, true, QvPrompter::Answer::No, true, true},
        {"Cancel keeps the window", {}, true, QvPrompter::Answer::Cancel, true, false},
        // With no document the save fails its check: tbSave stays enabled and the close waits.
        {"Yes closes only when the save cleared tbSave", {}, true, QvPrompter::Answer::Yes, true, false},
        {"nothing to save asks nothing", {}, false, QvPrompter::Answer::Cancel, false, true},
        {"server mode asks nothing", {"/vs"}, true, QvPrompter::Answer::Cancel, false, true},
        {"batch export asks nothing", {"/xp=/tmp/out.xml"}, true, QvPrompter::Answer::Cancel, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        StartedProgram program(folder, c.arguments);
        ASSERT_FALSE(program->Terminated());
        // Server and batch-export starts run in batch mode with no window shown, so showing and
        // the visibility check are skipped for them.
        if (!program->BatchMode)
            program->show();
        program->ui.tbSave->setEnabled(c.saveEnabled);
        program.prompter.queueAnswer(c.answer);
        // Counts the closed signal: one emission for a close that goes through, none for one that
        // is held.
        QSignalSpy closed(program.window.get(), &TfMain::closed);
        const bool accepted = program->close();
        EXPECT_EQ(program.prompter.messages().contains(kExitQuestion), c.asked);
        EXPECT_EQ(accepted, c.closes);
        EXPECT_EQ(program->IsClosed(), c.closes);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
        if (!program->BatchMode) {
            EXPECT_EQ(program->isVisible(), !c.closes);
        }
        // The master tables' storage is released exactly when the close goes through.
        EXPECT_EQ(QvMasterTables::program().storage == nullptr, c.closes);
    }
}

TEST(Closing, ExitSavesTheSettingsFileAndPurgesTemporaryFiles) {
    ProgramFolder folder;
    QString blankPage, copy;
    {
        StartedProgram program(folder);
        program->show();
        blankPage = program->Settings().BrowserBlankPage;
        copy = QvMasterTables::program().copyPath;
        ASSERT_TRUE(QFileInfo::exists(blankPage));
        ASSERT_TRUE(QFileInfo::exists(copy));
        // 0x00FF00 is written as the decimal 65280 in the settings file and read back into
        // DiffColor on the next start.
        program->Settings().HiliteColor = 0x00FF00;
        program->Lists.ConstantsList = {"Sending Facility=LAB"};
        program->AddToMru(folder.path() + "Projects/adt.qvn");
        program->SendingPart().MsgGenTab().ui.leSIP->setText("10.0.0.7");
        ASSERT_TRUE(program->close());
        EXPECT_EQ(program->Settings().MRUSize, 12);  // 0 behaves as 12 from the first save on
    }
    EXPECT_FALSE(QFileInfo::exists(blankPage));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // With every temporary file gone, their list goes too.
    EXPECT_EQ(QDir(folder.path()).entryList({"QVNtmplist*"}, QDir::Files), QStringList());
    EXPECT_TRUE(streamLines(folder.settingsFile(), "Props").contains("HiliteColor=65280"));
    EXPECT_EQ(streamLines(folder.settingsFile(), "MRU"), QStringList{folder.path() + "Projects/adt.qvn"});
    EXPECT_EQ(streamLines(folder.settingsFile(), "Constants"), QStringList{"Sending Facility=LAB"});
    EXPECT_EQ(QvIniFile(folder.iniFile()).readString("fMain", "leSIP.Text"), "10.0.0.7");

    // A second start on the same folder reads back the MRU list, the constants, the colour and the
    // address field. The constant's name comes back in upper case.
    StartedProgram again(folder);
    EXPECT_EQ(again->Lists.MruList, QStringList{folder.path() + "Projects/adt.qvn"});
    EXPECT_EQ(again->Lists.ConstantNames, QStringList{"SENDING FACILITY"});
    EXPECT_EQ(again->Lists.DiffColor, 0x00FF00);
    EXPECT_EQ(again->SendingPart().MsgGenTab().ui.leSIP->text(), "10.0.0.7");
    // The MRU menu is rebuilt from the list at start-up: one separator and one entry.
    EXPECT_EQ(mruItems(*again.window), QStringList({"-", "miMRU0=" + folder.path() + "Projects/adt.qvn"}));
}

TEST(Closing, TheDocumentViewerIsKeptAndItsSizeStored) {
    ProgramFolder folder;
    {
        StartedProgram program(folder);
        program->show();
        TfDocView* viewer = program->DocViewer();
        ASSERT_TRUE(viewer);
        viewer->show();
        // The size is set while shown; closing must keep the window and write its width and height
        // to the ini file under fDocView.
        viewer->resize(517, 333);
        viewer->close();  // only hidden: the same window comes back
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_EQ(program->DocViewer(), viewer);
        ASSERT_TRUE(program->close());
    }
    QvIniFile ini(folder.iniFile());
    EXPECT_EQ(ini.readInteger("fDocView", "Width", 0), 517);
    EXPECT_EQ(ini.readInteger("fDocView", "Height", 0), 333);
    StartedProgram again(folder);
    EXPECT_EQ(again->DocViewer()->size(), QSize(517, 333));
}

// QueryEndSession allows the end, and EndSession(false) does nothing. With tbSave enabled,
// EndSession(true) asks the exit question: Cancel keeps the window, and No closes it.
TEST(Closing, SessionEndClosesUnderTheClosingRules) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    EXPECT_TRUE(program->QueryEndSession());
    program->EndSession(false);
    EXPECT_TRUE(program->isVisible());
    program->ui.tbSave->setEnabled(true);
    program.prompter.queueAnswer(QvPrompter::Answer::Cancel);
    program->EndSession(true);
    EXPECT_EQ(program.prompter.messages(), QStringList{kExitQuestion});
    EXPECT_TRUE(program->isVisible());
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    program->EndSession(true);
    EXPECT_TRUE(program->IsClosed());
}

// ---- recently-used list and structure lists -----------------------------------------------------------

TEST(RecentFiles, MenuFollowsTheList) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->Settings().MRUSize = 4;
    const QString base = folder.path() + "Projects/";
    // MRUSize is 4. After a to d the list is d,c,b,a. Adding e drops nothing and puts e first:
    // e,d,c,b,a. Adding c drops position 4 (a) and then c's old place, and puts c first: c,e,d,b.
    for (const char* name : {"a.qvn", "b.qvn", "c.qvn", "d.qvn", "e.qvn", "c.qvn"})
        program->AddToMru(base + name);
    // Positions from MRUSize on are dropped before the new path is put first; so is its earlier place.
    EXPECT_EQ(program->Lists.MruList, QStringList({base + "c.qvn", base + "e.qvn", base + "d.qvn", base + "b.qvn"}));
    EXPECT_EQ(mruItems(*program.window),
              QStringList({"-", "miMRU0=" + base + "c.qvn", "miMRU1=" + base + "e.qvn", "miMRU2=" + base + "d.qvn",
                           "miMRU3=" + base + "b.qvn"}));
    // An ending that differs in case from ".qvn" is not added, so c stays first.
    program->AddToMru(base + "X.QVN");  // not exactly ".qvn"
    EXPECT_EQ(program->Lists.MruList.first(), base + "c.qvn");
    program->ClearMRUList1Click();
    EXPECT_TRUE(program->Lists.MruList.isEmpty());
    EXPECT_EQ(mruItems(*program.window), QStringList({"-"}));  // one separator stays
    program->AddToMru(base + "f.qvn");
    EXPECT_EQ(mruItems(*program.window), QStringList({"-", "miMRU0=" + base + "f.qvn"}));
}

TEST(StructureLists, ChoosingAListFillsTheStructureMenuFromIt) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QMenu* lists = program->ui.miChngSTLst;
    QAction* v24 = nullptr;
    // Finds the structure-list entry whose data is "HL7 2.4"; the others are left alone.
    for (QAction* a : lists->actions())
        if (a->data().toString() == "HL7 2.4")
            v24 = a;
    ASSERT_TRUE(v24);
    EXPECT_TRUE(v24->objectName().startsWith("miStLst"));
    EXPECT_FALSE(v24->isChecked());
    v24->trigger();
    EXPECT_TRUE(v24->isChecked());
    EXPECT_EQ(program->Settings().CurrentStructStore, "HL7 2.4");
    QStringList expected;
    // The expected names come from the library's list file: empty lines and the SEGMENTLIBS= line
    // are skipped, and each other line gives its name part.
    for (const QString& line : QvFiles::readTextLines(folder.lib() + "MsgStructs/HL724structs.txt"))
        if (!line.isEmpty() && !line.startsWith("SEGMENTLIBS="))
            expected << GetNamePart(line);
    ASSERT_FALSE(expected.isEmpty());
    QStringList shown;
    const auto actions = program->ui.miMsgStruct->actions();
    ASSERT_GT(actions.size(), 2);
    // The selection dialog's item and a separator come before the entries.
    EXPECT_EQ(actions.at(0)->objectName(), "miMsgStructSel");
    EXPECT_TRUE(actions.at(1)->isSeparator());
    for (QAction* a : actions.mid(2))
        shown << a->data().toString();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(actions.at(2)->objectName(), "miSL0");
    EXPECT_EQ(program->ActiveStructList.size(), expected.size());
}

// ---- tray, other windows, background -----------------------------------------------------------------

TEST(Tray, ShowInTrayHidesTheWindowAndExitAsksNothing) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    // Mode 2 hides the window, makes the tray icon active and puts the program in batch mode. The
    // icon is the sixth of the tray's pictures.
    program->ShowInTray(2);
    EXPECT_FALSE(program->isVisible());
    EXPECT_EQ(program->Tray().mode(), 2);
    EXPECT_TRUE(program->Tray().active());
    EXPECT_TRUE(program->BatchMode);
    ASSERT_TRUE(program->Tray().icon());
    EXPECT_EQ(program->Tray().icon()->toolTip(), "Quorvane");
    EXPECT_EQ(program->Tray().icon()->icon().cacheKey(), program->Tray().pictures().at(5).cacheKey());
    // tbSave is enabled, yet closing asks nothing, because batch mode skips the exit question.
    program->ui.tbSave->setEnabled(true);
    EXPECT_TRUE(program->close());
    EXPECT_TRUE(program.prompter.messages().isEmpty());
}

TEST(IntReview, ItsDestructionDropsTheFirstWorkingDocumentSetEntry) {
    ProgramFolder folder;
    StartedProgram program(folder);
    // The in-use list gets the review note kind put before the settings' document-set list.
    // Deleting the review window must take that entry out again.
    program->Settings().DocSetListInUse =
        QvText::commaText(QStringList{"IntRevNote=Internal Rev"} + QvText::fromCommaText(program->Settings().DocSetList));
    auto* review = new QWidget;
    program->SetIntRevWindow(review);
    EXPECT_EQ(program->IntRevWindow, review);
    delete review;
    // The window pointer clears itself when the widget is deleted, so nothing is left pointing at
    // freed memory.
    EXPECT_TRUE(program->IntRevWindow.isNull());
    EXPECT_EQ(program->Settings().DocSetListInUse, program->Settings().DocSetList);
}

// The header's first label opens the review window on the gesture; while the window exists the
// capture tab and the remediation list send notes to the internal ones, and its note kind leads the
// working document-set list until the window is released.
TEST(IntReview, TheHeaderLabelOpensTheWindowWhichTheChecksSeeOpenUntilItIsReleased) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    auto* label = program->findChild<QLabel*>("lrevEgg");
    ASSERT_TRUE(label);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(program->IntRevWindow.isNull()) << "a left press without the developer switches";
    // Only a right click with Shift and Alt opens the window. It then puts its note kind first in
    // the in-use list and switches the frame and the remediation list to internal review.
    QTest::mouseClick(label, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_FALSE(program->IntRevWindow.isNull());
    EXPECT_EQ(QvText::fromCommaText(program->Settings().DocSetListInUse).value(0), "IntRevNote=Internal Rev");
    EXPECT_TRUE(program->Frame().internalReviewOpen());
    EXPECT_TRUE(program->RemedList()->InternalReview());

    auto* window = qobject_cast<TfIntRev*>(program->IntRevWindow.data());
    ASSERT_TRUE(window);
    window->abandon();
    // qWaitFor keeps the event loop running for up to 2000 ms, so a release done later in the loop
    // is seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->IntRevWindow.isNull(); }, 2000));
    EXPECT_FALSE(program->Frame().internalReviewOpen());
    EXPECT_FALSE(program->RemedList()->InternalReview());
    EXPECT_FALSE(QvText::fromCommaText(program->Settings().DocSetListInUse).contains("IntRevNote=Internal Rev"));
}

TEST(Background, AlternativePictureReplacesTheProgramsOwnAndBack) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    const QString picture = folder.path() + "back.png";
    // A 40×30 picture saved into the folder serves as the alternative background.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    program->SetAltBackgroundPicture(picture);
    EXPECT_TRUE(program->ui.ImageMainAlt->isVisible());
    EXPECT_TRUE(program->ui.ImageMainAlt->hasScaledContents());
    EXPECT_FALSE(program->ui.ImageMain->isVisible());
    // An empty path hides the alternative image, empties its pixmap and shows the program's own
    // image again.
    program->SetAltBackgroundPicture(QString());
    EXPECT_FALSE(program->ui.ImageMainAlt->isVisible());
    EXPECT_TRUE(program->ui.ImageMainAlt->pixmap().isNull());
    EXPECT_TRUE(program->ui.ImageMain->isVisible());
    // The setting is applied at every activation.
    program->Settings().AltBkgPic = picture;
    program->FormActivate();
    EXPECT_TRUE(program->ui.ImageMainAlt->isVisible());
}

// ---- version change ---------------------------------------------------------------------------------------

TEST(VersionChange, ReplacedAddressesAreSavedAndNoticedOnceAtActivation) {
    ProgramFolder folder;
    {
        StartedProgram first(folder);
        // The first run stores an old forum address and closes, which saves it for the next start.
        first->show();
        first->Settings().URLToolForum = "https://old.example.net/forum";
        first->close();
    }
    // Writing an older version into the ini file makes the next start see a version change.
    QvIniFile(folder.iniFile()).writeString("fMain", "lblQVNVer.Caption", "0.0.9");
    StartedProgram program(folder);
    program->show();
    const QString retired = program->Settings().ProjectDir + "QVN Options Directory Retired Paths-URLs.txt";
    // The replaced address goes to the retired-paths file in the project directory, and the
    // setting returns to the default.
    EXPECT_EQ(QvFiles::readTextLines(retired), QStringList{"WebToolForum=https://old.example.net/forum"});
    EXPECT_EQ(program->Settings().URLToolForum, QvStartup::defaultToolForumUrl());
    program->FormActivate();
    // The notice is shown at the first activation after start, once, with a beep. The second
    // activation adds nothing.
    ASSERT_EQ(program.prompter.messages().size(), 1);
    EXPECT_EQ(program.prompter.beeps(), 1);
    const QString notice = program.prompter.messages().first();
    EXPECT_TRUE(notice.startsWith("An QVN Version update from \"v0.0.9\" to \"v" + program->Settings().GetVersion() +
                                  "\" has been detected.\rSome or all of the Directory Options (Maint\\Options Directories tab) have\r"));
    EXPECT_TRUE(notice.endsWith("\rPaths/Urls replaced:\rWebToolForum=https://old.example.net/forum\r\n"));
    program->FormActivate();
    EXPECT_EQ(program.prompter.messages().size(), 1);
    EXPECT_EQ(program->ui.lblQVNVer->text(), program->Settings().GetVersion());
}

// With no address changed, the version change writes no retired-paths file and gives no notice.
TEST(VersionChange, NothingReplacedMeansNoFileAndNoNotice) {
    ProgramFolder folder;
    {
        StartedProgram first(folder);
        first->close();
    }
    QvIniFile(folder.iniFile()).writeString("fMain", "lblQVNVer.Caption", "0.0.9");
    StartedProgram program(folder);
    program->show();
    program->FormActivate();
    EXPECT_FALSE(QFileInfo::exists(program->Settings().ProjectDir + "QVN Options Directory Retired Paths-URLs.txt"));
    EXPECT_TRUE(program.prompter.messages().isEmpty());
}

// ---- unhandled exceptions ------------------------------------------------------------------------------------

TEST(UnhandledException, IsShownAndTheProgramGoesOn) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    // A progress value, a status message and a wait cursor are set so the handler's clean-up can
    // be seen.
    program->pbMain()->setVisible(true);
    program->pbMain()->setRange(0, 10);
    program->pbMain()->setValue(7);
    program->ui.sbMain->showMessage("Loading Message Definition ...");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Failing failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    // The posted event is delivered now. Its throw is shown as "Exception " plus the message, the
    // progress bar returns to 0, the status bar is emptied and the override cursor is removed.
    QCoreApplication::sendPostedEvents(&failing, QEvent::User);
    EXPECT_EQ(program.prompter.messages(), QStringList{"Exception List index out of bounds (3)"});
    EXPECT_EQ(program->pbMain()->value(), 0);
    EXPECT_TRUE(program->ui.sbMain->currentMessage().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(program->isVisible());
    EXPECT_FALSE(program->IsClosed());
}

// ---- an element's captured node --------------------------------------------------------------------------

// Once a captured message was validated, showing an element of the profile selects the node the
// message gave it in the capture tree.
TEST(CaptureNode, ShowingAnElementSelectsItsCapturedNode) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    program->Settings().ShowLibReminder = false;
    QvCaptureTab& tab = program->CapturePart().tab();
    // A three-segment ADT^A01 message is parsed and validated, which links profile elements to
    // nodes of the capture tree.
    tab.memMsg->setPlainText("MSH|^~\\&|A|F|R|RF|20240101||ADT^A01|C1|P|2.5\nEVN|A01|20240101\nPID|1||42||Doe^John");
    tab.sbParse->click();
    tab.sbValidate->click();
    QvTreeNode* pid5 = program.nodeAt("PID.5");
    ASSERT_TRUE(pid5);
    QvTreeNode* captured = TMsgElement::Of(pid5)->CapTreeNode();
    ASSERT_TRUE(captured);
    QvTree& captureTree = tab.Service().CaptureTree();
    EXPECT_NE(captureTree.selected(), captured);
    program->Document().MsgTree.setSelected(pid5);
    program->ShowElementDetails(pid5);
    EXPECT_EQ(captureTree.selected(), captured);
    const QvTreeNode* segment = captured;
    // Walks up to the root of the captured node's branch, whose text must name PID.
    while (segment->parent())
        segment = segment->parent();
    EXPECT_TRUE(segment->text().contains("PID")) << segment->text().toStdString();
}

// ---- the capture tab's walk trace ----------------------------------------------------------------------------

TEST(NavSegTree, TheWalkTraceIsShownOnTheUtilityTab) {
    ProgramFolder folder;
    // Both switches are on: NavSegTree writes the walk trace, and UtilTabVisible shows it on the
    // utility tab.
    folder.writeIni("[VJQ]\r\nNavSegTree=T\r\nUtilTabVisible=T\r\n");
    StartedProgram program(folder);
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    program->Settings().ShowLibReminder = false;
    QvCaptureTab* tab = &program->CapturePart().tab();
    tab->memMsg->setPlainText("MSH|^~\\&|A|F|R|RF|20240101||ADT^A01|C1|P|2.5\nPID|1||42");
    tab->sbParse->click();
    tab->sbValidate->click();
    const QString path = QvFindings::navLogPath(program->Settings().HomeDir);
    EXPECT_EQ(program->ui.stRETitle->text(), "NavigateSegTree Log (" + path + ")");
    const QString shown = program->ui.reDebugUtil->toPlainText();
    EXPECT_TRUE(shown.startsWith("0,")) << shown.left(200).toStdString();
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << path.toStdString();
    // The log file must hold the same text as the tab once its CRLF line ends become LF and both
    // are trimmed.
    EXPECT_EQ(QString::fromLocal8Bit(log.readAll()).replace("\r\n", "\n").trimmed(), shown.trimmed());
}

namespace {

// "ParseDebug" shows the trace window after an interactive parse, and only while it is on.
TEST(ParseDebug, AnInteractiveParseShowsItsTraceModally) {
    const struct {
        const char* name;
        QByteArray ini;
        int windows;
    } cases[] = {{"switch on", "[VJQ]\r\nParseDebug=T\r\n", 1}, {"switch off", "[VJQ]\r\nParseDebug=F\r\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.writeIni(c.ini);
        StartedProgram program(folder);
        ASSERT_FALSE(program->Terminated());
        QStringList traces;
        // Every dialog is accepted at once; only trace windows have their text recorded.
        program->ExecDialog = [&](QDialog* dialog) {
            if (auto* trace = qobject_cast<TfDebugParse*>(dialog))
                traces << trace->ui.re->toPlainText();
            return int(QDialog::Accepted);
        };
        program->CapturePart().tab().memMsg->setPlainText(QStringLiteral("MSH|^~\\&|A\nPID|1"));
        program->CapturePart().tab().sbParseClick();
        ASSERT_EQ(traces.size(), c.windows);
        if (c.windows) {
            // With the switch on, the trace for this two-segment message holds "Top\tEnter" twice.
            EXPECT_EQ(traces.first().count(QStringLiteral("Top\tEnter")), 2);
        }
    }
}

}  // namespace

namespace {

// "Discrepancy Log" with the left button: the remediation list, made once, printed through the
// program's list printing, its options kept in the ini file.
// The validation service's window runs modally: the list opened from its grid takes clicks while
// it runs (a real click, through the window system's modality rule) and closes with its button.
TEST(RemediationList, OpenedOverAModalWindowItTakesClicksAndGoesBackToTheMainWindow) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    // The finding is put in the program context's list, which the remediation window shows.
    QvFindingList& findings = QvEngine::programContext().DiscrepancyList;
    findings.clear();
    findings.add(QStringLiteral("Usage=Error: MSH.9 [MSH.9] - required"));
    QDialog service(program.window.get());
    bool shown = false;
    bool closedByClick = false;
    // A zero-time single shot runs inside service.exec()'s loop. The list is shown over the modal
    // dialog, clicked and checked there, and then the dialog is rejected so exec returns.
    QTimer::singleShot(0, &service, [&] {
        program->showRemediationWindow();
        TfRemedList* list = program->RemedList();
        shown = QTest::qWaitForWindowExposed(list);
        QPushButton* close = list->ui.BitBtn1;
        // The click goes through the list's window handle, so the window system's modality rule
        // decides whether it is delivered. The button centre is mapped into the list's own
        // coordinates.
        QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {}, close->mapTo(list, close->rect().center()));
        closedByClick = !list->isVisible();
        service.reject();
    });
    service.exec();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByClick);
    // After the modal dialog ends, the list's parent is the main window.
    EXPECT_EQ(program->RemedList()->parentWidget(), program.window.get());
}

TEST(RemediationList, TheLeftClickShowsTheOneWindowWhichPrintsAndKeepsItsOptions) {
    ProgramFolder folder;
    QTemporaryDir out;
    {
        StartedProgram program(folder);
        ASSERT_FALSE(program->Terminated());
        QvFindingList& findings = QvEngine::programContext().DiscrepancyList;
        findings.clear();
        program->CapturePart().tab().sbDisc->setEnabled(true);
        // With no findings, the left click only reports that there is nothing to remediate.
        program->CapturePart().tab().sbDiscMouseUp(Qt::LeftButton);
        EXPECT_EQ(program.prompter.messages(), QStringList{"No Message Capture Errors/Warnings to remediate."});
        findings.add(QStringLiteral("Usage=Error: MSH.9 [MSH.9] - required"));
        findings.add(QStringLiteral("Usage=Warning: PID.3 [PID.3] - not supported"));
        program->CapturePart().tab().sbDiscMouseUp(Qt::LeftButton);
        TfRemedList* window = program->RemedList();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("QVN Remediation List"));
        EXPECT_EQ(window->ui.clRemed->count(), 3);  // empty line, heading, the error
        findings.add(QStringLiteral("Length=Error: PID.5 [PID.5] - too long"));
        program->CapturePart().tab().sbDiscMouseUp(Qt::LeftButton);
        EXPECT_EQ(program->RemedList(), window);
        // A third finding and another click reuse the shown window and rebuild it: 6 lines.
        EXPECT_EQ(window->ui.clRemed->count(), 6);  // rebuilt while shown
        const QString pdf = out.filePath("list.pdf");
        // The print hook replaces the dialog: it sends the output to a PDF file and returns true,
        // so printing goes ahead without a dialog.
        window->PrintDialog = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        QTest::mouseClick(window->ui.sbPrt, Qt::LeftButton);
        QFile printed(pdf);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
        window->ui.ckShowWarn->setChecked(true);
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(program->RemedList(), window);  // hidden, not freed
        // The shared findings list is emptied before closing, so these findings don't carry into
        // later tests.
        findings.clear();
        program->close();
    }
    QvIniFile ini(folder.iniFile());
    // The check box state and the sort button's caption are kept in the ini file under fRemedList.
    EXPECT_EQ(ini.readString("fRemedList", "ckShowWarn.Checked"), QStringLiteral("TRUE"));
    EXPECT_EQ(ini.readString("fRemedList", "sbSort.Caption"), QStringLiteral("Sort by Element"));
}

}  // namespace

namespace {

// Tools: the local profile registry's dialog opens over the settings' registry, its missing files
// dropped, and "Review Msg Instance Profile" shows the instance profile window's results only.
TEST(ToolsMenu, TheRegistryDialogAndTheInstanceProfileReviewOpenModally) {
    ProgramFolder folder;
    // The hidden MINSTPROF=Y entry enables "Review Msg Instance Profile"; the ASSERT below checks
    // it is on.
    folder.writeIni("[HIDDEN]\r\nMINSTPROF=Y\r\n");
    StartedProgram program(folder);
    ASSERT_FALSE(program->Terminated());
    const QString kept = folder.path() + QStringLiteral("kept.qvn");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Two registry entries, one for an existing file and one for a file that was never made. The
    // dialog lists only the existing one, so it shows 1 row.
    program->Settings().ProfileDiretory = QStringLiteral("AAAA=") + kept + QStringLiteral(",BBBB=") + folder.path() +
                                          QStringLiteral("gone.qvn");
    QStringList shown;
    // Each dialog is described by what it shows and then rejected, so the tools store nothing.
    program->ExecDialog = [&](QDialog* dialog) {
        if (auto* registry = qobject_cast<TfQVNProfReg*>(dialog))
            shown << QStringLiteral("registry %1 rows, current '%2'")
                         .arg(registry->ui.VLProfReg->rowCount())
                         .arg(registry->ui.leUUID->text());
        if (auto* review = qobject_cast<TfMIProf*>(dialog))
            shown << QStringLiteral("review %1 tab %2").arg(review->ui.pc1->count()).arg(review->ui.pc1->widget(0)->objectName());
        return int(QDialog::Rejected);
    };
    ASSERT_NE(program->miQVNProfileReg, nullptr);
    EXPECT_EQ(program->miQVNProfileReg->text(), QStringLiteral("QVN Profile Registry"));
    program->miQVNProfileReg->trigger();
    ASSERT_TRUE(program->ui.miReviewInstProf->isEnabled());
    program->ui.miReviewInstProf->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("registry 1 rows, current ''"), QStringLiteral("review 1 tab tsViewProf")}));
    EXPECT_EQ(program->Settings().ProfileDiretory.count(u'='), 2) << "Cancel stores nothing";
}

}  // namespace

namespace {

// "Derive Specification" through the main window: a fresh profile in the document, its header in
// the editors, OBX-5 settled by OBX-2, compile off, the definition tab shown.
TEST(DeriveSpecification, TheMessageBecomesTheOpenProfile) {
    ProgramFolder folder;
    StartedProgram program(folder);
    ASSERT_FALSE(program->Terminated());
    program->Settings().ShowLibReminder = false;
    QStringList dialogs;
    // Any dialog would be recorded and accepted; the derivation must open none.
    program->ExecDialog = [&](QDialog* dialog) {
        dialogs << dialog->windowTitle();
        return int(QDialog::Accepted);
    };
    QvCaptureTab* tab = &program->CapturePart().tab();
    tab->memMsg->setPlainText("MSH|^~\\&|LAB|HOSP|R|RF|20240101||ORU^R01|C1|P|2.5\nPID|1||42\nOBR|1\n"
                              "OBX|1|NM|G^Glucose||5.5");
    tab->sbParse->click();
    // The ID before deriving, to show that the derived profile gets a new one.
    const QString id = program->CurrentHeader()->QVNProfileID;
    tab->sbDeriveSpec->click();
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(", ").toStdString();
    ASSERT_FALSE(program->Document().MsgTree.isEmpty());
    const TMsgStats& header = *program->CurrentHeader();
    EXPECT_NE(header.QVNProfileID, id);
    EXPECT_EQ(header.EncodeList, "ER7");
    // The editors take the sending application, the facility, the version and the message type and
    // event from MSH.
    EXPECT_EQ(program->ui.ebSpecname->text(), "LAB");
    EXPECT_EQ(program->ui.ebOrg->text(), "HOSP");
    EXPECT_EQ(program->ui.ebVer->text(), "2.5");
    EXPECT_EQ(program->ui.ebMT->text(), "ORU");
    EXPECT_EQ(program->ui.ebET->text(), "R01");
    EXPECT_EQ(program->ui.ebEDesc->text(), "Unsolicited transmission of an observation message");
    EXPECT_EQ(program->ui.pc1->currentWidget(), program->ui.tsDef);
    EXPECT_FALSE(program->StructurePart().CompileMessage1->isEnabled());
    EXPECT_EQ(program->Document().ProfilePath, "NewMsgSpec.qvn");
    // OBX.5 is found by position from the first node's element. Its data type follows OBX-2, NM
    // here.
    const TMsgElement* obx5 = TMsgElement::Of(FindNodeByPosition(*TMsgElement::Of(program->Document().MsgTree.first()), "OBX.5"));
    ASSERT_TRUE(obx5);
    EXPECT_EQ(obx5->DataType(), "NM");
}

}  // namespace

namespace {

// The window fills the data links' constants root at its first showing and again when its
// document view is reset.
TEST(DataLinks, TheConstantsRootIsMadeAtTheFirstShowingAndAgainAfterAReset) {
    ProgramFolder folder;
    StartedProgram program(folder);
    QvDataLinks& links = program->Program().dataLinks();
    // Before the first showing the data-source trees are empty.
    EXPECT_TRUE(links.Dsel.isEmpty());
    program->show();
    // No program constants yet: the separators seed them.
    const QStringList seeded{"Field Separator=" + program->Settings().DefaultFldSep,
                             "Encoding Characters=" + program->Settings().DefEncodeChars};
    QvDataSourcesTab* tab = program->DataLinksPart().DataSourcesTab;
    EXPECT_EQ(constantsOf(links.Dsel), seeded);
    EXPECT_EQ(constantsOf(tab->Sources().Data), seeded);
    EXPECT_EQ(program->Lists.ConstantsList, seeded);
    // A constant added to the links is gone after the reset, because the root is rebuilt from the
    // program's constants list.
    links.AddNamedConstant("Spare", "1", true, 0);
    program->ResetDocumentView(false);
    EXPECT_EQ(constantsOf(links.Dsel), seeded);
    EXPECT_EQ(constantsOf(tab->Sources().Data), seeded);
}

}  // namespace
