// The table windows from the main window on the shipped sample profile: codes from the lookup go
// into the element editors (and, by the settings, into a linked constant), "Code System Values",
// the table editor's menu command on the master table file, and the character set choice.
#include "StartedProgram.h"

#include "app/QvProgram.h"

#include "editor/ui/QvNotesPart.h"
#include "editor/ui/QvTreePart.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "libraries/QvMasterTables.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvTableCommands.h"
#include "libraries/ui/TfEncodSel.h"
#include "libraries/ui/TfTable.h"
#include "libraries/ui/TfTableExt.h"
#include "libraries/ui/TfTableLk.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainTablesTest : public ::testing::Test {
protected:
    // Every test needs the sample profile open; an ASSERT failing here skips the test body.
    void SetUp() override { ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty()); }
    void TearDown() override {
        // The lookup window is held by the table commands and can stay open after a test. It is
        // closed here when one exists, so no window is left shown.
        if (TfTableLk* lookup = commands().tableLookup())
            lookup->close();
    }

    QvTableCommands& commands() const { return *program->LibrariesPart().tableCommands(); }
    QvTree& tree() const { return program->Document().MsgTree; }
    void select(QvTreeNode* node) {
        tree().setSelected(node);
        // tvMsgChange is called after setting the selection, so the editors, ebTable among them,
        // show the selected node.
        program->TreePart().tvMsgChange(node);
    }
    // A static_cast with no check: call it only on nodes whose element is a TMEField, as the field
    // paths used here are.
    static TMEField& field(QvTreeNode* node) { return *static_cast<TMEField*>(TMsgElement::Of(node)); }
    static int rowOf(const QvTableWindow& window, const QString& code) {
        // Row 0 is skipped and only column 1 is compared with the code. A code in row 4 returns 4;
        // a code that is absent returns -1.
        for (int row = 1; row < window.ui.sgTable->rowCount(); ++row) {
            const QTableWidgetItem* item = window.ui.sgTable->item(row, 1);
            if (item && item->text() == code)
                return row;
        }
        return -1;
    }
    static void choose(QvTableWindow& window, const QString& code) {
        const int row = rowOf(window, code);
        ASSERT_GT(row, 0) << code.toStdString();
        window.ui.sgTable->setCurrentCell(row, 0);
        // Setting the current cell does not emit cellClicked, which Qt sends only for mouse
        // clicks. It is emitted by hand so the window reacts as to a click on that row.
        Q_EMIT window.ui.sgTable->cellClicked(row, 0);
    }
    // Double-clicks the element's table box: the lookup opens on its table.
    TfTableLk* openLookup(QvTreeNode* node) {
        select(node);
        // A double-click on the table box opens the lookup for the selected element's table. The
        // returned pointer is null if no lookup was made.
        QTest::mouseDClick(program->ui.ebTable, Qt::LeftButton);
        return commands().tableLookup();
    }
    QvDataLinks& links() const { return program->Program().dataLinks(); }
    QString copyPath() const { return program->Program().masterTables().copyPath; }

    ProgramFolder folder;
    StartedProgram program{folder};
};

TEST_F(MainTablesTest, ACodeChosenInTheLookupGoesIntoTheElement) {
    QvTreeNode* pid8 = program.nodeAt("PID.8");
    // The example is emptied and ckFV disabled first, so the checks after Select prove that the
    // chosen code filled them.
    field(pid8).ValueSource().SetVSExample(QString());
    program->ui.ckFV->setEnabled(false);
    TfTableLk* lookup = openLookup(pid8);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(openLookup(pid8), lookup);  // one lookup window
    // The lookup opens on the table named in ebTable; the title names the table file it reads.
    EXPECT_EQ(lookup->tableId(), program->ui.ebTable->text());
    EXPECT_TRUE(lookup->windowTitle().endsWith(QStringLiteral(" [HL7TableFile25.qvt]")))
        << lookup->windowTitle().toStdString();
    choose(*lookup, QStringLiteral("F"));
    lookup->ui.bbSelect->click();
    EXPECT_EQ(field(pid8).ValueSource().VSExample(), QStringLiteral("F"));
    EXPECT_EQ(field(pid8).Table(), lookup->tableId());
    EXPECT_EQ(program->ui.ebExample->text(), QStringLiteral("F"));
    EXPECT_TRUE(program->ui.ckFV->isEnabled());
    EXPECT_FALSE(field(pid8).ValueSource().VSValued);  // the settings are off
}

TEST_F(MainTablesTest, WithBothSettingsTheCodeBecomesALinkedConstant) {
    // With both settings on, a chosen code also becomes a named constant in the data links and the
    // field is linked to it.
    program->Settings().AddTblValtoDT = true;
    program->Settings().AutoLinkTblVals = true;
    QvTreeNode* pid8 = program.nodeAt("PID.8");
    TfTableLk* lookup = openLookup(pid8);
    ASSERT_TRUE(lookup);
    choose(*lookup, QStringLiteral("F"));
    // The description is read while "F" is still the chosen row; the new constant's text and
    // ebDLink must match it.
    const QString description = lookup->chosenDescription();
    lookup->ui.bbSelect->click();
    QvTreeNode* root = links().ConstantsRoot.get();
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->lastChild());
    // The new constant is appended as the last child of the constants root.
    EXPECT_EQ(root->lastChild()->text(), description);
    EXPECT_TRUE(field(pid8).ValueSource().VSValued);
    EXPECT_EQ(field(pid8).ValueSource().VSConstantValue, QStringLiteral("F"));
    EXPECT_EQ(program->ui.ebDLink->text(), description);
}

TEST_F(MainTablesTest, ANotSupportedOrCompositeElementGetsNothing) {
    const struct {
        const char* path;
        bool notSupported;
    } cases[] = {{"PID.8", true}, {"PID.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QvTreeNode* node = program.nodeAt(QString::fromUtf8(c.path));
        if (c.notSupported)
            SetOptionalityDirect(field(node), meNotUsed);
        const QString example = field(node).ValueSource().VSExample();
        const QString table = field(node).Table();
        // The lookup is shown before the node is selected, so the selection reaches a window that
        // is already open.
        commands().ShowTableLookup(QStringLiteral("0001"));
        select(node);
        TfTableLk* lookup = commands().tableLookup();
        choose(*lookup, QStringLiteral("F"));
        lookup->ui.bbSelect->click();
        EXPECT_EQ(field(node).ValueSource().VSExample(), example);
        EXPECT_EQ(field(node).Table(), table);
    }
}

TEST_F(MainTablesTest, TheLookupNamesALocalizedLibrary) {
    // Making the local table storage the same as the HL7 one makes the title name the localized
    // library instead of a table file.
    program->Document().CurrentHeader()->LocalTableStg = program->Document().CurrentHeader()->HL7TableStg;
    commands().ShowTableLookup(QString());
    EXPECT_TRUE(commands().tableLookup()->windowTitle().endsWith(QStringLiteral(" [LOCALIZED TABLE LIBRARY]")));
}

TEST_F(MainTablesTest, CodeSystemValuesRefusesACompositeAndFillsALeaf) {
    select(program.nodeAt("PID.5"));
    program.prompter.clear();
    commands().aGetCodeSysVal->trigger();
    // A composite like PID.5 is refused with the stock message, and no dialog opens.
    EXPECT_EQ(program.prompter.messages(), QStringList({kComplexValueRefused}));

    QvTreeNode* leaf = program.nodeAt("PID.5.1.1");
    select(leaf);
    QString chosen;
    // The dialog replaces exec. It checks that the lookup opened on table 0396, chooses the first
    // code row, clicks Select and returns the dialog's result, as exec would have.
    program->ExecDialog = [&](QDialog* dialog) {
        auto* lookup = dynamic_cast<TfTable*>(dialog);
        EXPECT_TRUE(lookup);
        lookup->show();
        EXPECT_EQ(lookup->tableId(), QStringLiteral("0396"));
        QTableWidgetItem* first = lookup->ui.sgTable->item(1, 1);
        EXPECT_TRUE(first);
        chosen = first ? first->text() : QString();
        choose(*lookup, chosen);
        lookup->ui.bbSelect->click();
        return lookup->result();
    };
    commands().aGetCodeSysVal->trigger();
    ASSERT_FALSE(chosen.isEmpty());
    // After the choice the leaf names table 9999 and holds the chosen code as its example.
    EXPECT_EQ(field(leaf).Table(), QStringLiteral("9999"));
    EXPECT_EQ(field(leaf).ValueSource().VSExample(), chosen);
}

TEST_F(MainTablesTest, ACodeAddedToTheMasterShowsInTheNextLookup) {
    // The editor opens the settings' HL7 table file and then table 1. It writes a description in
    // column 0 and the code NX in column 1 of the grid's last row, and ends with Select.
    program->ExecDialog = [&](QDialog* dialog) {
        auto* editor = dynamic_cast<TfTableExt*>(dialog);
        EXPECT_TRUE(editor);
        editor->show();
        EXPECT_TRUE(editor->openTableFile(program->Settings().HL7Table));
        editor->ui.ebTID->setText(QStringLiteral("1"));
        editor->ui.sbOpen->click();
        const int row = editor->ui.sgTable->rowCount() - 1;
        editor->ui.sgTable->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Newly added")));
        editor->ui.sgTable->setItem(row, 1, new QTableWidgetItem(QStringLiteral("NX")));
        // Select asks whether to edit another table; No ends the editor.
        program.prompter.queueAnswer(QvPrompter::Answer::No);  // "Edit another table?"
        editor->ui.bbSelect->click();
        return editor->result();
    };
    QAction* edit = QvWindows::findAction(program->ui.muMaintTables, QStringLiteral("muTblEdit"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Add/Edit/Delete Table Elements"));
    const QString before = copyPath();
    edit->trigger();
    // Saving the edit gives the master tables a new working copy path, and the next lookup on 0001
    // reads it and lists NX.
    EXPECT_NE(copyPath(), before);  // a new working copy
    commands().ShowTableLookup(QStringLiteral("0001"));
    EXPECT_GT(rowOf(*commands().tableLookup(), QStringLiteral("NX")), 0);
}

TEST_F(MainTablesTest, AlternateCharacterSetAddsAndRemovesAnMsh18Repetition) {
    QvTreeNode* leaf = program.nodeAt("PID.5.1.1");
    // An ST data type makes the leaf a text value, which is what enables the item in the pop-up.
    field(leaf).SetDataType(QStringLiteral("ST"));
    select(leaf);
    QMenu* pmDV = program->pmDV;
    QAction* altCS = QvWindows::findAction(pmDV, QStringLiteral("miAltCS"));
    ASSERT_TRUE(altCS);
    // Counts MSH.18 and each following sibling whose text begins with MSH.18's text, stopping at
    // the first one that doesn't. MSH.18 with one repetition after it gives 2. With no MSH.18 node
    // it gives 0.
    const auto msh18Count = [this] {
        int count = 0;
        for (QvTreeNode* n = program.nodeAt("MSH.18"); n && n->text().startsWith(program.nodeAt("MSH.18")->text());
             n = n->nextSibling())
            ++count;
        return count;
    };
    const int before = msh18Count();
    // Each run installs a dialog handler that applies act to the chooser and returns its result.
    // It then shows the pop-up and triggers the item.
    const auto run = [&](const std::function<void(TfEncodSel&)>& act) {
        program->ExecDialog = [&](QDialog* dialog) {
            auto* chooser = dynamic_cast<TfEncodSel*>(dialog);
            EXPECT_TRUE(chooser);
            chooser->show();
            act(*chooser);
            return chooser->result();
        };
        Q_EMIT pmDV->aboutToShow();  // the item is enabled for text values as the pop-up shows
        ASSERT_TRUE(altCS->isEnabled());
        altCS->trigger();
    };
    run([](TfEncodSel& chooser) {
        for (int row = 0; row < chooser.ui.vlcs->rowCount(); ++row) {
            if (chooser.ui.vlcs->item(row, 1)->text() == QStringLiteral("8859/1"))
                chooser.ui.vlcs->setCurrentCell(row, 0);
        }
        chooser.bbSelectClick();
    });
    EXPECT_EQ(field(leaf).ValueSource().VSCharset, QStringLiteral("8859/1"));
    // The max keeps the expectation right whether or not the sample had an MSH.18 node. With none,
    // before is 0 and 2 are expected; with one, 2 as well. The selection stays on the leaf.
    EXPECT_EQ(msh18Count(), std::max(before, 1) + 1);
    EXPECT_EQ(tree().selected(), leaf);

    run([](TfEncodSel& chooser) { chooser.reject(); });  // Cancel
    // Cancelling leaves both the charset and the MSH.18 repetitions as they were.
    EXPECT_EQ(field(leaf).ValueSource().VSCharset, QStringLiteral("8859/1"));
    EXPECT_EQ(msh18Count(), std::max(before, 1) + 1);

    run([](TfEncodSel& chooser) {
        // With a charset assigned, Remove is enabled and the label names it. Removing clears the
        // charset and drops the added repetition.
        EXPECT_TRUE(chooser.ui.bbRemove->isEnabled());
        EXPECT_EQ(chooser.ui.stCA->text(), QStringLiteral("Currently Assigned: 8859/1"));
        chooser.bbRemoveClick();
    });
    EXPECT_TRUE(field(leaf).ValueSource().VSCharset.isEmpty());
    EXPECT_EQ(msh18Count(), std::max(before, 1));
}

}  // namespace
