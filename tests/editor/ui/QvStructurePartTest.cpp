// The structure part's checks over a test frame and the shipped sample profile: where its commands
// sit, the counts, the lengths and their findings, and the usage check.
#include "ProfilePageFixture.h"

#include "editor/ui/QvStructurePart.h"
#include "engine/validation/QvFindingList.h"
#include "model/element/TMsgElement.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QStringList namesOf(const QWidget* widget) {
    QStringList names;
    for (const QAction* action : widget->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

class StructurePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        // The window's commands the part's are placed among.
        named(world.frame.menu("Tree"), "aQIP");
        world.frame.menu("Tree")->addSeparator();
        named(world.frame.menu("Tree"), "Expand");
        named(world.frame.menu("Tools"), "muTreeManip");
        QAction* viewer = named(world.frame.menu("Tools"), "tbDTVu");
        world.page.ControlBar1->insertAction(world.page.ControlBar1Last, viewer);
        named(world.frame.menu("Maint/Profiles"), "muLibraries");
        part = std::make_unique<QvStructurePart>(world.frame, world.document(), world.program.activeLibraries(),
                                                 discrepancies, world.page);
        world.frame.recorder.clear();
    }
    static QAction* named(QMenu* menu, const char* name) {
        QAction* action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    }

    ProfilePageFixture world;
    QvFindingList discrepancies;
    std::unique_ptr<QvStructurePart> part;
};

TEST_F(StructurePartTest, TheCommandsSitWhereTheWindowShowedThem) {
    EXPECT_EQ(namesOf(world.frame.menu("Tree")), QStringList({"aQIP", "-", "muTNC", "muSNC", "muMsgLen", "muStructLen",
                                                              "muShowANode", "muCNDiffs", "-", "Expand"}));
    EXPECT_EQ(namesOf(world.frame.menu("Tools")), QStringList({"muTreeManip", "muCheckUsageValidity", "muMER", "tbDTVu"}));
    EXPECT_EQ(namesOf(world.frame.menu("Maint/Profiles")), QStringList({"muRegexUpd", "muLibraries"}));
    EXPECT_EQ(world.page.ControlBar1->widgetForAction(part->muCheckUsageValidity)->objectName(), "tbUsageChk");
    EXPECT_EQ(world.page.ControlBar1->actions().indexOf(part->muCheckUsageValidity) + 1,
              world.page.ControlBar1->actions().indexOf(world.frame.action("Tools", "tbDTVu")));
    EXPECT_EQ(part->muRegexUpd->toolTip(), "Update legacy profile with Regex from data type lib");
}

TEST_F(StructurePartTest, CompactNodeDifferencesAreNotOfferedForAFullNode) {
    world.tree().setSelected(world.at("PID.3"));
    Q_EMIT world.frame.menu("Tree")->aboutToShow();
    ASSERT_FALSE(TMsgElement::Of(world.at("PID.3"))->BaseCopy()) << "the sample is no compact profile";
    EXPECT_FALSE(part->muCNDiffs->isEnabled());
}

TEST_F(StructurePartTest, TreeNodeCountShowsTheCountsAndNothingOnAnEmptyTree) {
    part->muTNC->trigger();
    ASSERT_EQ(world.frame.recorder.messages().size(), 1);
    EXPECT_TRUE(world.frame.recorder.messages().first().startsWith("Total nodes: \t\t"));
    EXPECT_TRUE(world.frame.recorder.messages().first().contains("\rLeaf nodes in use: \t"));
    world.document().ClearProfileTrees();
    world.frame.recorder.clear();
    part->muTNC->trigger();
    EXPECT_TRUE(world.frame.recorder.messages().isEmpty());
}

TEST_F(StructurePartTest, StructureLengthWithoutASelectionBeeps) {
    world.tree().setSelected(nullptr);
    part->muStructLen->trigger();
    EXPECT_EQ(world.frame.recorder.messages(), QStringList{"Select a message tree element"});
    EXPECT_EQ(world.frame.recorder.beeps(), 1);
}

TEST_F(StructurePartTest, LengthFindingsFillTheDiscrepancyListOnlyAfterYes) {
    // A field shorter than its components: one finding.
    QvTreeNode* pid3 = world.at("PID.3");
    TMsgElement::Of(pid3)->SetStoredLength(2);
    discrepancies.add(QStringLiteral("kept=Error: from before"));
    world.select(pid3);
    world.frame.recorder.queueAnswer(QvPrompter::Answer::No);
    part->muStructLen->trigger();
    ASSERT_TRUE(world.frame.recorder.messages().contains("Length inconsistencies discovered. Review/Remediate?"));
    EXPECT_EQ(discrepancies.lines(), QStringList{"kept=Error: from before"});
    EXPECT_FALSE(world.frame.asked.contains("showRemediationList"));

    world.frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    part->muStructLen->trigger();
    ASSERT_FALSE(discrepancies.isEmpty());
    EXPECT_FALSE(discrepancies.lines().contains("kept=Error: from before"));
    EXPECT_TRUE(discrepancies.line(0).startsWith("Specified Length=Error: ")) << discrepancies.line(0).toStdString();
    EXPECT_TRUE(world.frame.asked.contains("showRemediationList"));
}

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
        world.frame.usageFindings = c.findings;
        world.frame.recorder.clear();
        world.frame.asked.clear();
        part->muCheckUsageValidity->trigger();
        EXPECT_EQ(world.frame.asked, QStringList{"checkUsageCodes"});
        EXPECT_EQ(world.frame.recorder.messages(), c.messages);
    }
}

}  // namespace
