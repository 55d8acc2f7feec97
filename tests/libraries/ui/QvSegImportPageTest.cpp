// The "Seg Import" page over a test frame and the program without its window, with the shipped
// sample open and the import fixture on SQLite as the alias "Links": the menu item, the choice of
// alias and table, links made and undone by dragging, an import and Close.
#include "tests/ProgramFolder.h"
#include "tests/QvTestPaths.h"
#include "tests/TestFrame.h"
#include "tests/engine/database/QvTestDatabase.h"
#include "tests/libraries/ui/LinkDrags.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvImportSource.h"
#include "libraries/ui/QvFieldLinkPanel.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvSegImportCommands.h"
#include "libraries/ui/QvSegImportPage.h"
#include "libraries/ui/TfDTLibSel.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvTree.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using LinkDrags::dragFrom;
using LinkDrags::drop;

// Each test gets a fresh program folder, the import fixture loaded into SQLite and a libraries
// part on a test frame, wired to the program's document, settings and libraries.
class SegImportPageTest : public ::testing::Test {
protected:
    // The database check comes first because every later step and test reads the fixture. The
    // sample is copied into the start folder and loaded from there. ProfilePath is set to that
    // copy so the tests can tell by it whether the open profile was kept or closed.
    void SetUp() override {
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        program.create();
        sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample));
        QvProfileDocument& document = *program.document();
        ASSERT_TRUE(document.LoadProfile(sample));
        document.ProfilePath = sample;
        // The import's library prompt offers this data type library; the Update Spec import test
        // later finds it again as the import commands' ImportDatatypeFile.
        program.activeLibraries().ActiveDatatypeFile = QvTestPaths::kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
        // The fixture's alias comes from its own ini.
        part.makeImports({document, program.settings(), database.ini(), database.programDir(), program.activeLibraries(),
                          program.masterTables()});
        // A request from the page to clear profile trees reaches the real document, so it empties
        // MsgTree, which topLevelCount then reports.
        frame.onClearProfileTrees = [&document] { document.ClearProfileTrees(); };
        // The pages are shown at a fixed size and exposed before any test, since the drags, key
        // clicks and mouse clicks sent through QTest need visible, laid-out widgets with real
        // geometry.
        frame.pages.resize(1200, 800);
        frame.pages.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame.pages));
    }

    // The page, its generated form and its link panel all come from the part; the helpers below
    // act on them as a user would.
    QvSegImportPage& page() const { return part.segmentImportForm(); }
    Ui::tsImport& ui() const { return page().ui; }
    QvFieldLinkPanel& panel() const { return page().panel(); }

    // Picks an item of a combo box as the user does: the arrow key onto it.
    static void choose(QComboBox* box, const QString& text) {
        // Setting the index one above the wanted item and pressing Down makes the box change its
        // choice by key. For "Links" at index 0 the box is first set to -1; the final assert
        // checks that the key landed on the text.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index - 1);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), text);
    }

    // Texts of the import field list in row order; the drag test uses it to see an unlinked column
    // back in the list.
    QStringList listed() const {
        QStringList columns;
        for (int i = 0; i < ui().lbImpFld->count(); ++i)
            columns << ui().lbImpFld->item(i)->text();
        return columns;
    }
    // Drags the column from the field list by offset; its data, or null when no drag started.
    std::unique_ptr<QMimeData> dragColumn(const QString& column, QPoint offset) const {
        // Only the first exact match is used; a missing column fails the expectation and returns
        // null without dragging. scrollToItem brings the row into view, so the press lands inside
        // the viewport.
        QListWidget* list = ui().lbImpFld;
        QListWidgetItem* item = list->findItems(column, Qt::MatchExactly).value(0);
        EXPECT_NE(item, nullptr) << column.toStdString();
        if (!item)
            return nullptr;
        list->scrollToItem(item);
        return dragFrom(list->viewport(), list->visualItemRect(item).center(), offset);
    }
    // The page shown by its menu item with the fixture's table chosen.
    void chooseTable(const QString& table) {
        // The menu item shows the page. The alias is picked before the table, the order a user
        // follows.
        frame.action(QStringLiteral("Maint/Libraries"), QStringLiteral("muImpLib"))->trigger();
        choose(ui().cbDBI, QStringLiteral("Links"));
        choose(ui().cbTBI, table);
    }
    // The columns an import needs, linked as a drop links them (the drags are tested above).
    void linkRequired() const {
        // Four links (segment, field name, data type and length) are made directly on the panel.
        // The missing-link test shows that the segment alone is refused, so these four are the set
        // the later import tests start from.
        for (const auto& [edit, column] : {std::pair{ui().DBESeg, "seg_id"}, {ui().DBEName, "field_name"},
                                           {ui().DBEDT, "data_type"}, {ui().DBELen, "len"}})
            ASSERT_TRUE(panel().link(edit, QString::fromLatin1(column)));
    }
    void clickImport() {
        // The radio button is clicked 6 pixels in from its left edge at half its height, then the
        // import button is clicked.
        QTest::mouseClick(ui().rbImpActImport, Qt::LeftButton, Qt::NoModifier, {6, ui().rbImpActImport->height() / 2});
        QTest::mouseClick(ui().sbImp, Qt::LeftButton);
    }
    // The library prompt answered with its button.
    void answerLibraryPrompt(bool ok) {
        // The frame hands every dialog it runs to this function. A dialog other than TfDTLibSel
        // makes the reference dynamic_cast throw std::bad_cast, which fails the test. The chosen
        // button closes the prompt, and its result is the frame's answer.
        frame.runDialog = [ok](QDialog& dialog) {
            auto& prompt = dynamic_cast<TfDTLibSel&>(dialog);
            (ok ? prompt.ui.bbOK : prompt.ui.bbCancel)->click();
            return dialog.result();
        };
    }
    // Top-level nodes of the document's message tree, used to see whether an import or a refusal
    // left the open profile alone.
    int topLevelCount() const { return program.document()->MsgTree.topLevelCount(); }

    void linkByDrag(QWidget* edit, const QString& column) const {
        // The 50-pixel downward move is the one that starts a drag, while the drag test checks
        // that 49 pixels does not. Both asserts name the column, so a failing link can be
        // identified.
        const std::unique_ptr<QMimeData> dragged = dragColumn(column, {0, 50});
        ASSERT_NE(dragged, nullptr) << column.toStdString();
        ASSERT_TRUE(drop(edit, *dragged)) << column.toStdString();
    }

    // Members are built in declaration order: the database before anything else, the folder before
    // the program made from it, and the frame before the part that takes it. Destruction runs
    // backwards, so the part goes before the frame.
    QvTestDatabase database{QvTestBackend::Sqlite, QStringLiteral("tests/libraries/ImportFixture.sql")};
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    TestFrame frame;
    QvLibrariesPart part{frame};
    QString sample;
};

TEST_F(SegImportPageTest, TheMenuShowsThePageForAReportNamingTheOpenFile) {
    QAction* item = frame.action(QStringLiteral("Maint/Libraries"), QStringLiteral("muImpLib"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Import Lib from ODBC"));
    // Update Spec is selected first, so the trigger is seen to put the activity back to Report
    // Only.
    ui().rbActUpdateSpec->setChecked(true);
    item->trigger();
    EXPECT_EQ(frame.pages.currentWidget(), &page());
    EXPECT_TRUE(ui().rbActReportOnly->isChecked());
    EXPECT_FALSE(ui().stRecSpec->isHidden());
    EXPECT_EQ(ui().stRecSpec->text(), QStringLiteral("Reconcilliation if selected will be performed for -") + sample +
                                          QStringLiteral("- against selected database specification"));
    EXPECT_EQ(ui().cbDBI->findText(QStringLiteral("Links")), 0) << "the aliases copied at the first show";
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("newDocument"))) << "a profile is shown";
    EXPECT_FALSE(ui().sbImp->isEnabled()) << "Reconcile is the preset activity";
    EXPECT_TRUE(ui().sbRec->isEnabled());
}

// With no document shown, the trigger asks the frame for a new document and then for profile trees
// cleared as not compilable, in that order. It also turns the save command off before showing the
// page.
TEST_F(SegImportPageTest, WithoutAProfileShownTheMenuStartsANewOneWithCompilingAndSaveOff) {
    frame.documentShown = false;
    frame.saveCommandEnabled = true;
    frame.action(QStringLiteral("Maint/Libraries"), QStringLiteral("muImpLib"))->trigger();
    EXPECT_EQ(frame.asked.mid(0, 2), (QStringList{"newDocument", "clearProfileTrees, not compilable"}));
    EXPECT_FALSE(frame.saveCommandEnabled);
    EXPECT_EQ(frame.pages.currentWidget(), &page());
}

TEST_F(SegImportPageTest, ColumnsDraggedOntoEditsImportTheSegmentsAndCloseShowsTheFirstPage) {
    chooseTable(QStringLiteral("seg_defs"));
    ASSERT_EQ(listed().size(), 21) << "the key and the twenty attributes";
    // The progress bar's maximum is the table's row count, taken from the database rather than
    // from a fixed number.
    EXPECT_EQ(frame.progress.maximum(), database.rowCount(QStringLiteral("seg_defs")));

    // A 49-pixel move returns no mime data and makes no link; the 50-pixel moves in linkByDrag do.
    EXPECT_EQ(dragColumn(QStringLiteral("seg_id"), {0, 49}), nullptr) << "a 49-pixel move";
    EXPECT_TRUE(panel().links().isEmpty());
    // Thirteen edits are linked by drag. One is dragged back below, which leaves the twelve
    // counted afterwards.
    const std::pair<QWidget*, const char*> links[] = {
        {ui().DBEVer, "hl7_version"}, {ui().DBESeg, "seg_id"},  {ui().DBESegDesc, "seg_desc"},
        {ui().DBEName, "field_name"}, {ui().DBESeq, "seq"},     {ui().DBELen, "len"},
        {ui().DBEDT, "data_type"},    {ui().DBEOpt, "opt"},     {ui().DBErep, "rpt"},
        {ui().DBETbl, "tbl"},         {ui().DBEMax, "max_card"}, {ui().DBEMin, "min_card"},
        {ui().DBEVal, "example"}};
    for (const auto& [edit, column] : links)
        linkByDrag(edit, QString::fromLatin1(column));
    // A linked edit shows the current record's value and names its column in the tooltip; MSH is
    // the fixture's first row.
    EXPECT_EQ(ui().DBESeg->text(), QStringLiteral("MSH")) << "the first record's value";
    EXPECT_EQ(ui().DBESeg->toolTip(), QStringLiteral("Linked to seg_id"));
    // Dragging from inside the example edit 50 pixels upward and dropping on the list viewport
    // unlinks it and returns the column to the list.
    const std::unique_ptr<QMimeData> back = dragFrom(ui().DBEVal, {5, 5}, {0, -50});
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(drop(ui().lbImpFld->viewport(), *back));
    EXPECT_FALSE(panel().isLinked(ui().DBEVal));
    EXPECT_TRUE(listed().contains(QStringLiteral("example")));
    EXPECT_EQ(panel().links().size(), 12);

    ui().rbActUpdateSpec->setChecked(true);
    // Answers are queued before the click and are taken in order by the prompts the import raises.
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);  // "Continue anyway?"
    answerLibraryPrompt(true);  // the proposed library
    clickImport();
    ASSERT_TRUE(ui().sbImp->isEnabled());

    QvProfileDocument& document = *program.document();
    // Walks only the top-level siblings, which after the import are the table's segments in this
    // order.
    QStringList segments;
    for (QvTreeNode* node = document.MsgTree.first(); node; node = node->nextSibling())
        segments << node->text();
    EXPECT_EQ(segments, (QStringList{"MSH", "EVN", "PID", "PV1", "NTE"}));
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("confirmSaveBeforeClose")));
    // The import closes the sample after asking to save and builds a new specification. That is
    // why ProfilePath is empty and SpecName is the alias and the table joined by a dash.
    EXPECT_TRUE(document.ProfilePath.isEmpty()) << "the closed sample stays as it was";
    EXPECT_EQ(document.CurrentHeader()->SpecName, QStringLiteral("Links - seg_defs"));
    EXPECT_EQ(frame.dialogClasses, (QStringList{"TfDTLibSel"}));
    EXPECT_TRUE(frame.report.toPlainText().startsWith(QStringLiteral("Adding seg to spec: MSH")));
    EXPECT_EQ(frame.reportPageShown, 1);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("showElementDetails")));
    EXPECT_TRUE(panel().links().isEmpty()) << "links cleared after an import with Update Spec";
    EXPECT_TRUE(ui().sbSaveLib->isEnabled());
    EXPECT_TRUE(ui().chkcaseregex->isEnabled());
    EXPECT_EQ(part.segImportCommands()->ImportDatatypeFile, program.activeLibraries().ActiveDatatypeFile);

    // Close shows the profile page once, hides the page's tab and releases the import source's
    // data set.
    QTest::mouseClick(ui().bbImpClose, Qt::LeftButton);
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_FALSE(frame.pages.isTabVisible(frame.pages.indexOf(&page())));
    EXPECT_EQ(part.importSource()->ImportDataSet(), nullptr);
}

// One linked field is not enough: the import beeps once and shows one message listing the unlinked
// fields. It neither closes nor changes the open profile.
TEST_F(SegImportPageTest, AnImportRefusedForAMissingLinkKeepsTheOpenProfile) {
    chooseTable(QStringLiteral("seg_defs"));
    ASSERT_TRUE(panel().link(ui().DBESeg, QStringLiteral("seg_id")));
    const int segments = topLevelCount();
    clickImport();
    EXPECT_EQ(frame.recorder.beeps(), 1);
    ASSERT_EQ(frame.recorder.messages().size(), 1);
    EXPECT_TRUE(frame.recorder.messages()[0].startsWith(
        QStringLiteral("Select a data source and link its fields\r\rThe following fields are not linked: \r")));
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("confirmSaveBeforeClose")));
    EXPECT_EQ(topLevelCount(), segments);
    EXPECT_EQ(program.document()->ProfilePath, sample);
}

// On the first click, the warning answered No stops before the profile is closed. On the second,
// the warning gets Yes and the library prompt gets Cancel; the test expects the required-library
// message, an empty message tree and no report page.
TEST_F(SegImportPageTest, NoImportWithoutADataTypeLibraryAndNoneWhenTheWarningIsDeclined) {
    chooseTable(QStringLiteral("seg_defs"));
    linkRequired();
    frame.recorder.queueAnswer(QvPrompter::Answer::No);  // "Continue anyway?"
    clickImport();
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("confirmSaveBeforeClose")));
    EXPECT_GT(topLevelCount(), 0);

    // The recorder is cleared so that last() reads only the second click's messages.
    frame.recorder.clear();
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    answerLibraryPrompt(false);
    clickImport();
    EXPECT_EQ(frame.recorder.messages().last(), QStringLiteral("Designation of data type file required for importing"));
    EXPECT_EQ(topLevelCount(), 0);
    EXPECT_EQ(frame.reportPageShown, 0);
}

TEST_F(SegImportPageTest, SaveAsSegLibWritesTheImportedSegmentsWhereTheDialogSays) {
    chooseTable(QStringLiteral("seg_defs"));
    linkRequired();
    ui().rbActUpdateSpec->setChecked(true);
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    answerLibraryPrompt(true);
    clickImport();
    ASSERT_TRUE(ui().sbSaveLib->isEnabled());
    // The file answer is queued before the click. The frame records the question as mode, folder
    // and filter separated by bars, and the suffix apart. A non-empty file shows that the segments
    // were written.
    const QString library = folder.startPath() + QStringLiteral("Imported.mcf");
    frame.fileAnswers.push_back(library);
    QTest::mouseClick(ui().sbSaveLib, Qt::LeftButton);
    EXPECT_EQ(frame.fileQuestions.value(0),
              QStringLiteral("save: |") + program.settings().LibDir + QStringLiteral("|QVN Seg Lib (*.mcf)"));
    EXPECT_EQ(frame.fileSuffixes, (QStringList{"mcf"}));
    EXPECT_TRUE(QFileInfo(library).size() > 0);
}

// The reconcile raises two prompts: the general warning, then the loss of data links. Declining
// the second leaves data and the modified count untouched. Accepting both unlinks all data, marks
// the profile modified once and writes a report naming PID, while the sample stays open.
TEST_F(SegImportPageTest, AReconcileAsksBeforeTheDataLinksGoAndMarksAChangedProfile) {
    chooseTable(QStringLiteral("seg_changed"));
    linkRequired();
    ui().rbActUpdateSpec->setChecked(true);
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);  // "Continue anyway?"
    frame.recorder.queueAnswer(QvPrompter::Answer::No);   // the data links
    QTest::mouseClick(ui().sbRec, Qt::LeftButton);
    EXPECT_EQ(frame.recorder.messages().last(), QStringLiteral("Any data links to spec fields will be lost. Continue?"));
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("unlinkAllData")));
    EXPECT_EQ(frame.modifiedMarks, 0);

    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    QTest::mouseClick(ui().sbRec, Qt::LeftButton);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("unlinkAllData")));
    EXPECT_EQ(frame.modifiedMarks, 1);
    EXPECT_TRUE(frame.report.toPlainText().contains(QStringLiteral("Segment: PID")));
    EXPECT_EQ(frame.reportPageShown, 1);
    EXPECT_EQ(program.document()->ProfilePath, sample) << "a reconcile works on the open profile";
}

// With the trees cleared, Reconcile shows only a message asking for a specification and returns to
// the profile page.
TEST_F(SegImportPageTest, AReconcileWithoutAProfileShowsTheFirstPage) {
    chooseTable(QStringLiteral("seg_changed"));
    program.document()->ClearProfileTrees();
    QTest::mouseClick(ui().sbRec, Qt::LeftButton);
    EXPECT_EQ(frame.recorder.messages(), (QStringList{"Select a specification to reconcile"}));
    EXPECT_EQ(frame.profilePageShown, 1);
}

}  // namespace
