// The editor's parts together over a test frame, on the shipped sample profile (ADT_A01): the tree
// commands and the condensed view's refusals, compiling and the structure box, expanding, batch
// selection, the condensed view and the header's query switch.
#include "ProfilePageFixture.h"

#include "editor/ui/QvAddPart.h"
#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvHeaderPart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/QvTreePart.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvFindingList.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "profileview/ui/QvCondensedTreeModel.h"
#include "profileview/ui/QvNodeImages.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// The single message that every reshaping command shows while the condensed view is on.
const QString kCondensedRefusal = QStringLiteral("Option not available with condensed message tree view");

// Builds the conformance, header, edit, add, structure and tree parts over one sample page, with a
// tree view binder and a shown window, so that parts can act on each other as they do in the
// editor.
class TreeCommandPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded());
        // The panel receives the active libraries' data type records before any part is built.
        world.panel().setDataTypes(world.program.activeLibraries().DatatypeRecords);
        // Multiple selection is turned on so that Ctrl-clicks can select several nodes, which the
        // batch tests depend on.
        binder = std::make_unique<QvTreeViewBinder>(view(), tree());
        binder->setMultipleSelection(true);
        binder->model()->setImageList(QvNodeImages::images());
        // The window's Save before the bar's last command, where the add commands follow it.
        world.page.tbSave = new QAction(QStringLiteral("Save"), world.page.ControlBar1);
        // Save goes before the bar's last command and becomes the anchor after which the add part
        // places its commands.
        world.page.ControlBar1->insertAction(world.page.ControlBar1Last, world.page.tbSave);
        TQVNSettings& settings = world.program.settings();
        conformance = std::make_unique<QvConformancePart>(world.frame, world.document(), settings, world.program.ini(),
                                                          world.page);
        // Usage choices for the current header's conformance type are filled in before the other
        // parts are built.
        conformance->fillUsageChoices(world.document().CurrentHeader()->ConformanceType());
        header = std::make_unique<QvHeaderPart>(world.frame, world.document(), world.page);
        edit = std::make_unique<QvEditPart>(world.frame, world.document(), settings, world.program.activeLibraries(),
                                            switches, world.panel(), world.page);
        add = std::make_unique<QvAddPart>(world.frame, world.document(), settings, world.program.activeLibraries(),
                                          world.program.ini(), world.page);
        structure = std::make_unique<QvStructurePart>(world.frame, world.document(), world.program.activeLibraries(),
                                                      settings, discrepancies, world.page);
        // Takes the binder, so the binder must exist first.
        treePart = std::make_unique<QvTreePart>(world.frame, world.document(), settings, *binder, world.page);
        // Batch selection is the edit part's, as the window hands it on.
        world.editing().batchSelection = [this] { return edit->BatchSelection; };
        world.editing().setBatchSelection = [this](bool on) {
            // true enters batch selection on the edit part; false leaves it.
            on ? edit->EnterBatchSelection() : edit->LeaveBatchSelection();
        };
        // The box starts with the sample's structure text, matching the tree, as after loading a
        // profile.
        world.page.ebStruct->setText(StructureTextFromTree(tree().first()));
        // The window is shown and must be exposed, so that clicks and key presses reach widgets
        // that are laid out.
        world.host.resize(600, 900);
        world.host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&world.host));
        prompter().clear();
    }

    QvTree& tree() const { return world.tree(); }
    QvTreeNode* at(const QString& path) const { return world.at(path); }
    static TMsgElement& element(QvTreeNode* node) { return *TMsgElement::Of(node); }
    void select(QvTreeNode* node) { world.select(node); }
    QvRecordingPrompter& prompter() { return world.frame.recorder; }
    QvProfileTreeView* view() const { return world.page.tvMsg; }
    // Expands every ancestor and scrolls so the node's row is laid out, then returns the centre of
    // its label in viewport coordinates.
    QPoint centreOf(QvTreeNode* node) const {
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = binder->model()->indexOf(node);
        view()->scrollTo(index);
        return view()->partRect(index, QvTreeHit::Label).center();
    }
    void click(QvTreeNode* node, Qt::KeyboardModifiers modifiers = {}) {
        // Clicks at the node's label; Ctrl as a modifier adds the node to the selection.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, centreOf(node));
    }
    // Two fields and a segment selected with Ctrl-clicks: batch mode on.
    void batchOf(const QStringList& paths) {
        click(at(paths.first()));
        for (int i = 1; i < paths.size(); ++i)
            click(at(paths.at(i)), Qt::ControlModifier);
        // A failing ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(edit->BatchSelection);
        ASSERT_EQ(tree().selectionCount(), paths.size());
        prompter().clear();
    }
    // The profile without a tree, as after New.
    void emptyTree() {
        world.document().ClearProfileTrees();
        ASSERT_TRUE(tree().isEmpty());
        world.page.ebStruct->clear();
        prompter().clear();
    }
    bool condensed() const { return treePart->CondensedTreeView; }

    ProfilePageFixture world;
    QvProgramSwitches switches;
    QvFindingList discrepancies;
    // Declared before the parts, so it is destroyed after treePart, which is given *binder.
    std::unique_ptr<QvTreeViewBinder> binder;
    std::unique_ptr<QvConformancePart> conformance;
    std::unique_ptr<QvHeaderPart> header;
    std::unique_ptr<QvEditPart> edit;
    std::unique_ptr<QvAddPart> add;
    std::unique_ptr<QvStructurePart> structure;
    std::unique_ptr<QvTreePart> treePart;
};

// ---- tree commands ----------------------------------------------------------------------------------------

TEST_F(TreeCommandPartsTest, CondensedViewRefusesEveryCommandButItsEightExceptions) {
    // PID is selected, then the condensed view is switched on.
    select(at("PID"));
    treePart->aCondTree->trigger();
    ASSERT_TRUE(condensed());
    // Nine commands from the add and structure parts must each be refused.
    const std::vector<std::pair<const char*, QAction*>> refused = {
        {"Add Seg", add->AddSeg},   {"Add Field", add->addFld},
        {"Add Group", add->addGRP}, {"Add Repeat Field", add->addRep},
        {"Clone", structure->tbClone},  {"Delete", structure->DelElem},
        {"Move Up", structure->EMovUp}, {"Move Down", structure->EMoveDwn},
        {"Consolidate", structure->ConsolidateSegGroups1},
    };
    const int nodes = tree().count();
    // Each command reselects PID on a cleared recorder. It must give exactly one refusal and one
    // beep, and leave the node count unchanged.
    for (const auto& [name, action] : refused) {
        SCOPED_TRACE(name);
        prompter().clear();
        select(at("PID"));
        action->trigger();
        EXPECT_EQ(prompter().messages(), QStringList{kCondensedRefusal});
        EXPECT_EQ(prompter().beeps(), 1);
        EXPECT_EQ(tree().count(), nodes);
    }
    // Eight commands may show other messages, but never the refusal.
    const std::vector<std::pair<const char*, std::function<void()>>> allowed = {
        {"Expand", [&] { treePart->Expand->trigger(); }},
        {"Collapse", [&] { treePart->Collapse->trigger(); }},
        {"Refresh", [&] { edit->TreeRefresh->trigger(); }},
        {"Structure", [&] { world.page.sbStruct->click(); }},
        {"Table to Child", [&] { structure->muTblCld->trigger(); }},
        {"Add QIP Value", [&] { structure->aQIPExecute(); }},
        {"Mark Sg/Seg as Rep", [&] { structure->miMarkSgSegasRep->trigger(); }},
        // The button is disabled while a tree exists; the command itself runs.
        {"Compile", [&] { structure->tbMsgCompileClick(); }},
    };
    for (const auto& [name, run] : allowed) {
        SCOPED_TRACE(name);
        prompter().clear();
        run();
        EXPECT_FALSE(prompter().messages().contains(kCondensedRefusal));
    }
    // Compiling replaces the tree: the condensed view was hidden first.
    EXPECT_FALSE(condensed());
}

// Compiling empty text gives a message, a beep and no tree. A structure with an optional segment
// [PD1] and an optional repeating one [{NK1}] then builds the tree.
TEST_F(TreeCommandPartsTest, CompileRefusesAnEmptyTextAndBuildsADT_A01) {
    emptyTree();
    structure->CompileMessage1->trigger();
    EXPECT_EQ(prompter().messages(), QStringList{"Enter a message structure to parse"});
    EXPECT_EQ(prompter().beeps(), 1);
    EXPECT_TRUE(tree().isEmpty());

    bool compiled = false;
    // Connected after the first attempt, so the flag reflects only the successful compile.
    QObject::connect(structure.get(), &QvStructurePart::messageCompiled, [&] { compiled = true; });
    world.page.ebStruct->setText(QStringLiteral("MSH,EVN,PID,[PD1],[{NK1}],PV1"));
    structure->CompileMessage1->trigger();
    EXPECT_TRUE(FindNodeByElementPath("NK1", tree()));
    // The current element becomes the new tree's root.
    EXPECT_EQ(world.current.get(), tree().first());
    EXPECT_FALSE(structure->CompileMessage1->isEnabled());
    EXPECT_FALSE(world.page.sbDisc->isEnabled());
    EXPECT_TRUE(compiled);
    // conformanceTypes records each time a conformance type is applied; the compile applies it
    // once.
    EXPECT_EQ(world.frame.conformanceTypes.size(), 1) << "the conformance type applies to the new tree";
}

TEST_F(TreeCommandPartsTest, UnknownDataTypesEnableTheDiscrepancyLog) {
    emptyTree();
    // PID-3 is a CX: without CX among the data types the compile reports it.
    const int cx = world.page.cbDT->findText("CX");
    ASSERT_GE(cx, 0);
    // Removing the entry from this combo is enough for the compile to miss CX.
    world.page.cbDT->removeItem(cx);
    // The shortest structure that still reaches PID.
    world.page.ebStruct->setText(QStringLiteral("MSH,PID"));
    structure->CompileMessage1->trigger();
    EXPECT_TRUE(world.page.sbDisc->isEnabled());
    EXPECT_FALSE(discrepancies.isEmpty());
}

// While a tree exists, typing is swallowed with a message and a beep. Without a tree, lowercase
// letters are typed as uppercase and Return compiles.
TEST_F(TreeCommandPartsTest, StructureBoxRefusesTypingWhileATreeExistsAndEnterCompilesWithoutOne) {
    QLineEdit* box = world.page.ebStruct;
    const QString before = box->text();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(box->text(), before);
    EXPECT_EQ(prompter().messages(), QStringList{"Use Message Tree tools to edit message structure"});
    EXPECT_EQ(prompter().beeps(), 1);

    emptyTree();
    box->setText(QStringLiteral("MSH,"));
    box->setFocus();
    // Moves the cursor to the end without selecting, so typed text follows "MSH,".
    box->end(false);
    QTest::keyClicks(box, "pid");
    // "pid" was typed and "PID" is stored.
    EXPECT_EQ(box->text(), "MSH,PID");
    EXPECT_TRUE(prompter().messages().isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(FindNodeByElementPath("PID", tree()));
}

// With a tree, the button shows the listing dialog. Without one, it shows the entry dialog and
// reads its result back into the box.
TEST_F(TreeCommandPartsTest, StructureButtonShowsTheListingWithATreeAndReadsOneWithout) {
    world.page.sbStruct->click();
    EXPECT_EQ(world.frame.dialogs, QStringList{"QVN Display Multi Line Msg Struct"});
    emptyTree();
    // Fills the dialog's mUC text box and returns Accepted, as if the user had typed the lines and
    // pressed OK.
    world.frame.runDialog = [](QDialog& dialog) {
        dialog.findChild<QPlainTextEdit*>("mUC")->setPlainText("MSH\tHeader\nPID\tPatient");
        return int(QDialog::Accepted);
    };
    world.page.sbStruct->click();
    EXPECT_EQ(world.frame.dialogs.last(), "QVN Enter Multi Line Msg Struct");
    // From "MSH\tHeader\nPID\tPatient", the first tab-separated column of each line is kept and
    // the lines are joined with commas, giving MSH,PID.
    EXPECT_EQ(world.page.ebStruct->text(), "MSH,PID");
}

TEST_F(TreeCommandPartsTest, TheLegendOpensOverTheFrame) {
    world.page.sbLegend->click();
    // dialogClasses records the class of each dialog opened over the frame.
    EXPECT_EQ(world.frame.dialogClasses, QStringList{"TfLegend"});
}

// One update of the tree for the whole expansion; the benchmark measures the 10,403-node profile.
TEST_F(TreeCommandPartsTest, ExpandAndCollapseTakeOneBulkUpdate) {
    // An observer that counts beginBatch calls and node changes.
    struct Counter : QvTreeObserver {
        int batches = 0;
        int changes = 0;
        void beginBatch() override { ++batches; }
        void nodeChanged(QvTreeNode*) override { ++changes; }
    } counter;
    // About a thousand nodes: the sample with copies of its PID.
    select(at("PID"));
    // Clones PID until the tree has at least 1000 nodes.
    while (tree().count() < 1000)
        structure->tbCloneClick();
    // Added after the tree has grown, so the clones are not counted.
    tree().addObserver(&counter);
    // The window is made active and the tree view given focus before Expand and Collapse run.
    world.host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&world.host));
    view()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view());
    for (QAction* action : {treePart->Expand, treePart->Collapse}) {
        SCOPED_TRACE(action->text().toStdString());
        // Reset for each action, so each one must begin exactly one batch.
        counter.batches = 0;
        QElapsedTimer timer;
        timer.start();
        action->trigger();
        // Only printed; the time is not checked.
        std::cout << action->text().toStdString() << " of " << tree().count() << " nodes: " << timer.elapsed() << " ms\n";
        EXPECT_EQ(counter.batches, 1);
        bool all = true;
        // After Expand every node that has children is expanded, and after Collapse every such
        // node is collapsed. Leaves are skipped.
        tree().forEach([&](QvTreeNode* n) { all = all && (!n->hasChildren() || n->isExpanded() == (action == treePart->Expand)); });
        EXPECT_TRUE(all);
        // ExpandingAll is back to false once the trigger returns.
        EXPECT_FALSE(treePart->ExpandingAll);
    }
    tree().removeObserver(&counter);
}

// ---- batch selection --------------------------------------------------------------------------------------

TEST_F(TreeCommandPartsTest, CtrlClickingASecondNodeEntersBatchMode) {
    // A plain click selects one node: batch mode stays off and the three Not boxes stay hidden.
    click(at("PID.3"));
    ASSERT_FALSE(edit->BatchSelection);
    ASSERT_TRUE(world.page.ckNORep->isHidden());
    // Ctrl-clicking a second node turns batch mode on. It logs a status line, disables the name
    // editor, shows the three boxes and clears the usage and length editors.
    click(at("PID.5"), Qt::ControlModifier);
    EXPECT_TRUE(edit->BatchSelection);
    EXPECT_TRUE(prompter().events().contains("status 0: Batch Selection Mode"));
    EXPECT_FALSE(world.editors.ebName->isEnabled());
    for (QAbstractButton* box : {world.page.ckNORep, world.page.ckNOFV, world.page.ckNOUse})
        EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();
    EXPECT_EQ(world.page.cbOT->currentIndex(), -1);
    EXPECT_TRUE(world.editors.ebLen->text().isEmpty());
}

TEST_F(TreeCommandPartsTest, MarkBatchSwitchesTheModeAndApplyBatchSaysWhyItIsOff) {
    select(at("PID.3"));
    // tbBatchSel switches the mode on, and a second trigger switches it off. Apply stays disabled,
    // and its tooltip says that changes apply as the editors are edited.
    edit->tbBatchSel->trigger();
    EXPECT_TRUE(edit->BatchSelection);
    edit->tbBatchSel->trigger();
    EXPECT_FALSE(edit->BatchSelection);
    EXPECT_FALSE(edit->tbBatchApply->isEnabled());
    EXPECT_EQ(edit->tbBatchApply->toolTip(), "Batch changes apply as the element editors are edited");
}

TEST_F(TreeCommandPartsTest, NotRepeatableChangesOnlyTheFieldsAndEndsTheMode) {
    // All three start repeatable, so PID still being repeatable afterwards shows that the segment
    // was skipped.
    element(at("PID.3")).SetRepeatable(true);
    element(at("PID.5")).SetRepeatable(true);
    element(at("PID")).SetRepeatable(true);
    batchOf({"PID.3", "PID.5", "PID"});
    // Clears Repeatable on the two fields only, then ends batch mode: the box is hidden, one node
    // stays selected and the name editor is enabled again.
    world.page.ckNORep->click();
    EXPECT_FALSE(element(at("PID.3")).Repeatable());
    EXPECT_FALSE(element(at("PID.5")).Repeatable());
    EXPECT_TRUE(element(at("PID")).Repeatable());
    EXPECT_FALSE(edit->BatchSelection);
    EXPECT_TRUE(world.page.ckNORep->isHidden());
    EXPECT_EQ(tree().selectionCount(), 1);
    EXPECT_TRUE(world.editors.ebName->isEnabled());
}

// A length of 0 alone counts as no value at all. Together with a reference it is refused as
// illegal. In both cases the mode stays on and nothing is written.
TEST_F(TreeCommandPartsTest, ALengthOfZeroIsRefusedAloneAndWithAnotherValue) {
    struct Case {
        const char* fault;
        QString reference;
        QString message;
    };
    const std::vector<Case> cases = {
        {"0 alone counted as a value", "", "No Parameter values entered for application"},
        {"0 with a reference accepted", "ref", "Illegal Length value - no changes will be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        batchOf({"PID.3", "PID.5"});
        world.editors.ebRef->setText(c.reference);
        world.editors.ebLen->setText("0");
        world.editors.ebLen->setFocus();
        // Return in the length box applies the batch values.
        QTest::keyClick(world.editors.ebLen, Qt::Key_Return);
        EXPECT_EQ(prompter().messages(), QStringList{c.message});
        EXPECT_TRUE(edit->BatchSelection);
        // PID.3's reference is still empty, so neither case wrote anything.
        EXPECT_EQ(element(at("PID.3")).Reference(), "");
        // Leaves batch mode, so the next case starts from a fresh batchOf.
        edit->LeaveBatchSelection();
    }
}

// Typing writes nothing. Return writes the reference to all three elements, including the segment,
// then ends the mode and marks the profile modified.
TEST_F(TreeCommandPartsTest, EnterInTheReferenceAppliesItToEverySelectedElement) {
    batchOf({"PID.3", "PID.5", "PID"});
    world.editors.ebRef->setFocus();
    QTest::keyClicks(world.editors.ebRef, "R-7");
    EXPECT_EQ(element(at("PID")).Reference(), "") << "typing writes nothing in batch mode";
    QTest::keyClick(world.editors.ebRef, Qt::Key_Return);
    for (const char* path : {"PID.3", "PID.5", "PID"})
        EXPECT_EQ(element(at(path)).Reference(), "R-7") << path;
    EXPECT_FALSE(edit->BatchSelection);
    // At least one modified mark; the exact number is not fixed.
    EXPECT_GT(world.frame.modifiedMarks, 0);
}

// Setting the usage to not supported on a repeatable field keeps its quantity of 4 and ends batch
// mode.
TEST_F(TreeCommandPartsTest, UsageNSKeepsTheCardinality) {
    element(at("PID.3")).SetRepeatable(true);
    element(at("PID.3")).SetQuantity(4);
    batchOf({"PID.3", "PID.5"});
    const int ns = world.page.cbOT->findData(int(meNotUsed));
    ASSERT_GE(ns, 0);
    world.page.cbOT->setCurrentIndex(ns);
    // setCurrentIndex never emits activated, which Qt sends only for user choices, so the test
    // emits it to apply the choice.
    Q_EMIT world.page.cbOT->activated(ns);
    EXPECT_EQ(element(at("PID.3")).Optionality(), meNotUsed);
    EXPECT_EQ(element(at("PID.3")).Quantity(), 4);
    EXPECT_FALSE(edit->BatchSelection);
}

// With a component and a field selected, choosing CE changes only the field, which gains children.
// The component stays ST, and the reference typed beforehand is written to both.
TEST_F(TreeCommandPartsTest, ACompositeTypeReplacesTheFieldOnlyAndTheOtherValuesFollow) {
    batchOf({"PID.3.1", "PID.5"});
    // Set without pressing Return, so it is applied along with the type change.
    world.editors.ebRef->setText("R-9");
    const int ce = world.page.cbDT->findText("CE");
    ASSERT_GE(ce, 0);
    world.page.cbDT->setCurrentIndex(ce);
    // Emitted because setCurrentIndex alone does not send activated.
    Q_EMIT world.page.cbDT->activated(ce);
    QvTreeNode* field = at("PID.5");
    EXPECT_EQ(element(field).DataType(), "CE");
    EXPECT_GT(field->childCount(), 0);
    EXPECT_EQ(element(field).Reference(), "R-9");
    EXPECT_EQ(element(at("PID.3.1")).DataType(), "ST");
    EXPECT_EQ(element(at("PID.3.1")).Reference(), "R-9");
    EXPECT_FALSE(edit->BatchSelection);
}

TEST_F(TreeCommandPartsTest, AnInvalidPatternAnsweredNoKeepsTheMode) {
    batchOf({"PID.3.1", "PID.5"});
    // The default answer is used for every question that has no queued answer.
    prompter().setDefaultAnswer(QvPrompter::Answer::No);
    // The unmatched opening parenthesis makes the pattern invalid.
    world.editors.leRegex->setText("(open");
    world.editors.leRegex->setFocus();
    QTest::keyClick(world.editors.leRegex, Qt::Key_Return);
    EXPECT_EQ(prompter().messages(), QStringList{"Invalid Regex Match Pattern.  Continue anyway?"});
    EXPECT_TRUE(edit->BatchSelection);
    // PID.5 is a field, so its element is cast to TMEField to read the value source's pattern.
    EXPECT_NE(static_cast<TMEField&>(element(at("PID.5"))).ValueSource().VSRegExp(), "(open");
}

// ---- the condensed view and the header ----------------------------------------------------------------------

TEST_F(TreeCommandPartsTest, CondensedViewHidesNotSupportedBranchesAndKeepsTheSelection) {
    QvTreeNode* pd1 = at("PD1");
    QvTreeNode* pv1 = at("PV1");
    // PD1 is set to not used and PV1 to withdrawn. The condensed model drops PD1 and its children
    // but keeps PV1.
    SetOptionalityDirect(element(pd1), meNotUsed);
    SetOptionalityDirect(element(pv1), meWithdrawn);
    select(at("PID.5"));
    treePart->aCondTree->trigger();
    ASSERT_TRUE(condensed());
    // The condensed tree replaces the main view. The data type combo and the conformance group are
    // disabled while it is shown.
    QvProfileTreeView* condensedView = world.page.tvNoNS;
    EXPECT_FALSE(condensedView->isHidden());
    EXPECT_TRUE(view()->isHidden());
    EXPECT_FALSE(world.page.cbDT->isEnabled());
    EXPECT_FALSE(world.page.rgConf->isEnabled());
    // The condensed tree's base colour is fixed to this RGB value.
    EXPECT_EQ(condensedView->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
    auto* condensedModel = qobject_cast<QvCondensedTreeModel*>(condensedView->model());
    ASSERT_TRUE(condensedModel);
    EXPECT_FALSE(condensedModel->indexOf(pd1).isValid());
    EXPECT_FALSE(condensedModel->indexOf(pd1->firstChild()).isValid());
    EXPECT_TRUE(condensedModel->indexOf(pv1).isValid());
    // The condensed view opens on PID.5, which was selected before switching.
    EXPECT_EQ(QvCondensedTreeModel::nodeAt(condensedView->currentIndex()), at("PID.5"));

    // Selecting in the condensed tree selects the profile tree's node; hiding keeps it.
    const QModelIndex field = condensedModel->indexOf(at("PID.7"));
    ASSERT_TRUE(field.isValid());
    condensedView->setCurrentIndex(field);
    EXPECT_EQ(tree().selected(), at("PID.7"));
    EXPECT_EQ(world.editors.ebName->text(), element(at("PID.7")).Name());
    // Switching back keeps PID.7 selected and restores the main view and both editors.
    treePart->aCondTree->trigger();
    EXPECT_FALSE(condensed());
    EXPECT_EQ(tree().selected(), at("PID.7"));
    EXPECT_TRUE(condensedView->isHidden());
    EXPECT_FALSE(view()->isHidden());
    EXPECT_TRUE(world.page.cbDT->isEnabled());
    EXPECT_TRUE(world.page.rgConf->isEnabled());
}

TEST_F(TreeCommandPartsTest, TheLabelAboveTheTreeSwitchesTheCondensedView) {
    // The cast is there because QTest::mouseClick takes a QWidget pointer; each click toggles the
    // condensed view.
    QTest::mouseClick(static_cast<QWidget*>(world.page.Label132), Qt::LeftButton);
    EXPECT_TRUE(condensed());
    QTest::mouseClick(static_cast<QWidget*>(world.page.Label132), Qt::LeftButton);
    EXPECT_FALSE(condensed());
}

// On a response profile, unchecking the query box clears the query status and mode. Checking it
// again makes the profile a plain query, not a response.
TEST_F(TreeCommandPartsTest, QueryMessageToggleOnAResponseProfile) {
    TMsgStats& profileHeader = *world.document().CurrentHeader();
    profileHeader.QueryStatus = mQResp;
    profileHeader.QueryMode = mqmRT;
    // setChecked emits no clicked signal, so this only sets the state the first click turns off.
    world.page.ckQryMsg->setChecked(true);
    world.page.ckQryMsg->click();
    EXPECT_EQ(profileHeader.QueryStatus, mQNon);
    EXPECT_EQ(profileHeader.QueryMode, mqmNA);
    // Rechecking gives mQ, not the earlier mQResp.
    world.page.ckQryMsg->click();
    EXPECT_EQ(profileHeader.QueryStatus, mQ);
    // Each click marks the profile modified once; setChecked did not mark it.
    EXPECT_EQ(world.frame.modifiedMarks, 2);
}

}  // namespace
