// Message capture's share of the main window on a test frame over the program: its page, its File
// and Tools commands and tool button, the access it offers, the consistency check beside the
// comparison, and the length corrections asking for the round-off first.
#include "tests/messaging/compare/ui/ComparePartFixture.h"

#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfRound.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"

#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace {

// The comparison's part beside, as the window makes it: the consistency check works on its tree.
class CapturePartTest : public ComparePartFixture {
protected:
    void SetUp() override {
        ComparePartFixture::SetUp();
        file = frame.menu("File");
        closeDoc = file->addAction("&Close");
        closeDoc->setObjectName("CloseDoc");
        tools = frame.menu("Tools");
        muMER = tools->addAction("MER");
        muMER->setObjectName("muMER");
        capture = std::make_unique<QvCapturePart>(frame, document(), program.settings(), program.ini(), switches);
    }
    void TearDown() override {
        capture.reset();
        ComparePartFixture::TearDown();
    }
    static QStringList namesOf(QMenu* menu) {
        QStringList names;
        for (QAction* action : menu->actions())
            names << action->objectName();
        return names;
    }

    QvProgramSwitches switches;
    QMenu* file = nullptr;
    QAction* closeDoc = nullptr;
    QMenu* tools = nullptr;
    QAction* muMER = nullptr;
    std::unique_ptr<QvCapturePart> capture;
};

}  // namespace

TEST_F(CapturePartTest, PutsItsPageCommandsAndToolOnTheFrameAndOffersItsAccess) {
    QWidget* page = capture->page();
    EXPECT_EQ(page->objectName(), "tsParse");
    EXPECT_EQ(frame.pages.tabText(frame.pages.indexOf(page)), "Message Capture");
    EXPECT_TRUE(frame.pageVisible(page));
    EXPECT_EQ(capture->tab().parentWidget(), page);
    EXPECT_TRUE(capture->testButton()->isHidden());
    // The developer's button shows the segment libraries, only looking.
    ASSERT_TRUE(capture->testButton()->isEnabled());
    capture->testButton()->click();
    EXPECT_EQ(frame.dialogClasses, QStringList{"TfSegSelect"});
    EXPECT_EQ(frame.dialogs, QStringList{"QVN Seg Lib Segment Selector"});
    EXPECT_TRUE(capture->tab().tvPShad->isHidden());
    EXPECT_EQ(namesOf(file), QStringList({"CaptureExternalMessage1", "CloseDoc"}));
    EXPECT_EQ(capture->CaptureExternalMessage1->text(), "Capture External Messa&ge");
    EXPECT_EQ(namesOf(tools), QStringList({"muQualProf", "muCorMsgL", "muCorStLen", "muCodeSrch", "muMER"}));
    ASSERT_EQ(frame.tools.size(), 1);
    EXPECT_EQ(frame.tools.first(), qMakePair(capture->tbConsist, QString("tbConsist")));
    EXPECT_EQ(capture->tbConsist->toolTip(), "Profile Consistency Check");

    QvCaptureAccess* access = frame.find<QvCaptureAccess>();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(&access->captureTree(), &capture->tab().Service().CaptureTree());
    capture.reset();
    EXPECT_EQ(frame.find<QvCaptureAccess>(), nullptr);
}

// The check replaces tvComp with its library copy: comparison is switched off before, so that no
// later step reads the library copy as the comparison profile.
TEST_F(CapturePartTest, TheConsistencyCheckSwitchesComparisonOffFirst) {
    document().CurrentHeader()->SetConformanceType(mcStrict);
    capture->muQualProf->trigger();
    EXPECT_FALSE(mode().comparisonOn());
    EXPECT_FALSE(mode().pmCompOn->isChecked());
    EXPECT_FALSE(document().CurrentHeader()->Reviewing);
    EXPECT_TRUE(frame.asked.contains("checkUsageCodes"));
}

// Both length corrections ask for the round-off first; its OK sets the header's RoundOffTo, then
// the window corrects the lengths.
TEST_F(CapturePartTest, LengthCorrectionsAskForTheRoundOffFirst) {
    const struct {
        QAction* QvCapturePart::*command;
        const char* correction;
    } cases[] = {{&QvCapturePart::muCorMsgL, "correctLengths"}, {&QvCapturePart::muCorStLen, "correctLengths of elements"}};
    for (const auto& c : cases) {
        QAction* command = capture.get()->*c.command;
        SCOPED_TRACE(command->text().toStdString());
        frame.dialogs.clear();
        frame.asked.clear();
        frame.runDialog = [](QDialog& dialog) {
            auto* round = qobject_cast<TfRound*>(&dialog);
            if (!round)
                return int(QDialog::Rejected);
            round->ui.leRO->setText(QStringLiteral("25"));
            round->bbOKClick();
            return round->result();
        };
        document().CurrentHeader()->RoundOffTo = 0;
        command->trigger();
        ASSERT_FALSE(frame.dialogs.isEmpty());
        EXPECT_EQ(frame.dialogs.first(), QStringLiteral("QVN Round Off"));
        EXPECT_EQ(document().CurrentHeader()->RoundOffTo, 25);
        EXPECT_EQ(frame.asked, QStringList{c.correction});
    }
}

// The window selects an element's capture node when it shows the element; a node of another tree
// is no capture node and leaves the selection.
TEST_F(CapturePartTest, SelectsANodeOfTheCaptureTreeOnly) {
    program.settings().ShowLibReminder = false;
    QvCaptureTab& tab = capture->tab();
    tab.memMsg->setPlainText("MSH|^~\\&|A|F|R|RF|20240101||ADT^A01|C1|P|2.5\nPID|1||42");
    tab.sbParseClick();
    QvTree& tree = tab.Service().CaptureTree();
    ASSERT_FALSE(tree.isEmpty());
    QvTreeNode* pid = tree.first()->nextSibling();
    ASSERT_TRUE(pid);
    QvCaptureAccess& access = *frame.find<QvCaptureAccess>();
    access.selectCaptureNode(pid);
    EXPECT_EQ(tree.selected(), pid);
    access.selectCaptureNode(document().MsgTree.first());
    EXPECT_EQ(tree.selected(), pid);
    EXPECT_FALSE(frame.asked.contains("showElementDetails"));
}
