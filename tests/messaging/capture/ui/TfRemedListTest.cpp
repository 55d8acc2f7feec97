// "QVN Remediation List" over real widgets and a findings list in walk order with node pairs into
// a small profile: the two orders, the filter, copying, jumping to a finding and review notes.

#include "messaging/capture/ui/TfRemedList.h"

#include "model/element/TMsgElement.h"
#include "tests/QvEngineFixture.h"
#include "tests/TestPrinters.h"
#include "tests/engine/QvTestProfile.h"

#include <QApplication>
#include <QClipboard>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfRemedListTest : public ::testing::Test, protected QvEngineFixture {
protected:
    // Finding lines read "Category=Severity: text", and the category is the part before '='. The
    // four findings are added in walk order: errors on MSH.9 and PID, and two PID.3 warnings. Only
    // the "not supported" warning carries an instance node, so only it can select something in the
    // parse tree.
    void SetUp() override {
        msh = profile.messageHeader();
        pid = profile.segment(QStringLiteral("PID"));
        pid3 = profile.child(pid, QStringLiteral("Patient Identifier List"));
        profile.finish();
        instance = parse.addChild(nullptr, QStringLiteral("PID"));
        add("Usage=Error: MSH.9 [Field 9] - required", msh);
        add("Usage=Warning: PID.3 [Patient Identifier List] - not supported", pid3, instance);
        add("Length=Warning: PID.3 [Patient Identifier List] - too long", pid3);
        add("Cardinality=Error: PID [PID] - missing", pid);
        // The hooks stand in for the profile view, the parse tree and the review mode.
        // ShowProfileNode records node texts so double-click tests can check which profile node
        // was asked for.
        window.ShowProfileNode = [this](QvTreeNode* node) { shownNodes << node->text(); };
        window.ParseTree = [this] { return &parse; };
        // The lambda reads internalReview through this on each call, so a test that changes the
        // flag after SetUp still changes what the window sees.
        window.InternalReview = [this] { return internalReview; };
    }
    // Wraps the profile node and the optional instance node in a shared pair and files it under
    // the finding's line. A missing instance node is passed on as nullptr.
    void add(const char* line, QvTreeNode* profileNode, QvTreeNode* instanceNode = nullptr) {
        auto pair = std::make_shared<TMsgValidationNodePair>();
        pair->ProfileNode = QvNodeRef(profileNode);
        pair->InstanceNode = QvNodeRef(instanceNode);
        findings.add(QString::fromUtf8(line), pair);
    }
    // Every row of clRemed in display order, including category headings and blank separator rows.
    QStringList shownRows() const {
        QStringList rows;
        for (int i = 0; i < window.ui.clRemed->count(); ++i)
            rows << window.ui.clRemed->item(i)->text();
        return rows;
    }
    // Row of the first exact match, or -1. Headings such as "Length" occur once, so the first
    // match is enough for them.
    int rowOf(const QString& text) const {
        const auto found = window.ui.clRemed->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : window.ui.clRemed->row(found.first());
    }
    // A single click comes before the double click, as in a real double-click sequence. The point
    // is the item's centre in viewport coordinates, so events go to the viewport rather than to
    // the list widget.
    void doubleClick(int row) {
        const QRect r = window.ui.clRemed->visualItemRect(window.ui.clRemed->item(row));
        QTest::mouseClick(window.ui.clRemed->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(window.ui.clRemed->viewport(), Qt::LeftButton, {}, r.center());
    }

    QvTestProfile profile;
    QvTreeNode* msh = nullptr;
    QvTreeNode* pid = nullptr;
    QvTreeNode* pid3 = nullptr;
    QvTree parse;
    QvTreeNode* instance = nullptr;
    QvFindingList findings;
    // Declared after findings: members initialise in declaration order, so the list exists before
    // the window is built on it.
    TfRemedList window{findings};
    QStringList shownNodes;
    bool internalReview = false;
};

// The sorted view groups by category in alphabetical order: a blank row, the heading, then that
// category's errors. Warnings are hidden by default, so the PID.3 warnings leave "Length" with
// nothing under it and leave "Usage" with only MSH.9, even though Usage came first in walk order.
const QStringList kSortedErrors{"",      "Cardinality", "Error: PID [PID] - missing", "",
                                "Length", "",           "Usage",
                                "Error: MSH.9 [Field 9] - required"};

// The caption names the order a click switches to. Walk order drops the headings and blank rows.
// lbErrs lists 3 categories for 4 findings because Usage appears twice.
TEST_F(TfRemedListTest, ShowingSortsAndTheButtonTogglesWithItsCaption) {
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QVN Remediation List"));
    EXPECT_EQ(window.ui.sbSort->text(), QStringLiteral("Sort by Element"));
    EXPECT_EQ(shownRows(), kSortedErrors);
    QTest::mouseClick(window.ui.sbSort, Qt::LeftButton);
    EXPECT_EQ(window.ui.sbSort->text(), QStringLiteral("Sort by Error"));
    EXPECT_EQ(shownRows(), (QStringList{"Error: MSH.9 [Field 9] - required", "Error: PID [PID] - missing"}));
    QTest::mouseClick(window.ui.sbSort, Qt::LeftButton);
    EXPECT_EQ(shownRows(), kSortedErrors);
    EXPECT_EQ(window.ui.lbErrs->count(), 3);
}

// With warnings shown, the "too long" warning sits straight under its Length heading. Walk order
// then shows all 4 findings. Unchecking the box again leaves the two errors.
TEST_F(TfRemedListTest, WarningsFollowTheCheckBoxInBothOrders) {
    window.show();
    // Sorted: the heading of "Length", which holds only a warning, stays without it.
    EXPECT_EQ(rowOf("Warning: PID.3 [Patient Identifier List] - too long"), -1);
    EXPECT_GE(rowOf("Length"), 0);
    window.ui.ckShowWarn->click();
    EXPECT_EQ(rowOf("Warning: PID.3 [Patient Identifier List] - too long"), rowOf("Length") + 1);
    QTest::mouseClick(window.ui.sbSort, Qt::LeftButton);  // walk order
    EXPECT_EQ(shownRows().size(), 4);
    window.ui.ckShowWarn->click();
    EXPECT_EQ(shownRows(), (QStringList{"Error: MSH.9 [Field 9] - required", "Error: PID [PID] - missing"}));
}

// Selecting a category in lbErrs and refreshing drops that category's findings but keeps its
// heading. Other categories are unaffected.
TEST_F(TfRemedListTest, AnExcludedCategoryKeepsItsHeadingAfterReFilter) {
    window.show();
    window.ui.lbErrs->findItems(QStringLiteral("Usage"), Qt::MatchExactly).first()->setSelected(true);
    QTest::mouseClick(window.ui.sbRefresh, Qt::LeftButton);
    EXPECT_GE(rowOf("Usage"), 0);
    EXPECT_EQ(rowOf("Error: MSH.9 [Field 9] - required"), -1);
    EXPECT_GE(rowOf("Error: PID [PID] - missing"), 0);
}

// With nothing checked, "checked" still copies blank rows and headings. Every line, the last one
// included, ends in CRLF. "Displayed" copies all rows in the same form.
TEST_F(TfRemedListTest, CopyingCheckedWithNothingCheckedGivesHeadingsAndEmptyLines) {
    window.show();
    window.ui.rgChecked->setChecked(true);
    QTest::mouseClick(window.ui.sbClipBoard, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\r\nCardinality\r\n\r\nLength\r\n\r\nUsage\r\n"));
    window.ui.rgDisplayed->setChecked(true);
    QTest::mouseClick(window.ui.sbClipBoard, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), kSortedErrors.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Warnings are switched on before show() so the warning row exists. A double-click passes the
// profile node to ShowProfileNode, selects the instance node in the parse tree and checks the row.
TEST_F(TfRemedListTest, DoubleClickShowsBothNodesAndChecksTheItem) {
    window.ui.ckShowWarn->setChecked(true);
    window.show();
    const int row = rowOf("Warning: PID.3 [Patient Identifier List] - not supported");
    doubleClick(row);
    EXPECT_EQ(shownNodes, QStringList{pid3->text()});
    EXPECT_EQ(parse.selected(), instance);
    EXPECT_EQ(window.ui.clRemed->item(row)->checkState(), Qt::Checked);
}

// The PID segment is removed from the profile tree after the list is built. The double-click then
// asks for no node but still checks the row.
TEST_F(TfRemedListTest, DoubleClickOnADeletedElementOnlyChecksTheItem) {
    window.show();
    const int row = rowOf("Error: PID [PID] - missing");
    profile.tree.remove(pid);
    doubleClick(row);
    EXPECT_TRUE(shownNodes.isEmpty());
    EXPECT_EQ(window.ui.clRemed->item(row)->checkState(), Qt::Checked);
}

TEST_F(TfRemedListTest, AddAppendsTheItemToTheReviewNoteAndDisablesItself) {
    // The window is reused for both modes, so each pass re-enables the button, resets both notes
    // and hides the window at the end. Without internal review, ReviewNote "seen" becomes "seen,"
    // followed by the added text. With it, the empty IntRevNote becomes just the added text and
    // ReviewNote stays "seen".
    for (bool review : {false, true}) {
        SCOPED_TRACE(review ? "internal review" : "review");
        internalReview = review;
        window.ui.sbADDRVNote->setEnabled(true);
        TMsgElement* element = TMsgElement::Of(msh);
        element->SetReviewNote(QStringLiteral("seen"));
        element->SetIntRevNote(QString());
        window.show();
        window.ui.clRemed->item(rowOf("Error: MSH.9 [Field 9] - required"))->setCheckState(Qt::Checked);
        QTest::mouseClick(window.ui.sbADDRVNote, Qt::LeftButton);
        const QString added = QStringLiteral(",\"Error: MSH.9 [Field 9] - required\"");
        EXPECT_EQ(element->ReviewNote(), review ? QStringLiteral("seen") : QStringLiteral("seen,") + added);
        EXPECT_EQ(element->IntRevNote(), review ? added : QString());
        EXPECT_EQ(TMsgElement::Of(pid)->ReviewNote(), QString());  // not checked
        EXPECT_FALSE(window.ui.sbADDRVNote->isEnabled());
        window.hide();
    }
}

// Both hooks stand in for the dialog and the printer. A declined dialog means PrintList is never
// called. After confirming, the rows read inside PrintList are in sorted order although the screen
// showed walk order, so the list is sorted again before printing.
TEST_F(TfRemedListTest, PrintingHandsTheSortedListToThePrinterAfterTheDialog) {
    window.show();
    QTest::mouseClick(window.ui.sbSort, Qt::LeftButton);  // walk order on screen
    QStringList printed;
    bool confirm = false;
    window.PrintDialog = [&](QPrinter&) { return confirm; };
    window.PrintList = [&](QListWidget*, QPrinter&) {
        printed = shownRows();
        return true;
    };
    QTest::mouseClick(window.ui.sbPrt, Qt::LeftButton);
    EXPECT_TRUE(printed.isEmpty());
    confirm = true;
    QTest::mouseClick(window.ui.sbPrt, Qt::LeftButton);
    EXPECT_EQ(printed, kSortedErrors);
}

// A MouseMove is sent to the viewport directly, after QTest::mouseMove, so the hover handler
// receives a move at the item's centre. The hint is the message part after " - ", so "Error: PID
// [PID] - missing" gives "missing".
TEST_F(TfRemedListTest, HoveringShowsTheMessagePartAsHint) {
    window.show();
    const QRect r = window.ui.clRemed->visualItemRect(window.ui.clRemed->item(rowOf("Error: PID [PID] - missing")));
    QTest::mouseMove(window.ui.clRemed->viewport(), r.center());
    QMouseEvent move(QEvent::MouseMove, r.center(), window.ui.clRemed->viewport()->mapToGlobal(r.center()), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.ui.clRemed->viewport(), &move);
    EXPECT_EQ(window.ui.clRemed->toolTip(), QStringLiteral("missing"));
}

// Every row is checked first, headings and blank rows included, so the test shows that sbCC clears
// all of them.
TEST_F(TfRemedListTest, ClearChkUnchecksEveryItem) {
    window.show();
    for (int i = 0; i < window.ui.clRemed->count(); ++i)
        window.ui.clRemed->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(window.ui.sbCC, Qt::LeftButton);
    for (int i = 0; i < window.ui.clRemed->count(); ++i)
        EXPECT_EQ(window.ui.clRemed->item(i)->checkState(), Qt::Unchecked);
}

}  // namespace
