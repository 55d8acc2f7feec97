// The tree commands as the main window wires its parts, on the shipped sample profile (ADT_A01):
// edits mark the profile modified and offer Save, New makes the structure compilable, closing leaves
// batch selection and the condensed view, the length findings show in the remediation list.
#include "StartedProgram.h"

#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/QvTreePart.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvFindingList.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "model/element/TMsgElement.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class MainStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample must open and give a non-empty tree; an ASSERT failing in SetUp stops the
        // test body, so no test runs on a half-started window.
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        ASSERT_FALSE(tree().isEmpty());
        // Modal dialogs don't run their own loop, which would block the test. Each dialog's title
        // is added to dialogs and Rejected is returned, so any command that asks through a dialog
        // takes its cancel path.
        program->ExecDialog = [this](QDialog* dialog) {
            dialogs << dialog->windowTitle();
            return int(QDialog::Rejected);
        };
        // Emptied after opening, so the messages the opening produced are dropped and prompter
        // checks see only the commands under test.
        program.prompter.clear();
    }

    QvTree& tree() const { return program->Document().MsgTree; }
    Ui::fMain& ui() const { return program->ui; }
    QvTreeNode* at(const QString& path) const { return profileNodeAt(tree(), path); }
    static TMsgElement& element(QvTreeNode* node) { return *TMsgElement::Of(node); }
    // Sets the tree's selection first and then shows the node's details, so commands that read
    // either the selection or the shown element act on the same node.
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        program->ShowElementDetails(node);
    }
    QvProfileTreeView* view() const { return ui().tvMsg; }
    QvTreeItemModel* model() const { return qobject_cast<QvTreeItemModel*>(view()->model()); }
    // Opens every ancestor from the parent up to the root so the node has a row in the view. It
    // then scrolls that row into the viewport and returns the centre of its label rectangle, which
    // is where click() presses.
    QPoint centreOf(QvTreeNode* node) const {
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = model()->indexOf(node);
        view()->scrollTo(index);
        return view()->partRect(index, QvTreeHit::Label).center();
    }
    void click(QvTreeNode* node, Qt::KeyboardModifiers modifiers = {}) {
        // The press goes to the viewport, not the view, because an item view's mouse events arrive
        // through its viewport.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, centreOf(node));
    }
    // Two fields and a segment selected with Ctrl-clicks: batch mode on.
    void batchOf(const QStringList& paths) {
        // The first path gets a plain click and each later one a Ctrl-click. For {"PID.3",
        // "PID.5"} the selection count must then be 2, the size of the list.
        click(at(paths.first()));
        for (int i = 1; i < paths.size(); ++i)
            click(at(paths.at(i)), Qt::ControlModifier);
        ASSERT_TRUE(program->EditPart().BatchSelection);
        ASSERT_EQ(tree().selectionCount(), paths.size());
        // Cleared so the messages raised while entering batch mode don't count against the test.
        program.prompter.clear();
    }
    bool condensed() const { return program->TreePart().CondensedTreeView; }

    ProgramFolder folder;
    StartedProgram program{folder};
    QStringList dialogs;  // the titles of the modal dialogs the commands ran
};

// Each action becomes its text, and a separator becomes "-", so whole menus compare as string
// lists.
QStringList textsOf(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// ---- where the commands sit ---------------------------------------------------------------------------------

// The editor's parts make the tree commands the window's form held; each sits where the form had it,
// among the commands the other parts add.
TEST_F(MainStructureTest, TheTreeCommandsSitWhereTheFormHadThem) {
    // Only the first 22 entries of the tree pop-up are fixed here; whatever the other parts add
    // after them is left open.
    EXPECT_EQ(textsOf(program->pmTree->actions()).mid(0, 22),
              QStringList({"HL7 Lookup", "Set HL7 Lookup Lib", "Add QIP Value", "View/Add/Edit Doc Links", "-",
                           "Mark Sg/Seg as Rep", "Table to Child", "Mark Batch", "Apply Batch Mods", "-",
                           "Tree Node Count", "Structure Node Count", "Message Length", "Structure Length",
                           "Show Absolute Node", "Compact Node Differences", "-", "Expand Tree", "Collapse Tree",
                           "Refresh Tree View", "Condensed Tree View", "-"}));
    EXPECT_EQ(textsOf(ui().muTreeManip->actions()),
              QStringList({"Clone Seg/Grp", "Delete Element", "Move Element Up", "Move Element Down",
                           "Consolidate Seg Groups", "Table to Child", "-", "Expand Tree", "Collapse Tree",
                           "Refresh Tree View", "Compile Message"}));
    const QStringList tools = textsOf(ui().Tools->actions());
    // The condensed view must sit directly before Reset Cursor Icon: its index plus one equals
    // that item's index.
    EXPECT_EQ(tools.indexOf("Condensed Tree View") + 1, tools.indexOf("Reset Cursor Icon"));
    // Guards the next check: if the item were missing, indexOf would give -1 and the less-than
    // would pass for any position.
    ASSERT_GE(tools.indexOf("View Data type definition"), 0);
    EXPECT_LT(tools.indexOf("View Data type definition"), tools.indexOf("Condensed Tree View"));
    QStringList bar;
    // Each entry reads "action name=button name". "tbDTVu=" means the tool bar's widget for that
    // action has no object name; "=sbSpecImpNote" means an action with no object name.
    for (QAction* action : ui().ControlBar1->actions())
        bar << action->objectName() + u'=' + ui().ControlBar1->widgetForAction(action)->objectName();
    const qsizetype from = bar.indexOf("ConsolidateSegGroups1=tbSGConsol");
    // Without this, mid(-1, 6) would compare the wrong slice instead of failing plainly.
    ASSERT_GE(from, 0);
    EXPECT_EQ(bar.mid(from, 6), QStringList({"ConsolidateSegGroups1=tbSGConsol", "CompileMessage1=tbMsgCompile",
                                             "muCheckUsageValidity=tbUsageChk", "tbDTVu=", "aCondTree=",
                                             "=sbSpecImpNote"}));
}

// ---- tree commands ----------------------------------------------------------------------------------------

TEST_F(MainStructureTest, EveryTreeChangingCommandMarksTheProfileModified) {
    // The commands run in this order on one tree, each on what the earlier ones left. Every one
    // sets up its own selection before triggering a StructurePart action.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Move Up", [&] { select(at("PID")); program->StructurePart().EMovUp->trigger(); }},
        {"Move Down", [&] { select(at("PID")); program->StructurePart().EMoveDwn->trigger(); }},
        {"Clone", [&] { select(at("PV1")); program->StructurePart().tbClone->trigger(); }},
        {"Mark", [&] { select(at("PV1")->nextSibling()); program->StructurePart().miMarkSgSegasRep->trigger(); }},
        {"Consolidate", [&] { program->StructurePart().ConsolidateSegGroups1->trigger(); }},
        {"Table to Child",
         [&] {
             // Gives PID.3 a table and clears the table of its first component before the command
             // runs.
             element(at("PID.3")).SetTable(QStringLiteral("0203"));
             element(at("PID.3.1")).SetTable(QString());
             program->StructurePart().muTblCld->trigger();
         }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        // Both marks are reset before each command, so every command must set them itself;
        // otherwise the first command's marks would satisfy all the later checks.
        program->Document().ProfileModified = false;
        ui().tbSave->setEnabled(false);
        run();
        EXPECT_TRUE(program->Document().ProfileModified);
        EXPECT_TRUE(ui().tbSave->isEnabled());
    }
}

TEST_F(MainStructureTest, CompileRefusesAnEmptyTextAndBuildsADT_A01) {
    // A tree loaded from a file leaves compiling off; only the New document below turns it on.
    EXPECT_FALSE(program->StructurePart().CompileMessage1->isEnabled()) << "a loaded tree is not compiled again";
    program->CloseDocExecute();
    ASSERT_TRUE(tree().isEmpty());
    program->NewDocExecute();
    EXPECT_TRUE(program->StructurePart().CompileMessage1->isEnabled());
    // With an empty structure text the compile is refused: one message, one beep, and the tree
    // stays empty.
    ui().ebStruct->clear();
    program.prompter.clear();
    program->StructurePart().CompileMessage1->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Enter a message structure to parse"});
    EXPECT_EQ(program.prompter.beeps(), 1);
    EXPECT_TRUE(tree().isEmpty());

    // A comma list in bracket notation. After compiling, NK1 is in the tree, the current node is
    // the tree's first node, and compile and sbDisc are both off.
    ui().ebStruct->setText(QStringLiteral("MSH,EVN,PID,[PD1],[{NK1}],PV1"));
    program->StructurePart().CompileMessage1->trigger();
    EXPECT_TRUE(FindNodeByElementPath("NK1", tree()));
    EXPECT_EQ(program->CurrentNode.get(), tree().first());
    EXPECT_FALSE(program->StructurePart().CompileMessage1->isEnabled());
    EXPECT_FALSE(ui().sbDisc->isEnabled());
}

// ---- batch selection --------------------------------------------------------------------------------------

TEST_F(MainStructureTest, ClosingLeavesBatchModeFirst) {
    // Closing while two fields are batch-selected must end batch mode as well as empty the tree
    // and mark the document closed.
    batchOf({"PID.3", "PID.5"});
    program->CloseDocExecute();
    EXPECT_FALSE(program->EditPart().BatchSelection);
    EXPECT_TRUE(program->DocClosed);
    EXPECT_TRUE(tree().isEmpty());
}

// ---- checks -------------------------------------------------------------------------------------------------

TEST_F(MainStructureTest, LengthFindingsFillTheDiscrepancyListOnlyAfterYes) {
    // A field shorter than its components: one finding.
    QvTreeNode* pid3 = at("PID.3");
    // A stored length of 2 on PID.3 makes it shorter than its components, which the length check
    // reports.
    element(pid3).SetStoredLength(2);
    QvFindingList& list = QvEngine::context().DiscrepancyList;
    list.clear();
    // A line from before shows whether the list is replaced: after No it must remain, and after
    // Yes it must be gone.
    list.add(QStringLiteral("kept=Error: from before"));
    select(pid3);
    // The queued No answers the "Review/Remediate?" question. The question is asked, but the list
    // is left as it was.
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    program->StructurePart().muStructLen->trigger();
    ASSERT_TRUE(program.prompter.messages().contains("Length inconsistencies discovered. Review/Remediate?"));
    EXPECT_EQ(list.lines(), QStringList{"kept=Error: from before"});

    // With Yes the list is rebuilt from the findings, its first line is the length error, and the
    // remediation window is shown.
    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    program->StructurePart().muStructLen->trigger();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_FALSE(list.lines().contains("kept=Error: from before"));
    EXPECT_TRUE(list.line(0).startsWith("Specified Length=Error: ")) << list.line(0).toStdString();
    EXPECT_TRUE(program->RemedList()->isVisible());
}

TEST_F(MainStructureTest, ClosingWithTheCondensedViewShownFreesEachElementOnce) {
    // Turns the condensed view on, so closing has to leave it; afterwards the flag is false and
    // tvNoNS has no model.
    program->TreePart().aCondTree->trigger();
    ASSERT_TRUE(condensed());
    program->CloseDocExecute();
    EXPECT_FALSE(condensed());
    EXPECT_EQ(ui().tvNoNS->model(), nullptr);
    EXPECT_TRUE(tree().isEmpty());
}

}  // namespace
