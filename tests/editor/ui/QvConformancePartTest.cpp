// The conformance part over a test frame and a profile page of its own: the type of the shipped
// sample profile chosen in rgConf, the usage check, the upgrade from HL7, the encodings button and
// the conformance parameters window.
#include "ProfilePageFixture.h"

#include "editor/ui/QvConformancePart.h"
#include "editor/ui/TfEncod.h"
#include "editor/ui/TfUsageChk.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvText.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the conformance part over the shared profile page fixture: its frame, document, settings,
// ini and page, with the shipped sample profile loaded as type HL7. SetUp makes the page look like
// a loaded profile by checking the matching rgConf button and filling the usage choices. It routes
// the document's applyConformance hook to the part and replaces the frame's dialog runner. The
// runner records each dialog's objectName in order and answers through onDialog, or rejects when
// onDialog is unset. Tests click rgConf buttons by name, then check the header's type, the dialogs
// run, the recorded prompts and whether the frame was marked modified.
class ConformancePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs without the sample loaded.
        ASSERT_TRUE(world.loaded());
        // Every test starts from type HL7 and changes it from there.
        ASSERT_EQ(header().ConformanceType(), mcHL7);
        part = std::make_unique<QvConformancePart>(world.frame, world.document(), world.program.settings(),
                                                   world.program.ini(), world.page);
        // As the window shows a loaded profile.
        QvWindows::setRadioIndex(world.page.rgConf, header().ConformanceType());
        part->fillUsageChoices(header().ConformanceType());
        // Loading a tree runs the part's type logic through this hook; the comparison-load test
        // depends on it.
        world.document().hooks.applyConformance = [this](TMsgStats& h, QvTree& tree) {
            part->ApplyConformanceType(h, tree, true);
        };
        // Every dialog the part runs comes here instead of a modal loop. Its objectName is
        // appended to dialogs, so tests can check which windows ran and in what order.
        world.frame.runDialog = [this](QDialog& run) {
        QDialog* dialog = &run;
            dialogs << dialog->objectName();
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        };
        // Prompts made while setting up are dropped, so the counts in each test start at zero.
        world.frame.recorder.clear();
    }
    // The hook captures this, so it is cleared before the fixture's members are destroyed.
    void TearDown() override { world.document().hooks.applyConformance = {}; }
    TMsgStats& header() const { return *world.document().CurrentHeader(); }
    // Button names are "rgConf" followed by the type value, so a type constant picks its own
    // button.
    void choose(int type) { world.page.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(type))->click(); }
    int chosen() const {
        // Returns the index of the first checked button among five, or -1 when none is checked.
        for (int i = 0; i < 5; ++i)
            if (world.page.rgConf->findChild<QRadioButton*>("rgConf" + QString::number(i))->isChecked())
                return i;
        return -1;
    }
    // Whether the profile was marked modified (Save offered) since the test began.
    bool modified() const { return world.frame.modifiedMarks > 0; }

    ProfilePageFixture world;
    std::unique_ptr<QvConformancePart> part;
    QStringList dialogs;
    std::function<int(QDialog*)> onDialog;
};

// The options dialog's page of the default extended usage set is the part's, made anew each time.
TEST_F(ConformancePartTest, TheUsageExtensionsPageGoesToTheOptionsDialog) {
    // A single page factory is registered. Each call builds a new widget, which this test owns and
    // deletes.
    ASSERT_EQ(world.frame.optionsPages.size(), 1);
    const std::unique_ptr<QWidget> page(world.frame.optionsPages.first()());
    EXPECT_EQ(page->objectName(), "tsUsage");
    EXPECT_EQ(page->windowTitle(), "Usage Ext");
    EXPECT_TRUE(page->findChild<QTableWidget*>("sgExtUse"));
    EXPECT_EQ(page->findChild<QPushButton*>("sbUseDel")->text(), "Delete");
}

TEST_F(ConformancePartTest, ExtendedWithoutAUsageSetKeepsTheFormerType) {
    // With no extended usage set defined, the fUsageExt dialog runs and is rejected. Then the
    // message and beep follow, the buttons go back to HL7 and nothing is marked modified.
    choose(mcExt);
    EXPECT_EQ(dialogs, QStringList{"fUsageExt"});
    EXPECT_EQ(world.frame.recorder.messages(), QStringList{"An extended usage set must be defined first"});
    EXPECT_EQ(world.frame.recorder.beeps(), 1);
    EXPECT_EQ(chosen(), int(mcHL7));
    EXPECT_EQ(header().ConformanceType(), mcHL7);
    EXPECT_FALSE(world.page.sbUsageExt->isEnabled());
    EXPECT_FALSE(modified());

    // The refusal leaves no guard behind that would swallow the next choice.
    dialogs.clear();
    choose(mcLoose);
    EXPECT_EQ(header().ConformanceType(), mcLoose);
    EXPECT_TRUE(modified());
}

TEST_F(ConformancePartTest, ImplementListsTheOptionalElementsForAChange) {
    QStringList listed;
    // Collects the lines the usage check window lists, then rejects it.
    onDialog = [&](QDialog* dialog) {
        if (auto* window = qobject_cast<TfUsageChk*>(dialog))
            for (int i = 0; i < window->ui.lbMsgElems->count(); ++i)
                listed << window->ui.lbMsgElems->item(i)->text();
        return int(QDialog::Rejected);
    };
    // The type is kept and marked modified even though the check window is rejected.
    choose(mcStrict);
    EXPECT_EQ(header().ConformanceType(), mcStrict);
    EXPECT_TRUE(modified());
    EXPECT_EQ(dialogs, QStringList{"fUsageChk"});
    ASSERT_FALSE(listed.isEmpty());
    // Each listed element has a usage the strict type cannot keep: Optional, Backward or Unknown.
    for (const QString& line : listed)
        EXPECT_TRUE(line.endsWith("(Optional - O)") || line.endsWith("(Backward - B)")
                    || line.endsWith("(Unknown - U)")) << line.toStdString();
    EXPECT_EQ(world.page.cbOT->findText("Optional"), -1);  // the choices follow the type
    // The part keeps no usage check window once the run is over.
    EXPECT_TRUE(part->UsageCheckWindow.isNull());

    // Back to HL7 with every usage allowed: no window, and no upgrade without "AutoConfUsage".
    dialogs.clear();
    choose(mcAll);
    // Choosing type "all" runs no dialog at all.
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(header().ConformanceType(), mcAll);
}

TEST_F(ConformancePartTest, ChoosingHL7UpgradesSilentlyWhenTheSettingsSay) {
    TQVNSettings& settings = world.program.settings();
    // Auto usage on, no question and always upgrade: choosing HL7 moves straight to another type.
    settings.AutoConfUsage = true;
    settings.AskConformanceUpgrade = false;
    settings.AlwaysUpgradeConformanceType = true;
    choose(mcHL7);
    // Passes when no dialog ran or when none of those that ran was the upgrade question.
    EXPECT_TRUE(dialogs.isEmpty() || !dialogs.contains("fConfTypeUpgrade"));
    EXPECT_NE(header().ConformanceType(), mcHL7);
    // The buttons follow the upgraded type, so the page shows what the header now holds.
    EXPECT_EQ(chosen(), int(header().ConformanceType()));
    EXPECT_FALSE(world.filling);  // the upgrade's choice is shown as a filling, and that ends
}

TEST_F(ConformancePartTest, AComparisonTreeLoadedTakesTheTypeWithoutQuestionOrCheck) {
    TQVNSettings& settings = world.program.settings();
    settings.AutoConfUsage = true;
    settings.AskConformanceUpgrade = true;  // never asked for a comparison header
    settings.AlwaysUpgradeConformanceType = false;
    // The copy goes beside the sample. QFile::copy fails if the target already exists, which stops
    // the test at the assertion.
    const QString copy = QFileInfo(world.sample).absolutePath() + "/comparison.qvn";
    ASSERT_TRUE(QFile::copy(world.sample, copy));
    QvTree tree;
    tree.setOwnsData(true);
    TMsgStats& comparison = *world.document().ComparisonHeader();
    // The comparison header starts as HL7, so the load has to change its type.
    comparison.SetConformanceType(mcHL7);
    // The load reaches the part through the applyConformance hook set in SetUp. Neither the
    // upgrade question nor the usage check window runs, and the comparison header's new type is
    // shown on the buttons while the current header stays HL7.
    ASSERT_TRUE(world.document().LoadFullTree(OpenStorageFile(copy), tree, &comparison));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_NE(comparison.ConformanceType(), mcHL7);
    EXPECT_EQ(chosen(), int(comparison.ConformanceType()));
    EXPECT_EQ(header().ConformanceType(), mcHL7);
}

TEST_F(ConformancePartTest, EncodingsButtonTakesTheDialogsCaption) {
    // Drives the encodings dialog for real and returns its result, so the part sees Accepted. Any
    // other dialog is rejected.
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
    world.page.sbEncod->click();
    EXPECT_EQ(dialogs, QStringList{"fEncod"});
    // The dialog's caption reaches the button; with two encodings it reads "multiple".
    EXPECT_EQ(world.page.sbEncod->text(), "Encodings - multiple");
    EXPECT_EQ(QvText::fromCommaText(header().EncodeList).size(), 2);
    EXPECT_TRUE(modified());
}

TEST_F(ConformancePartTest, ConformanceWindowNeedsTheMessageNamed) {
    // Fills all five required boxes, then empties one, so exactly one is missing.
    for (QLineEdit* box : {world.page.ebMT, world.page.ebET, world.page.ebOrg, world.page.ebVer, world.page.ebSver})
        box->setText("X");
    world.page.ebSver->clear();
    // With a box empty the part refuses before any dialog: one message, with a carriage return
    // inside, and one beep.
    part->sbConfInfoClick();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(world.frame.recorder.messages(),
              QStringList{"Message Type, Event Type, Organization, Specification Version and HL7 Version are required\r"
                          "for  Conformance profile"});
    EXPECT_EQ(world.frame.recorder.beeps(), 1);

    world.page.ebSver->setText("1.0");
    // Sets the OID in the dialog and presses its OK button, returning the result that press
    // leaves.
    onDialog = [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("ebOID")->setText("1.2.3");
        dialog->findChild<QPushButton*>("bbOK")->click();
        return dialog->result();
    };
    part->sbConfInfoClick();
    EXPECT_EQ(dialogs, QStringList{"fConf"});
    // The accepted dialog's OID is written into the current header, and the profile is marked
    // modified.
    EXPECT_EQ(header().HL7OID, "1.2.3");
    EXPECT_TRUE(modified());
    EXPECT_FALSE(part->sbConfInfo->isEnabled());  // enabled only for a type other than HL7
}

}  // namespace
