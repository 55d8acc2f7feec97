// The library set window and its commands over a test frame and the program without its window: a
// new library made from a profile (Add Spec, Attach DT, Compile, Save As), chosen as the active
// library so that a compiled profile takes its segments from it, then edited (open, "Replace File",
// Compile, Save, Done), with the enable rules along the way.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/ui/QvLibrarySetCommands.h"
#include "libraries/ui/QvSegmentLibraryCommands.h"
#include "libraries/ui/TfConfSel.h"
#include "libraries/ui/TfLibSet.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "tests/WidgetTexts.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The five enabled flags are compared as one value, so a failed check prints every flag together
// through the operator<< below.
struct LibSetEnabled {
    bool del, comp, save, saveAs, ops;
    bool operator==(const LibSetEnabled&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LibSetEnabled& e) {
    return out << "del " << e.del << " comp " << e.comp << " save " << e.save << " saveAs " << e.saveAs << " ops "
               << e.ops;
}
// The flags are read in the struct's field order: Del, Comp, Save, Save As, then the operations
// group.
LibSetEnabled libSetEnabledOf(const TfLibSet& w) {
    return {w.ui.bbDel->isEnabled(), w.ui.bbComp->isEnabled(), w.ui.bbSave->isEnabled(), w.ui.bbSaveAs->isEnabled(),
            w.ui.rgOps->isEnabled()};
}

// Each test gets a fresh program over a test frame, with both command sets built on it and a
// profile already written to the project folder.
class LibrarySetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program is created first because both command contexts take its document, settings,
        // ini, active libraries and master tables.
        program.create();
        segmentCommands = std::make_unique<QvSegmentLibraryCommands>(
            frame, QvSegmentLibraryContext{*program.document(), settings(), libraries(), program.masterTables()});
        commands = std::make_unique<QvLibrarySetCommands>(frame, QvLibrarySetContext{settings(), program.ini(), libraries()});
        profile = writeProfile();
        // The recorder is cleared after setup, so a test sees only the messages that its own steps
        // raise.
        frame.recorder.clear();
    }
    TQVNSettings& settings() const { return program.settings(); }
    QvActiveLibraries& libraries() const { return program.activeLibraries(); }
    QString lib() const { return LibraryFolder(settings()); }
    QString datatypes() const { return lib() + QStringLiteral("HL7 2-5 Datatypes.mdf"); }

    // MSH,PID,NTE of the shipped library with a description of its own on PID-3.
    QString writeProfile() {
        // The profile is written into the project folder, which is where the Add button of the
        // library window is later expected to look.
        const QString path = settings().ProjectDir + QStringLiteral("team.qvn");
        QvTree tree;
        tree.setOwnsData(true);
        EXPECT_TRUE(BuildTreeFromStructure({lib() + QStringLiteral("HL7 2-5.mcf=")}, QStringLiteral("MSH,PID,NTE"), tree));
        // PID-3 gets a description of its own so that a later compile can prove that PID came from
        // the new set and not from the shipped library.
        TMsgElement::Of(FindNodeByPath(tree, QStringLiteral("PID.3")))->SetDescription(QStringLiteral("team identifiers"));
        // The header statistics are saved before the tree parts, and the root is committed before
        // the path is returned for use.
        QvStorageRef root = CreateStorageFile(path);
        TMsgStats header;
        header.SaveToStorage(root);
        QvProfileFile::writeTreeParts(root, tree);
        root->commit();
        return path;
    }
    // The test's steps are installed as the frame's dialog runner, and their return value becomes
    // the dialog result. A dialog of the wrong class fails the check and counts as Rejected
    // without running the steps.
    template <typename Dialog>
    void onDialog(std::function<int(Dialog&)> check) {
        frame.runDialog = [check](QDialog& dialog) {
            dialog.show();
            auto* typed = qobject_cast<Dialog*>(&dialog);
            EXPECT_TRUE(typed) << dialog.metaObject()->className();
            return typed ? check(*typed) : int(QDialog::Rejected);
        };
    }
    // Compile and save must leave no files matching mcf* or flt* in the library folder, so the
    // tests expect this list to be empty.
    QStringList workFiles() const {
        return QDir(lib()).entryList({QStringLiteral("mcf*"), QStringLiteral("flt*")}, QDir::Files);
    }

    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvSegmentLibraryCommands> segmentCommands;
    std::unique_ptr<QvLibrarySetCommands> commands;
    QString profile;
};

}  // namespace

// The library commands must appear in this order in Maint/Libraries, starting with the
// active-library choice.
TEST_F(LibrarySetWindowTest, CommandsSitAfterTheActiveLibrariesMessage) {
    QStringList names;
    for (const QAction* action : frame.menu(QStringLiteral("Maint/Libraries"))->actions())
        names << action->objectName();
    EXPECT_EQ(names, QStringList({"ConfFileSel", "miShowDT", "miNewLib", "miEditLib", "RestorLibBAk", "miSrchLib",
                                  "miReBldLib", "miProfLib"}));
    EXPECT_EQ(commands->miNewLib->text(), QStringLiteral("&New Library File"));
    EXPECT_EQ(commands->miEditLib->text(), QStringLiteral("&Edit Library File"));
    // Edit asks for an existing library; a cancelled or missing choice opens nothing.
    frame.fileAnswers = {lib() + QStringLiteral("none.mcf")};
    commands->miEditLib->trigger();
    EXPECT_EQ(frame.fileQuestions, QStringList{"open: |" + settings().LibDir + "|Msg Library Files (*.mcf)"});
    EXPECT_TRUE(frame.dialogClasses.isEmpty());
}

// This test makes a new set, chooses it as the only active library, then edits it, checking the
// enable rules at each step.
TEST_F(LibrarySetWindowTest, ANewSetIsMadeChosenAndEdited) {
    const QString team = lib() + QStringLiteral("Team.mcf");
    onDialog<TfLibSet>([&](TfLibSet& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("QVN Maintain Specification Libraries"));
        EXPECT_TRUE(w.ui.stFile->isHidden());
        EXPECT_TRUE(w.ui.rbReplace->isHidden());
        // A new set starts with no sources, so every listed control is disabled.
        EXPECT_EQ(libSetEnabledOf(w), (LibSetEnabled{false, false, false, false, false}));
        QString addedFrom;
        // The Add file dialog is replaced so that it records the folder it was opened in and
        // returns the written profile.
        w.odAdd = [&](const QString& folder) {
            addedFrom = folder;
            return QStringList{profile};
        };
        QTest::mouseClick(w.ui.bbAdd, Qt::LeftButton);
        EXPECT_EQ(addedFrom, settings().ProjectDir);
        EXPECT_EQ(itemTexts(w.ui.lbSrc), QStringList{"team.qvn"});
        // Once a source is listed, Del and Comp become enabled; Save stays disabled for a new set
        // that has no file yet.
        EXPECT_EQ(libSetEnabledOf(w), (LibSetEnabled{true, true, false, false, false}));
        w.odDT = [&](const QString&, const QString&) { return datatypes(); };
        QTest::mouseClick(w.ui.bbDT, Qt::LeftButton);
        EXPECT_EQ(w.ui.stDTF->text(), datatypes());
        // Compile lists the profile's segments in sorted order, MSH, NTE, PID, and enables Save
        // As.
        QTest::mouseClick(w.ui.bbComp, Qt::LeftButton);
        EXPECT_EQ(itemTexts(w.ui.lbSeg), QStringList({"MSH", "NTE", "PID"}));
        EXPECT_EQ(libSetEnabledOf(w), (LibSetEnabled{true, true, false, true, false}));
        // The save dialog is replaced; it must open in the library folder and returns Team.mcf as
        // the target.
        w.sd = [&](const QString& folder, const QString&) {
            EXPECT_EQ(folder, lib());
            return team;
        };
        QTest::mouseClick(w.ui.bbSaveAs, Qt::LeftButton);
        QTest::mouseClick(w.ui.bbOK, Qt::LeftButton);
        return w.result();
    });
    commands->miNewLib->trigger();
    EXPECT_EQ(frame.dialogClasses, QStringList{"TfLibSet"});
    // A clean run records no messages at all; any message that appears is printed in the failure.
    EXPECT_TRUE(frame.recorder.messages().isEmpty()) << frame.recorder.messages().join('\n').toStdString();
    ASSERT_TRUE(IsStorageFile(team));
    // The saved set holds no LibID stream, and no work files are left behind.
    EXPECT_FALSE(StreamExists(OpenStorageFile(team), QStringLiteral("LibID")));
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();

    // Chosen as the only active library: a profile compiled from MSH,PID,NTE takes its segments
    // from the set, their fields expanded as the data type library says.
    onDialog<TfConfSel>([](TfConfSel& w) {
        // With only Team.mcf selected and then included, the active list ends up holding just the
        // new set, as checked after the dialog.
        QTest::mouseClick(w.ui.ExAllBtn, Qt::LeftButton);
        const QList<QListWidgetItem*> items = w.ui.SrcList->findItems(QStringLiteral("Team.mcf"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (!items.isEmpty())
            items.first()->setSelected(true);
        QTest::mouseClick(w.ui.IncludeBtn, Qt::LeftButton);
        QTest::mouseClick(w.ui.OKBtn, Qt::LeftButton);
        return w.result();
    });
    ASSERT_TRUE(segmentCommands->ConfFileSelExecute());
    // Active library entries carry a trailing '=', the same form used for the shipped library when
    // the profile was written.
    ASSERT_EQ(libraries().ActiveLibraryList, QStringList{team + u'='});
    QvTree tree, cx;
    tree.setOwnsData(true);
    cx.setOwnsData(true);
    ASSERT_TRUE(BuildTreeFromStructure(libraries().ActiveLibraryList, QStringLiteral("MSH,PID,NTE"), tree));
    const TMsgElement* pid3 = TMsgElement::Of(FindNodeByPath(tree, QStringLiteral("PID.3")));
    ASSERT_TRUE(pid3);
    EXPECT_EQ(pid3->Description(), QStringLiteral("team identifiers"));
    EXPECT_EQ(TMsgElement::Of(FindNodeByPath(tree, QStringLiteral("PID")))->SegLib(), QStringLiteral("Team.mcf"));
    // The child count of PID-3 must equal the number of top-level components of CX in the data
    // type library. This shows that the field was expanded from that library.
    ASSERT_TRUE(LoadDataTypeComponents(datatypes(), QStringLiteral("CX"), cx, nullptr, nullptr));
    int components = 0;
    for (QvTreeNode* node = cx.first(); node; node = node->nextSibling())
        ++components;
    EXPECT_EQ(pid3->TreeNode()->childCount(), components);

    // Edited: "Replace File" is offered, the file is compacted with a backup, Compile and Save
    // follow, and Done asks nothing once saved.
    frame.fileAnswers = {team};
    // When an existing set is opened, its file name and the Replace option are shown, and its
    // sources and data type file are restored. Save stays disabled until a new compile.
    onDialog<TfLibSet>([&](TfLibSet& w) {
        EXPECT_FALSE(w.ui.stFile->isHidden());
        EXPECT_EQ(w.ui.stFile->text(), QStringLiteral("Team.mcf"));
        EXPECT_FALSE(w.ui.rbReplace->isHidden());
        EXPECT_EQ(itemTexts(w.ui.lbSrc), QStringList{"team.qvn"});
        EXPECT_EQ(w.ui.stDTF->text(), datatypes());
        EXPECT_TRUE(w.ui.bbSaveAs->isEnabled() && w.ui.bbComp->isEnabled() && w.ui.rgOps->isEnabled());
        EXPECT_FALSE(w.ui.bbSave->isEnabled());
        w.ui.rbReplace->setChecked(true);
        QTest::mouseClick(w.ui.bbComp, Qt::LeftButton);
        EXPECT_TRUE(w.ui.bbSave->isEnabled());
        // Answering No to the abandon question while changes are unsaved keeps the window open;
        // after Save, Done closes it without asking again.
        frame.recorder.queueAnswer(QvPrompter::Answer::No);
        QTest::mouseClick(w.ui.bbOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible()) << "No keeps the window";
        QTest::mouseClick(w.ui.bbSave, Qt::LeftButton);
        EXPECT_FALSE(w.ui.bbSave->isEnabled());
        QTest::mouseClick(w.ui.bbOK, Qt::LeftButton);
        return w.result();
    });
    commands->miEditLib->trigger();
    // Only the one abandon question is recorded during the whole edit.
    EXPECT_EQ(frame.recorder.messages(), QStringList{kLibSetAbandon});
    // Replace leaves a backup of the set beside it, and the work files are still cleaned up
    // afterwards.
    EXPECT_TRUE(IsStorageFile(QvLibraryFiles::segmentLibraryBackupPath(team)));
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
}
