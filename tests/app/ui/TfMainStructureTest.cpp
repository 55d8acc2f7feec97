// The main window's tree structure commands, batch selection, checks and the condensed view, on
// the shipped sample profile (ADT_A01).
#include "StartedProgram.h"

#include "editor/ui/QvTreePart.h"
#include "editor/ui/QvAddPart.h"
#include "editor/ui/QvStructurePart.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "profileview/ui/QvCondensedTreeModel.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvFindingList.h"
#include "model/element/TMEField.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "model/element/TMsgStats.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

namespace {

const QString kCondensedRefusal = QStringLiteral("Option not available with condensed message tree view");

class MainStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        ASSERT_FALSE(tree().isEmpty());
        program->ExecDialog = [this](QDialog* dialog) {
            dialogs << dialog->windowTitle();
            return int(QDialog::Rejected);
        };
        program.prompter.clear();
    }

    QvTree& tree() const { return program->Document().MsgTree; }
    Ui::fMain& ui() const { return program->ui; }
    QvTreeNode* at(const QString& path) const { return profileNodeAt(tree(), path); }
    static TMsgElement& element(QvTreeNode* node) { return *TMsgElement::Of(node); }
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        program->ShowElementDetails(node);
    }
    QvProfileTreeView* view() const { return ui().tvMsg; }
    QvTreeItemModel* model() const { return qobject_cast<QvTreeItemModel*>(view()->model()); }
    QPoint centreOf(QvTreeNode* node) const {
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = model()->indexOf(node);
        view()->scrollTo(index);
        return view()->partRect(index, QvTreeHit::Label).center();
    }
    void click(QvTreeNode* node, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, centreOf(node));
    }
    // Two fields and a segment selected with Ctrl-clicks: batch mode on.
    void batchOf(const QStringList& paths) {
        click(at(paths.first()));
        for (int i = 1; i < paths.size(); ++i)
            click(at(paths.at(i)), Qt::ControlModifier);
        ASSERT_TRUE(program->BatchSelection);
        ASSERT_EQ(tree().selectionCount(), paths.size());
        program.prompter.clear();
    }
    bool condensed() const { return program->CondensedTreeView; }

    ProgramFolder folder;
    StartedProgram program{folder};
    QStringList dialogs;  // the titles of the modal dialogs the commands ran
};

// ---- tree commands ----------------------------------------------------------------------------------------

TEST_F(MainStructureTest, CondensedViewRefusesEveryCommandButItsEightExceptions) {
    select(at("PID"));
    ui().aCondTree->trigger();
    ASSERT_TRUE(condensed());
    const std::vector<std::pair<const char*, QAction*>> refused = {
        {"Add Seg", program->AddPart().AddSeg},   {"Add Field", program->AddPart().addFld},
        {"Add Group", program->AddPart().addGRP}, {"Add Repeat Field", program->AddPart().addRep},
        {"Clone", program->StructurePart().tbClone},  {"Delete", program->StructurePart().DelElem},
        {"Move Up", program->StructurePart().EMovUp}, {"Move Down", program->StructurePart().EMoveDwn},
        {"Consolidate", program->StructurePart().ConsolidateSegGroups1},
    };
    const int nodes = tree().count();
    for (const auto& [name, action] : refused) {
        SCOPED_TRACE(name);
        program.prompter.clear();
        select(at("PID"));
        action->trigger();
        EXPECT_EQ(program.prompter.messages(), QStringList{kCondensedRefusal});
        EXPECT_EQ(program.prompter.beeps(), 1);
        EXPECT_EQ(tree().count(), nodes);
    }
    const std::vector<std::pair<const char*, std::function<void()>>> allowed = {
        {"Expand", [&] { ui().Expand->trigger(); }},
        {"Collapse", [&] { ui().Collapse->trigger(); }},
        {"Refresh", [&] { ui().TreeRefresh->trigger(); }},
        {"Structure", [&] { ui().sbStruct->click(); }},
        {"Table to Child", [&] { ui().muTblCld->trigger(); }},
        {"Add QIP Value", [&] { program->aQIPExecute(); }},
        {"Mark Sg/Seg as Rep", [&] { ui().miMarkSgSegasRep->trigger(); }},
        // The button is disabled while a tree exists; the command itself runs.
        {"Compile", [&] { program->tbMsgCompileClick(); }},
    };
    for (const auto& [name, run] : allowed) {
        SCOPED_TRACE(name);
        program.prompter.clear();
        run();
        EXPECT_FALSE(program.prompter.messages().contains(kCondensedRefusal));
    }
    // Compiling replaces the tree: the condensed view was hidden first.
    EXPECT_FALSE(condensed());
}

TEST_F(MainStructureTest, EveryTreeChangingCommandMarksTheProfileModified) {
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"Move Up", [&] { select(at("PID")); program->StructurePart().EMovUp->trigger(); }},
        {"Move Down", [&] { select(at("PID")); program->StructurePart().EMoveDwn->trigger(); }},
        {"Clone", [&] { select(at("PV1")); program->StructurePart().tbClone->trigger(); }},
        {"Mark", [&] { select(at("PV1")->nextSibling()); ui().miMarkSgSegasRep->trigger(); }},
        {"Consolidate", [&] { program->StructurePart().ConsolidateSegGroups1->trigger(); }},
        {"Table to Child",
         [&] {
             element(at("PID.3")).SetTable(QStringLiteral("0203"));
             element(at("PID.3.1")).SetTable(QString());
             ui().muTblCld->trigger();
         }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        program->Document().ProfileModified = false;
        ui().tbSave->setEnabled(false);
        run();
        EXPECT_TRUE(program->Document().ProfileModified);
        EXPECT_TRUE(ui().tbSave->isEnabled());
    }
}

TEST_F(MainStructureTest, CompileRefusesAnEmptyTextAndBuildsADT_A01) {
    EXPECT_FALSE(ui().CompileMessage1->isEnabled()) << "a loaded tree is not compiled again";
    program->CloseDocExecute();
    ASSERT_TRUE(tree().isEmpty());
    program->NewDocExecute();
    EXPECT_TRUE(ui().CompileMessage1->isEnabled());
    ui().ebStruct->clear();
    program.prompter.clear();
    ui().CompileMessage1->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Enter a message structure to parse"});
    EXPECT_EQ(program.prompter.beeps(), 1);
    EXPECT_TRUE(tree().isEmpty());

    ui().ebStruct->setText(QStringLiteral("MSH,EVN,PID,[PD1],[{NK1}],PV1"));
    ui().CompileMessage1->trigger();
    EXPECT_TRUE(FindNodeByElementPath("NK1", tree()));
    EXPECT_EQ(program->CurrentNode.get(), tree().first());
    EXPECT_FALSE(ui().CompileMessage1->isEnabled());
    EXPECT_FALSE(ui().sbDisc->isEnabled());
}

TEST_F(MainStructureTest, UnknownDataTypesEnableTheDiscrepancyLog) {
    program->CloseDocExecute();
    program->NewDocExecute();
    // PID-3 is a CX: without CX among the data types the compile reports it.
    const int cx = ui().cbDT->findText("CX");
    ASSERT_GE(cx, 0);
    ui().cbDT->removeItem(cx);
    ui().ebStruct->setText(QStringLiteral("MSH,PID"));
    ui().CompileMessage1->trigger();
    EXPECT_TRUE(ui().sbDisc->isEnabled());
    EXPECT_FALSE(QvEngine::context().DiscrepancyList.isEmpty());
}

TEST_F(MainStructureTest, StructureBoxRefusesTypingWhileATreeExistsAndEnterCompilesWithoutOne) {
    QLineEdit* box = ui().ebStruct;
    const QString before = box->text();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_EQ(box->text(), before);
    EXPECT_EQ(program.prompter.messages(), QStringList{"Use Message Tree tools to edit message structure"});
    EXPECT_EQ(program.prompter.beeps(), 1);

    program->CloseDocExecute();
    program->NewDocExecute();
    program.prompter.clear();
    box->setFocus();
    box->end(false);
    QTest::keyClicks(box, "pid");
    EXPECT_EQ(box->text(), "MSH,PID");
    EXPECT_TRUE(program.prompter.messages().isEmpty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(FindNodeByElementPath("PID", tree()));
}

TEST_F(MainStructureTest, StructureButtonShowsTheListingWithATreeAndReadsOneWithout) {
    ui().sbStruct->click();
    EXPECT_EQ(dialogs, QStringList{"QVN Display Multi Line Msg Struct"});
    program->CloseDocExecute();
    program->NewDocExecute();
    program->ExecDialog = [this](QDialog* dialog) {
        dialogs << dialog->windowTitle();
        dialog->findChild<QPlainTextEdit*>("mUC")->setPlainText("MSH\tHeader\nPID\tPatient");
        return int(QDialog::Accepted);
    };
    ui().sbStruct->click();
    EXPECT_EQ(dialogs.last(), "QVN Enter Multi Line Msg Struct");
    EXPECT_EQ(ui().ebStruct->text(), "MSH,PID");
}

// One update of the tree for the whole expansion; W2-01's bench measures the 10,403-node profile.
TEST_F(MainStructureTest, ExpandAndCollapseTakeOneBulkUpdate) {
    struct Counter : QvTreeObserver {
        int batches = 0;
        int changes = 0;
        void beginBatch() override { ++batches; }
        void nodeChanged(QvTreeNode*) override { ++changes; }
    } counter;
    // About a thousand nodes: the sample with copies of its PID.
    select(at("PID"));
    while (tree().count() < 1000)
        program->StructurePart().tbCloneClick();
    tree().addObserver(&counter);
    program->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.window.get()));
    view()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view());
    for (QAction* action : {ui().Expand, ui().Collapse}) {
        SCOPED_TRACE(action->text().toStdString());
        counter.batches = 0;
        QElapsedTimer timer;
        timer.start();
        action->trigger();
        std::cout << action->text().toStdString() << " of " << tree().count() << " nodes: " << timer.elapsed() << " ms\n";
        EXPECT_EQ(counter.batches, 1);
        bool all = true;
        tree().forEach([&](QvTreeNode* n) { all = all && (!n->hasChildren() || n->isExpanded() == (action == ui().Expand)); });
        EXPECT_TRUE(all);
        EXPECT_FALSE(program->TreePart().ExpandingAll);
    }
    tree().removeObserver(&counter);
}

// ---- batch selection --------------------------------------------------------------------------------------

TEST_F(MainStructureTest, CtrlClickingASecondNodeEntersBatchMode) {
    click(at("PID.3"));
    ASSERT_FALSE(program->BatchSelection);
    ASSERT_TRUE(ui().ckNORep->isHidden());
    click(at("PID.5"), Qt::ControlModifier);
    EXPECT_TRUE(program->BatchSelection);
    EXPECT_TRUE(program.prompter.events().contains("status 0: Batch Selection Mode"));
    EXPECT_FALSE(ui().ebName->isEnabled());
    for (QCheckBox* box : {ui().ckNORep, ui().ckNOFV, ui().ckNOUse})
        EXPECT_FALSE(box->isHidden()) << box->objectName().toStdString();
    EXPECT_EQ(ui().cbOT->currentIndex(), -1);
    EXPECT_TRUE(ui().ebLen->text().isEmpty());
}

TEST_F(MainStructureTest, NotRepeatableChangesOnlyTheFieldsAndEndsTheMode) {
    element(at("PID.3")).SetRepeatable(true);
    element(at("PID.5")).SetRepeatable(true);
    element(at("PID")).SetRepeatable(true);
    batchOf({"PID.3", "PID.5", "PID"});
    ui().ckNORep->click();
    EXPECT_FALSE(element(at("PID.3")).Repeatable());
    EXPECT_FALSE(element(at("PID.5")).Repeatable());
    EXPECT_TRUE(element(at("PID")).Repeatable());
    EXPECT_FALSE(program->BatchSelection);
    EXPECT_TRUE(ui().ckNORep->isHidden());
    EXPECT_EQ(tree().selectionCount(), 1);
    EXPECT_TRUE(ui().ebName->isEnabled());
}

TEST_F(MainStructureTest, ALengthOfZeroIsRefusedAloneAndWithAnotherValue) {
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
        ui().ebRef->setText(c.reference);
        ui().ebLen->setText("0");
        ui().ebLen->setFocus();
        QTest::keyClick(ui().ebLen, Qt::Key_Return);
        EXPECT_EQ(program.prompter.messages(), QStringList{c.message});
        EXPECT_TRUE(program->BatchSelection);
        EXPECT_EQ(element(at("PID.3")).Reference(), "");
        program->LeaveBatchSelection();
    }
}

TEST_F(MainStructureTest, EnterInTheReferenceAppliesItToEverySelectedElement) {
    batchOf({"PID.3", "PID.5", "PID"});
    ui().ebRef->setFocus();
    QTest::keyClicks(ui().ebRef, "R-7");
    EXPECT_EQ(element(at("PID")).Reference(), "") << "typing writes nothing in batch mode";
    QTest::keyClick(ui().ebRef, Qt::Key_Return);
    for (const char* path : {"PID.3", "PID.5", "PID"})
        EXPECT_EQ(element(at(path)).Reference(), "R-7") << path;
    EXPECT_FALSE(program->BatchSelection);
}

TEST_F(MainStructureTest, UsageNSKeepsTheCardinality) {
    element(at("PID.3")).SetRepeatable(true);
    element(at("PID.3")).SetQuantity(4);
    batchOf({"PID.3", "PID.5"});
    const int ns = ui().cbOT->findData(int(meNotUsed));
    ASSERT_GE(ns, 0);
    ui().cbOT->setCurrentIndex(ns);
    Q_EMIT ui().cbOT->activated(ns);
    EXPECT_EQ(element(at("PID.3")).Optionality(), meNotUsed);
    EXPECT_EQ(element(at("PID.3")).Quantity(), 4);
    EXPECT_FALSE(program->BatchSelection);
}

TEST_F(MainStructureTest, ACompositeTypeReplacesTheFieldOnlyAndTheOtherValuesFollow) {
    batchOf({"PID.3.1", "PID.5"});
    ui().ebRef->setText("R-9");
    const int ce = ui().cbDT->findText("CE");
    ASSERT_GE(ce, 0);
    ui().cbDT->setCurrentIndex(ce);
    Q_EMIT ui().cbDT->activated(ce);
    QvTreeNode* field = at("PID.5");
    EXPECT_EQ(element(field).DataType(), "CE");
    EXPECT_GT(field->childCount(), 0);
    EXPECT_EQ(element(field).Reference(), "R-9");
    EXPECT_EQ(element(at("PID.3.1")).DataType(), "ST");
    EXPECT_EQ(element(at("PID.3.1")).Reference(), "R-9");
    EXPECT_FALSE(program->BatchSelection);
}

TEST_F(MainStructureTest, AnInvalidPatternAnsweredNoKeepsTheMode) {
    batchOf({"PID.3.1", "PID.5"});
    program.prompter.setDefaultAnswer(QvPrompter::Answer::No);
    ui().leRegex->setText("(open");
    ui().leRegex->setFocus();
    QTest::keyClick(ui().leRegex, Qt::Key_Return);
    EXPECT_EQ(program.prompter.messages(), QStringList{"Invalid Regex Match Pattern.  Continue anyway?"});
    EXPECT_TRUE(program->BatchSelection);
    EXPECT_NE(static_cast<TMEField&>(element(at("PID.5"))).ValueSource().VSRegExp(), "(open");
}

TEST_F(MainStructureTest, ClosingLeavesBatchModeFirst) {
    batchOf({"PID.3", "PID.5"});
    program->CloseDocExecute();
    EXPECT_FALSE(program->BatchSelection);
    EXPECT_TRUE(program->DocClosed);
    EXPECT_TRUE(tree().isEmpty());
}

// ---- checks -------------------------------------------------------------------------------------------------

TEST_F(MainStructureTest, LengthFindingsFillTheDiscrepancyListOnlyAfterYes) {
    // A field shorter than its components: one finding.
    QvTreeNode* pid3 = at("PID.3");
    element(pid3).SetStoredLength(2);
    QvFindingList& list = QvEngine::context().DiscrepancyList;
    list.clear();
    list.add(QStringLiteral("kept=Error: from before"));
    select(pid3);
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    program->StructurePart().muStructLen->trigger();
    ASSERT_TRUE(program.prompter.messages().contains("Length inconsistencies discovered. Review/Remediate?"));
    EXPECT_EQ(list.lines(), QStringList{"kept=Error: from before"});

    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    program->StructurePart().muStructLen->trigger();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_FALSE(list.lines().contains("kept=Error: from before"));
    EXPECT_TRUE(list.line(0).startsWith("Specified Length=Error: ")) << list.line(0).toStdString();
    EXPECT_TRUE(program->RemedList()->isVisible());
}

TEST_F(MainStructureTest, CondensedViewHidesNotSupportedBranchesAndKeepsTheSelection) {
    QvTreeNode* pd1 = at("PD1");
    QvTreeNode* pv1 = at("PV1");
    SetOptionalityDirect(element(pd1), meNotUsed);
    SetOptionalityDirect(element(pv1), meWithdrawn);
    select(at("PID.5"));
    ui().aCondTree->trigger();
    ASSERT_TRUE(condensed());
    EXPECT_FALSE(ui().tvNoNS->isHidden());
    EXPECT_TRUE(ui().tvMsg->isHidden());
    EXPECT_FALSE(ui().cbDT->isEnabled());
    EXPECT_FALSE(ui().rgConf->isEnabled());
    EXPECT_EQ(ui().tvNoNS->palette().color(QPalette::Base), QColor(0xC0, 0xDC, 0xC0));
    auto* condensedModel = qobject_cast<QvCondensedTreeModel*>(ui().tvNoNS->model());
    ASSERT_TRUE(condensedModel);
    EXPECT_FALSE(condensedModel->indexOf(pd1).isValid());
    EXPECT_FALSE(condensedModel->indexOf(pd1->firstChild()).isValid());
    EXPECT_TRUE(condensedModel->indexOf(pv1).isValid());
    EXPECT_EQ(QvCondensedTreeModel::nodeAt(ui().tvNoNS->currentIndex()), at("PID.5"));

    // Selecting in the condensed tree selects the profile tree's node; hiding keeps it.
    const QModelIndex field = condensedModel->indexOf(at("PID.7"));
    ASSERT_TRUE(field.isValid());
    ui().tvNoNS->setCurrentIndex(field);
    EXPECT_EQ(tree().selected(), at("PID.7"));
    EXPECT_EQ(ui().ebName->text(), element(at("PID.7")).Name());
    ui().aCondTree->trigger();
    EXPECT_FALSE(condensed());
    EXPECT_EQ(tree().selected(), at("PID.7"));
    EXPECT_TRUE(ui().tvNoNS->isHidden());
    EXPECT_FALSE(ui().tvMsg->isHidden());
    EXPECT_TRUE(ui().cbDT->isEnabled());
    EXPECT_TRUE(ui().rgConf->isEnabled());
}

TEST_F(MainStructureTest, ClosingWithTheCondensedViewShownFreesEachElementOnce) {
    ui().aCondTree->trigger();
    ASSERT_TRUE(condensed());
    program->CloseDocExecute();
    EXPECT_FALSE(condensed());
    EXPECT_EQ(ui().tvNoNS->model(), nullptr);
    EXPECT_TRUE(tree().isEmpty());
}

TEST_F(MainStructureTest, QueryMessageToggleOnAResponseProfile) {
    TMsgStats& header = *program->CurrentHeader();
    header.QueryStatus = mQResp;
    header.QueryMode = mqmRT;
    ui().ckQryMsg->setChecked(true);
    ui().ckQryMsg->click();
    EXPECT_EQ(header.QueryStatus, mQNon);
    EXPECT_EQ(header.QueryMode, mqmNA);
    ui().ckQryMsg->click();
    EXPECT_EQ(header.QueryStatus, mQ);
    EXPECT_TRUE(ui().tbSave->isEnabled());
}

}  // namespace
