// The main window's element editors and add windows on the shipped sample profile: a change typed
// into an editor is kept as a change of the profile (Save offered, closing asks), and the add
// windows insert what they are given.
#include "StartedProgram.h"

#include "editor/ui/QvAddPart.h"
#include "editor/ui/TfAddFld.h"
#include "engine/profile/QvValueIndex.h"
#include "libraries/QvActiveLibraries.h"
#include "model/library/LibraryRecords.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        sample = program.showAndOpenShippedSample();
        ASSERT_FALSE(sample.isEmpty());
        ASSERT_FALSE(tree().isEmpty());
        ASSERT_FALSE(program->ui.tbSave->isEnabled());
    }

    QvTree& tree() const { return program->Document().MsgTree; }
    QvTreeNode* at(const QString& path) const {
        QvTreeNode* node = FindNodeByElementPath(path, tree());
        EXPECT_TRUE(node) << path.toStdString();
        return node;
    }
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        program->ShowElementDetails(node);
    }
    // Types into the box as a user does, without entering it first (no enter handler runs).
    static void type(QLineEdit* box, const QString& text) {
        box->setCursorPosition(box->text().size());
        QTest::keyClicks(box, text);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString sample;
};

// Clearing the name and typing "zev" without pressing Enter is expected to change both the element
// and the tree node at once. The expected "ZEV" shows the name is stored upper-cased.
TEST_F(MainEditTest, ARenameAloneOffersSaveAndClosingAsks) {
    QvTreeNode* evn = at("EVN");
    select(evn);
    QLineEdit* name = program->ui.ebName;
    name->selectAll();
    name->del();
    type(name, "zev");
    EXPECT_EQ(TMsgElement::Of(evn)->Name(), "ZEV");
    EXPECT_EQ(evn->text(), "ZEV");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->Document().ProfileModified);

    // The prompter is cleared so its messages hold only the close question. Cancel is queued so
    // the close stops at that question.
    program.prompter.clear();
    program.prompter.queueAnswer(QvPrompter::Answer::Cancel);
    program->CloseDocExecute();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Save specification before closing?"});
}

// ---- the add windows ------------------------------------------------------------------------------------

TEST_F(MainEditTest, AddRepeatFieldReplicatesTheSelectedField) {
    QvTreeNode* pid3 = at("PID.3");
    select(pid3);
    const int children = pid3->childCount();
    program->AddPart().addRep->trigger();
    // The repetition is expected directly after the original, as its next sibling, and it becomes
    // the selection.
    QvTreeNode* made = pid3->nextSibling();
    ASSERT_TRUE(made);
    EXPECT_EQ(TMsgElement::Of(made)->Name(), TMsgElement::Of(pid3)->Name());
    EXPECT_TRUE(TMsgElement::Of(made)->IsRep());
    EXPECT_EQ(made->childCount(), children);
    EXPECT_EQ(tree().selected(), made);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->Document().ProfileModified);
    EXPECT_EQ(program->findChild<QWidget*>("tbReplicate")->toolTip(),
              "Copy selected field and add as a repeating field to profile");

    // PID.3.1 is a level below the field, so replicating it is refused with a message instead of
    // adding a node.
    program.prompter.clear();
    select(at("PID.3.1"));
    program->AddPart().addRep->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Repetitions are only valid only for Groups, Segs and Fields"});
}

// The dialog is built over the live tree with records lacking CX, standing in for the profile's
// library. A copy of the active file serves as the substitute library, which still has CX.
TEST_F(MainEditTest, SubstituteDataTypeLibraryWarnsOfTypesTheActiveOneLacksAndStillAdds) {
    const QvActiveLibraries& state = QvActiveLibraries::program();
    const QString activeFile = state.ActiveDatatypeFile;
    const QString substitute = folder.path() + "substitute.mdf";
    ASSERT_TRUE(QFile::copy(activeFile, substitute));
    // The profile's library as one that lacks CX: the substitute has it.
    QList<std::shared_ptr<const TDataTypes>> lacking;
    for (const auto& record : state.DatatypeRecords)
        if (record->DT != "CX")
            lacking << record;
    ASSERT_LT(lacking.size(), state.DatatypeRecords.size());
    auto* dialog = new TfAddFld(program.window.get(), tree(), lacking, activeFile, QFileInfo(activeFile).path() + "/",
                                0, false);
    QStringList chooserFolders;
    // The chooser is replaced so the sbLib click gets the substitute without a real file dialog.
    // The folders it is asked for are recorded to count the calls.
    dialog->FileDialog = [&](const QString& folderAsked) {
        chooserFolders << folderAsked;
        return substitute;
    };
    dialog->show();
    // One click asks for a file once. The button then offers the revert, and stLib shows the
    // substitute's file name.
    QTest::mouseClick(dialog->ui.sbLib, Qt::LeftButton);
    EXPECT_EQ(chooserFolders.size(), 1);
    EXPECT_EQ(dialog->ui.sbLib->text(), "Revert to active Lib");
    EXPECT_EQ(dialog->ui.stLib->text(), "substitute.mdf");

    QvTreeNode* evn1 = at("EVN.1");
    tree().setSelected(evn1);
    // EVN.1 is offered as the place to add, so the new field is expected as its next sibling.
    dialog->offerNode(evn1);
    dialog->ui.ebFld->setText("Substituted");
    const int cx = dialog->ui.cbDT->findText("CX");
    ASSERT_GE(cx, 0);
    dialog->ui.cbDT->setCurrentIndex(cx);
    program.prompter.clear();
    // Choosing CX from the substitute warns once with a beep. The message names both libraries and
    // breaks its lines with \r.
    dialog->cbDTChange(cx);
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"The selected data type \"CX\" from substitute data type lib \"substitute.mdf\"\r"
                          "is not available in the active profile data type lib \"" +
                          QFileInfo(activeFile).fileName() + "\". \r\rTherefore a field of this data type should not be added."});
    EXPECT_EQ(program.prompter.beeps(), 1);

    // OK still adds the field with type CX and its components, while the program's
    // ActiveDatatypeFile stays as it was.
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    QvTreeNode* added = evn1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "Substituted");
    EXPECT_EQ(TMsgElement::Of(added)->DataType(), "CX");
    EXPECT_GT(added->childCount(), 0);
    EXPECT_EQ(state.ActiveDatatypeFile, activeFile);
    EXPECT_EQ(dialog->substituteLibrary(), substitute);

    // A second click reverts to the lacking records, so CX is no longer offered.
    QTest::mouseClick(dialog->ui.sbLib, Qt::LeftButton);
    EXPECT_EQ(dialog->ui.sbLib->text(), "Use another Lib");
    EXPECT_EQ(dialog->ui.cbDT->findText("CX"), -1);
    dialog->close();
}

}  // namespace
