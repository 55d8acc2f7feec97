// The usage discrepancy, message encodings and conformance upgrade dialogs driven through their
// widgets.
#include "editor/ui/TfConfTypeUpgrade.h"
#include "editor/ui/TfEncod.h"
#include "editor/ui/TfUsageChk.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives three conformance dialogs through their widgets: the message encodings list (TfEncod),
// the usage discrepancy list (TfUsageChk) and the conformance type upgrade question
// (TfConfTypeUpgrade). Each test builds its dialog directly and acts on widgets, clicking,
// checking and selecting. It then checks the header, the tree elements or the returned answer.
// Prompts go to the fixture's recording prompter through the scope, which is declared after it.
// The itemTexts helper reads list widgets in row order, optionally only their checked items.
class ConformanceDialogs : public ::testing::Test {
protected:
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
};

// Returns the texts in row order. With checkedOnly set, items that are unchecked or partially
// checked are skipped.
QStringList itemTexts(const QListWidget* list, bool checkedOnly = false) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

TEST_F(ConformanceDialogs, EncodingsOfAProfileWithoutAny) {
    TMsgStats header;
    TfEncod dialog(header);
    dialog.show();
    // An empty EncodeList still offers ER7 and XML, and only ER7 is checked, so OK writes "ER7"
    // and the caption names it.
    EXPECT_EQ(itemTexts(dialog.ui.clbEnc), QStringList({"ER7", "XML"}));
    EXPECT_EQ(itemTexts(dialog.ui.clbEnc, true), QStringList({"ER7"}));
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(header.EncodeList, "ER7");
    EXPECT_EQ(dialog.Caption(), "Encoding - ER7");
}

TEST_F(ConformanceDialogs, EncodingsAddAndRefuseAnEmptyList) {
    TMsgStats header;
    header.EncodeList = "ER7,XML";
    TfEncod dialog(header);
    dialog.show();
    // XML is unchecked first, so the add must check the entry already listed. The checked list
    // shows XML once, after ER7.
    dialog.ui.clbEnc->item(1)->setCheckState(Qt::Unchecked);
    dialog.ui.eOth->setText("XML");
    QTest::mouseClick(dialog.ui.sbAdd, Qt::LeftButton);
    EXPECT_EQ(itemTexts(dialog.ui.clbEnc, true), QStringList({"ER7", "XML"}));
    // A name not yet listed is added to the end, already checked.
    dialog.ui.eOth->setText("JSON");
    QTest::mouseClick(dialog.ui.sbAdd, Qt::LeftButton);
    EXPECT_EQ(itemTexts(dialog.ui.clbEnc, true), QStringList({"ER7", "XML", "JSON"}));

    for (int i = 0; i < dialog.ui.clbEnc->count(); ++i)
        dialog.ui.clbEnc->item(i)->setCheckState(Qt::Unchecked);
    // With nothing checked, OK is refused: the dialog stays visible, a beep and a message follow,
    // and the header keeps its old list. The unchecked entries are also removed from the list,
    // which leaves it empty.
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ui.clbEnc->count(), 0);
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: At least one encoding must be defined"}));
    EXPECT_EQ(header.EncodeList, "ER7,XML");

    // After one encoding is added back, OK is accepted and writes only that one.
    dialog.ui.eOth->setText("ER7");
    QTest::mouseClick(dialog.ui.sbAdd, Qt::LeftButton);
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_EQ(header.EncodeList, "ER7");
}

TEST_F(ConformanceDialogs, UsageChangeOfSeveralElementsAtOnce) {
    // The tree owns the four fields made below and deletes them.
    QvTree tree;
    tree.setOwnsData(true);
    std::vector<QvConformance::QvUsageDiscrepancy> lines;
    for (int i = 1; i <= 4; ++i) {
        auto* e = new TMEField;
        e->SetKind(meFld);
        SetOptionalityDirect(*e, meBackward);
        QvTreeNode* node = tree.addChild(nullptr, QString::number(i), e);
        e->SetTreeNode(node);
        // Each line pairs its shown text with its node. Row i of lbMsgElems is "line i+1", for the
        // top-level node named i+1.
        lines.push_back({QStringLiteral("line %1").arg(i), QvNodeRef(node)});
    }
    TfUsageChk dialog;
    dialog.setElements(lines);
    // Fills lbUsage with the usage choices for the strict type. The test later finds "Required or
    // Empty" there by text.
    dialog.setUsages(mcStrict);
    QList<QvTreeNode*> shown;
    // Records every node the dialog asks to show, so the count can be checked.
    dialog.ShowDetails = [&](QvTreeNode* node) { shown << node; };
    dialog.show();

    QTest::mouseClick(dialog.ui.sbChange, Qt::LeftButton);  // nothing selected: nothing happens
    EXPECT_TRUE(prompter.events().isEmpty());
    for (int row : {0, 2, 3})
        dialog.ui.lbMsgElems->item(row)->setSelected(true);
    QTest::mouseClick(dialog.ui.sbChange, Qt::LeftButton);
    // Elements are selected but no usage is chosen, so only a beep and a message follow and all
    // four lines stay.
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: Select Usage code to change to"}));
    EXPECT_EQ(dialog.ui.lbMsgElems->count(), 4);

    const int reqEmpty = itemTexts(dialog.ui.lbUsage).indexOf("Required or Empty");
    ASSERT_GE(reqEmpty, 0);
    dialog.ui.lbUsage->setCurrentRow(reqEmpty);
    QTest::mouseClick(dialog.ui.sbChange, Qt::LeftButton);
    EXPECT_EQ(itemTexts(dialog.ui.lbMsgElems), QStringList{"line 2"});
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(TMsgElement::Of(tree.topLevel(0))->Optionality(), meReqEmpty);
    EXPECT_EQ(TMsgElement::Of(tree.topLevel(1))->Optionality(), meBackward);
    // The dialog stays open while unchanged elements remain listed.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.hasElements());
}

TEST_F(ConformanceDialogs, UpgradeQuestionNamesTheType) {
    TfConfTypeUpgrade dialog;
    dialog.setTypeText(QvConformance::upgradeTypeText(mcLoose));
    // The type text fills the memo, and no "%ms" placeholder is left in it.
    EXPECT_TRUE(dialog.ui.Memo1->toPlainText().contains("as  a - Constrain[able] -    Conformance Type ."));
    EXPECT_FALSE(dialog.ui.Memo1->toPlainText().contains("%ms"));
    // chkUpgrade starts disabled and is enabled only after chkAsk is ticked. With both ticked and
    // Yes clicked, the answer carries all three flags.
    EXPECT_FALSE(dialog.ui.chkUpgrade->isEnabled());
    dialog.show();
    dialog.ui.chkAsk->click();
    EXPECT_TRUE(dialog.ui.chkUpgrade->isEnabled());
    dialog.ui.chkUpgrade->click();
    QTest::mouseClick(dialog.ui.bbYes, Qt::LeftButton);
    const QvConformance::QvUpgradeAnswer answer = dialog.answer();
    EXPECT_TRUE(answer.yes);
    EXPECT_TRUE(answer.dontAsk);
    EXPECT_TRUE(answer.alwaysUpgrade);
}

}  // namespace
