// The "DT Import" page and the data type profile commands over a test frame and the program
// without its window: alias, table, columns linked onto the edits, Import, Save DT File, Close,
// the refusals, and Create Data Type Profile with its save. The database is the SQLite build of
// ImportFixture.sql.
#include "tests/ProgramFolder.h"
#include "tests/QvTestPaths.h"
#include "tests/TestFrame.h"
#include "tests/engine/database/QvTestDatabase.h"
#include "tests/libraries/ui/LinkDrags.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvDataTypeImport.h"
#include "libraries/QvTableLibraryItems.h"
#include "libraries/ui/QvDTImportPage.h"
#include "libraries/ui/QvDataTypeImportCommands.h"
#include "libraries/ui/QvFieldLinkPanel.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/TfDTLibSel.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPaths.h"
#include "tests/WidgetTexts.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets the index and then emits textActivated by hand, because Qt emits textActivated only on user
// interaction and not on setCurrentIndex. The page's handlers therefore run as if the user had
// picked the entry. When the text is absent, findText gives -1 and the box is cleared, but the
// signal still carries the text.
void choose(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
    Q_EMIT box->textActivated(text);
}

// Members are built in declaration order: the database, then the program folder, the frame, the
// program and the part on the frame. They are destroyed in reverse, so the part goes before the
// frame it was given.
class DataTypeImportCommandsTest : public ::testing::Test {
protected:
    // The order matters: the database is checked first, then the program is created and given a
    // new document, since makeImports takes that document together with the program's settings,
    // libraries and master tables. The items' log reset and the frame's New are routed back so
    // tests can see them in frame.asked or get a fresh document.
    void SetUp() override {
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        program.create();
        document().newDocument();
        part.makeImports({document(), program.settings(), database.ini(), database.programDir(),
                          program.activeLibraries(), program.masterTables()});
        commands = part.datatypeImportCommands();
        ASSERT_TRUE(commands);
        frame.offer(&items);
        items.resetDiscrepancyLog = [this] { frame.asked << QStringLiteral("resetDiscrepancyLog"); };
        frame.onNewDocument = [this] { document().newDocument(); };
    }
    // Runs before the members are destroyed, so any import data set still open is closed while the
    // database and part still exist.
    void TearDown() override {
        if (part.importSource())
            part.importSource()->CloseImportDataSets();
    }
    QvProfileDocument& document() const { return *program.document(); }
    // static_cast assumes the part's data type import page is a QvDTImportPage.
    QvDTImportPage& page() const { return *static_cast<QvDTImportPage*>(part.datatypeImportPage()); }
    Ui::QvDTImportPage& ui() const { return page().ui; }
    // The header editors show what the commands typed into them.
    void showTypedHeader() {
        for (const auto& [editor, text] : frame.headerTexts) {
            if (editor == u"ebVer")
                frame.shownHeaderTexts.version = text;
            if (editor == u"ebSpecname")
                frame.shownHeaderTexts.specName = text;
        }
    }
    // Looks the action up under the frame's Maint/Datatypes menu.
    QAction* action(const char* name) { return frame.action(QStringLiteral("Maint/Datatypes"), QString::fromLatin1(name)); }

    // The page shown, the fixture's alias and a table chosen.
    void openTable(const QString& table) {
        // Triggering the menu item shows the page and fills the alias box. Choosing the alias
        // lists its tables, and choosing the table lists its columns in the field list.
        action("muImpDT")->trigger();
        choose(ui().cbDBDT, QStringLiteral("Links"));
        choose(ui().cbTBDT, table);
    }
    // Drags the column from the field list onto the edit as the user does: a press, a move of 60
    // pixels, and the drag's data dropped on the edit. False when no drag started or the edit
    // refused the drop.
    bool dragColumn(const QString& column, QWidget* edit) {
        QWidget* list = ui().lbImpDT->viewport();
        // The drag starts at the centre of the column's row, and the 60-pixel move is past the
        // panel's 50-pixel drag threshold.
        const QPoint from = ui().lbImpDT->visualItemRect(ui().lbImpDT->findItems(column, Qt::MatchExactly).value(0)).center();
        const std::unique_ptr<QMimeData> taken = LinkDrags::dragFrom(list, from, QPoint(0, 60));
        return taken && LinkDrags::drop(edit, *taken);
    }
    // The attribute edits with their columns.
    std::vector<std::pair<QWidget*, QString>> columnsOfEdits() const {
        // Fourteen edits, each paired with the fixture column dragged or linked onto it. The
        // table's fifteenth column, id, stays unlinked.
        const std::pair<QWidget*, const char*> links[] = {
            {ui().DBEDTMNe, "mnemonic"},  {ui().DBEDTName, "dt_name"},   {ui().DBEPrimitive, "primitive"},
            {ui().DBEDTUsage, "dt_usage"}, {ui().DBEDTVer, "hl7_version"}, {ui().DBEHTMLRef, "html_ref"},
            {ui().DBECName, "comp_name"}, {ui().DBECOpt, "comp_opt"},   {ui().DBECDT, "comp_dt"},
            {ui().DBECLen, "comp_len"},   {ui().DBECTbl, "comp_table"}, {ui().DBECDesc, "comp_desc"},
            {ui().DBECRef, "reference"},  {ui().DBECVal, "example"}};
        std::vector<std::pair<QWidget*, QString>> out;
        for (const auto& [edit, column] : links)
            out.emplace_back(edit, QString::fromLatin1(column));
        return out;
    }
    // Each edit linked to its column without a drag (the panel's own tests cover the drags).
    void linkAll(const QStringList& skip = {}) {
        for (const auto& [edit, column] : columnsOfEdits()) {
            if (!skip.contains(edit->objectName())) {
                ASSERT_TRUE(commands->panel().link(edit, column)) << column.toStdString();
            }
        }
    }

    QvTestDatabase database{QvTestBackend::Sqlite, QStringLiteral("tests/libraries/ImportFixture.sql")};
    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    QvLibrariesPart part{frame};
    QvTableLibraryItems items;
    QvDataTypeImportCommands* commands = nullptr;
};

// Walks the whole page: first show, linking by real drags, Import, Save to an .mdf file, and
// Close, both cancelled and confirmed.
TEST_F(DataTypeImportCommandsTest, ImportSaveAndClose) {
    EXPECT_FALSE(frame.pageVisible(&page()));
    EXPECT_EQ(ui().cbSPDT->count(), 0);
    EXPECT_FALSE(ui().sbSaveDT->isEnabled());
    EXPECT_FALSE(ui().sbRecDT->isEnabled());
    EXPECT_FALSE(ui().gbRecMethDT->isEnabled());
    EXPECT_FALSE(ui().rbImpDTReconcile->isEnabled());
    // Before the first show the alias box is empty. After openTable it matches the import source's
    // alias names.
    EXPECT_EQ(ui().cbDBDT->count(), 0) << "the aliases are copied at the first show";
    openTable(QStringLiteral("dt_defs"));
    EXPECT_EQ(itemTexts(ui().cbDBDT), part.importSource()->AliasNames());
    EXPECT_TRUE(itemTexts(ui().cbDBDT).contains(QStringLiteral("Links")));
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("resetDiscrepancyLog"))) << "a new data set starts a new log";
    EXPECT_TRUE(frame.pageVisible(&page()));
    EXPECT_EQ(frame.pages.currentWidget(), &page());
    EXPECT_TRUE(ui().rbActDTReport->isChecked());
    EXPECT_TRUE(itemTexts(ui().cbTBDT).contains(QStringLiteral("dt_edges")));
    // dt_defs has fifteen columns. After the fourteen drags only id is left in the list.
    EXPECT_EQ(itemTexts(ui().lbImpDT).size(), 15);
    EXPECT_EQ(frame.progress.maximum(), 44);
    // The pages are shown and exposed so the field list has real item geometry for the mouse
    // presses and moves.
    frame.pages.resize(900, 700);
    frame.pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame.pages));
    for (const auto& [edit, column] : columnsOfEdits())
        ASSERT_TRUE(dragColumn(column, edit)) << column.toStdString();
    EXPECT_EQ(commands->panel().column(ui().DBECLen), QStringLiteral("comp_len"));
    EXPECT_EQ(itemTexts(ui().lbImpDT), QStringList({"id"}));

    // A clean import writes no messages. It builds one XUS root with eleven children, clears and
    // refills the profile trees, and enables Save DT File.
    QTest::mouseClick(ui().sbImpDT, Qt::LeftButton);
    showTypedHeader();
    EXPECT_TRUE(frame.recorder.messages().isEmpty()) << frame.recorder.messages().join('|').toStdString();
    ASSERT_FALSE(document().MsgTree.isEmpty());
    EXPECT_EQ(document().MsgTree.first()->text(), QStringLiteral("XUS"));
    EXPECT_EQ(document().MsgTree.first()->childCount(), 11);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("clearProfileTrees")));
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("refillConstantNodes")));
    EXPECT_EQ(frame.detailed.value(0), document().MsgTree.first());
    EXPECT_TRUE(frame.statuses.contains(QStringLiteral("Importing Data type definitions ...")));
    // The spec name is the alias and the table joined by " - ".
    EXPECT_EQ(document().CurrentHeader()->SpecName, QStringLiteral("Links - dt_defs"));
    EXPECT_EQ(frame.shownHeaderTexts.version, QStringLiteral("2.5"));
    EXPECT_TRUE(ui().sbSaveDT->isEnabled());

    const QString saved = folder.startPath() + QStringLiteral("imported.mdf");
    // The queued answer is returned by the next save dialog. frame.fileQuestions records what that
    // dialog was asked, and its filter ends the question.
    frame.fileAnswers.push_back(saved);
    QTest::mouseClick(ui().sbSaveDT, Qt::LeftButton);
    ASSERT_EQ(frame.fileQuestions.size(), 1);
    EXPECT_TRUE(frame.fileQuestions[0].endsWith(QStringLiteral("|Data Type files (*.mdf);;All Files (*.*)")));
    QvNamedObjects<TDataTypes> types;
    TDTFileID identity;
    // The written file is read back: the eleven types the import built, and the version shown in
    // the header editor.
    LoadDataTypeLibrary(saved, types, identity, false);
    EXPECT_EQ(types.size(), 11);
    EXPECT_EQ(identity.Version(), QStringLiteral("2.5"));

    // Close asks to save first: Cancel keeps the page and the tree.
    frame.saveConfirmed = false;
    QTest::mouseClick(ui().BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("confirmSaveBeforeClose")));
    EXPECT_TRUE(frame.pageVisible(&page()));
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("resetDocumentView")));
    frame.saveConfirmed = true;
    // The progress value is set away from zero and the asked list cleared, so the checks below see
    // only what the confirmed Close did.
    frame.progress.setValue(5);
    frame.asked.clear();
    QTest::mouseClick(ui().BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(frame.pageVisible(&page()));
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("resetDocumentView")));
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("resetDiscrepancyLog")));
    // A confirmed Close also closes the data set and drops the links, so the field list is left
    // empty.
    EXPECT_EQ(frame.progress.value(), 0);
    EXPECT_EQ(part.importSource()->ImportDataSet(), nullptr);
    EXPECT_FALSE(commands->panel().isLinked(ui().DBEDTMNe));
    EXPECT_TRUE(itemTexts(ui().lbImpDT).isEmpty()) << "no columns of a closed data set";
}

TEST_F(DataTypeImportCommandsTest, ImportRefusedForMissingLinksKeepsTheOpenProfile) {
    // A copy of the shipped sample profile is loaded, so the document holds a tree that the
    // refused imports must leave alone.
    const QString sample = folder.startPath() + QStringLiteral("ADT_A01 Sample.qvn");
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample));
    ASSERT_TRUE(document().LoadProfile(sample));
    const int nodes = document().MsgTree.count();
    ui().sbSaveDT->setEnabled(false);
    const QString first = document().MsgTree.first()->text();
    openTable(QStringLiteral("dt_defs"));
    struct Case { QStringList skip; const char* missing; };
    // Each case leaves out some edits, and the refusal names the missing attributes by their
    // labels, comma-separated, after two carriage returns.
    const Case cases[] = {{{"DBEDTMNe", "DBEDTName"}, "Data type mnemonic, Data type name"},
                          {{"DBEDTMNe", "DBEDTName", "DBEPrimitive"}, "Data type mnemonic, Data type name, Data type Primitive (Y/N)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        choose(ui().cbTBDT, QStringLiteral("dt_defs"));
        linkAll(c.skip);
        frame.recorder.clear();
        QTest::mouseClick(ui().sbImpDT, Qt::LeftButton);
        EXPECT_EQ(frame.recorder.messages(),
                  QStringList{QStringLiteral("The following attributes must be linked before importing:\r\r") + QString::fromLatin1(c.missing)});
    }
    // A refused import neither asks to save the open profile nor touches its tree.
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("confirmSaveBeforeClose")));
    EXPECT_EQ(document().MsgTree.count(), nodes);
    EXPECT_EQ(document().MsgTree.first()->text(), first);
}

TEST_F(DataTypeImportCommandsTest, SaveRefusalsAndAStoppedImport) {
    // Save DT File is enabled by hand before anything is imported. It is refused with a message
    // and then disabled again.
    openTable(QStringLiteral("dt_edges"));
    ui().sbSaveDT->setEnabled(true);
    QTest::mouseClick(ui().sbSaveDT, Qt::LeftButton);
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("Must import data types first")});
    EXPECT_FALSE(ui().sbSaveDT->isEnabled());

    // A good import of dt_defs first, so there is a tree for the stopped import to leave
    // unchanged.
    choose(ui().cbTBDT, QStringLiteral("dt_defs"));
    linkAll();
    QTest::mouseClick(ui().sbImpDT, Qt::LeftButton);
    const int nodes = document().MsgTree.count();
    ui().sbSaveDT->setEnabled(false);
    // dt_edges has a bad value in row 9. The import stops there and names the row and the column's
    // value in its message.
    choose(ui().cbTBDT, QStringLiteral("dt_edges"));
    linkAll();
    frame.recorder.clear();
    QTest::mouseClick(ui().sbImpDT, Qt::LeftButton);
    ASSERT_EQ(frame.recorder.messages().size(), 1);
    EXPECT_TRUE(frame.recorder.messages()[0].startsWith(QStringLiteral("Import stopped at row 9: dt_name = ")));
    EXPECT_TRUE(frame.recorder.messages()[0].contains(QChar(0x03A9)));
    EXPECT_FALSE(ui().sbSaveDT->isEnabled());  // nothing of a stopped import is offered for saving
    EXPECT_EQ(document().MsgTree.count(), nodes);  // the stopped import left the tree as it was

    frame.recorder.clear();
    // With the typed version cleared, Save refuses before any file dialog is opened.
    frame.shownHeaderTexts.version.clear();
    ui().sbSaveDT->setEnabled(true);
    QTest::mouseClick(ui().sbSaveDT, Qt::LeftButton);
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("HL7 Version Required")});
    EXPECT_TRUE(frame.fileQuestions.isEmpty());
}

TEST_F(DataTypeImportCommandsTest, TableDroppedAfterListingIsNamed) {
    openTable(QStringLiteral("dt_defs"));
    // The table is dropped after openTable has listed it, so it is still offered in the table box
    // but can no longer be opened.
    ASSERT_TRUE(database.exec(QStringLiteral("DROP TABLE dt_edges")));
    frame.recorder.clear();
    choose(ui().cbTBDT, QStringLiteral("dt_edges"));
    ASSERT_EQ(frame.recorder.messages().size(), 1);
    // The message names both the data set and the table, and the field list is left empty.
    EXPECT_TRUE(frame.recorder.messages()[0].startsWith(QStringLiteral("Could not open Table1: ")));
    EXPECT_TRUE(frame.recorder.messages()[0].contains(QStringLiteral("dt_edges")));
    EXPECT_TRUE(itemTexts(ui().lbImpDT).isEmpty());
}

TEST_F(DataTypeImportCommandsTest, DataTypeProfileFromTheShippedLibraryAndBack) {
    // Save Data Type Profile stays disabled until a data type profile has been created.
    QAction* save = action("muSaveDTProf");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    const QString shipped = QvTestPaths::libDir() + QStringLiteral("/HL7 2-5 Datatypes.mdf");
    frame.fileAnswers.push_back(shipped);
    // Stands in for the library prompt. Browse takes the queued file answer and OK accepts it, and
    // the dialog's result is returned to the command.
    frame.runDialog = [](QDialog& dialog) {
        auto& prompt = static_cast<TfDTLibSel&>(dialog);
        EXPECT_TRUE(prompt.ui.eDTLib->text().isEmpty());  // the prompt opens empty
        QTest::mouseClick(prompt.ui.sbBrowse, Qt::LeftButton);
        QTest::mouseClick(prompt.ui.bbOK, Qt::LeftButton);
        return dialog.result();
    };
    action("muCreateDTProf")->trigger();
    showTypedHeader();
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("newDocument")));
    EXPECT_TRUE(save->isEnabled());
    // The chosen file becomes the active data type library, and the data type lists are refilled
    // from it.
    EXPECT_EQ(program.activeLibraries().ActiveDatatypeFile, shipped);
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("refillDataTypes")));
    QvNamedObjects<TDataTypes> all;
    TDTFileID identity;
    // Reading with true includes deleted types, so the active names and the profile's DTLib
    // children are compared with that full count. The root has one child more than there are
    // types.
    LoadDataTypeLibrary(shipped, all, identity, true);
    EXPECT_EQ(program.activeLibraries().DatatypeNames.size(), all.size());  // deleted types included
    ASSERT_FALSE(document().MsgTree.isEmpty());
    EXPECT_EQ(document().MsgTree.first()->text(), QStringLiteral("DTLib"));
    EXPECT_EQ(document().MsgTree.first()->childCount(), all.size() + 1);
    EXPECT_EQ(frame.shownHeaderTexts.specName, QStringLiteral("HL7 2-5 Datatypes.mdf"));

    const QString again = folder.startPath() + QStringLiteral("again.mdf");
    frame.fileAnswers.push_back(again);
    save->trigger();
    ASSERT_EQ(frame.fileQuestions.size(), 2);
    // The save dialog proposes the library's own file name.
    EXPECT_TRUE(frame.fileQuestions[1].contains(QStringLiteral("HL7 2-5 Datatypes.mdf|")));  // the proposed name
    QvNamedObjects<TDataTypes> written;
    LoadDataTypeLibrary(again, written, identity, true);
    EXPECT_EQ(written.size(), all.size());

    // Either a view reset or a dropped document disables the save action again, even when it was
    // enabled by hand.
    frame.resetDocumentView();  // New and Close reset the view
    EXPECT_FALSE(save->isEnabled());
    save->setEnabled(true);
    Q_EMIT frame.documentDropped();
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(DataTypeImportCommandsTest, CancelledLibraryPromptLeavesTheNewEmptyProfile) {
    frame.runDialog = [](QDialog& dialog) {
        // OK with an empty path ends the command after New. The document stays empty, saving stays
        // disabled, and no data types are refilled.
        QTest::mouseClick(static_cast<TfDTLibSel&>(dialog).ui.bbOK, Qt::LeftButton);  // OK without a path
        return dialog.result();
    };
    action("muCreateDTProf")->trigger();
    EXPECT_TRUE(frame.asked.contains(QStringLiteral("newDocument")));
    EXPECT_TRUE(document().MsgTree.isEmpty());
    EXPECT_FALSE(action("muSaveDTProf")->isEnabled());
    EXPECT_FALSE(frame.asked.contains(QStringLiteral("refillDataTypes")));
}

}  // namespace
