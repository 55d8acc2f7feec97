// The edit part over a test frame and a profile page of its own, on the shipped sample profile: a
// change typed into an element editor reaches the element and is reported to the frame as an edit;
// filling the editors edits nothing.
#include "ProfilePageFixture.h"

#include "editor/ui/QvEditCommands.h"
#include "editor/ui/QvEditPart.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the edit part over the shared profile page fixture on the shipped sample profile. The
// panel is given the active libraries' data type records before the part is built, and the host
// window is shown and exposed so focus, popups and timers behave as on screen. Tests select tree
// nodes by path and type into editor boxes with key clicks. They then check the element, the
// node's text, the frame's modified count or the recorded prompts. Other tests check the commands,
// menu actions and options sections the part registers with the frame.
class EditPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        // cbDT offers these records; the hint test below looks up ST and CE in it.
        world.panel().setDataTypes(world.program.activeLibraries().DatatypeRecords);
        part = std::make_unique<QvEditPart>(world.frame, world.document(), world.program.settings(),
                                            world.program.activeLibraries(), switches, world.panel(), world.page);
        world.host.show();
        // Focus, popup and timer tests need a window that is really shown, not just created.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.host));
    }

    QvTree& tree() const { return world.tree(); }
    QvTreeNode* at(const QString& path) const { return world.at(path); }
    void select(QvTreeNode* node) { world.select(node); }
    QvRecordingPrompter& prompter() { return world.frame.recorder; }
    // Types into the box as a user does, without entering it first (no enter handler runs).
    static void type(QLineEdit* box, const QString& text) {
        // Typing starts at the end, so key clicks append to whatever the box holds.
        box->setCursorPosition(box->text().size());
        QTest::keyClicks(box, text);
    }
    static void clear(QLineEdit* box) {
        // Removes all text through QLineEdit's own editing, not through setText.
        box->selectAll();
        box->del();
    }

    ProfilePageFixture world;
    QvProgramSwitches switches;
    std::unique_ptr<QvEditPart> part;
};

// The regular-expression library's grid joins the options dialog's "Constants" page, made anew each
// time.
TEST_F(EditPartTest, TheRegexSectionGoesToTheConstantsPage) {
    // One section is registered, for the page named "tsConst". Its second member is a factory,
    // called here to build a new widget that this test owns.
    ASSERT_EQ(world.frame.optionsSections.size(), 1);
    EXPECT_EQ(world.frame.optionsSections.first().first, "tsConst");
    const std::unique_ptr<QWidget> section(world.frame.optionsSections.first().second());
    EXPECT_EQ(section->findChild<QLabel*>("Label35")->text(), "Regular Expression Library");
    EXPECT_TRUE(section->findChild<QTableWidget*>("sgRegex"));
    EXPECT_EQ(section->findChild<QPushButton*>("sbDelRegex")->text(), "Delete Regex");
}

TEST_F(EditPartTest, ARenameReachesTheElementAndCountsAsAnEdit) {
    QvTreeNode* evn = at("EVN");
    select(evn);
    QLineEdit* name = world.editors.ebName;
    clear(name);
    type(name, "zev");
    // The lower-case input comes back upper-cased in both the element and the tree node's text.
    EXPECT_EQ(TMsgElement::Of(evn)->Name(), "ZEV");
    EXPECT_EQ(evn->text(), "ZEV");
    EXPECT_GT(world.frame.modifiedMarks, 0);
}

TEST_F(EditPartTest, DescriptionBoxComparesAPairedElementAgain) {
    QvTree comparison;
    TMsgElement partner;
    partner.SetKind(meSeg);
    partner.SetName("EVN");
    partner.SetDescription("Event");
    QvTreeNode* partnerNode = comparison.addChild(nullptr, "EVN", &partner);
    QvTreeNode* evn = at("EVN");
    TMsgElement& e = *TMsgElement::Of(evn);
    // Only the description is compared. "Before" against the partner's "Event" gives exactly one
    // difference.
    e.OwnCompareList() = {"fDescription"};
    e.SetDescription("Before");
    e.SetComparisonNode(partnerNode);
    ASSERT_EQ(e.DifferenceList(), QStringList{"description=Event"});
    select(evn);
    QLineEdit* description = world.editors.ebDesc;
    clear(description);
    type(description, "Event");
    EXPECT_TRUE(e.DifferenceList().isEmpty());
    EXPECT_FALSE(e.Differences());
    // Detaches the element and clears the tree before the test ends, so nothing is left referring
    // to the local partner.
    e.SetComparisonNode(nullptr);
    comparison.clear();
}

TEST_F(EditPartTest, DescriptionBoxWritesTheElementsDescription) {
    QvTreeNode* evn = at("EVN");
    select(evn);
    QLineEdit* description = world.editors.ebDesc;
    clear(description);
    type(description, "Event");
    EXPECT_EQ(TMsgElement::Of(evn)->Description(), "Event");
    // Selecting another element refills the editors without writing into EVN.
    select(at("PID"));
    EXPECT_EQ(TMsgElement::Of(evn)->Description(), "Event");
}

TEST_F(EditPartTest, SegmentNameKeysFollowTheMnemonicRule) {
    select(at("EVN"));
    QLineEdit* name = world.editors.ebName;
    clear(name);
    prompter().clear();
    // The box is empty, so "1" would be the first character and is refused with a message.
    type(name, "1");
    EXPECT_EQ(prompter().messages(), QStringList{"First character of segment mnemonic must be alpha"});
    // "a" is accepted and upper-cased, but "-" is refused, so the box ends as "A".
    type(name, "a-");
    EXPECT_EQ(name->text(), "A");
    EXPECT_EQ(prompter().messages().last(), "Segment mnemonic must be comnposed of alpha and numeric characters only");
}

TEST_F(EditPartTest, EnteringAnEditorCountsAsAnEdit) {
    // Focus changes only register in the active window.
    world.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&world.host));
    select(at("PID.3"));
    struct Row {
        QWidget* editor;
        bool edit;
    };
    // The name box counts by its changes only.
    const Row rows[] = {{world.editors.ebLen, true},      {world.editors.cbDT, true}, {world.page.ebOrg, true},
                        {world.page.ebSpecname, true}, {world.editors.ebName, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.editor->objectName().toStdString());
        // The tree view takes focus first in each round, so entering the editor is always a real
        // focus change.
        world.page.tvMsg->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return world.page.tvMsg->hasFocus(); }, 2000));
        const int before = world.frame.modifiedMarks;
        row.editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.editor->hasFocus(); }, 2000));
        // Entering the first four editors marks the profile modified; entering the name box does
        // not.
        EXPECT_EQ(world.frame.modifiedMarks > before, row.edit);
    }
}

TEST_F(EditPartTest, LengthBoxStoresWhatIsTyped) {
    QvTreeNode* pid8 = at("PID.8");  // primitive: no children raise the length
    select(pid8);
    QLineEdit* length = world.editors.ebLen;
    clear(length);
    // An emptied length box shows "0", and 0 is stored.
    EXPECT_EQ(length->text(), "0");
    EXPECT_EQ(TMsgElement::Of(pid8)->StoredLength(), 0);
    QTest::keyClicks(length, "abc");
    // After the three keys the element's stored length is 3.
    EXPECT_EQ(TMsgElement::Of(pid8)->StoredLength(), 3);
}

TEST_F(EditPartTest, CardinalityBoxesStoreUserChangesOnly) {
    QvTreeNode* pid3 = at("PID.3");
    TMsgElement* e = TMsgElement::Of(pid3);
    // Made repeatable before selection, so the editors are filled from the repeatable element.
    e->SetRepeatable(true);
    select(pid3);
    // Values set from code are stored as well: maximum 7, then minimum 2.
    world.editors.seQuant->setValue(7);
    EXPECT_EQ(e->Quantity(), 7);
    world.editors.seQuantMin->setValue(2);
    EXPECT_EQ(e->QuantityMin(), 2);
    EXPECT_EQ(world.editors.seQuantMin->value(), 2);
    // A typed number is taken whole: its first digit alone would be rewritten by the rules.
    QSpinBox* maximum = world.editors.seQuant;
    maximum->setFocus();
    maximum->selectAll();
    QTest::keyClicks(maximum, "12");
    // Return ends the entry, so 12 is stored whole and the box shows 12.
    QTest::keyClick(maximum, Qt::Key_Return);
    EXPECT_EQ(e->Quantity(), 12);
    EXPECT_EQ(maximum->value(), 12);

    // Filling the editors for another element changes neither element.
    QvTreeNode* evn = at("EVN");
    const int evnQuantity = TMsgElement::Of(evn)->Quantity();
    select(evn);
    EXPECT_EQ(e->Quantity(), 12);
    EXPECT_EQ(e->QuantityMin(), 2);
    EXPECT_EQ(TMsgElement::Of(evn)->Quantity(), evnQuantity);
}

TEST_F(EditPartTest, DoubleClickOnTheExampleShowsItsOverflow) {
    QvTreeNode* pid8 = at("PID.8");
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(pid8));
    ASSERT_TRUE(field && field->IsPrimitive());
    // 85 characters, longer than the example box is expected to show.
    const QString longText = QString(85, u'7');
    field->ValueSource().SetVSExample(longText);
    select(pid8);
    prompter().clear();
    QTest::mouseDClick(world.editors.ebExample, Qt::LeftButton);
    // The double-click shows the whole example as one message.
    EXPECT_EQ(prompter().messages(), QStringList{longText});
}

TEST_F(EditPartTest, CaselessRegexTogglesTheHeader) {
    select(at("PID.3.1"));
    TMsgStats* header = world.document().CurrentHeader();
    const bool before = header->CaselessRegex;
    // The flag is inverted whatever its starting value.
    part->ToggleCaselessRegex();
    EXPECT_EQ(header->CaselessRegex, !before);
}

TEST_F(EditPartTest, AttributeReferenceInBatchModeNamesTheValue) {
    select(at("PID.3"));
    // Batch mode is switched off again right after the call.
    part->BatchSelection = true;
    prompter().clear();
    part->ShowAttributeReference("Data Type", "CX");
    part->BatchSelection = false;
    // The message names the selected field, PID.3, and the given value.
    EXPECT_EQ(prompter().messages(), QStringList{"Data Type for Patient Identifier List = CX"});
}

// The batch and refresh commands are the part's: in the tree's pop-up and, "Refresh Tree View",
// in Tools/Tree Manipulation.
TEST_F(EditPartTest, ItMakesTheBatchAndRefreshCommands) {
    // Each action is looked up by menu path and object name. TreeRefresh is found in both the
    // tree's pop-up and Tools/Tree Manipulation.
    EXPECT_EQ(world.frame.action("Tree", "tbBatchSel"), part->tbBatchSel);
    EXPECT_EQ(part->tbBatchSel->text(), "Mark Batch");
    EXPECT_EQ(world.frame.action("Tree", "tbBatchApply"), part->tbBatchApply);
    EXPECT_EQ(part->tbBatchApply->text(), "Apply Batch Mods");
    EXPECT_EQ(world.frame.action("Tree", "TreeRefresh"), part->TreeRefresh);
    EXPECT_EQ(world.frame.action("Tools/Tree Manipulation", "TreeRefresh"), part->TreeRefresh);
    EXPECT_EQ(part->TreeRefresh->text(), "Refresh Tree View");
}

TEST_F(EditPartTest, ToolsMenuNamesTheCardinalitySwitch) {
    QMenu* tools = world.frame.menu("Tools");
    EXPECT_EQ(world.frame.action("Tools", "ApplyCardRules1"), part->ApplyCardRules1);
    EXPECT_FALSE(part->ApplyCardRules1->isEnabled());
    // The action is disabled until the Tools menu is about to show. Then it is enabled, and its
    // text offers the opposite of the document's current setting.
    Q_EMIT tools->aboutToShow();
    EXPECT_TRUE(part->ApplyCardRules1->isEnabled());
    EXPECT_EQ(part->ApplyCardRules1->text(),
              world.document().IgnoreCardinalityRules ? "Apply Cardinality Rules" : "Ignore Cardinality Rules");
}

TEST_F(EditPartTest, DataTypeHintDescribesTheHighlightedEntryWhileTheListIsOpen) {
    select(at("PID.3"));  // a CX field
    QComboBox* types = world.editors.cbDT;
    QLabel* hint = part->stDT;
    // The hint is hidden until the data type list opens.
    EXPECT_FALSE(hint->isVisible());
    struct Row {
        const char* type;
        const char* kind;
    };
    for (const Row& row : {Row{"ST", "( simple)"}, Row{"CE", "( complex)"}}) {
        const int entry = types->findText(row.type);
        ASSERT_GE(entry, 0) << row.type;
        QElapsedTimer clock;
        clock.start();
        types->showPopup();
        EXPECT_TRUE(hint->isVisible());
        types->view()->setCurrentIndex(types->model()->index(entry, 0));
        // Highlighting an entry does not change the hint at once. The new text waits for the
        // timer, so the wait below has to last at least the interval, less a 50 ms margin.
        EXPECT_FALSE(hint->text().startsWith(row.type));  // shown on the timer's tick only
        ASSERT_TRUE(QTest::qWaitFor([&] { return hint->text().startsWith(QString(row.type) + " - "); }, 10000));
        EXPECT_GE(clock.elapsed(), QvEditPart::kDataTypeHintInterval - 50);
        EXPECT_TRUE(hint->text().endsWith(row.kind)) << hint->text().toStdString();
        types->hidePopup();
        // Processing events lets the closed list hide the hint.
        QApplication::processEvents();
        EXPECT_FALSE(hint->isVisible());
    }
}

TEST_F(EditPartTest, OffersItsCommandsWhileItLives) {
    const QvEditCommands* commands = world.frame.find<QvEditCommands>();
    // The frame finds the edit commands only while the part exists.
    ASSERT_TRUE(commands);
    QvTreeNode* pid3 = at("PID.3");
    select(pid3);
    world.editors.memImp->setPlainText("note");
    // The replicate is inserted right after PID.3, is marked as a repetition, and is the last node
    // shown in detail. The implementation note typed beforehand is cleared.
    QvTreeNode* made = commands->addReplicate(pid3);
    ASSERT_TRUE(made);
    EXPECT_EQ(pid3->nextSibling(), made);
    EXPECT_TRUE(TMsgElement::Of(made)->IsRep());
    EXPECT_EQ(world.frame.detailed.last(), made);
    EXPECT_TRUE(world.editors.memImp->toPlainText().isEmpty());
    // Destroying the part takes its commands away from the frame.
    part.reset();
    EXPECT_FALSE(world.frame.find<QvEditCommands>());
}

}  // namespace
