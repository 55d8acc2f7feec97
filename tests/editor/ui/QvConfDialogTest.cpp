// The conformance parameters window and its associated-profile dialog driven through their widgets.
#include "editor/ui/TfAssocProf.h"
#include "editor/ui/TfConf.h"
#include "platform/widgets/TfUseCase.h"

#include "engine/profile/CompactProfiles.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the conformance parameters dialog (TfConf) and the associated-profile dialog through
// their widgets, over a fresh TMsgStats header and settings in each test. A test fills grid cells
// or presses keys and buttons, then checks what the OK click writes back into the header. The
// fixture's scope sends beeps and messages to the recording prompter so tests can check them in
// order. Nested dialogs and file choosers run without a user because each test swaps the dialog's
// ExecDialog and OpenFile hooks for lambdas.
class ConfDialog : public ::testing::Test {
protected:
    QvRecordingPrompter prompter;
    // The scope holds the prompter's address, so prompter must be declared first: it is then built
    // before the scope and destroyed after it.
    QvPrompterScope scope{&prompter};
    TQVNSettings settings;
    TMsgStats header;
};

// Always puts a new item in the cell. The grid takes ownership of it and drops any item already
// there.
void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// Row 1 is left empty, so storing stops there: C in row 2 is dropped, and row 0 is written as
// actor=text.
TEST_F(ConfDialog, ActorsBelowAnEmptyRowAreNotStored) {
    TfConf dialog(header, &settings);
    dialog.show();
    setCell(dialog.ui.sgAct, 0, 0, "A");
    setCell(dialog.ui.sgAct, 0, 1, "admits");
    setCell(dialog.ui.sgAct, 2, 0, "C");
    setCell(dialog.ui.sgAct, 2, 1, "discharges");
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(header.Actors, "A=admits");
}

TEST_F(ConfDialog, UseCaseTextsComeBackAsTheyWere) {
    // Unquoted, the first entry is Clerk=registers,"the patient". Its value is itself comma text,
    // shown in the grid one item per line.
    header.Actors = "\"Clerk=registers,\"\"the patient\"\"\",Nurse=checks";
    header.Flows = "1=first,2=second";
    header.ApplicationAck = AckER;
    header.AcceptAck = AckSU;
    header.AckMode = mAckImmediate;
    header.QueryStatus = mQResp;
    header.QueryMode = mqmBoth;
    header.HL7OID = "2.16.840.1.1";
    header.QueryAssocSpec = "1.2.3=a.qvn";
    TfConf dialog(header, &settings);
    dialog.show();
    EXPECT_EQ(dialog.ui.sgAct->item(0, 1)->text(), "registers\nthe patient");
    EXPECT_EQ(dialog.ui.sgFlow->item(1, 1)->text(), "second");
    // The sixth row is numbered although only two flows are stored, so the grid has more rows than
    // entries.
    EXPECT_EQ(dialog.ui.sgFlow->item(5, 0)->text(), "6");  // rows are numbered
    EXPECT_TRUE(dialog.ui.gbQry->isEnabled());
    EXPECT_TRUE(dialog.ui.sbR->isChecked());
    EXPECT_TRUE(dialog.ui.sbBoth->isChecked());
    // Two rows for one association: row 0 holds the fixed placeholder (see the test below), and
    // row 1 holds 1.2.3 and a.qvn. The tooltip counts only the stored entry.
    EXPECT_EQ(dialog.ui.vleam->rowCount(), 2);
    EXPECT_EQ(dialog.ui.vleam->toolTip(), "Enter new association, or scroll to view existing: 1");

    // The header is cleared before OK, so the checks below can only pass if the values are read
    // back from the widgets.
    const QString actors = header.Actors, flows = header.Flows;
    header.Actors.clear();
    header.Flows.clear();
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_EQ(header.Actors, actors);
    EXPECT_EQ(header.Flows, flows);
    EXPECT_EQ(header.ApplicationAck, AckER);
    EXPECT_EQ(header.AcceptAck, AckSU);
    EXPECT_EQ(header.AckMode, mAckImmediate);
    EXPECT_EQ(header.QueryStatus, mQResp);
    EXPECT_EQ(header.QueryMode, mqmBoth);
    EXPECT_EQ(header.HL7OID, "2.16.840.1.1");
    EXPECT_EQ(header.QueryAssocSpec, "1.2.3=a.qvn");
}

TEST_F(ConfDialog, NumbersAreNoTextAndNewTextLandsInTheFirstFreeRow) {
    TfConf dialog(header, &settings);
    QStringList edited;
    // Records the editor's starting text, types new text and accepts, all without a modal loop.
    dialog.ExecDialog = [&](QDialog* d) {
        auto* editor = qobject_cast<TfUseCase*>(d);
        edited << editor->text();
        editor->setText("new step");
        return int(QDialog::Accepted);
    };
    dialog.show();
    // Column 0 holds row numbers, so editing it is refused with a beep and a message.
    dialog.sgActDblClick(dialog.ui.sgPreCond, 3, 0);
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: Can edit text only"}));
    setCell(dialog.ui.sgPreCond, 0, 1, "first");
    // The double-click is on row 6, but the edited text goes to row 1, the first row whose text is
    // empty after "first" in row 0. Row 6 stays without an item.
    dialog.sgActDblClick(dialog.ui.sgPreCond, 6, 1);
    EXPECT_EQ(edited, QStringList{""});
    EXPECT_EQ(dialog.ui.sgPreCond->item(1, 1)->text(), "new step");
    EXPECT_EQ(dialog.ui.sgPreCond->item(6, 1), nullptr);
}

TEST_F(ConfDialog, AssociationsRefuseAnEqualsSignAndAskBeforeDeleting) {
    // The entry without "=" becomes a row with an empty OID, so the grid has the placeholder row
    // plus two rows.
    header.QueryAssocSpec = "1.2=a.qvn,b.qvn";
    TfConf dialog(header, &settings);
    dialog.show();
    ASSERT_EQ(dialog.ui.vleam->rowCount(), 3);
    EXPECT_EQ(dialog.ui.vleam->item(2, 0)->text(), "");
    EXPECT_EQ(dialog.ui.vleam->item(2, 1)->text(), "b.qvn");
    dialog.ui.vleam->setCurrentCell(1, 1);
    // "=" separates OID from file in the stored text, so the key is refused with a beep and the
    // cell keeps a.qvn.
    QTest::keyClick(dialog.ui.vleam, '=');
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(dialog.ui.vleam->item(1, 1)->text(), "a.qvn");

    // Each Delete asks the same question. No keeps all three rows; Yes removes the current row,
    // 1.2=a.qvn.
    prompter.queueAnswer(QvPrompter::Answer::No);
    QTest::keyClick(dialog.ui.vleam, Qt::Key_Delete);
    EXPECT_EQ(dialog.ui.vleam->rowCount(), 3);
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    QTest::keyClick(dialog.ui.vleam, Qt::Key_Delete);
    EXPECT_EQ(dialog.ui.vleam->rowCount(), 2);
    EXPECT_EQ(prompter.messages(), QStringList({"Delete entire entry?", "Delete entire entry?"}));

    dialog.ui.vleam->item(0, 1)->setText("typed");  // the first row is put back
    EXPECT_EQ(dialog.ui.vleam->item(0, 1)->text(), "(none)");
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    // Only b.qvn is left. Its OID is empty, so it is written without "=".
    EXPECT_EQ(header.QueryAssocSpec, "b.qvn");
}

TEST_F(ConfDialog, AssociatedProfileShowsTheSavedProfilesOid) {
    // The temporary directory and the file in it exist only for this test.
    QTemporaryDir dir;
    const QString path = dir.filePath("assoc.qvn");
    TMsgStats saved;
    saved.HL7OID = "2.16.840.1.113883.9.99";
    {
        // The block ends root's scope, so the storage reference is destroyed before the dialog
        // reads the file.
        QvStorageRef root = CreateStorageFile(path);
        SaveMsgStatsStream(root, saved);
    }
    TfConf dialog(header, &settings);
    dialog.OpenFile = [&](const QString&, const QString&) { return path; };
    // Clicks the associated-profile dialog's open button inside the nested run. The checks below
    // show that it read the file path returned by OpenFile.
    dialog.ExecDialog = [](QDialog* d) {
        auto* assoc = qobject_cast<TfAssocProf*>(d);
        assoc->sbOpenClick();
        return int(QDialog::Accepted);
    };
    dialog.show();
    // The edit button adds one row after the placeholder, holding the saved file's OID and its
    // path.
    dialog.vleamEditButtonClick();
    ASSERT_EQ(dialog.ui.vleam->rowCount(), 2);
    EXPECT_EQ(dialog.ui.vleam->item(1, 0)->text(), "2.16.840.1.113883.9.99");
    EXPECT_EQ(dialog.ui.vleam->item(1, 1)->text(), path);
}

}  // namespace
