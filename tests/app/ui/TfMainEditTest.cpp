// The main window's element editors on the shipped sample profile: a change typed into an editor
// reaches the element and is kept as a change of the profile.
#include "StartedProgram.h"

#include "editor/ui/QvAddPart.h"
#include "editor/ui/TfAddFld.h"
#include "engine/profile/QvValueIndex.h"
#include "libraries/QvActiveLibraries.h"
#include "model/library/LibraryRecords.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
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

TEST_F(MainEditTest, DescriptionBoxComparesAPairedElementAgain) {
    QvTree comparison;
    TMsgElement partner;
    partner.SetKind(meSeg);
    partner.SetName("EVN");
    partner.SetDescription("Event");
    QvTreeNode* partnerNode = comparison.addChild(nullptr, "EVN", &partner);
    QvTreeNode* evn = at("EVN");
    TMsgElement& e = *TMsgElement::Of(evn);
    e.OwnCompareList() = {"fDescription"};
    e.SetDescription("Before");
    e.SetComparisonNode(partnerNode);
    ASSERT_EQ(e.DifferenceList(), QStringList{"description=Event"});
    select(evn);
    QLineEdit* description = program->ui.ebDesc;
    description->selectAll();
    description->del();
    type(description, "Event");
    EXPECT_TRUE(e.DifferenceList().isEmpty());
    EXPECT_FALSE(e.Differences());
    e.SetComparisonNode(nullptr);
    comparison.clear();
}

TEST_F(MainEditTest, DescriptionBoxWritesTheElementsDescription) {
    QvTreeNode* evn = at("EVN");
    select(evn);
    QLineEdit* description = program->ui.ebDesc;
    description->selectAll();
    description->del();
    type(description, "Event");
    EXPECT_EQ(TMsgElement::Of(evn)->Description(), "Event");
    select(at("PID"));
    EXPECT_EQ(TMsgElement::Of(evn)->Description(), "Event");
}

TEST_F(MainEditTest, SegmentNameKeysFollowTheMnemonicRule) {
    select(at("EVN"));
    QLineEdit* name = program->ui.ebName;
    name->selectAll();
    name->del();
    program.prompter.clear();
    type(name, "1");
    EXPECT_EQ(program.prompter.messages(), QStringList{"First character of segment mnemonic must be alpha"});
    type(name, "a-");
    EXPECT_EQ(name->text(), "A");
    EXPECT_EQ(program.prompter.messages().last(),
              "Segment mnemonic must be comnposed of alpha and numeric characters only");
}

TEST_F(MainEditTest, EnteringAnElementEditorOffersSave) {
    select(at("PID.3"));
    program->ui.ebLen->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->Document().ProfileModified);
}

TEST_F(MainEditTest, LengthBoxStoresWhatIsTyped) {
    QvTreeNode* pid8 = at("PID.8");  // primitive: no children raise the length
    select(pid8);
    QLineEdit* length = program->ui.ebLen;
    length->selectAll();
    length->del();
    EXPECT_EQ(length->text(), "0");
    EXPECT_EQ(TMsgElement::Of(pid8)->StoredLength(), 0);
    QTest::keyClicks(length, "abc");
    EXPECT_EQ(TMsgElement::Of(pid8)->StoredLength(), 3);
}

TEST_F(MainEditTest, CardinalityBoxesStoreUserChangesOnly) {
    QvTreeNode* pid3 = at("PID.3");
    TMsgElement* e = TMsgElement::Of(pid3);
    e->SetRepeatable(true);
    select(pid3);
    program->ui.seQuant->setValue(7);
    EXPECT_EQ(e->Quantity(), 7);
    program->ui.seQuantMin->setValue(2);
    EXPECT_EQ(e->QuantityMin(), 2);
    EXPECT_EQ(program->ui.seQuantMin->value(), 2);
    // A typed number is taken whole: its first digit alone would be rewritten by the rules.
    QSpinBox* maximum = program->ui.seQuant;
    maximum->selectAll();
    QTest::keyClicks(maximum, "12");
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

TEST_F(MainEditTest, DoubleClickOnTheExampleShowsItsOverflow) {
    QvTreeNode* pid8 = at("PID.8");
    auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(pid8));
    ASSERT_TRUE(field && field->IsPrimitive());
    const QString longText = QString(85, u'7');
    field->ValueSource().SetVSExample(longText);
    select(pid8);
    program.prompter.clear();
    QTest::mouseDClick(program->ui.ebExample, Qt::LeftButton);
    EXPECT_EQ(program.prompter.messages(), QStringList{longText});
}

TEST_F(MainEditTest, CaselessRegexTogglesTheHeader) {
    select(at("PID.3.1"));
    const bool before = program->CurrentHeader()->CaselessRegex;
    program->ToggleCaselessRegex();
    EXPECT_EQ(program->CurrentHeader()->CaselessRegex, !before);
}


// ---- the add windows ------------------------------------------------------------------------------------

TEST_F(MainEditTest, AddRepeatFieldReplicatesTheSelectedField) {
    QvTreeNode* pid3 = at("PID.3");
    select(pid3);
    const int children = pid3->childCount();
    program->AddPart().addRep->trigger();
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
    program->AddPart().addRep->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{"Repetitions are only valid only for Groups, Segs and Fields"});
}

TEST_F(MainEditTest, AttributeReferenceInBatchModeNamesTheValue) {
    select(at("PID.3"));
    program->BatchSelection = true;
    program.prompter.clear();
    program->ShowAttributeReference("Data Type", "CX");
    program->BatchSelection = false;
    EXPECT_EQ(program.prompter.messages(), QStringList{"Data Type for Patient Identifier List = CX"});
}

TEST_F(MainEditTest, ToolsMenuNamesTheCardinalitySwitch) {
    program->ToolsClick();
    EXPECT_TRUE(program->ui.ApplyCardRules1->isEnabled());
    EXPECT_EQ(program->ui.ApplyCardRules1->text(), program->Document().IgnoreCardinalityRules
                                                        ? "Apply Cardinality Rules"
                                                        : "Ignore Cardinality Rules");
}

TEST_F(MainEditTest, DataTypeHintDescribesTheHighlightedEntryWhileTheListIsOpen) {
    select(at("PID.3"));  // a CX field
    QComboBox* types = program->ui.cbDT;
    QLabel* hint = program->stDT;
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
        EXPECT_FALSE(hint->text().startsWith(row.type));  // shown on the timer's tick only
        QTRY_VERIFY_WITH_TIMEOUT(hint->text().startsWith(QString(row.type) + " - "), 10000);
        EXPECT_GE(clock.elapsed(), TfMain::kDataTypeHintInterval - 50);
        EXPECT_TRUE(hint->text().endsWith(row.kind)) << hint->text().toStdString();
        types->hidePopup();
        QApplication::processEvents();
        EXPECT_FALSE(hint->isVisible());
    }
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
