// The structure, usage extension and report dialogs driven through their widgets, against the
// shipped 2.5 tables and library.
#include "editor/ui/TfStSel.h"
#include "editor/ui/TfUsageExt.h"
#include "editor/ui/TfstructComp.h"

#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "tests/QvTestPaths.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Each test gets a recording prompter installed for its lifetime, fresh settings and the 2.5 table
// file; the message lines are "type_event=structure=description", here with no descriptions.
class StSel : public ::testing::Test {
protected:
    QvRecordingPrompter prompter;
    // Declared after the prompter, so the scope is built over a prompter that already exists.
    QvPrompterScope scope{&prompter};
    TQVNSettings settings;
    // Opened while the fixture is built; SetUp asserts that it opened.
    QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    const QStringList lines{QStringLiteral("ADT_A02=MSH,EVN,PID,PV1="), QStringLiteral("ADT_A01=MSH,EVN,PID,PV1,NK1="),
                            QStringLiteral("ACK=MSH,MSA=")};

    void SetUp() override {
        ASSERT_TRUE(tables);
        // ActiveSegmentLibs holds comma text with one quoted "path=" entry for the 2.5 library.
        settings.ActiveSegmentLibs = QStringLiteral("\"") + kLib + QStringLiteral("HL7 2-5.mcf=\"");
    }
    // Returns the first exact match anywhere in the tree, or null when nothing matches.
    static QTreeWidgetItem* find(TfStSel& d, const QString& text) {
        const auto found = d.ui.tvStSel->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The point is in viewport coordinates and is only meaningful once the item's parent is
    // expanded and laid out.
    static QPoint centre(TfStSel& d, QTreeWidgetItem* item) { return d.ui.tvStSel->visualItemRect(item).center(); }
};

TEST_F(StSel, OneTypeNodePerMessageTypeSorted) {
    TfStSel dialog(&settings, lines, tables, QStringLiteral("HL7TableFile25.qvt"));
    dialog.show();
    // The two ADT lines share one ADT type node and ACK is its own, so there are two top-level
    // nodes with ACK sorted first and A01 before A02 under ADT.
    ASSERT_EQ(dialog.ui.tvStSel->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ui.tvStSel->topLevelItem(0)->text(0), QStringLiteral("ACK"));
    ASSERT_EQ(dialog.ui.tvStSel->topLevelItem(1)->childCount(), 2);
    EXPECT_EQ(dialog.ui.tvStSel->topLevelItem(1)->child(0)->text(0), QStringLiteral("ADT_A01"));
}

TEST_F(StSel, OkOnATypeNodeBeepsAndStaysOpen) {
    TfStSel dialog(&settings, lines, tables, QStringLiteral("HL7TableFile25.qvt"));
    dialog.show();
    // With nothing selected, OK neither closes the dialog nor beeps.
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);  // nothing selected: silent
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.beeps(), 0);
    // A type node is not a structure, so OK beeps once, shows the message and keeps the dialog
    // open.
    dialog.ui.tvStSel->setCurrentItem(find(dialog, QStringLiteral("ADT")));
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Select a message structure or cancel")});
}

TEST_F(StSel, DoubleClickReturnsTheFiveResults) {
    for (bool structOnly : {false, true}) {
        SCOPED_TRACE(structOnly);
        // Both display styles must give the same five results.
        settings.ShowStructOnly = structOnly;
        TfStSel dialog(&settings, lines, tables, QStringLiteral("HL7TableFile25.qvt"));
        dialog.show();
        dialog.ui.tvStSel->expandAll();
        QTreeWidgetItem* item = find(dialog, QStringLiteral("ADT_A01"));
        ASSERT_TRUE(item);
        // Forcing the layout makes visualItemRect give real geometry before the clicks.
        dialog.ui.tvStSel->doItemsLayout();
        // The first click selects the item; the double click on it then accepts the dialog.
        QTest::mouseClick(dialog.ui.tvStSel->viewport(), Qt::LeftButton, {}, centre(dialog, item));
        QTest::mouseDClick(dialog.ui.tvStSel->viewport(), Qt::LeftButton, {}, centre(dialog, item));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Structure, QStringLiteral("MSH,EVN,PID,PV1,NK1"));
        EXPECT_EQ(dialog.MsgType, QStringLiteral("ADT"));
        EXPECT_EQ(dialog.Event, QStringLiteral("A01"));
        // The line has no description of its own, so the text comes from the tables.
        EXPECT_EQ(dialog.Description, QStringLiteral("Admit/visit notification"));
        EXPECT_EQ(dialog.Version, QStringLiteral("2.5"));
    }
}

TEST_F(StSel, HoverWidensAndLeavingSetsTheNarrowWidth) {
    TfStSel dialog(&settings, lines, tables, QStringLiteral("HL7TableFile25.qvt"));
    dialog.show();
    EXPECT_EQ(dialog.width(), TfStSel::kNarrowWidth);
    dialog.ui.tvStSel->expandAll();
    QTreeWidgetItem* item = find(dialog, QStringLiteral("ADT_A01"));
    Q_EMIT dialog.ui.tvStSel->itemEntered(item, 0);
    EXPECT_TRUE(dialog.ui.lbStruct->isVisible());
    EXPECT_EQ(dialog.ui.lbStruct->text(), QStringLiteral("MSH,EVN,PID,PV1,NK1"));
    EXPECT_EQ(dialog.ui.lbDesc->text(), QStringLiteral("Admit/visit notification"));
    // The hovered width is the wider label's size hint plus the tree's width plus 50.
    const int expected = std::max(dialog.ui.lbStruct->sizeHint().width(), dialog.ui.lbDesc->sizeHint().width()) +
                         dialog.ui.tvStSel->width() + 50;
    EXPECT_EQ(dialog.width(), expected);
    EXPECT_GT(dialog.width(), TfStSel::kNarrowWidth);
    QEvent leave(QEvent::Leave);
    // A Leave event on the viewport hides the labels and sets the narrow width again.
    QCoreApplication::sendEvent(dialog.ui.tvStSel->viewport(), &leave);
    EXPECT_FALSE(dialog.ui.lbStruct->isVisible());
    EXPECT_EQ(dialog.width(), TfStSel::kNarrowWidth);
}

TEST_F(StSel, DefaultDisplayStyleWritesTheSetting) {
    for (bool structOnly : {true, false}) {
        SCOPED_TRACE(structOnly);
        // The setting starts opposite to the chosen style, so the write made by the Default box
        // can be seen.
        settings.ShowStructOnly = !structOnly;
        TfStSel dialog(&settings, lines, tables, QStringLiteral("HL7TableFile25.qvt"));
        dialog.show();
        (structOnly ? dialog.ui.rbStructOnly : dialog.ui.rbStructDesc)->setChecked(true);
        QTest::mouseClick(dialog.ui.ckDefault, Qt::LeftButton);
        EXPECT_EQ(settings.ShowStructOnly, structOnly);
    }
}

TEST_F(StSel, SwitchingToDescriptionsLooksEveryLineUpAgain) {
    settings.ShowStructOnly = true;
    // The A01 line has its own description, while Z99 has no entry in the tables.
    const QStringList own{QStringLiteral("ADT_A01=MSH,EVN=Own words"), QStringLiteral("ADT_Z99=MSH,EVN=")};
    TfStSel dialog(&settings, own, tables, QStringLiteral("HL7TableFile25.qvt"));
    dialog.show();
    dialog.ui.rbStructDesc->setChecked(true);
    dialog.ui.tvStSel->expandAll();
    Q_EMIT dialog.ui.tvStSel->itemEntered(find(dialog, QStringLiteral("ADT_A01")), 0);
    // In description mode the tables' text is shown in place of the line's "Own words".
    EXPECT_EQ(dialog.ui.lbDesc->text(), QStringLiteral("Admit/visit notification"));
    Q_EMIT dialog.ui.tvStSel->itemEntered(find(dialog, QStringLiteral("ADT_Z99")), 0);
    // Without a table entry, the label names table 0003 and the table file.
    EXPECT_EQ(dialog.ui.lbDesc->text(), QStringLiteral("- No event description in HL7 table 0003 (table file: HL7TableFile25.qvt)"));
}

TEST(UsageExt, OkWritesTheHeaderThroughTheWidgets) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    TQVNSettings settings;
    // One extension is offered; the working list starts with only NS.
    settings.UsageExtensions = QStringLiteral("X=Local");
    TMsgStats header;
    QvUsageList working;
    TfUsageExt dialog(&settings, &header, &working);
    dialog.show();
    EXPECT_EQ(dialog.ui.lbWLst->count(), 1);
    dialog.ui.lbWLst->setCurrentRow(0);
    // NS cannot be removed: the list keeps one row and the prompter records a beep.
    QTest::mouseClick(dialog.ui.sbRemove, Qt::LeftButton);  // NS stays
    EXPECT_EQ(dialog.ui.lbWLst->count(), 1);
    EXPECT_EQ(prompter.beeps(), 1);
    dialog.ui.lbStd->setCurrentRow(0);  // R
    QTest::mouseClick(dialog.ui.sbAddStd, Qt::LeftButton);
    // Without any extension in the working list, OK keeps the dialog open.
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);  // no extension yet
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.ui.bbAllExt, Qt::LeftButton);
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The header gets the working set as comma text in NS, R, X order, and the extensions alone in
    // UsageExt.
    EXPECT_EQ(header.WorkUsageSet, QStringLiteral("\"NS=Not Supported\",\"R=Required\",\"X=Local\""));
    EXPECT_EQ(header.UsageExt, QStringLiteral("\"X=Local\""));
    EXPECT_EQ(working.size(), 4u);
}

TEST(StructComp, TheLibraryBrowseRunsTheLibraryChoiceAndShowsItsLines) {
    TQVNSettings settings;
    TfstructComp dialog(&settings);
    // Library lines are "path=ids"; the list shows only each path's file name.
    dialog.setLibraries({QStringLiteral("/lib/HL7 2-5.mcf={id}")});
    int asked = 0;
    bool choose = false;
    // The hook stands for the library choice: it always rewrites the lines, but returns whether
    // they were chosen.
    dialog.libraryDialog = [&](QStringList& lines) {
        ++asked;
        lines = {QStringLiteral("/lib/B.mcf={b}"), QStringLiteral("/lib/A.mcf=")};
        return choose;
    };
    dialog.show();
    ASSERT_TRUE(dialog.ui.bbLibs->isEnabled());
    // When the choice is cancelled the list keeps its old entry even though the hook rewrote the
    // lines.
    QTest::mouseClick(dialog.ui.bbLibs, Qt::LeftButton);  // cancelled: the list stays
    ASSERT_EQ(dialog.ui.lbLibs->count(), 1);
    EXPECT_EQ(dialog.ui.lbLibs->item(0)->text(), QStringLiteral("HL7 2-5.mcf"));
    choose = true;
    QTest::mouseClick(dialog.ui.bbLibs, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(dialog.ui.lbLibs->count(), 2);
    // Chosen libraries are listed in the order the choice returned them, B before A, not sorted.
    EXPECT_EQ(dialog.ui.lbLibs->item(0)->text(), QStringLiteral("B.mcf"));
    EXPECT_EQ(dialog.ui.lbLibs->item(1)->text(), QStringLiteral("A.mcf"));
}

TEST(StructComp, ReturnsItsFieldsWithTheNormativeFormatChecked) {
    TQVNSettings settings;
    settings.ProjectDir = QStringLiteral("/projects/");
    TfstructComp dialog(&settings);
    // Only the HL7 format is checked at first, and the library button stays disabled until
    // libraries are set.
    EXPECT_TRUE(dialog.ui.ckHL7->isChecked());
    EXPECT_FALSE(dialog.ui.ckQVN->isChecked());
    EXPECT_FALSE(dialog.ui.bbLibs->isEnabled());
    QString started;
    // The folder hook records the start folder and returns a fixed path, which the dialog puts
    // into its output field.
    dialog.folderDialog = [&started](QWidget*, const QString& start) {
        started = start;
        return QStringLiteral("/out");
    };
    dialog.setLibraries({QStringLiteral("/lib/HL7 2-5.mcf={id}")});
    dialog.show();
    QTest::mouseClick(dialog.ui.bbFolder, Qt::LeftButton);
    EXPECT_EQ(started, QStringLiteral("/projects/"));
    EXPECT_EQ(dialog.ui.eof->text(), QStringLiteral("/out"));
    ASSERT_EQ(dialog.ui.lbLibs->count(), 1);
    EXPECT_EQ(dialog.ui.lbLibs->item(0)->text(), QStringLiteral("HL7 2-5.mcf"));
    QTest::keyClicks(dialog.ui.leOrg, QStringLiteral("Org"));
    QTest::mouseClick(dialog.ui.bbOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ui.leOrg->text(), QStringLiteral("Org"));
}

}  // namespace
