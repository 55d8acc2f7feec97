// The comparison mode over real widgets: loading B beside A, the panels, the menu states, the
// hover display, the colouring, the difference list, the coded elements window and the Reconcile
// page's runs.
#include "messaging/compare/ui/QvComparisonMode.h"
#include "messaging/compare/ui/QvReconcilePage.h"
#include "messaging/compare/ui/TfGetCodes.h"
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
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// The main window's widgets the comparison mode works on, without the main window.
struct Window {
    QWidget host;
    QStatusBar* sbMain = new QStatusBar(&host);
    QProgressBar* pbMain = new QProgressBar(&host);
    QTabWidget* pc1 = new QTabWidget(&host);
    QWidget* tsReconcile = new QWidget;
    QTextEdit* Editor = new QTextEdit(&host);
    QLineEdit* ebName = new QLineEdit(&host);
    QCheckBox* ckUse = new QCheckBox(&host);
    QLineEdit* ebSpecname = new QLineEdit(&host);
    QvComparisonMode::Widgets widgets() {
        for (const char* page : {"Definition", "Parse", "Reports"})
            pc1->addTab(new QWidget, page);
        pc1->addTab(tsReconcile, "Reconcile");
        QvComparisonMode::Widgets w;
        w.sbMain = sbMain;
        w.pbMain = pbMain;
        w.pc1 = pc1;
        w.tsReconcile = tsReconcile;
        w.Editor = Editor;
        for (int i = 0; i < kCompareEditorCount; ++i)
            w.elementEditors[std::size_t(i)] = new QLineEdit(&host);
        w.elementEditors[caName] = ebName;
        w.elementEditors[caInUse] = ckUse;
        w.hoverEditors = {{ebName, caName}, {ckUse, caInUse}};
        w.headerEditors = {{ebSpecname, "ebSpecname"}};
        return w;
    }
};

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
        mode = std::make_unique<QvComparisonMode>(window.widgets(), *document, settings, libraries, &window.host);
        mode->SelectedNode = [this] { return document->MsgTree.selected(); };
        mode->ExecDialog = [this](QDialog* dialog) {
            shownDialog = dialog->windowTitle();
            return 1;
        };
    }
    void select(const QString& path) { document->MsgTree.setSelected(FindNodeByPath(document->MsgTree, path)); }
    QStringList panelTexts() const {
        QStringList texts;
        for (int i = 0; i < 6; ++i)
            texts << mode->panel(i)->text();
        return texts;
    }

    Window window;
    std::unique_ptr<QvComparisonMode> mode;
    QString shownDialog;
};

}  // namespace

TEST_F(ComparisonModeTest, LoadingSwitchesTheModeOnAndComparisonOnSwitchesItOffForGood) {
    EXPECT_FALSE(mode->pmCompOn->isEnabled());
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
    EXPECT_FALSE(window.pbMain->isVisibleTo(&window.host));
    mode->pmCompOn->trigger();
    EXPECT_FALSE(mode->comparisonOn());
    EXPECT_FALSE(mode->pmCompOn->isEnabled());
    EXPECT_FALSE(mode->muRec->isEnabled() || mode->muCNDiff->isEnabled() || mode->pmAutoComp->isEnabled());
    EXPECT_FALSE(mode->panel(1)->isVisibleTo(&window.host));
    EXPECT_TRUE(mode->panel(0)->text().isEmpty());
}

TEST_F(ComparisonModeTest, AFileThatIsNoProfileLeavesComparisonOff) {
    const QString text = plainFile();
    prompter.clear();
    EXPECT_FALSE(mode->LoadComparisonSpec(text, false));
    EXPECT_FALSE(mode->comparisonOn());
    EXPECT_EQ(prompter.messages(), QStringList({text + " is not a structured storage file.", kUnableToCompare}));
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(ComparisonModeTest, HoveringInUseOnlyEmptiesThePanels) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    select("PV1");
    mouseMove(window.ebName);
    EXPECT_EQ(panelTexts().mid(3), QStringList({"DIFFERENT", "Value", "pv1"}));
    EXPECT_EQ(mode->panel(3)->frameShadow(), QFrame::Raised);
    mouseMove(window.ckUse);
    EXPECT_EQ(panelTexts().mid(3), QStringList({"", "", ""}));
    EXPECT_EQ(mode->panel(3)->frameShadow(), QFrame::Sunken);
    // A disabled editor shows nothing.
    window.ebName->setEnabled(false);
    mouseMove(window.ebName);
    EXPECT_EQ(panelTexts().mid(3), QStringList({"", "", ""}));
}

TEST_F(ComparisonModeTest, AutoCompareWithoutAComparisonNodeMarksEveryEditor) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    mode->pmAutoComp->trigger();
    ASSERT_TRUE(mode->autoCompare());
    mode->CompareNodeAttributes(FindNodeByPath(document->MsgTree, "UB1"));
    EXPECT_EQ(window.ebName->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(window.ckUse->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(mode->panel(3)->text(), kVerdictDifferent);
    // Switching auto compare off resets the colours.
    mode->pmAutoComp->trigger();
    EXPECT_NE(window.ebName->palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST_F(ComparisonModeTest, HeaderEditorsCompareWithTheComparisonHeader) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    window.ebSpecname->setText("Ours A01");
    EXPECT_EQ(panelTexts().mid(3), QStringList({"DIFFERENT", "Value", "Partner A03"}));
    EXPECT_EQ(window.ebSpecname->palette().color(QPalette::Text), QColor(255, 0, 0));
    window.ebSpecname->setText("Partner A03");
    EXPECT_EQ(panelTexts().mid(3), QStringList({"Same", "", ""}));
}

TEST_F(ComparisonModeTest, DifferenceListAnswers) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    select("PID.8");
    settings.FieldCompareParams.clear();
    prompter.clear();
    mode->muCNDiff->trigger();
    EXPECT_EQ(prompter.messages(), QStringList{kNoAttributesSelected});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_TRUE(shownDialog.isEmpty());
    settings.FieldCompareParams = kDefaultCompareKeys;
    mode->muCNDiff->trigger();
    EXPECT_EQ(shownDialog, "QVN Attribute Difference List");
    select("MSH");
    prompter.clear();
    mode->muCNDiff->trigger();
    EXPECT_EQ(prompter.messages(), QStringList{kNoDifferencesDetected});
}

TEST_F(ComparisonModeTest, PrintingTheCodedListWithAnEmptyEditorLeavesItEmpty) {
    QTemporaryDir out;
    for (const QString& kept : {QString(), QStringLiteral("report line")}) {
        SCOPED_TRACE(kept.toStdString());
        window.Editor->setPlainText(kept);
        TfGetCodes codes(document->MsgTree, nullptr, "Ours A01", "", window.Editor);
        codes.FormShow();
        QString printed;
        codes.PrintDialog = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("codes.pdf"));
            return true;
        };
        codes.SaveDialog = [&](const QString& proposed) {
            EXPECT_EQ(proposed, "QVN Coded Elements Comparison ListOurs A01");
            printed = window.Editor->toPlainText();
            return out.filePath("codes.txt");
        };
        codes.sbprtClick();
        EXPECT_GT(QFileInfo(out.filePath("codes.pdf")).size(), 0);
        EXPECT_EQ(window.Editor->toPlainText(), kept);
        codes.sbSavClick();
        EXPECT_EQ(window.Editor->toPlainText(), kept);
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
    EXPECT_TRUE(window.pc1->isTabVisible(3));
    EXPECT_EQ(page.checkedAttributes(), QStringList({"Name", "Table"}));
    EXPECT_EQ(page.ui.cklAtt->item(0)->text(), "Datatype");
    EXPECT_EQ(page.ui.stToProf->text(), "a.qvn");
    EXPECT_EQ(page.ui.stFromProf->text(), "b.qvn");
    EXPECT_TRUE(page.ui.ckRepOnly->isChecked());
    EXPECT_EQ(page.method(), 1);
    page.sbInvertClick();
    EXPECT_FALSE(page.checkedAttributes().contains("Name"));
    page.sbDefClick();
    EXPECT_EQ(page.checkedAttributes().size(), 15);
    page.sbRecTreeClearClick();
    EXPECT_TRUE(page.checkedAttributes().isEmpty());
}

TEST_F(ComparisonModeTest, ASingleReportOnlyRunKeepsComparisonOnAndAChangingOneEndsIt) {
    ASSERT_TRUE(mode->LoadComparisonSpec(pathB, false));
    mode->muRec->trigger();
    QvReconcilePage& page = *mode->page();
    page.sbRecTreeClearClick();
    for (int i = 0; i < page.ui.cklAtt->count(); ++i)
        if (page.ui.cklAtt->item(i)->text() == "Length")
            page.ui.cklAtt->item(i)->setCheckState(Qt::Checked);
    const QStringList before = treeImage(document->MsgTree);
    page.ui.sbDoRec->click();
    EXPECT_TRUE(mode->comparisonOn());
    EXPECT_EQ(treeImage(document->MsgTree), before);
    const QStringList report = window.Editor->toPlainText().split('\n');
    EXPECT_EQ(report.first(), kNoDatatypeAttribute);
    EXPECT_TRUE(report.contains("PID.19 (Field) -SSN Number - Patient- attribute -LENGTH- proposed change from -99- to -16- "));
    EXPECT_EQ(window.pc1->currentIndex(), 2);
    page.ui.ckRepOnly->setChecked(false);
    page.ui.sbDoRec->click();
    EXPECT_FALSE(mode->comparisonOn());
    EXPECT_EQ(at(*document, "PID.19").Length(), 16);
}
