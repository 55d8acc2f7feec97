// The comparison mode over real widgets on a test frame: loading B beside A, the panels, the menu
// states, the hover display, the colouring, the difference list, the coded elements window and the
// Reconcile page's runs.
#include "messaging/compare/ui/QvComparisonMode.h"
#include "messaging/compare/ui/QvReconcilePage.h"
#include "messaging/compare/ui/TfGetCodes.h"
#include "tests/TestFrame.h"
#include "tests/TestPrinters.h"
#include "tests/messaging/compare/CompareFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QSpinBox>

namespace {

// The main window's editors the comparison mode works on, without the main window.
struct Window {
    QWidget host;
    QLineEdit* ebName = new QLineEdit(&host);
    QCheckBox* ckUse = new QCheckBox(&host);
    QLineEdit* ebSpecname = new QLineEdit(&host);
    // Fills every element-editor slot with a new line edit, then puts the two editors the tests
    // look at into the name and in-use slots. Only those two get hover entries.
    QvComparisonMode::Widgets widgets() {
        QvComparisonMode::Widgets w;
        // The line edits made for the name and in-use slots are replaced below, but they remain
        // children of host.
        for (int i = 0; i < kCompareEditorCount; ++i)
            w.elementEditors[std::size_t(i)] = new QLineEdit(&host);
        w.elementEditors[caName] = ebName;
        w.elementEditors[caInUse] = ckUse;
        w.hoverEditors = {{ebName, caName}, {ckUse, caInUse}};
        // Header editors are keyed by object name, and only the spec name editor is given.
        w.headerEditors = {{ebSpecname, "ebSpecname"}};
        return w;
    }
};

// A move at (1,1) with no buttons. sendEvent delivers it at once, so the panels can be read
// straight after the call.
void mouseMove(QWidget* widget) {
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class ComparisonModeTest : public CompareFixture {
protected:
    void SetUp() override {
        CompareFixture::SetUp();
        saveFixtures();
        frame.dialogResult = 1;
        // widgets() runs once here, so the mode works on the editors held in window.
        mode = std::make_unique<QvComparisonMode>(frame, window.widgets(), *document, settings, libraries);
        // The mode asks for the selected node through this callback, and select() below changes
        // that selection.
        mode->SelectedNode = [this] { return document->MsgTree.selected(); };
    }
    // Title of the first dialog shown; QList::value gives an empty string when no dialog has been
    // shown.
    QString shownDialog() const { return frame.dialogs.value(0); }
    void select(const QString& path) { document->MsgTree.setSelected(FindNodeByPath(document->MsgTree, path)); }
    QStringList panelTexts() const {
        QStringList texts;
        // All six status-bar panels, 0 to 5, in order.
        for (int i = 0; i < 6; ++i)
            texts << mode->panel(i)->text();
        return texts;
    }

    Window window;
    TestFrame frame;
    std::unique_ptr<QvComparisonMode> mode;
};

}  // namespace

TEST_F(ComparisonModeTest, LoadingSwitchesTheModeOnAndComparisonOnSwitchesItOffForGood) {
    // Before any load there is nothing to switch off, so the menu item is disabled.
    EXPECT_FALSE(mode->pmCompOn->isEnabled());
    // The file chooser is replaced so that GetCompSpec loads B without a dialog.
    mode->ChooseProfile = [this] { return pathB; };
    mode->GetCompSpec->trigger();
    EXPECT_TRUE(mode->comparisonOn());
    EXPECT_TRUE(mode->autoCompare());
    // Auto compare, switched on, evaluated the (empty) name editor against B's name.
    EXPECT_EQ(panelTexts(), QStringList({"Comparison On", "Spec: Partner A03-ADT/A03", "", "DIFFERENT", "Value",
                                         "Partner A03"}));
    EXPECT_TRUE(mode->pmCompOn->isChecked() && mode->pmCompOn->isEnabled());
    EXPECT_TRUE(mode->muRec->isEnabled() && mode->muCNDiff->isEnabled());
    EXPECT_TRUE(mode->pmAutoComp->isChecked());
    EXPECT_FALSE(frame.progress.isVisibleTo(&frame.statusBar));
    // Switching comparison off also disables the item itself, so it cannot be switched back on
    // without a new load.
    mode->pmCompOn->trigger();
    EXPECT_FALSE(mode->comparisonOn());
    EXPECT_FALSE(mode->pmCompOn->isEnabled());
    EXPECT_FALSE(mode->muRec->isEnabled() || mode->muCNDiff->isEnabled() || mode->pmAutoComp->isEnabled());
    EXPECT_FALSE(mode->panel(1)->isVisibleTo(&frame.statusBar));
    EXPECT_TRUE(mode->panel(0)->text().isEmpty());
}

// The status bar's cells read "Comparison Or" when they kept the widths they were made with; a
// larger font (the user's choice) shows that here, where the offscreen font is small.
TEST_F(ComparisonModeTest, EveryPanelShowsItsWholeText) {
    QFont large = frame.statusBar.font();
    // Doubling the font makes panels that kept their first widths cut off their text.
    large.setPointSizeF(large.pointSizeF() * 2);
    frame.statusBar.setFont(large);
    mode->ChooseProfile = [this] { return pathB; };
    mode->GetCompSpec->trigger();
    frame.statusBar.resize(1400, 30);
    frame.statusBar.show();
    // Showing the bar and processing events lets the layout give each label its final width before
    // it is measured.
    QCoreApplication::processEvents();
    for (int i = 0; i < 6; ++i) {
        const QLabel* panel = mode->panel(i);
        SCOPED_TRACE(panel->text().toStdString());
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width());
    }
}

TEST_F(ComparisonModeTest, AFileThatIsNoProfileLeavesComparisonOff) {
    const QString text = plainFile();
    frame.recorder.clear();
    EXPECT_FALSE(mode->LoadComparisonSpec(text, false));
    EXPECT_FALSE(mode->comparisonOn());
    // The load's own storage message comes first, then kUnableToCompare, with a single beep.
    EXPECT_EQ(frame.recorder.messages(), QStringList({text + " is not a structured storage file.", kUnableToCompare}));
    EXPECT_EQ(frame.recorder.beeps(), 1);
}

TEST_F(ComparisonModeTest, HoveringInUseOnlyEmptiesThePanels) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    select("PV1");
    mouseMove(window.ebName);
    // Hovering the name of the selected PV1 shows B's lower-case "pv1" and raises panel 3.
    EXPECT_EQ(panelTexts().mid(3), QStringList({"DIFFERENT", "Value", "pv1"}));
    EXPECT_EQ(mode->panel(3)->frameShadow(), QFrame::Raised);
    mouseMove(window.ckUse);
    // The in-use editor gives no hover text and sinks panel 3 again.
    EXPECT_EQ(panelTexts().mid(3), QStringList({"", "", ""}));
    EXPECT_EQ(mode->panel(3)->frameShadow(), QFrame::Sunken);
    // A disabled editor shows nothing.
    window.ebName->setEnabled(false);
    mouseMove(window.ebName);
    EXPECT_EQ(panelTexts().mid(3), QStringList({"", "", ""}));
}

TEST_F(ComparisonModeTest, AutoCompareWithoutAComparisonNodeMarksEveryEditor) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    // Auto compare is asserted on before UB1 is compared.
    mode->pmAutoComp->trigger();
    ASSERT_TRUE(mode->autoCompare());
    mode->CompareNodeAttributes(FindNodeByPath(document->MsgTree, "UB1"));
    // The line edit is marked in its text colour and the checkbox in its window colour.
    EXPECT_EQ(window.ebName->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(window.ckUse->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(mode->panel(3)->text(), kVerdictDifferent);
    // Switching auto compare off resets the colours.
    mode->pmAutoComp->trigger();
    EXPECT_NE(window.ebName->palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(ComparisonModeTest, HeaderEditorsCompareWithTheComparisonHeader) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    // Changing the text alone is enough to compare it with B's header, with no other call.
    window.ebSpecname->setText("Ours A01");
    EXPECT_EQ(panelTexts().mid(3), QStringList({"DIFFERENT", "Value", "Partner A03"}));
    EXPECT_EQ(window.ebSpecname->palette().color(QPalette::Text), QColor(255, 0, 0));
    window.ebSpecname->setText("Partner A03");
    EXPECT_EQ(panelTexts().mid(3), QStringList({"Same", "", ""}));
}

TEST_F(ComparisonModeTest, DifferenceListAnswers) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    select("PID.8");
    // With the settings naming no keys, the refusal is shown as a message with a beep, and no
    // dialog opens.
    settings.FieldCompareParams.clear();
    frame.recorder.clear();
    mode->muCNDiff->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList{kNoAttributesSelected});
    EXPECT_EQ(frame.recorder.beeps(), 1);
    EXPECT_TRUE(shownDialog().isEmpty());
    settings.FieldCompareParams = kDefaultCompareKeys;
    mode->muCNDiff->trigger();
    EXPECT_EQ(shownDialog(), "QVN Attribute Difference List");
    select("MSH");
    frame.recorder.clear();
    mode->muCNDiff->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList{kNoDifferencesDetected});
}

TEST_F(ComparisonModeTest, PrintingTheCodedListWithAnEmptyEditorLeavesItEmpty) {
    QTemporaryDir out;
    // Runs once with an empty report editor and once with a line in it, to show the editor is
    // restored in both cases.
    for (const QString& kept : {QString(), QStringLiteral("report line")}) {
        SCOPED_TRACE(kept.toStdString());
        frame.report.setPlainText(kept);
        TfGetCodes codes(document->MsgTree, nullptr, "Ours A01", "", &frame.report);
        codes.FormShow();
        QString printed;
        // Printing is sent to a PDF file in the temporary folder instead of through a dialog.
        codes.PrintDialog = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("codes.pdf"));
            return true;
        };
        codes.SaveDialog = [&](const QString& proposed) {
            // The proposed file name joins the title and A's spec name with no space.
            EXPECT_EQ(proposed, "QVN Coded Elements Comparison ListOurs A01");
            printed = frame.report.toPlainText();
            return out.filePath("codes.txt");
        };
        codes.sbprtClick();
        EXPECT_GT(QFileInfo(out.filePath("codes.pdf")).size(), 0);
        EXPECT_EQ(frame.report.toPlainText(), kept);
        codes.sbSavClick();
        EXPECT_EQ(frame.report.toPlainText(), kept);
        // The saved file is Latin-1 with CRLF line ends, and its header row starts with a tab.
        const QStringList lines = QString::fromLatin1(fileBytes(out.filePath("codes.txt"))).split("\r\n");
        EXPECT_EQ(lines.first(), "\tElem ID\tElement Name\tDT\tTable");
        EXPECT_EQ(codes.ui.sg->item(0, 1)->text(), "Elem ID");
        EXPECT_FALSE(codes.ui.st1->isVisibleTo(&codes));
    }
}

TEST_F(ComparisonModeTest, TheReconcilePageOpensWithItsDefaults) {
    settings.FieldCompareParams = "fTable,fName";
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    mode->muRec->trigger();
    QvReconcilePage& page = *mode->page();
    EXPECT_TRUE(frame.pageVisible(mode->tab()));
    EXPECT_EQ(frame.pages.currentWidget(), mode->tab());
    // Names are shown in the list's order, so Name comes before Table even though the settings
    // give fTable first.
    EXPECT_EQ(page.checkedAttributes(), QStringList({"Name", "Table"}));
    EXPECT_EQ(page.ui.cklAtt->item(0)->text(), "Datatype");
    EXPECT_EQ(page.ui.stToProf->text(), "a.qvn");
    EXPECT_EQ(page.ui.stFromProf->text(), "b.qvn");
    EXPECT_TRUE(page.ui.ckRepOnly->isChecked());
    EXPECT_EQ(page.method(), 1);
    page.sbInvertClick();
    EXPECT_FALSE(page.checkedAttributes().contains("Name"));
    page.sbDefClick();
    // The defaults check 15 attributes.
    EXPECT_EQ(page.checkedAttributes().size(), 15);
    page.sbRecTreeClearClick();
    EXPECT_TRUE(page.checkedAttributes().isEmpty());
}

TEST_F(ComparisonModeTest, ASingleReportOnlyRunKeepsComparisonOnAndAChangingOneEndsIt) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    mode->muRec->trigger();
    QvReconcilePage& page = *mode->page();
    // Only Length is checked, so the run reports length differences alone.
    page.sbRecTreeClearClick();
    for (int i = 0; i < page.ui.cklAtt->count(); ++i)
        if (page.ui.cklAtt->item(i)->text() == "Length")
            page.ui.cklAtt->item(i)->setCheckState(Qt::Checked);
    const QStringList before = treeImage(document->MsgTree);
    page.ui.sbDoRec->click();
    EXPECT_TRUE(mode->comparisonOn());
    // A run that only reports leaves A's tree unchanged and keeps comparison on.
    EXPECT_EQ(treeImage(document->MsgTree), before);
    const QStringList report = frame.report.toPlainText().split('\n');
    EXPECT_EQ(report.first(), kNoDatatypeAttribute);
    // PID.19's length is reported as 99 in A and 16 in B.
    EXPECT_TRUE(report.contains("PID.19 (Field) -SSN Number - Patient- attribute -LENGTH- proposed change from -99- to -16- "));
    EXPECT_EQ(frame.reportPageShown, 1);
    // Without report-only the change is applied: PID.19 takes B's length 16 and comparison ends.
    page.ui.ckRepOnly->setChecked(false);
    page.ui.sbDoRec->click();
    EXPECT_FALSE(mode->comparisonOn());
    EXPECT_EQ(at(*document, "PID.19").Length(), 16);
}
