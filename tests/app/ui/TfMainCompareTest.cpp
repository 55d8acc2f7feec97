// Comparison mode on the main window with the shipped sample profile against a changed copy of it:
// an edited element's editors coloured again, the header choices coloured on their clicks, the
// status panels on hovering, and every colour taken back when comparison is switched off.
#include "StartedProgram.h"

#include "messaging/compare/QvComparisonPanels.h"
#include "messaging/compare/ui/QvComparisonMode.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

class MainCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        sample = program.showAndOpenShippedSample();
        ASSERT_FALSE(sample.isEmpty());
        program->ExecDialog = [](QDialog*) { return int(QDialog::Rejected); };
        program->FileDialog = [this](const TfMain::FileDialogRequest&) { return answer; };

        // The comparison profile: the sample saved under another name with two elements changed.
        TMsgElement::Of(program.nodeAt("PID.3"))->SetItemNo("99999");
        TMsgElement::Of(program.nodeAt("PID.8"))->SetLength(7);
        answer = QFileInfo(sample).absolutePath() + "/partner.qvn";
        ASSERT_TRUE(program->SaveProfileAs(false));
        program->CloseDocExecute();
        program->Document().ProfilePath = sample;
        ASSERT_TRUE(program->OpenProfilePath(sample, false));
        ASSERT_NE(TMsgElement::Of(program.nodeAt("PID.3"))->ItemNo(), "99999");

        program->Comparison->GetCompSpecExecute();
        ASSERT_TRUE(program->Comparison->comparisonOn());
        ASSERT_TRUE(program->Comparison->autoCompare());
        program.prompter.clear();
    }

    QvComparisonMode& mode() const { return *program->Comparison; }
    void select(const QString& path) {
        QvTreeNode* node = program.nodeAt(path);
        program->Document().MsgTree.setSelected(node);
        program->ShowElementDetails(node);
    }
    bool highlighted(QWidget* editor, QPalette::ColorRole role = QPalette::Text) const {
        return editor->palette().color(role) == mode().highlightColour();
    }
    static void retype(QLineEdit* box, const QString& text) {
        box->selectAll();
        box->del();
        QTest::keyClicks(box, text);
    }
    static void mouseMove(QWidget* widget) {
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString sample;
    QString answer;
};

TEST_F(MainCompareTest, AnEditedElementIsColouredAgainAndItsPanelsReadTheDifference) {
    const struct {
        const char* path;
        QLineEdit* Ui::fMain::*editor;
        const char* typed;
        bool different;
        const char* verdict;  // panel 3 while hovering the editor
        const char* value;    // panel 5
    } cases[] = {
        // Typed to the comparison's values, the editors read as the same again ...
        {"PID.3", &Ui::fMain::ebItem, "99999", false, "", ""},
        {"PID.8", &Ui::fMain::ebLen, "7", false, "", ""},
        // ... and typed away from them, as different.
        {"PID.8", &Ui::fMain::ebLen, "3", true, "DIFFERENT", "7"},
        {"PID.3", &Ui::fMain::ebItem, "123", true, "DIFFERENT", "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        select(c.path);
        QLineEdit* editor = program->ui.*c.editor;
        ASSERT_NE(highlighted(editor), c.different);
        retype(editor, c.typed);
        EXPECT_EQ(highlighted(editor), c.different);
        mouseMove(editor);
        EXPECT_EQ(mode().panel(3)->text(), c.verdict);
        EXPECT_EQ(mode().panel(5)->text(), c.value);
    }
}

TEST_F(MainCompareTest, HeaderChoicesTakeTheHighlightWhenTheyDifferAndLoseItWhenComparisonEnds) {
    TMsgStats& comparison = *program->ComparisonHeader();
    TMsgStats& header = *program->CurrentHeader();
    ASSERT_EQ(comparison.Role, header.Role);
    ASSERT_EQ(comparison.QueryStatus, mQNon);

    program->ui.rgRole->findChild<QRadioButton*>(header.Role == mrSender ? "rgRole1" : "rgRole0")->click();
    program->ui.ckPRule->click();
    program->ui.ckQryMsg->click();
    program->ui.rgConf->findChild<QRadioButton*>("rgConf2")->click();
    ASSERT_EQ(header.ConformanceType(), mcLoose);
    ASSERT_NE(comparison.ConformanceType(), mcLoose);

    QWidget* choices[] = {program->ui.rgRole->findChild<QRadioButton*>("rgRole0"), program->ui.ckPRule,
                          program->ui.ckQryMsg, program->ui.rgConf->findChild<QRadioButton*>("rgConf0")};
    for (QWidget* choice : choices)
        EXPECT_TRUE(highlighted(choice, QPalette::WindowText)) << choice->objectName().toStdString();
    EXPECT_FALSE(program->ui.sbUsageExt->isEnabled());

    // The query box's hover names the comparison's status.
    mouseMove(program->ui.ckQryMsg);
    EXPECT_EQ(mode().panel(3)->text(), "DIFFERENT");
    EXPECT_EQ(mode().panel(5)->text(), "Event");

    // Clicked back to the comparison's value, the box reads in the window text colour again.
    program->ui.ckPRule->click();
    EXPECT_FALSE(highlighted(program->ui.ckPRule, QPalette::WindowText));

    // An edited element coloured before switching off is reset with the header choices.
    select("PID.8");
    retype(program->ui.ebLen, "3");
    ASSERT_TRUE(highlighted(program->ui.ebLen));
    mode().pmCompOn->trigger();
    ASSERT_FALSE(mode().comparisonOn());
    for (QWidget* choice : choices)
        EXPECT_FALSE(highlighted(choice, QPalette::WindowText)) << choice->objectName().toStdString();
    EXPECT_FALSE(highlighted(program->ui.ebLen));

    // Off, a click colours nothing.
    program->ui.ckQryMsg->click();
    program->ui.ckQryMsg->click();
    EXPECT_FALSE(highlighted(program->ui.ckQryMsg, QPalette::WindowText));
}

// The compact save of the full sample marks on scratch trees of its own: the comparison stays on,
// tvComp keeps its nodes and every element its pair.
TEST_F(MainCompareTest, ACompactSaveLeavesComparisonOnWithTheSamePairing) {
    std::vector<QvTreeNode*> pairs;
    program->Document().MsgTree.forEach(
        [&pairs](QvTreeNode* n) { pairs.push_back(TMsgElement::Of(n)->ComparisonNode()); });
    const int compared = mode().comparison().tree().count();
    answer = QFileInfo(sample).absolutePath() + "/compact.qvn";
    ASSERT_TRUE(program->SaveProfileAs(true));
    EXPECT_TRUE(program->CurrentHeader()->CondensedSpec());
    EXPECT_TRUE(mode().comparisonOn());
    EXPECT_EQ(mode().comparison().tree().count(), compared);
    std::vector<QvTreeNode*> after;
    program->Document().MsgTree.forEach(
        [&after](QvTreeNode* n) { after.push_back(TMsgElement::Of(n)->ComparisonNode()); });
    EXPECT_EQ(after, pairs);
}

// The check replaces tvComp with its library copy: comparison is switched off before, so that no
// later step reads the library copy as the comparison profile.
TEST_F(MainCompareTest, TheConsistencyCheckSwitchesComparisonOffFirst) {
    program->CurrentHeader()->SetConformanceType(mcStrict);
    program->muQualProfClick();
    EXPECT_FALSE(mode().comparisonOn());
    EXPECT_FALSE(mode().pmCompOn->isChecked());
    EXPECT_FALSE(program->CurrentHeader()->Reviewing);
}

}  // namespace
