// The reports' share of the main window over the program and a test frame: its page with its menu
// and the report view it offers, the reports it runs on the document, the stylesheet taken again
// when the page is entered, what a reset of the view clears, and its part of the options dialog.
#include "tests/ProgramFolder.h"
#include "tests/ProfileTestSupport.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "app/QvSettingsFile.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvReportView.h"
#include "publishing/reports/ui/QvReportTab.h"
#include "publishing/reports/ui/QvReportsPart.h"
#include "publishing/reports/ui/TfCustRpt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class ReportsPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        program.create();
        part = std::make_unique<QvReportsPart>(frame, *program.document(), program.settings(), program.settingsPath());
        cbRpt = part->page()->findChild<QComboBox*>(QStringLiteral("cbRpt"));
        wb = part->page()->findChild<QTextBrowser*>(QStringLiteral("wb"));
        ASSERT_TRUE(cbRpt && wb);
    }
    void TearDown() override {
        part.reset();
        program.shutDown();
    }
    void choose(const QString& name) {
        cbRpt->setCurrentIndex(cbRpt->findText(name));
        ASSERT_GE(cbRpt->currentIndex(), 0) << name.toStdString();
        part->tab().cbRptChange();
    }
    // The document's tree becomes the message's structure in the shipped 2.5 library.
    void buildTree(const QString& message) {
        QvTree& tree = program.document()->MsgTree;
        ASSERT_TRUE(BuildTreeFromStructure(program.activeLibraries().ActiveLibraryList,
                                           structureFromList(folder.lib() + "MsgStructs/HL725structs.txt", message), tree));
        NormaliseProfileTree(tree, false);
    }
    QTextEdit& editor() const { return *part->view().editor; }

    TestFrame frame;
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvReportsPart> part;
    QComboBox* cbRpt = nullptr;
    QTextBrowser* wb = nullptr;
};

TEST_F(ReportsPartTest, AddsItsPageWithItsMenuAndOffersTheReportView) {
    QWidget* page = part->page();
    ASSERT_EQ(frame.pages.count(), 1);
    EXPECT_EQ(page->objectName(), QStringLiteral("tsRep"));
    EXPECT_EQ(frame.pages.tabText(0), QStringLiteral("Display/Reports"));
    EXPECT_TRUE(frame.pageVisible(page));
    EXPECT_TRUE(wb->isHidden());
    const QvReportView* view = frame.find<QvReportView>();
    ASSERT_EQ(view, &part->view());
    EXPECT_EQ(view->page, page);
    EXPECT_EQ(view->editor, page->findChild<QTextEdit*>(QStringLiteral("Editor")));
    QMenu* menu = frame.pageMenus.value(page);
    ASSERT_EQ(menu, view->menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mReports"));
    EXPECT_EQ(menu->title(), QStringLiteral("&Reports"));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, QStringList({"&Save", "Save &As...", "Clear", "Select Active &XSL Translations", "Apply XSL to Report",
                                  "Apply DTD/Schema to Report", "Validate XML doc", "P&rint", "Print S&etup",
                                  "Open in Desktop &Browser", "-", "&Copy", "&Paste", "Cu&t", "&Undo", "Select A&ll"}));
    EXPECT_FALSE(part->tab().muAppXSLT->isEnabled());
    // The browser's blank page is a temporary file of the program.
    EXPECT_TRUE(QFileInfo::exists(program.settings().BrowserBlankPage));
}

TEST_F(ReportsPartTest, TheReportTabRunsTheChosenReport) {
    QvReportTab& tab = part->tab();
    // Filled at creation with the first-run report list.
    EXPECT_EQ(cbRpt->count(), QvSettingsFile::DefaultReportList().size());
    frame.recorder.clear();
    choose(QStringLiteral("Ex Msg - ER7 (txt)"));
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("Specification must be selected for reporting")});

    buildTree(QStringLiteral("ADT_A01"));
    program.document()->CurrentHeader()->SpecName = QStringLiteral("Lab report");
    choose(QStringLiteral("Ex Msg - ER7 (txt)"));
    EXPECT_TRUE(editor().toPlainText().startsWith(QStringLiteral("MSH"))) << editor().toPlainText().left(80).toStdString();

    // Entering the page takes the active stylesheet from the settings; the page is rendered.
    program.settings().XSLSpec = QvPaths::programDir() + QStringLiteral("Lib/XSL Spec/QVNProfile.xsl");
    Q_EMIT frame.pageChanged(part->page());
    choose(QStringLiteral("Spec XML"));
    EXPECT_FALSE(tab.Browser().shownFile().isEmpty());
    EXPECT_TRUE(wb->toPlainText().contains(QStringLiteral("Lab report"))) << wb->toPlainText().left(300).toStdString();
    EXPECT_TRUE(editor().toPlainText().contains(QStringLiteral("<Specification ")));
    tab.tbbredClick();
    EXPECT_TRUE(tab.browserInFront());
    tab.tbbredClick();
    EXPECT_FALSE(tab.browserInFront());
}

TEST_F(ReportsPartTest, AResetOfTheViewEmptiesTheEditorAndTheChoice) {
    buildTree(QStringLiteral("ADT_A01"));
    choose(QStringLiteral("Ex Msg - ER7 (txt)"));
    ASSERT_FALSE(editor().toPlainText().isEmpty());
    Q_EMIT frame.viewReset();
    EXPECT_TRUE(editor().toPlainText().isEmpty());
    EXPECT_EQ(cbRpt->currentIndex(), -1);
}

// The window's caption names the open profile: a saved report file does not take it over.
TEST_F(ReportsPartTest, ASavedReportLeavesTheWindowCaptionAndThePrintoutTakesTheDocumentName) {
    buildTree(QStringLiteral("ADT_A01"));
    choose(QStringLiteral("Ex Msg - ER7 (txt)"));
    const QString path = folder.startPath() + QStringLiteral("saved.txt");
    part->tab().AskSavePath = [&path](const QvReportTab::SaveRequest&) { return path; };
    part->tab().SaveButtonClick();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(frame.captions, QStringList());
    frame.shownName = QStringLiteral("ADT_A01 Sample");
    EXPECT_EQ(part->tab().ReportTitle(), QStringLiteral("ADT_A01 Sample"));
}

// The options dialog's "Reports" page, made anew for each opening, with the controls the dialog
// binds by name.
TEST_F(ReportsPartTest, ContributesTheReportOptionsPage) {
    ASSERT_EQ(frame.optionsPages.size(), 1);
    const std::unique_ptr<QWidget> page(frame.optionsPages.first()());
    const std::unique_ptr<QWidget> again(frame.optionsPages.first()());
    EXPECT_NE(page.get(), again.get());
    EXPECT_EQ(page->objectName(), QStringLiteral("tsReps"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Reports"));
    for (const char* name : {"ebXSLSpec", "ebXSLMsg", "ebXSLComp", "ebOther", "leXMLSub", "sbSpec", "sbMsg", "sbComp",
                             "cLBRep", "lbCR", "sbAddCR", "rbPeriod", "rbUnderscore", "ckPER7", "ckPXML", "ckEEr7",
                             "ckEXML", "cbVerb", "leNBSP", "cbNSDTD", "cbAttsInDTD", "cbSupTS"})
        EXPECT_TRUE(page->findChild<QWidget*>(QLatin1String(name))) << name;
}

// The options dialog's custom report editing: Cancel changes nothing; a report deleted there leaves
// the report box and its list, and the caller's list takes the dialog's.
TEST_F(ReportsPartTest, ADeletedCustomReportLeavesTheReportBox) {
    const QString name = cbRpt->itemText(0);
    QvReportList custom{{name, std::make_shared<TRptFileParams>(*StandardReportList().first().params)}};
    const int before = cbRpt->count();
    EXPECT_FALSE(part->editCustomReports(custom, 0, nullptr, [](QDialog*) { return int(QDialog::Rejected); }));
    EXPECT_EQ(custom.size(), 1);
    EXPECT_EQ(cbRpt->count(), before);

    const bool changed = part->editCustomReports(custom, 0, nullptr, [](QDialog* shown) {
        auto* dialog = qobject_cast<TfCustRpt*>(shown);
        EXPECT_TRUE(dialog);
        dialog->ui.lbCR->setCurrentRow(0);
        dialog->sbDeleteClick();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(custom.isEmpty());
    EXPECT_EQ(cbRpt->count(), before - 1);
    EXPECT_EQ(cbRpt->findText(name), -1);
    EXPECT_EQ(part->tab().Reports().size(), before - 1);
}

}  // namespace
