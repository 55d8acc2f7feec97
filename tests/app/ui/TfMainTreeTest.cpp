// The main window's profile tree and element details with the shipped sample profile: what the
// editors show for each kind of node, batch mode, a drop kept as an edit, page switching, and the
// details after the document commands.
#include "StartedProgram.h"

#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"

#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvTreePart.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "model/element/TMEField.h"
#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProfileTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sample = program.showAndOpenShippedSample();
        ASSERT_FALSE(sample.isEmpty());
        ASSERT_FALSE(tree().isEmpty());
    }

    QvTree& tree() const { return program->Document().MsgTree; }
    QvProfileTreeView* view() const { return program->ui.tvMsg; }
    QvTreeItemModel* model() const { return qobject_cast<QvTreeItemModel*>(view()->model()); }
    // By segment-relative path ("PID.3.4.1"); a group by its name.
    QvTreeNode* at(const QString& path) const { return profileNodeAt(tree(), path); }
    // The centre of a part of the node's row, the row made visible first.
    QPoint centreOf(QvTreeNode* node, QvTreeHit part) const {
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = model()->indexOf(node);
        view()->scrollTo(index);
        const QRect r = view()->partRect(index, part);
        EXPECT_TRUE(r.isValid()) << node->text().toStdString();
        return r.center();
    }
    void click(QvTreeNode* node) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, centreOf(node, QvTreeHit::Label)); }
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        program->ShowElementDetails(node);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString sample;
};

TEST_F(ProfileTreeTest, OpeningShowsTheFirstNode) {
    EXPECT_EQ(program->CurrentNode.get(), tree().first());
    EXPECT_EQ(program->ui.ebName->text(), "MSH");
    EXPECT_EQ(program->ui.cbET->currentText(), "Segment");
    EXPECT_FALSE(program->EditorsFilling);
    // The data type box carries each type's record.
    ASSERT_GT(program->ui.cbDT->count(), 0);
    const std::shared_ptr<const TDataTypes> record = program->ElementPanel().dataTypeAt(program->ui.cbDT->findText("CX"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->DT, "CX");
}

TEST_F(ProfileTreeTest, ClickingANodeShowsItsElement) {
    struct Case {
        const char* node;
        const char* name;
        const char* kind;
        const char* usage;
        const char* dataType;
        const char* length;
        const char* table;
        QList<QWidget*> enabled;
        QList<QWidget*> disabled;
    };
    const Ui::fMain& u = program->ui;
    const Case cases[] = {
        // The tree's first node, MSH, is its root: absolute index 0.
        {"MSH", "MSH", "Segment", "Required", "", "0", "", {u.ebName, u.ebDesc, u.cbOT, u.ebRef, u.memImp},
         {u.cbET, u.cbDT, u.ebLen, u.ebTable, u.ebItem, u.ckFV, u.ebExample, u.leRegex, u.memPred, u.seQuant}},
        {"PROCEDURE", "PROCEDURE", "SegGroup", "Required", "", "0", "", {u.ebName, u.seQuant, u.seQuantMin, u.ckRep},
         {u.cbDT, u.ebLen, u.ebTable, u.ebItem, u.ebExample, u.ckUse}},
        {"PID", "PID", "Segment", "Required", "", "0", "", {u.ebName, u.ckRep},
         {u.cbDT, u.ebItem, u.seQuant, u.ebExample, u.ckUse}},
        // With "AutoAdjMaxLen" on (as at a first start) a composite shows the sum of its parts.
        {"PID.3", "Patient Identifier List", "Field", "Required", "CX", "1904", "",
         {u.cbDT, u.ebLen, u.ebTable, u.ebItem, u.ckRep, u.seQuant},
         {u.ebExample, u.leRegex, u.memPred, u.ckFV, u.ckUse, u.cbET}},
        {"PID.3.1", "ID Number", "Component", "Required", "ST", "15", "", {u.cbDT, u.ebExample, u.leRegex},
         {u.ckRep, u.ebItem, u.ckFV, u.ckUse}},
        {"PID.3.4.1", "Namespace ID", "SubComponent", "Optional", "IS", "20", "0300",
         {u.cbDT, u.ebTable, u.ebExample, u.leRegex, u.ckUse}, {u.ckRep, u.ebItem, u.memPred}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        QvTreeNode* node = at(c.node);
        ASSERT_TRUE(node);
        click(node);
        EXPECT_EQ(tree().selected(), node);
        EXPECT_EQ(program->CurrentNode.get(), node);
        EXPECT_EQ(u.ebName->text(), c.name);
        EXPECT_EQ(u.cbET->currentText(), c.kind);
        EXPECT_EQ(u.cbOT->currentText(), c.usage);
        EXPECT_EQ(u.cbDT->currentText(), c.dataType);
        EXPECT_EQ(u.ebLen->text(), c.length);
        EXPECT_EQ(u.ebTable->text(), c.table);
        for (QWidget* w : c.enabled)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : c.disabled)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    // A required component without an example asks for one; the label says so.
    click(at("PID.3.1"));
    EXPECT_TRUE(u.stExVal->font().bold());
    click(at("PID.3.4.1"));
    EXPECT_FALSE(u.stExVal->font().bold());
}

TEST_F(ProfileTreeTest, InBatchModeAClickChangesNoEditor) {
    click(at("PID.3"));
    // Ctrl-clicks: a second node enters the mode (the batch boxes are emptied), a third is only
    // recorded; a click that leaves one node selected would end the mode.
    const auto ctrlClick = [&](const QString& path) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(at(path), QvTreeHit::Label));
    };
    ctrlClick("PID.5");
    ASSERT_TRUE(program->EditPart().BatchSelection);
    ctrlClick("PID.3.4.1");
    // PID-5 was shown by its own click, just before the mode began.
    EXPECT_EQ(program->ui.ebName->text(), "Patient Name");
    EXPECT_EQ(program->ui.cbDT->currentText(), "");
    EXPECT_EQ(program->CurrentNode.get(), at("PID.3.4.1"));
    EXPECT_TRUE(program->EditorsFilling) << "the editors collect batch values";
    EXPECT_TRUE(program->EditPart().BatchSelection);
}

// The tree part's drop as the window keeps it: an edit of the profile, offered for saving.
TEST_F(ProfileTreeTest, AMovingDropIsKeptAsAnEdit) {
    QvTreeNode* moved = at("PID.5");
    QvTreeNode* target = at("PID.3");
    select(moved);
    ASSERT_FALSE(program->ui.tbSave->isEnabled());
    program->TreePart().tvMsgDragDrop(centreOf(target, QvTreeHit::Icon), view());
    EXPECT_EQ(moved->nextSibling(), target);
    EXPECT_EQ(program->ui.ebStruct->text(), StructureTextFromTree(tree().first()));
    EXPECT_TRUE(program->Document().ProfileModified);
    EXPECT_TRUE(program->ui.tbSave->isEnabled()) << "not lost at close";
    EXPECT_EQ(program->CurrentNode.get(), moved);
}

TEST_F(ProfileTreeTest, LeavingTheTableConstraintTabCanBeRefused) {
    QTabWidget* pc1 = program->ui.pc1;
    QWidget* tableConstraint = program->LibrariesPart().tableConstraintPage();
    pc1->setTabVisible(pc1->indexOf(tableConstraint), true);
    pc1->setCurrentWidget(tableConstraint);
    program.prompter.clear();
    program.prompter.queueAnswer(QvPrompter::Answer::No);
    pc1->setCurrentWidget(program->ui.tsDef);
    EXPECT_EQ(program.prompter.messages(), QStringList{"Abandon changes from this table constraint session?"});
    EXPECT_EQ(pc1->currentWidget(), tableConstraint);

    program.prompter.queueAnswer(QvPrompter::Answer::Yes);
    pc1->setCurrentWidget(program->ui.tsDef);
    EXPECT_EQ(pc1->currentWidget(), program->ui.tsDef);
}

TEST_F(ProfileTreeTest, TheGenerationTabBringsItsMenuAndServerPort) {
    QTabWidget* pc1 = program->ui.pc1;
    program->Settings().DefValPort = "2575";
    program->SendingPart().MsgGenTab().ui.leSPRT->clear();
    pc1->setTabVisible(pc1->indexOf(&program->SendingPart().MsgGenTab()), true);
    pc1->setCurrentWidget(&program->SendingPart().MsgGenTab());
    EXPECT_TRUE(program->ui.MMain->actions().contains(program->SendingPart().mMsgGen()->menuAction()));
    EXPECT_TRUE(program->ui.ControlBar1->isHidden());
    EXPECT_EQ(program->SendingPart().MsgGenTab().ui.leSPRT->text(), "2575");

    pc1->setCurrentWidget(program->ui.tsDef);
    EXPECT_FALSE(program->ui.MMain->actions().contains(program->SendingPart().mMsgGen()->menuAction()));
    EXPECT_FALSE(program->ui.ControlBar1->isHidden());

    // A port already given stays.
    program->SendingPart().MsgGenTab().ui.leSPRT->setText("3000");
    pc1->setCurrentWidget(&program->SendingPart().MsgGenTab());
    EXPECT_EQ(program->SendingPart().MsgGenTab().ui.leSPRT->text(), "3000");
}

TEST_F(ProfileTreeTest, SaveAndOpenShowTheNodeNewAndCloseEmptyTheEditors) {
    click(at("PID.3.1"));
    program->ElementPanel().clear();
    ASSERT_TRUE(program->SaveCurrentProfile());
    EXPECT_EQ(program->ui.ebName->text(), "ID Number") << "the save shows the selected node";

    program->ElementPanel().clear();
    program->OpenDocExecute();
    EXPECT_EQ(program->ui.ebName->text(), "MSH") << "the open shows the first node";

    auto expectEmpty = [&] {
        const Ui::fMain& u = program->ui;
        for (QLineEdit* edit : {u.ebName, u.ebDesc, u.ebTable, u.ebExample, u.ebRef, u.ebItem, u.leRegex, u.ebDLink})
            EXPECT_EQ(edit->text(), "") << edit->objectName().toStdString();
        for (QComboBox* box : {u.cbET, u.cbOT, u.cbDT})
            EXPECT_EQ(box->currentText(), "") << box->objectName().toStdString();
        for (QPlainTextEdit* memo : {u.memImp, u.memHL7, u.memPred})
            EXPECT_EQ(memo->toPlainText(), "") << memo->objectName().toStdString();
        EXPECT_TRUE(u.stBogusTable->isHidden());
        EXPECT_FALSE(u.stExVal->font().bold());
    };
    click(at("PID.3.4.1"));
    program->NewDocExecute();
    expectEmpty();

    program->OpenDocExecute();
    click(at("PID.3.1"));
    program->CloseDocExecute();
    expectEmpty();
}

TEST_F(ProfileTreeTest, TheCaptionNamesTheProgramOnce) {
    EXPECT_EQ(program->windowTitle(), "Quorvane - ADT_A01 Sample");
    // A desktop appends the application's display name to a title that does not end with it;
    // none is set, so the title is shown as it stands.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("probe");
    const bool noDisplayName = QGuiApplication::applicationDisplayName() == "probe";
    QCoreApplication::setApplicationName(name);
    EXPECT_TRUE(noDisplayName);
    EXPECT_EQ(name, "Quorvane");
}

}  // namespace
