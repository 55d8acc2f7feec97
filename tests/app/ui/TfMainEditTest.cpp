// The main window's element editors and add windows on the shipped sample profile: a change typed
// into an editor is kept as a change of the profile (Save offered, closing asks), and the add
// windows insert what they are given.
#include "StartedProgram.h"

#include "editor/ui/TfAddElem.h"
#include "editor/ui/TfAddFld.h"
#include "editor/ui/TfAddGrp.h"
#include "engine/profile/QvValueIndex.h"
#include "libraries/QvActiveLibraries.h"
#include "model/library/LibraryRecords.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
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
    program->ui.addRep->trigger();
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

    program.prompter.clear();
    select(at("PID.3.1"));
    program->ui.addRep->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Repetitions are only valid only for Groups, Segs and Fields"});
}

TEST_F(MainEditTest, AddSegmentWindowInsertsTheTypedSegmentAfterTheSelection) {
    program->ui.AddSeg->trigger();
    ASSERT_TRUE(program->addElem_);
    TfAddElem* dialog = program->addElem_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Segment");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    program->ui.AddSeg->trigger();
    EXPECT_EQ(program->addElem_, dialog);
    EXPECT_EQ(program->findChildren<TfAddElem*>().size(), 1);
    EXPECT_FALSE(dialog->ui.sbSegLkUp->isEnabled());

    QvTreeNode* pv1 = at("PV1");
    select(pv1);
    EXPECT_EQ(dialog->ui.ebSelNode->text(), pv1->text());
    QTest::keyClicks(dialog->ui.ebSeg, "pv2");
    EXPECT_EQ(dialog->ui.ebSeg->text(), "PV2");
    EXPECT_FALSE(dialog->ui.ebDesc->text().isEmpty());
    EXPECT_FALSE(dialog->ui.ebDesc->isEnabled());
    const QString description = dialog->ui.ebDesc->text();

    dialog->ui.rgInsAfter->setChecked(true);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    QvTreeNode* added = pv1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "PV2");
    EXPECT_EQ(TMsgElement::Of(added)->Description(), description);
    EXPECT_EQ(tree().selected(), added);
    EXPECT_EQ(program->CurrentNode.get(), added);
    EXPECT_TRUE(program->ui.ebStruct->text().contains("PV1,PV2")) << program->ui.ebStruct->text().toStdString();
    EXPECT_EQ(dialog->ui.cbOT->currentIndex(), -1);
    EXPECT_TRUE(dialog->ui.ebSeg->text().isEmpty());
    EXPECT_TRUE(dialog->ui.ebDesc->isEnabled());
}

TEST_F(MainEditTest, AddFieldWindowInsertsAFieldOfTheChosenType) {
    program->ui.addFld->trigger();
    ASSERT_TRUE(program->addFld_);
    TfAddFld* dialog = program->addFld_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Field");
    QvTreeNode* evn1 = at("EVN.1");
    select(evn1);
    EXPECT_EQ(dialog->ui.ebSelNode->text(), evn1->text());
    dialog->ui.ebFld->setText("Extra");
    const int st = dialog->ui.cbDT->findText("ST");
    ASSERT_GE(st, 0);
    dialog->ui.cbDT->setCurrentIndex(st);
    dialog->cbDTChange(st);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    QvTreeNode* added = evn1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "Extra");
    EXPECT_EQ(TMsgElement::Of(added)->DataType(), "ST");
    EXPECT_EQ(dialog->ui.ebSelNode->text(), added->text());
    EXPECT_TRUE(dialog->ui.ebFld->text().isEmpty());
}

TEST_F(MainEditTest, AddGroupWindowWrapsTheChosenRun) {
    QvTreeNode* evn = at("EVN");
    select(evn);
    program->ui.addGRP->trigger();
    ASSERT_TRUE(program->addGrp_);
    TfAddGrp* dialog = program->addGrp_;
    EXPECT_EQ(dialog->windowTitle(), "QVN Add Seg Group");
    EXPECT_EQ(dialog->ui.ebFirst->text(), evn->text());
    QvTreeNode* pid = at("PID");
    dialog->ui.ebLast->setFocus();
    select(pid);
    EXPECT_EQ(dialog->ui.ebLast->text(), pid->text());
    dialog->ui.ckRep->setChecked(true);
    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    ASSERT_TRUE(evn->parent());
    EXPECT_EQ(evn->parent(), pid->parent());
    EXPECT_EQ(TMsgElement::Of(evn->parent())->Kind(), meGrp);
    EXPECT_TRUE(dialog->ui.ebFirst->text().isEmpty());
}

TEST_F(MainEditTest, AddCommandsRefuseInTheCondensedViewAndWithoutALibrary) {
    program->CondensedTreeView = true;
    for (QAction* command : {program->ui.AddSeg, program->ui.addFld, program->ui.addGRP}) {
        SCOPED_TRACE(command->objectName().toStdString());
        program.prompter.clear();
        command->trigger();
        EXPECT_EQ(program.prompter.messages(), QStringList{"Option not available with condensed message tree view"});
    }
    EXPECT_FALSE(program->addElem_ || program->addFld_ || program->addGrp_);
    program->CondensedTreeView = false;

    QStringList& libraries = QvActiveLibraries::program().ActiveLibraryList;
    const QStringList kept = libraries;
    libraries = QStringList{"/nonexistent/gone.mcf=x"};
    program.prompter.clear();
    program->ui.AddSeg->trigger();
    libraries = kept;
    EXPECT_FALSE(program->addElem_);
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"\"/nonexistent/gone.mcf\" Segment library does not exist.\r\r            Select new segment librarie(s)"});
    EXPECT_EQ(program.prompter.beeps(), 1);
}
TEST_F(MainEditTest, AddFieldAndGroupWindowsKeepTheirPlacementTheSegmentWindowItsSize) {
    struct Row {
        QAction* command;
        std::function<QDialog*()> window;
        const char* section;
        bool position;
    };
    const Row rows[] = {
        {program->ui.addFld, [this] { return static_cast<QDialog*>(program->addFld_.data()); }, "fAddFld", true},
        {program->ui.addGRP, [this] { return static_cast<QDialog*>(program->addGrp_.data()); }, "fAddGrp", true},
        {program->ui.AddSeg, [this] { return static_cast<QDialog*>(program->addElem_.data()); }, "fAddElem", false},
    };
    select(at("PID"));
    for (const Row& row : rows) {
        row.command->trigger();
        QDialog* window = row.window();
        ASSERT_TRUE(window) << row.section;
        window->move(123, 145);
        const int width = window->width() + 41;
        window->resize(width, window->height() + 23);
        window->close();
        QApplication::processEvents();
        QvIniFile ini(folder.iniFile());
        EXPECT_EQ(ini.readInteger(row.section, "Width", 0), width) << row.section;
        EXPECT_EQ(ini.valueExists(row.section, "Left"), row.position) << row.section;
        if (!row.position)
            continue;
        EXPECT_EQ(ini.readInteger(row.section, "Left", 0), 123);
        EXPECT_EQ(ini.readInteger(row.section, "Top", 0), 145);
        ini.writeInteger(row.section, "Left", 61);
        ini.writeInteger(row.section, "Top", 72);
        delete row.window();  // unless closing freed it already
        row.command->trigger();
        ASSERT_TRUE(row.window());
        EXPECT_EQ(row.window()->pos(), QPoint(61, 72)) << row.section;
        row.window()->close();
    }
}

TEST_F(MainEditTest, OtherSegmentLibraryIsChosenThroughTheFileChooserAndReverted) {
    const QStringList& active = QvActiveLibraries::program().ActiveLibraryList;
    ASSERT_FALSE(active.isEmpty());
    const QString other = QvLibraryFiles::libraryLinePath(active.first());
    QList<TfMain::FileDialogRequest> asked;
    program->FileDialog = [&](const TfMain::FileDialogRequest& request) {
        asked << request;
        return other;
    };
    program->ui.AddSeg->trigger();
    TfAddElem* dialog = program->addElem_;
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->ui.sbOth, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().filter, "QVN Segment Lib (*.mcf)");
    EXPECT_EQ(dialog->ui.cbAS->count(), 1);
    EXPECT_EQ(dialog->ui.cbAS->currentText(), QFileInfo(other).fileName());
    EXPECT_EQ(dialog->ui.sbOth->text(), "Revert to active libs");

    select(at("PV1"));
    QTest::keyClicks(dialog->ui.ebSeg, "pv2");
    EXPECT_FALSE(dialog->ui.ebDesc->text().isEmpty());  // found in the chosen library

    QTest::mouseClick(dialog->ui.sbOth, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(dialog->ui.cbAS->count(), active.size());
    EXPECT_EQ(dialog->ui.sbOth->text(), "Use other lib");
}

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
    dialog->FileDialog = [&](const QString& folderAsked) {
        chooserFolders << folderAsked;
        return substitute;
    };
    dialog->show();
    QTest::mouseClick(dialog->ui.sbLib, Qt::LeftButton);
    EXPECT_EQ(chooserFolders.size(), 1);
    EXPECT_EQ(dialog->ui.sbLib->text(), "Revert to active Lib");
    EXPECT_EQ(dialog->ui.stLib->text(), "substitute.mdf");

    QvTreeNode* evn1 = at("EVN.1");
    tree().setSelected(evn1);
    dialog->offerNode(evn1);
    dialog->ui.ebFld->setText("Substituted");
    const int cx = dialog->ui.cbDT->findText("CX");
    ASSERT_GE(cx, 0);
    dialog->ui.cbDT->setCurrentIndex(cx);
    program.prompter.clear();
    dialog->cbDTChange(cx);
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"The selected data type \"CX\" from substitute data type lib \"substitute.mdf\"\r"
                          "is not available in the active profile data type lib \"" +
                          QFileInfo(activeFile).fileName() + "\". \r\rTherefore a field of this data type should not be added."});
    EXPECT_EQ(program.prompter.beeps(), 1);

    QTest::mouseClick(dialog->ui.bbOK, Qt::LeftButton);
    QvTreeNode* added = evn1->nextSibling();
    ASSERT_TRUE(added);
    EXPECT_EQ(TMsgElement::Of(added)->Name(), "Substituted");
    EXPECT_EQ(TMsgElement::Of(added)->DataType(), "CX");
    EXPECT_GT(added->childCount(), 0);
    EXPECT_EQ(state.ActiveDatatypeFile, activeFile);
    EXPECT_EQ(dialog->substituteLibrary(), substitute);

    QTest::mouseClick(dialog->ui.sbLib, Qt::LeftButton);
    EXPECT_EQ(dialog->ui.sbLib->text(), "Use another Lib");
    EXPECT_EQ(dialog->ui.cbDT->findText("CX"), -1);
    dialog->close();
}

}  // namespace
