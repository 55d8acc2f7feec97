// The conformance type in the whole window: a refused extended type, and the conformance parameters
// window. The conformance part itself is tested over a test frame
// (tests/editor/ui/QvConformancePartTest.cpp).
#include "StartedProgram.h"

#include "editor/ui/QvConformancePart.h"
#include "model/element/TMsgStats.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Opens the shipped sample, which must start with HL7 conformance, and routes each modal dialog
// through ExecDialog. ExecDialog records the dialog's object name and lets the test's onDialog
// answer, rejecting the dialog when onDialog is empty. Tests choose a type by clicking the radio
// button "rgConf<n>", where n is the conformance type's value. They read the choice back from
// whichever of the five buttons is checked.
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
    // The conformance type's value is used as the button suffix, so this works only for values 0
    // to 4.
    void choose(int type) { program->ui.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(type))->click(); }
    int chosen() const {
        for (int i = 0; i < 5; ++i)
            if (program->ui.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(i))->isChecked())
                return i;
        // -1 when none of the five buttons is checked.
        return -1;
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QString sample;
    QStringList dialogs;
    std::function<int(QDialog*)> onDialog;
};

// Choosing extended conformance opens the usage dialog, which is rejected here. With no usage set
// defined, the program beeps once, shows the message, and sets the button and the header back to
// HL7, with nothing marked for saving.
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
    // A different choice made right after the refusal is taken, and marks the profile for saving.
    choose(mcLoose);
    EXPECT_EQ(header().ConformanceType(), mcLoose);
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

// All five boxes are required before the conformance window opens. With the specification version
// empty, no dialog opens and one beep and one message are given.
TEST_F(MainConformanceTest, ConformanceWindowNeedsTheMessageNamed) {
    for (QLineEdit* box : {program->ui.ebMT, program->ui.ebET, program->ui.ebOrg, program->ui.ebVer, program->ui.ebSver})
        box->setText("X");
    program->ui.ebSver->clear();
    program->ConformancePart().sbConfInfoClick();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(program.prompter.messages(),
              QStringList{"Message Type, Event Type, Organization, Specification Version and HL7 Version are required\r"
                          "for  Conformance profile"});
    EXPECT_EQ(program.prompter.beeps(), 1);

    program->ui.ebSver->setText("1.0");
    // Fills the OID and clicks OK. The dialog's own result is returned, so the accepted value is
    // written into the header.
    onDialog = [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("ebOID")->setText("1.2.3");
        dialog->findChild<QPushButton*>("bbOK")->click();
        return dialog->result();
    };
    program->ConformancePart().sbConfInfoClick();
    EXPECT_EQ(dialogs, QStringList{"fConf"});
    EXPECT_EQ(header().HL7OID, "1.2.3");
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    // The button is checked after the dialog closes; the header's type is still HL7 here.
    EXPECT_FALSE(program->ConformancePart().sbConfInfo->isEnabled());  // enabled only for a type other than HL7
}

}  // namespace
