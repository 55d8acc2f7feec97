// The conformance type of the shipped sample profile chosen in rgConf, and the encodings button.
#include "StartedProgram.h"

#include "editor/ui/TfEncod.h"
#include "editor/ui/TfUsageChk.h"
#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        sample = program.showAndOpenShippedSample();
        ASSERT_FALSE(sample.isEmpty());
        ASSERT_EQ(header().ConformanceType(), mcHL7);
        program->ExecDialog = [this](QDialog* dialog) {
            dialogs << dialog->objectName();
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
        program.prompter.clear();
    }
    TMsgStats& header() const { return *program->CurrentHeader(); }
    void choose(int type) { program->ui.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(type))->click(); }
    int chosen() const {
        for (int i = 0; i < 5; ++i)
            if (program->ui.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(i))->isChecked())
                return i;
        return -1;
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString sample;
    QStringList dialogs;
    std::function<int(QDialog*)> onDialog;
};

TEST_F(MainConformanceTest, ExtendedWithoutAUsageSetKeepsTheFormerType) {
    choose(mcExt);
    EXPECT_EQ(dialogs, QStringList{"fUsageExt"});
    EXPECT_EQ(program.prompter.messages(), QStringList{"An extended usage set must be defined first"});
    EXPECT_EQ(program.prompter.beeps(), 1);
    EXPECT_EQ(chosen(), int(mcHL7));
    EXPECT_EQ(header().ConformanceType(), mcHL7);
    EXPECT_FALSE(program->ui.sbUsageExt->isEnabled());
    EXPECT_FALSE(program->ui.tbSave->isEnabled());

    // The refusal leaves no guard behind that would swallow the next choice.
    dialogs.clear();
    choose(mcLoose);
    EXPECT_EQ(header().ConformanceType(), mcLoose);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

TEST_F(MainConformanceTest, ImplementListsTheOptionalElementsForAChange) {
    QStringList listed;
    onDialog = [&](QDialog* dialog) {
        if (auto* window = qobject_cast<TfUsageChk*>(dialog))
            for (int i = 0; i < window->ui.lbMsgElems->count(); ++i)
                listed << window->ui.lbMsgElems->item(i)->text();
        return int(QDialog::Rejected);
    };
    choose(mcStrict);
    EXPECT_EQ(header().ConformanceType(), mcStrict);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_EQ(dialogs, QStringList{"fUsageChk"});
    ASSERT_FALSE(listed.isEmpty());
    for (const QString& line : listed)
        EXPECT_TRUE(line.endsWith("(Optional - O)") || line.endsWith("(Backward - B)")
                    || line.endsWith("(Unknown - U)")) << line.toStdString();
    EXPECT_EQ(program->ui.cbOT->findText("Optional"), -1);  // the choices follow the type
    EXPECT_TRUE(program->UsageCheckWindow.isNull());

    // Back to HL7 with every usage allowed: no window, and no upgrade without "AutoConfUsage".
    dialogs.clear();
    choose(mcAll);
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(header().ConformanceType(), mcAll);
}

TEST_F(MainConformanceTest, ChoosingHL7UpgradesSilentlyWhenTheSettingsSay) {
    program->Settings().AutoConfUsage = true;
    program->Settings().AskConformanceUpgrade = false;
    program->Settings().AlwaysUpgradeConformanceType = true;
    choose(mcHL7);
    EXPECT_TRUE(dialogs.isEmpty() || !dialogs.contains("fConfTypeUpgrade"));
    EXPECT_NE(header().ConformanceType(), mcHL7);
    EXPECT_EQ(chosen(), int(header().ConformanceType()));
}

TEST_F(MainConformanceTest, AComparisonTreeLoadedTakesTheTypeWithoutQuestionOrCheck) {
    program->Settings().AutoConfUsage = true;
    program->Settings().AskConformanceUpgrade = true;  // never asked for a comparison header
    program->Settings().AlwaysUpgradeConformanceType = false;
    const QString copy = QFileInfo(sample).absolutePath() + "/comparison.qvn";
    ASSERT_TRUE(QFile::copy(sample, copy));
    QvTree tree;
    tree.setOwnsData(true);
    TMsgStats& comparison = *program->ComparisonHeader();
    comparison.SetConformanceType(mcHL7);
    ASSERT_TRUE(program->Document().LoadFullTree(OpenStorageFile(copy), tree, &comparison));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_NE(comparison.ConformanceType(), mcHL7);
    EXPECT_EQ(chosen(), int(comparison.ConformanceType()));
    EXPECT_EQ(header().ConformanceType(), mcHL7);
}

TEST_F(MainConformanceTest, EncodingsButtonTakesTheDialogsCaption) {
    onDialog = [](QDialog* dialog) {
        auto* window = qobject_cast<TfEncod*>(dialog);
        if (!window)
            return int(QDialog::Rejected);
        window->show();
        window->ui.eOth->setText("XML");
        QTest::mouseClick(window->ui.sbAdd, Qt::LeftButton);
        QTest::mouseClick(window->ui.bbOK, Qt::LeftButton);
        return window->result();
    };
    program->ui.sbEncod->click();
    EXPECT_EQ(dialogs, QStringList{"fEncod"});
    EXPECT_EQ(program->ui.sbEncod->text(), "Encodings - multiple");
    EXPECT_EQ(QvText::fromCommaText(header().EncodeList).size(), 2);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

TEST_F(MainConformanceTest, ConformanceWindowNeedsTheMessageNamed) {
    for (QLineEdit* box : {program->ui.ebMT, program->ui.ebET, program->ui.ebOrg, program->ui.ebVer, program->ui.ebSver})
        box->setText("X");
    program->ui.ebSver->clear();
    program->sbConfInfoClick();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"Message Type, Event Type, Organization, Specification Version and HL7 Version are required\r"
                          "for  Conformance profile"});
    EXPECT_EQ(program.prompter.beeps(), 1);

    program->ui.ebSver->setText("1.0");
    onDialog = [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("ebOID")->setText("1.2.3");
        dialog->findChild<QPushButton*>("bbOK")->click();
        return dialog->result();
    };
    program->sbConfInfoClick();
    EXPECT_EQ(dialogs, QStringList{"fConf"});
    EXPECT_EQ(header().HL7OID, "1.2.3");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_FALSE(program->sbConfInfo->isEnabled());  // enabled only for a type other than HL7
}

}  // namespace
