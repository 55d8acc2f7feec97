// The structure part's checks over a test frame and the shipped sample profile: where its commands
// sit, the counts, the lengths and their findings, and the usage check.
#include "ProfilePageFixture.h"

#include "editor/ui/QvCondensedView.h"
#include "editor/ui/QvStructurePart.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "model/element/TMsgElement.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Lists a widget's actions in order, giving each action's object name and "-" for a separator, so
// a whole menu layout can be compared as one list.
QStringList namesOf(const QWidget* widget) {
    QStringList names;
    for (const QAction* action : widget->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Builds the sample profile page and a few placeholder commands from the window and the other
// parts. The structure part is built last and places its own commands among those placeholders.
class StructurePartTest : public ::testing::Test {
protected:
    // The order matters: the placeholders must exist before the part is built, because the part
    // positions its commands relative to them.
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        // The condensed view is offered to the frame here and withdrawn in TearDown. Its lambda
        // reads the fixture's condensed flag, so a test switches the view by setting that flag.
        world.frame.offer(&condensedView);
        // The window's commands and the other parts' made before, which the part's are placed among.
        QMenu* tree = world.frame.menu("Tree");
        named(tree, "muDoc");
        // Two named separators mark the places where the part's groups go; namesOf shows them as
        // "-".
        tree->addSeparator()->setObjectName(QStringLiteral("sepTreeMarks"));
        tree->addSeparator()->setObjectName(QStringLiteral("sepTreeView"));
        named(tree, "TreeRefresh");
        named(world.frame.menu("Tools"), "muTreeManip");
        // The data type viewer is the window's last command on the tool bar.
        QAction* viewer = named(world.frame.menu("Tools"), "tbDTVu");
        // The viewer is inserted before the old last command and then made the new last. It ends
        // up at the end of the bar, and the part's usage button is placed just before it.
        world.page.ControlBar1->insertAction(world.page.ControlBar1Last, viewer);
        world.page.ControlBar1Last = viewer;
        named(world.frame.menu("Maint/Profiles"), "muLibraries");
        // Built with the frame, the document, the active libraries, the settings, the discrepancy
        // list and the page.
        part = std::make_unique<QvStructurePart>(world.frame, world.document(), world.program.activeLibraries(),
                                                 world.program.settings(), discrepancies, world.page);
        // Clears anything recorded during setup, so each test counts only its own messages and
        // beeps.
        world.frame.recorder.clear();
    }
    // Matches the offer in SetUp, so the frame is left with no pointer to the condensed view,
    // which is destroyed with the fixture.
    void TearDown() override { world.frame.withdraw(&condensedView); }
    QvTreeNode* at(const QString& path) const { return world.at(path); }
    // Adds a command whose text and object name are both the given name; namesOf reads the object
    // name.
    static QAction* named(QMenu* menu, const char* name) {
        QAction* action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }

    ProfilePageFixture world;
    QvFindingList discrepancies;
    // False means the normal tree; tests set it to true to act as if the condensed view were
    // shown.
    bool condensed = false;
    // The lambda captures this, so each query reads the flag's current value, not its value at
    // construction.
    QvCondensedView condensedView{[this] { return condensed; }, {}};
    // Declared last, so it is destroyed first, before the page, frame and finding list it was
    // given.
    std::unique_ptr<QvStructurePart> part;
};

TEST_F(StructurePartTest, TheCommandsSitWhereTheWindowShowedThem) {
    // The Tree menu has three separators. SetUp added two, so the third, before TreeRefresh, comes
    // from the part. aQIP follows muDoc, and the marking commands sit between the first two
    // separators.
    EXPECT_EQ(namesOf(world.frame.menu("Tree")),
              QStringList({"muDoc", "aQIP", "-", "miMarkSgSegasRep", "muTblCld", "-", "muTNC", "muSNC", "muMsgLen",
                           "muStructLen", "muShowANode", "muCNDiffs", "-", "TreeRefresh"}));
    EXPECT_EQ(namesOf(world.frame.menu("Tools")), QStringList({"muTreeManip", "muCheckUsageValidity", "muMER", "tbDTVu"}));
    EXPECT_EQ(namesOf(world.frame.menu("Maint/Profiles")), QStringList({"muRegexUpd", "muLibraries"}));
    // The usage check's button on the bar is named tbUsageChk and sits directly before the viewer.
    EXPECT_EQ(world.page.ControlBar1->widgetForAction(part->muCheckUsageValidity)->objectName(), "tbUsageChk");
    EXPECT_EQ(world.page.ControlBar1->actions().indexOf(part->muCheckUsageValidity) + 1,
              world.page.ControlBar1->actions().indexOf(world.frame.action("Tools", "tbDTVu")));
    EXPECT_EQ(part->muRegexUpd->toolTip(), "Update legacy profile with Regex from data type lib");
    // muTblCld appears both here and in the Tree menu, so one action is shared by two menus.
    EXPECT_EQ(namesOf(world.frame.menu("Tools/Tree Manipulation")),
              QStringList({"tbClone", "DelElem", "EMovUp", "EMoveDwn", "ConsolidateSegGroups1", "muTblCld", "CompileMessage1"}));
    // Each bar entry becomes "action=button". An empty side means no object name: tbClone and
    // tbDTVu have unnamed buttons, and the final entry has neither name.
    QStringList buttons;
    for (QAction* action : world.page.ControlBar1->actions())
        buttons << action->objectName() + u'=' + world.page.ControlBar1->widgetForAction(action)->objectName();
    EXPECT_EQ(buttons, QStringList({"tbClone=", "DelElem=tbMove", "EMovUp=tbUp", "EMoveDwn=tbDown",
                                    "ConsolidateSegGroups1=tbSGConsol", "CompileMessage1=tbMsgCompile",
                                    "muCheckUsageValidity=tbUsageChk", "tbDTVu=", "="}));
}

// In the condensed view, each of the five reshaping commands shows the refusal, beeps once and
// leaves the node count unchanged. None of them marks the profile modified.
TEST_F(StructurePartTest, TheReshapingCommandsAreRefusedInTheCondensedView) {
    condensed = true;
    world.select(at("PID"));
    const int nodes = world.tree().count();
    for (QAction* command : {part->tbClone, part->DelElem, part->EMovUp, part->EMoveDwn, part->ConsolidateSegGroups1}) {
        SCOPED_TRACE(command->objectName().toStdString());
        // The recorder is cleared for each command, so each one is checked for exactly one message
        // and one beep.
        world.frame.recorder.clear();
        command->trigger();
        EXPECT_EQ(world.frame.recorder.messages(),
                  QStringList{"Option not available with condensed message tree view"});
        EXPECT_EQ(world.frame.recorder.beeps(), 1);
        EXPECT_EQ(world.tree().count(), nodes);
    }
    // modifiedMarks counts calls that mark the profile modified; after all five refusals it is
    // still zero.
    EXPECT_EQ(world.frame.modifiedMarks, 0);
}

// Each command, run on fresh state, marks the profile modified once and rewrites the structure box
// to match the tree.
TEST_F(StructurePartTest, EveryReshapingCommandMarksTheProfileModifiedAndShowsTheStructure) {
    // Each entry pairs a label with its action. The node is selected inside the lambda, so each
    // command starts from a node chosen for it.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Move Up", [&] { world.select(at("PID")); part->EMovUp->trigger(); }},
        {"Move Down", [&] { world.select(at("PID")); part->EMoveDwn->trigger(); }},
        {"Clone", [&] { world.select(at("PV1")); part->tbClone->trigger(); }},
        {"Consolidate", [&] { part->ConsolidateSegGroups1->trigger(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        // The counter is reset and the box cleared, so the checks see only this command's effect.
        world.frame.modifiedMarks = 0;
        world.page.ebStruct->clear();
        run();
        EXPECT_EQ(world.frame.modifiedMarks, 1);
        // StructureTextFromTree on the root gives the exact text the box must hold after the
        // change.
        EXPECT_EQ(world.page.ebStruct->text(), StructureTextFromTree(world.tree().first()));
    }
}

// Deleting a segment that has two repetitions removes PID. Selection moves to the node after the
// repetitions, and the document is flagged modified with Save enabled.
TEST_F(StructurePartTest, DeletingAPrincipalSelectsTheNodeAfterItsRepetitions) {
    QvTreeNode* pid = at("PID");
    // Two repetitions are added to PID. After normalising, the node after PID's two repetitions is
    // the third sibling after PID.
    AddRepetitionNode(pid);
    AddRepetitionNode(pid);
    NormaliseProfileTree(world.tree(), false);
    QvTreeNode* after = pid->nextSibling()->nextSibling()->nextSibling();
    ASSERT_TRUE(after);
    // Held in a QvNodeRef and compared through get() once the delete has run.
    const QvNodeRef expected(after);
    // Both flags are cleared first, so the checks show that the delete set them.
    world.frame.saveCommandEnabled = false;
    world.document().ProfileModified = false;
    world.select(pid);
    part->DelElem->trigger();
    EXPECT_EQ(world.tree().selected(), expected.get());
    EXPECT_EQ(world.current.get(), expected.get());
    EXPECT_TRUE(world.document().ProfileModified);
    EXPECT_TRUE(world.frame.saveCommandEnabled);
    EXPECT_EQ(world.page.ebStruct->text(), StructureTextFromTree(world.tree().first()));
    // No node remains at the path PID.
    EXPECT_FALSE(FindNodeByElementPath("PID", world.tree()));
}

// Delete released in the tree deletes the selected element, as "Delete Element" does; other keys
// and a selection without an element do nothing.
TEST_F(StructurePartTest, TheDeleteKeyInTheTreeDeletesTheSelectedElement) {
    // Insert is released first and must leave EVN in place; only Delete removes it.
    world.select(at("EVN"));
    QTest::keyRelease(world.page.tvMsg, Qt::Key_Insert);
    ASSERT_TRUE(FindNodeByElementPath("EVN", world.tree()));
    QTest::keyRelease(world.page.tvMsg, Qt::Key_Delete);
    EXPECT_FALSE(FindNodeByElementPath("EVN", world.tree()));
    EXPECT_TRUE(world.document().ProfileModified);
    const int nodes = world.tree().count();
    // With nothing selected, Delete leaves the node count unchanged.
    world.tree().setSelected(nullptr);
    QTest::keyRelease(world.page.tvMsg, Qt::Key_Delete);
    EXPECT_EQ(world.tree().count(), nodes);
}

// The commands of the window's form are the part's own, with their texts and states.
TEST_F(StructurePartTest, ItMakesTheFormsCompileMarkingAndQueryCommands) {
    EXPECT_EQ(part->CompileMessage1->text(), "Compile Message");
    EXPECT_EQ(part->miMarkSgSegasRep->text(), "Mark Sg/Seg as Rep");
    EXPECT_EQ(part->muTblCld->text(), "Table to Child");
    EXPECT_EQ(part->muTblCld->toolTip(), "Assign Field Table reference to first child element");
    EXPECT_EQ(part->aQIP->text(), "Add QIP Value");
    EXPECT_FALSE(part->aQIP->isEnabled()) << "until an element that takes a query value is shown";
}

// A component such as PID.3.1 cannot be deleted; the message uses \r between its two lines and the
// tree keeps every node.
TEST_F(StructurePartTest, DeletingAComponentIsRefused) {
    const int nodes = world.tree().count();
    world.select(at("PID.3.1"));
    part->DelElem->trigger();
    EXPECT_EQ(world.frame.recorder.messages(),
              QStringList{"Cannot delete components and sub-components directly\rDelete the parent field, and add a new "
                          "one of appropriate data type"});
    EXPECT_EQ(world.tree().count(), nodes);
}

// Emitting aboutToShow on the Tree menu makes the part update which commands are enabled.
// muCNDiffs stays off for a node that has no base copy.
TEST_F(StructurePartTest, CompactNodeDifferencesAreNotOfferedForAFullNode) {
    world.tree().setSelected(world.at("PID.3"));
    Q_EMIT world.frame.menu("Tree")->aboutToShow();
    // Guards the premise: in the sample profile, PID.3 has no base copy.
    ASSERT_FALSE(TMsgElement::Of(world.at("PID.3"))->BaseCopy()) << "the sample is no compact profile";
    EXPECT_FALSE(part->muCNDiffs->isEnabled());
}

// muTNC reports the counts in one message whose lines are tab-aligned and separated by \r. On an
// empty tree it shows nothing at all.
TEST_F(StructurePartTest, TreeNodeCountShowsTheCountsAndNothingOnAnEmptyTree) {
    part->muTNC->trigger();
    ASSERT_EQ(world.frame.recorder.messages().size(), 1);
    EXPECT_TRUE(world.frame.recorder.messages().first().startsWith("Total nodes: \t\t"));
    EXPECT_TRUE(world.frame.recorder.messages().first().contains("\rLeaf nodes in use: \t"));
    // Empties the profile's trees, as New does.
    world.document().ClearProfileTrees();
    world.frame.recorder.clear();
    part->muTNC->trigger();
    EXPECT_TRUE(world.frame.recorder.messages().isEmpty());
}

// With no selection, the length check shows one message and beeps once.
TEST_F(StructurePartTest, StructureLengthWithoutASelectionBeeps) {
    world.tree().setSelected(nullptr);
    part->muStructLen->trigger();
    EXPECT_EQ(world.frame.recorder.messages(), QStringList{"Select a message tree element"});
    EXPECT_EQ(world.frame.recorder.beeps(), 1);
}

// The first run, answered No, shows the question, keeps the list as it was and opens no
// remediation. The second run, answered Yes, replaces the list with the findings and shows the
// remediation list.
TEST_F(StructurePartTest, LengthFindingsFillTheDiscrepancyListOnlyAfterYes) {
    // A field shorter than its components: one finding.
    QvTreeNode* pid3 = world.at("PID.3");
    TMsgElement::Of(pid3)->SetStoredLength(2);
    // An earlier line, which shows that No keeps the list and Yes clears it before adding
    // findings.
    discrepancies.add(QStringLiteral("kept=Error: from before"));
    world.select(pid3);
    // Queues the answer to the next question; the recorder also logs the question's text, which is
    // checked below.
    world.frame.recorder.queueAnswer(QvPrompter::Answer::No);
    part->muStructLen->trigger();
    ASSERT_TRUE(world.frame.recorder.messages().contains("Length inconsistencies discovered. Review/Remediate?"));
    EXPECT_EQ(discrepancies.lines(), QStringList{"kept=Error: from before"});
    EXPECT_FALSE(world.frame.asked.contains("showRemediationList"));

    world.frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    part->muStructLen->trigger();
    ASSERT_FALSE(discrepancies.isEmpty());
    EXPECT_FALSE(discrepancies.lines().contains("kept=Error: from before"));
    // Findings have the form label=Error: detail, the same form as the seeded line.
    EXPECT_TRUE(discrepancies.line(0).startsWith("Specified Length=Error: ")) << discrepancies.line(0).toStdString();
    EXPECT_TRUE(world.frame.asked.contains("showRemediationList"));
}

// The check asks the frame for checkUsageCodes once. It says "All Usages valid" only when that
// returns no findings; one finding means no message.
TEST_F(StructurePartTest, UsageCheckSaysAllValidOnlyWhenItIs) {
    struct Case {
        const char* fault;
        QStringList findings;
        QStringList messages;
    };
    const std::vector<Case> cases = {
        {"valid usages not confirmed", {}, {"All Usages valid"}},
        {"invalid usages called valid", {"PID.3=Error: usage X"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The frame answers checkUsageCodes with these findings.
        world.frame.usageFindings = c.findings;
        world.frame.recorder.clear();
        world.frame.asked.clear();
        part->muCheckUsageValidity->trigger();
        EXPECT_EQ(world.frame.asked, QStringList{"checkUsageCodes"});
        EXPECT_EQ(world.frame.recorder.messages(), c.messages);
    }
}

}  // namespace
