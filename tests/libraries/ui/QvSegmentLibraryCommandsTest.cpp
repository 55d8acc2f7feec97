// The segment library commands over a test frame and the program without its window, with the
// shipped sample profile open: where the commands sit, the windows they open, and what the windows
// do with the program's library state and the profile.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"
#include "libraries/QvSegmentLibraries.h"
#include "libraries/ui/QvSegmentLibraryCommands.h"
#include "libraries/ui/TfConfSel.h"
#include "libraries/ui/TfFindSeg.h"
#include "libraries/ui/TfProfLib.h"
#include "libraries/ui/TfSLAttach.h"
#include "libraries/ui/TfSegSelect.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "tests/WidgetTexts.h"

#include <QFileDialog>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Object names of a menu's actions in order, so a test checks both which commands sit in a menu
// and where.
QStringList namesOf(const QMenu* menu) {
    QStringList names;
    for (const QAction* action : menu->actions())
        names << action->objectName();
    return names;
}

// Each test gets a fresh program folder with a copy of the shipped sample loaded and two extra
// libraries in the library folder. It builds the commands over the program's document, settings,
// active libraries and master tables.
class SegmentLibraryCommandsTest : public ::testing::Test {
protected:
    // The commands are made after the profile is loaded and the libraries are copied. The recorder
    // is cleared last, so each test sees only the messages its own actions cause.
    void SetUp() override {
        program.create();
        sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample));
        ASSERT_TRUE(document().LoadProfile(sample));
        // Two more libraries to choose from.
        for (const QString& name : {QStringLiteral("HL7 2-3.mcf"), QStringLiteral("HL7 2-4.mcf")})
            ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Lib/") + name, lib() + name));
        commands = std::make_unique<QvSegmentLibraryCommands>(
            frame, QvSegmentLibraryContext{document(), program.settings(), libraries(), program.masterTables()});
        frame.recorder.clear();
    }
    QvProfileDocument& document() const { return *program.document(); }
    QvActiveLibraries& libraries() const { return program.activeLibraries(); }
    // The settings' library folder; file names are appended to it directly to form paths.
    QString lib() const { return LibraryFolder(program.settings()); }
    // Visits every node of the message tree and keeps the first segment element with the given
    // name. Later matches are ignored because found is already set, and null comes back when none
    // matches.
    QvTreeNode* segment(const QString& name) const {
        QvTreeNode* found = nullptr;
        document().MsgTree.forEach([&](QvTreeNode* n) {
            if (!found && TMsgElement::Of(n)->Kind() == meSeg && TMsgElement::Of(n)->Name() == name)
                found = n;
        });
        return found;
    }
    // A dialog run by the frame is shown and handed to check; its answer is the frame's.
    template <typename Dialog>
    void onDialog(std::function<int(Dialog&)> check) {
        // The check runs on a dialog that is already shown. A dialog of another class fails the
        // expectation and is answered Rejected without calling check.
        frame.runDialog = [check](QDialog& dialog) {
            dialog.show();
            auto* typed = qobject_cast<Dialog*>(&dialog);
            EXPECT_TRUE(typed) << dialog.metaObject()->className();
            return typed ? check(*typed) : int(QDialog::Rejected);
        };
    }

    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    QString sample;
    // Declared last, so it is destroyed first, before the program and the frame it was built over.
    std::unique_ptr<QvSegmentLibraryCommands> commands;
};

}  // namespace

// Action names are checked in order for each menu. The tool bar holds exactly the two tool
// actions, each paired with its name.
TEST_F(SegmentLibraryCommandsTest, CommandsSitInTheirMenusAndToolBar) {
    EXPECT_EQ(namesOf(frame.menu(QStringLiteral("Tools"))), QStringList({"miSelConfLib", "tbLibDT", "tbSegVu"}));
    EXPECT_EQ(namesOf(frame.menu(QStringLiteral("Maint/Libraries"))),
              QStringList({"ConfFileSel", "miShowDT", "RestorLibBAk", "miSrchLib", "miReBldLib", "miProfLib"}));
    EXPECT_EQ(namesOf(frame.menu(QStringLiteral("Tree"))), QStringList({"muSetLkp", "miAssignSegLib"}));
    ASSERT_EQ(frame.tools.size(), 2);
    EXPECT_EQ(frame.tools.at(0), qMakePair(commands->tbLibDT, QString("tbLibDT")));
    EXPECT_EQ(frame.tools.at(1), qMakePair(commands->tbSegVu, QString("tbSegVu")));
    EXPECT_EQ(commands->tbSegVu->toolTip(), QStringLiteral("View Segments"));
    EXPECT_EQ(commands->tbLibDT->toolTip(), QStringLiteral("Show Active Libs"));
    EXPECT_EQ(commands->ConfFileSel->text(), QStringLiteral("Select &Conformance Files"));
    EXPECT_EQ(commands->miSelConfLib->text(), QStringLiteral("Select Conformance Lib"));
}

// Each case triggers one action on a cleared frame and gathers everything it caused into one list.
// That covers dialog classes, file questions as mode, folder and filter, calls asked of the frame,
// a visible assignment window, and the library message when it is the only one. The list must hold
// exactly the expected entry.
TEST_F(SegmentLibraryCommandsTest, EachCommandOpensItsWindow) {
    struct Case {
        QAction* action;
        QString opened;  // the dialog's class, or what the command asked of the frame
    };
    const QList<Case> cases{
        {commands->miSelConfLib, "TfConfSel"},         {commands->ConfFileSel, "TfConfSel"},
        {commands->tbSegVu, "TfSegSelect"},            {commands->miSrchLib, "TfFindSeg"},
        {commands->miProfLib, "TfProfLib"},            {commands->miAssignSegLib, "window TfSLAttach"},
        {commands->tbLibDT, "message"},                {commands->miShowDT, "message"},
        {commands->RestorLibBAk, "open: |" + program.settings().LibDir + "|QVN Library Backup (*.~mcf)"},
        {commands->muSetLkp, "open: |" + program.settings().LibDir + "|Msg Library Files (*.mcf)"},
        {commands->miReBldLib, "newDocument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        frame.dialogClasses.clear();
        frame.fileQuestions.clear();
        frame.asked.clear();
        frame.recorder.clear();
        c.action->trigger();
        QStringList seen = frame.dialogClasses + frame.fileQuestions + frame.asked;
        // The assignment window is not modal and is not recorded among the frame's dialog classes,
        // so it is seen only through the commands' pointer.
        if (commands->assignWindow && commands->assignWindow->isVisible())
            seen << QStringLiteral("window ") + QString::fromLatin1(commands->assignWindow->metaObject()->className());
        if (frame.recorder.messages().size() == 1 &&
            frame.recorder.messages().first().startsWith(QStringLiteral("Library (conformance) file(s):\r\r")))
            seen << QStringLiteral("message");
        EXPECT_EQ(seen, QStringList{c.opened});
        // Deleting the window starts the next case without it; delete on a null pointer does
        // nothing.
        delete commands->assignWindow.data();
    }
}

// Exclude All empties the destination and disables Exclude. Including the first two selected
// source rows puts them in the destination reversed, left[1] then left[0], and the source's
// current row becomes 0. Hiding and showing again keeps these moves.
TEST_F(SegmentLibraryCommandsTest, SelectionWindowMovesAndItsOkReplacesTheActiveList) {
    onDialog<TfConfSel>([this](TfConfSel& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Select Conformance Specifications"));
        EXPECT_EQ(window.ui.Label1->text(), lib());
        EXPECT_EQ(itemTexts(window.ui.DstList), QStringList{"HL7 2-5.mcf"});
        QTest::mouseClick(window.ui.ExAllBtn, Qt::LeftButton);
        EXPECT_EQ(window.ui.DstList->count(), 0);
        EXPECT_FALSE(window.ui.ExcludeBtn->isEnabled());
        const QStringList left = itemTexts(window.ui.SrcList);
        EXPECT_TRUE(left.contains(QStringLiteral("HL7 2-5.mcf")));
        window.ui.SrcList->item(0)->setSelected(true);
        window.ui.SrcList->item(1)->setSelected(true);
        QTest::mouseClick(window.ui.IncludeBtn, Qt::LeftButton);
        EXPECT_EQ(itemTexts(window.ui.DstList), QStringList({left.at(1), left.at(0)}));
        EXPECT_EQ(window.ui.SrcList->currentRow(), 0);
        EXPECT_TRUE(window.ui.sbUp->isEnabled());
        // Shown again (activated later): the user's moves stay.
        window.hide();
        window.show();
        EXPECT_EQ(itemTexts(window.ui.DstList), QStringList({left.at(1), left.at(0)}));
        QTest::mouseClick(window.ui.OKBtn, Qt::LeftButton);
        return window.result();
    });
    // OK makes ConfFileSelExecute return true and replaces the active list with the two chosen
    // files, each a full path under the library folder. The frame is asked to refill data types,
    // and the settings take the active data type file.
    ASSERT_TRUE(commands->ConfFileSelExecute());
    ASSERT_EQ(libraries().ActiveLibraryList.size(), 2);
    for (const QString& line : libraries().ActiveLibraryList)
        EXPECT_TRUE(line.startsWith(lib())) << line.toStdString();
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("refillDataTypes")));
    EXPECT_EQ(program.settings().DatatypeFile, libraries().ActiveDatatypeFile);

    // Cancel changes nothing.
    const QStringList before = libraries().ActiveLibraryList;
    onDialog<TfConfSel>([](TfConfSel& window) {
        QTest::mouseClick(window.ui.ExAllBtn, Qt::LeftButton);
        QTest::mouseClick(window.ui.CancelBtn, Qt::LeftButton);
        return window.result();
    });
    // The command reports Cancel by returning false, and the list saved in before is left as it
    // was.
    EXPECT_FALSE(commands->ConfFileSelExecute());
    EXPECT_EQ(libraries().ActiveLibraryList, before);
}

TEST_F(SegmentLibraryCommandsTest, ViewModeShowsTabsAndOnlyTheNotesASegmentHas) {
    // A library whose PID has an implementation note and a Regex of two quotes (which counts as none).
    QvTree tree;
    // The tree is built from the active libraries for the structure "PID,PV1", so its first node
    // is PID. Its note is written inside quotes and its regex as two quotes.
    ASSERT_TRUE(BuildTreeFromStructure(libraries().ActiveLibraryList, QStringLiteral("PID,PV1"), tree));
    auto* pid = dynamic_cast<TMEField*>(TMsgElement::Of(tree.first()));
    ASSERT_TRUE(pid);
    pid->SetUsageNote(QStringLiteral("\"Only one ID\""));
    pid->SetRegex(QStringLiteral("\"\""));
    // The library goes to a new storage file, and root is reset so the storage is released before
    // the selector opens it. The test tree is then cleared, and the file joins the active list
    // with nothing after the equals sign.
    QvStorageRef root = CreateStorageFile(lib() + QStringLiteral("Annotated Library.mcf"));
    WriteSegmentLibrary(tree, root, nullptr, nullptr, true);
    root.reset();
    QvProfileTree::clear(tree);
    libraries().ActiveLibraryList.append(lib() + QStringLiteral("Annotated Library.mcf="));

    // In view mode the selection group, the Add button and the check list are hidden and only the
    // plain segment list shows; tab 1 is the new library, named TS1.
    onDialog<TfSegSelect>([](TfSegSelect& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Seg Lib Segment Selector"));
        EXPECT_EQ(window.ui.pcLibs->count(), 2);
        EXPECT_EQ(window.ui.pcLibs->tabText(0), QStringLiteral("HL7 2-5"));
        EXPECT_EQ(window.ui.pcLibs->tabText(1), QStringLiteral("Annotated "));  // ten characters
        EXPECT_EQ(window.ui.pcLibs->widget(1)->objectName(), QStringLiteral("TS1"));
        EXPECT_TRUE(window.ui.gbSel->isHidden());
        EXPECT_TRUE(window.ui.sbAddSegs->isHidden());
        EXPECT_TRUE(window.ui.clbSegs->isHidden());
        EXPECT_FALSE(window.ui.lbSegs->isHidden());

        window.ui.pcLibs->setCurrentIndex(1);
        EXPECT_EQ(window.ui.stSegLib->text(), QStringLiteral("Annotated Library.mcf"));
        EXPECT_EQ(itemTexts(window.ui.lbSegs), QStringList({"PID", "PV1"}));
        // Selecting PID shows only the Implementation note tab, its text without the quotes. The
        // segment view holds one root row with more than ten child rows. Selecting PV1 then leaves
        // no Implementation tab visible.
        window.ui.lbSegs->setCurrentRow(0);
        QStringList shownNotes;
        for (int i = 0; i < window.ui.pcNotes->count(); ++i)
            if (window.ui.pcNotes->isTabVisible(i))
                shownNotes << window.ui.pcNotes->tabText(i);
        EXPECT_EQ(shownNotes, QStringList{"Implementation"});
        EXPECT_EQ(window.ui.reSeg->toPlainText(), QStringLiteral("Only one ID"));
        EXPECT_EQ(window.ui.tvSeg->model()->rowCount(), 1);
        EXPECT_GT(window.ui.tvSeg->model()->rowCount(window.ui.tvSeg->model()->index(0, 0)), 10);
        window.ui.lbSegs->setCurrentRow(1);
        for (int i = 0; i < window.ui.pcNotes->count(); ++i)
            EXPECT_FALSE(window.ui.pcNotes->isTabVisible(i) && window.ui.pcNotes->tabText(i) == u"Implementation");
        return int(QDialog::Accepted);
    });
    commands->tbSegVu->trigger();
    EXPECT_EQ(frame.dialogClasses, QStringList{"TfSegSelect"});
}

// The view's open command uses a file dialog in existing-files mode, started in the library
// folder. Both copied libraries are chosen in one selection string, and each becomes a tab, so the
// count grows by two.
TEST_F(SegmentLibraryCommandsTest, ViewModeOpensSeveralLibrariesAtOnce) {
    int tabsBefore = -1;
    int tabsAfter = -1;
    frame.runDialog = [&](QDialog& dialog) {
        if (auto* open = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFiles);
            EXPECT_EQ(QDir(open->directory()).canonicalPath(), QDir(lib()).canonicalPath());
            open->selectFile(QStringLiteral("\"HL7 2-3.mcf\" \"HL7 2-4.mcf\""));
            return int(QDialog::Accepted);
        }
        // Any dialog other than the file dialog must be the selector; otherwise the expectation
        // fails and the answer is Rejected.
        auto* window = qobject_cast<TfSegSelect*>(&dialog);
        EXPECT_TRUE(window);
        if (!window)
            return int(QDialog::Rejected);
        window->show();
        tabsBefore = window->ui.pcLibs->count();
        window->miOpen->trigger();
        tabsAfter = window->ui.pcLibs->count();
        return int(QDialog::Accepted);
    };
    commands->tbSegVu->trigger();
    EXPECT_EQ(frame.dialogClasses, QStringList({"TfSegSelect", "QFileDialog"}));
    EXPECT_EQ(tabsAfter, tabsBefore + 2);
}

// Typing "pid" shows "PID". Enter keeps the window open and selects every found library, so Add
// brings each into the active list. The entry for 2-4 is its path, an equals sign and the LibID
// string read from its storage.
TEST_F(SegmentLibraryCommandsTest, SearchWindowUpperCasesAndSearchesOnEnter) {
    onDialog<TfFindSeg>([](TfFindSeg& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Find Segs"));
        QTest::keyClicks(window.ui.ebSfind, QStringLiteral("pid"));
        EXPECT_EQ(window.ui.ebSfind->text(), QStringLiteral("PID"));
        QTest::keyClick(window.ui.ebSfind, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible());  // Enter went no further
        EXPECT_TRUE(itemTexts(window.ui.lbLibs).contains(QStringLiteral("HL7 2-5.mcf")));
        EXPECT_EQ(window.ui.lbLibs->selectedItems().size(), window.ui.lbLibs->count());
        QTest::mouseClick(window.ui.sbAdd, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    commands->miSrchLib->trigger();
    ASSERT_FALSE(frame.recorder.messages().isEmpty());
    EXPECT_TRUE(frame.recorder.messages().last().startsWith(QStringLiteral("Conformance list activity: \r  Added: ")));
    EXPECT_TRUE(libraries().ActiveLibraryList.contains(lib() + QStringLiteral("HL7 2-4.mcf=") +
                                                       ReadStreamString(OpenStorageFile(lib() + QStringLiteral("HL7 2-4.mcf")),
                                                                        QStringLiteral("LibID"))));
}

// The first trigger runs while the frame has no new-document hook, so no documentOpened follows;
// the active list stays and no header text is set. With a hook that overwrites the list and emits
// documentOpened, the command restores the list and writes the active libraries' segment structure
// to ebStruct.
TEST_F(SegmentLibraryCommandsTest, RebuildPutsTheActiveLibrariesBackUnlessNewWasCancelled) {
    const QStringList active = libraries().ActiveLibraryList;
    commands->miReBldLib->trigger();
    EXPECT_EQ(libraries().ActiveLibraryList, active);
    EXPECT_TRUE(frame.headerTexts.isEmpty());

    frame.onNewDocument = [this] {
        libraries().ActiveLibraryList = {QStringLiteral("changed by New=")};
        Q_EMIT frame.documentOpened();
    };
    commands->miReBldLib->trigger();
    EXPECT_EQ(libraries().ActiveLibraryList, active);
    ASSERT_EQ(frame.headerTexts.size(), 1);
    EXPECT_EQ(frame.headerTexts.first().first, QStringLiteral("ebStruct"));
    EXPECT_EQ(frame.headerTexts.first().second, QvLibraries::activeLibrarySegmentStructure(libraries()));
    EXPECT_TRUE(frame.headerTexts.first().second.startsWith(QStringLiteral("MSH,")) ||
                frame.headerTexts.first().second.contains(QStringLiteral(",PID,")));
}

// EVN is selected before the window opens, and the library is chosen through a queued file answer.
// PID is then selected and assigned, which marks the profile modified once and lists the
// assignment with the library's file name. Closing the window puts the selection back on EVN.
TEST_F(SegmentLibraryCommandsTest, AssignmentsAndTheLookupLibrarySurviveSaveAndReopen) {
    QvTree& tree = document().MsgTree;
    QvTreeNode* evn = segment(QStringLiteral("EVN"));
    QvTreeNode* pid = segment(QStringLiteral("PID"));
    ASSERT_TRUE(evn && pid);
    tree.setSelected(evn);
    commands->miAssignSegLib->trigger();
    TfSLAttach* window = commands->assignWindow;
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("QVN Assign Seg Lib"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->isModal());
    frame.fileAnswers.push_back(lib() + QStringLiteral("HL7 2-4.mcf"));
    QTest::mouseClick(window->ui.sbLibSel, Qt::LeftButton);
    EXPECT_EQ(window->ui.stLib->text(), QStringLiteral("HL7 2-4.mcf"));
    tree.setSelection({pid}, pid);
    const int marks = frame.modifiedMarks;
    QTest::mouseClick(window->ui.sbAssign, Qt::LeftButton);
    EXPECT_EQ(frame.modifiedMarks, marks + 1);
    EXPECT_TRUE(itemTexts(window->ui.lbAssign).contains(QStringLiteral("PID [HL7 2-4.mcf]")));
    window->close();
    EXPECT_EQ(tree.selected(), evn);  // the node selected before the window opened

    // The lookup library is chosen through another file answer and adds a second modified mark;
    // the header keeps its full path.
    frame.fileAnswers.push_back(lib() + QStringLiteral("HL7 2-3.mcf"));
    commands->muSetLkp->trigger();
    EXPECT_EQ(frame.modifiedMarks, marks + 2);
    EXPECT_EQ(document().CurrentHeader()->HL7LkUpLib, lib() + QStringLiteral("HL7 2-3.mcf"));

    // Saving to the sample copy and loading it again shows that the profile file keeps the
    // segment's library, by file name, and the lookup library, by full path.
    ASSERT_EQ(document().SaveProfile(sample, false), QvSaveResult::Saved);
    ASSERT_TRUE(document().LoadProfile(sample));
    EXPECT_EQ(TMsgElement::Of(segment(QStringLiteral("PID")))->SegLib(), QStringLiteral("HL7 2-4.mcf"));
    EXPECT_EQ(document().CurrentHeader()->HL7LkUpLib, lib() + QStringLiteral("HL7 2-3.mcf"));
}

// The tree is cleared while the window is open. After close, sending the deferred deletes destroys
// the window, which the test expects to empty the commands' pointer and leave nothing selected.
TEST_F(SegmentLibraryCommandsTest, ClosingTheAssignmentWindowAfterTheProfileWentSelectsNothing) {
    document().MsgTree.setSelected(segment(QStringLiteral("PID")));
    commands->miAssignSegLib->trigger();
    ASSERT_TRUE(commands->assignWindow);
    QvProfileTree::clear(document().MsgTree);
    commands->assignWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(commands->assignWindow);
    EXPECT_EQ(document().MsgTree.selected(), nullptr);
}

// A window over the table storage offers exactly the versions the storage holds, more than five,
// and preselects the active 2.5 library's version. With no libraries, nothing is chosen.
TEST_F(SegmentLibraryCommandsTest, ProfileLibraryOffersTheTableVersionsAndKeepsAnUnlistedOne) {
    const QvStorageRef& tables = program.masterTables().storage;
    ASSERT_TRUE(tables);
    {
        TfProfLib window(document().MsgTree, tables, libraries().ActiveLibraryList, lib());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Profile Seg Lib"));
        EXPECT_EQ(window.ui.cbVer->count(), QvProfileLibrary::versions(tables).size());
        EXPECT_GT(window.ui.cbVer->count(), 5);
        EXPECT_EQ(window.ui.cbVer->currentText(), QStringLiteral("2.5"));  // the 2.5 library's link
    }
    {
        TfProfLib window(document().MsgTree, tables, {}, lib());
        EXPECT_EQ(window.ui.cbVer->currentIndex(), -1);
    }
    // A library whose link names version 9.9, which table 0104 does not list: nothing is chosen, and
    // a library saved from it keeps 9.9.
    auto link = QvProfileLibrary::firstLibraryLink(libraries().ActiveLibraryList, lib());
    const QString odd = lib() + QStringLiteral("Odd.mcf");
    ASSERT_TRUE(QvProfileLibrary::save(odd, document().MsgTree, *link, QStringLiteral("9.9")));
    TfProfLib window(document().MsgTree, tables, {odd + u'='}, lib());
    EXPECT_EQ(window.ui.cbVer->currentIndex(), -1);
    const QString path = lib() + QStringLiteral("From Profile.mcf");
    // SaveDialog is replaced by a function returning a fixed path, so the save needs no file
    // dialog. The click fills the path edit and reports the save; reading the new library's data
    // type file back yields its version, and PID is among its sub-storages.
    window.SaveDialog = [&path](const QString&) { return path; };
    frame.recorder.clear();
    QTest::mouseClick(window.ui.sbFile, Qt::LeftButton);
    EXPECT_EQ(window.ui.leSegLib->text(), path);
    EXPECT_EQ(frame.recorder.messages(), QStringList{path + QStringLiteral(" saved")});
    EXPECT_EQ(ReadLibraryDatatypeFile(path + u'=', lib())->Version(), QStringLiteral("9.9"));
    QStringList segments;
    ListSubStorages(path, segments);
    EXPECT_TRUE(segments.contains(QStringLiteral("PID")));
}
