// "Import Table File" and its page on a test frame over the SQLite code-table fixture: the menu
// on an empty window, columns linked and unlinked by real drags, Import, Save and Close.
// A drag's own loop would wait for a drop that never comes offscreen, so a zero timer started
// before the move takes the drag's data and cancels it; the drop is then sent as real drop events.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"
#include "tests/engine/database/QvTestDatabase.h"
#include "tests/libraries/ui/LinkDrags.h"

#include "app/QvProgram.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvImportSource.h"
#include "libraries/QvMasterTables.h"
#include "libraries/QvTableLibraryItems.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "libraries/ui/QvTableImportCommands.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TableImportPageTest : public ::testing::Test {
protected:
    // The database is checked first, so a fixture script that failed to load stops the test with
    // its own error text before anything is built on it.
    void SetUp() override {
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        // create() runs before makeImports, because the import commands are handed the program's
        // document, settings, active libraries and master tables, which are read from the program
        // here.
        program.create();
        part.makeImports({*program.document(), program.settings(), database.ini(), database.programDir(),
                          program.activeLibraries(), program.masterTables()});
        // The library items' discrepancy-log reset is replaced by a counter, so the Close test can
        // check that closing the page calls it once.
        frame.find<QvTableLibraryItems>()->resetDiscrepancyLog = [this] { ++discrepancyResets; };
        // The pages widget is sized, shown and waited on until exposed, so list items have real
        // visual rectangles and the drags below press and drop on visible widgets.
        frame.pages.resize(1200, 800);
        frame.pages.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame.pages));
    }
    // QVNDB() is reached by a call and not held by the fixture, so its dbf is closed here after
    // each test and nothing stays open into the next one.
    void TearDown() override { QVNDB().dbf.close(); }

    Ui::tsTblImp& ui() { return part.tableImportForm().ui; }
    QvTableImportCommands& commands() { return *part.tableImportCommands(); }
    // Looks a control of the import form up by object name; the result is null when no child has
    // that name.
    QWidget* edit(const char* name) { return part.tableImportForm().findChild<QWidget*>(QString::fromLatin1(name)); }
    // Linked columns leave the field list, so its texts, in list order, show which columns are
    // still free to link.
    QStringList listed() {
        QStringList columns;
        for (int i = 0; i < ui().lbImpTbl->count(); ++i)
            columns << ui().lbImpTbl->item(i)->text();
        return columns;
    }
    // A failed findText gives -1, so the assertion stops the test when the text is not offered. Qt
    // emits activated only on user interaction and setCurrentIndex does not, so it is emitted here
    // to act like a user's choice.
    void choose(QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
        Q_EMIT box->activated(box->currentIndex());
    }

    // A press on source at from and a move of 60 pixels: the data of the drag that started.
    static std::unique_ptr<QMimeData> dragFrom(QWidget* source, QPoint from) {
        // The press is followed by a 60-pixel move down, large enough to pass the start-drag
        // distance, and the result is the data the started drag carried, or null when no drag
        // started.
        return LinkDrags::dragFrom(source, from, QPoint(0, 60));
    }
    static bool drop(QWidget* target, const QMimeData& data) { return LinkDrags::drop(target, data); }
    // Drags the column from the field list onto the edit.
    bool dragColumn(const QString& column, QWidget* target) {
        QListWidget* list = ui().lbImpTbl;
        const QListWidgetItem* item = list->findItems(column, Qt::MatchExactly).value(0);
        if (!item)
            return false;
        // The item is scrolled into view first, so its visual rectangle lies inside the viewport
        // where the press lands.
        list->scrollToItem(item);
        // The viewport, not the list, takes the mouse events, and visualItemRect is in viewport
        // coordinates, so the press is at the item's centre there.
        const std::unique_ptr<QMimeData> data = dragFrom(list->viewport(), list->visualItemRect(item).center());
        return data && drop(target, *data);
    }
    // Opens the page through its menu item and picks the Links data set before the codes table, as
    // a user would; the tests that link columns need the codes columns listed.
    void openCodes() {
        frame.action(QStringLiteral("Maint/HL7 Tables"), QStringLiteral("ImportTableFile1"))->trigger();
        choose(ui().cbTDS, QStringLiteral("Links"));
        choose(ui().cbttbl, QStringLiteral("codes"));
    }

    // SQLite database built from the fixture script; the tables codes and stops and the columns
    // the tests name come from it.
    QvTestDatabase database{QvTestBackend::Sqlite, QStringLiteral("tests/libraries/TableImportFixture.sql")};
    // Members are built in declaration order: the folder before the program that starts from it,
    // and the frame before the part that is given it.
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    TestFrame frame;
    QvLibrariesPart part{frame};
    int discrepancyResets = 0;
};

TEST_F(TableImportPageTest, TheMenuOnAnEmptyWindowStartsAProfileAndShowsTheTab) {
    // With no document shown and Save enabled, the test can see that the menu asks for a new
    // document and turns Save off.
    frame.documentShown = false;
    frame.saveCommandEnabled = true;
    QAction* menu = frame.action(QStringLiteral("Maint/HL7 Tables"), QStringLiteral("ImportTableFile1"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->text(), QStringLiteral("Import Table File"));
    menu->trigger();
    // The frame records its requests in order: first a new document, then clearing the profile
    // trees as not compilable.
    EXPECT_EQ(frame.asked, (QStringList{"newDocument", "clearProfileTrees, not compilable"}));
    EXPECT_FALSE(frame.saveCommandEnabled);
    EXPECT_TRUE(frame.pageVisible(part.tableImportPage()));
    EXPECT_EQ(frame.pages.currentWidget(), part.tableImportPage());
    // The fixture offers only the Links data set, and Save stays off until an import has run.
    EXPECT_EQ(ui().cbTDS->count(), 1);
    EXPECT_EQ(ui().cbTDS->itemText(0), QStringLiteral("Links"));
    EXPECT_EQ(QApplication::focusWidget(), ui().cbTDS);
    EXPECT_FALSE(ui().sbSavTbl->isEnabled());
}

TEST_F(TableImportPageTest, ColumnsDraggedOnLinkAndDraggedBackUnlink) {
    openCodes();
    EXPECT_TRUE(ui().cbttbl->findText(QStringLiteral("stops")) >= 0);
    // After the codes table is chosen, the progress bar's maximum is 11; the full import test
    // later checks that the bar reaches that value.
    EXPECT_EQ(frame.progress.maximum(), 11);
    // All 17 columns of codes are listed before any link.
    ASSERT_EQ(listed().size(), 17);
    ASSERT_TRUE(dragColumn(QStringLiteral("tid"), edit("dbetID")));
    // A linked edit shows its link by a green base colour and a tooltip naming the column, and the
    // column leaves the list.
    EXPECT_EQ(edit("dbetID")->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(edit("dbetID")->toolTip(), QStringLiteral("Linked to tid"));
    EXPECT_FALSE(listed().contains(QStringLiteral("tid")));

    // The drag back starts at (5, 5) inside the linked edit itself; dropping its data on the
    // list's viewport unlinks the edit and lists the column again.
    const std::unique_ptr<QMimeData> back = dragFrom(edit("dbetID"), {5, 5});
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(drop(ui().lbImpTbl->viewport(), *back));
    EXPECT_FALSE(commands().panel().isLinked(edit("dbetID")));
    EXPECT_TRUE(edit("dbetID")->toolTip().isEmpty());
    EXPECT_TRUE(listed().contains(QStringLiteral("tid")));
}

TEST_F(TableImportPageTest, ImportThenSaveWritesTheTableFileAndCloseHidesTheTab) {
    frame.action(QStringLiteral("Maint/HL7 Tables"), QStringLiteral("ImportTableFile1"))->trigger();
    // Import with no table chosen only warns; the recorder is then cleared, so later checks see
    // only new messages.
    ui().sbTImp->click();
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("Choose a table or stored procedure to import from")});
    frame.recorder.clear();
    openCodes();
    ui().sbTImp->click();
    // With nothing linked, Import lists all five required attributes after two carriage returns
    // and leaves Save disabled.
    EXPECT_EQ(frame.recorder.messages().value(0),
              QStringLiteral("The following attributes must be linked before importing:\r\rTable ID, Name, Type, Code, Description"));
    EXPECT_FALSE(ui().sbSavTbl->isEnabled());
    // The five links cover exactly the attributes the message named: tid to Table ID, tname to
    // Name, ttype to Type, code to Code and descr to Description.
    const std::vector<std::pair<const char*, const char*>> links = {
        {"tid", "dbetID"}, {"tname", "dbeTNam"}, {"ttype", "dbeTType"}, {"code", "dbetecode"}, {"descr", "dbetdesc"}};
    for (const auto& [column, target] : links)
        ASSERT_TRUE(dragColumn(QString::fromLatin1(column), edit(target))) << column;

    ui().sbTImp->click();
    ASSERT_TRUE(ui().sbSavTbl->isEnabled()) << frame.recorder.messages().join(u'|').toStdString();
    EXPECT_EQ(frame.progress.value(), 11);
    // The importer writes to a temporary file under ProjectDir whose name starts with tmp.
    const QString cancelled = commands().importer().tempFile();
    ASSERT_FALSE(program.settings().ProjectDir.isEmpty());
    EXPECT_TRUE(cancelled.startsWith(program.settings().ProjectDir + QStringLiteral("tmp"))) << cancelled.toStdString();
    // No file answer is queued, so the save question gets no answer and counts as Cancel; the
    // temporary file is then removed and Save turned off.
    ui().sbSavTbl->click();  // no answer: Cancel
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_FALSE(ui().sbSavTbl->isEnabled());

    // A second import makes a new temporary file; this time the save question is answered with a
    // path in the program folder.
    ui().sbTImp->click();
    const QString saved = folder.path() + QStringLiteral("Codes.qvt");
    frame.fileAnswers.push_back(saved);
    ui().sbSavTbl->click();
    EXPECT_FALSE(ui().sbSavTbl->isEnabled());
    // The cancelled save was the first file question, so this save is at index 1: its text is
    // "save: |", the library folder plus the data set name, then "|" and the file filter, with the
    // suffix qvt.
    EXPECT_EQ(frame.fileQuestions.value(1), QStringLiteral("save: |") + program.settings().LibDir +
                                                QStringLiteral("Links|Table files (*.qvt);;All Files (*.*)"));
    EXPECT_EQ(frame.fileSuffixes.value(1), QStringLiteral("qvt"));
    std::unique_ptr<THL7Table> table;
    // The saved file is read back as a table file, and table 0001 in it holds the imported name.
    ASSERT_TRUE(LoadTable(QvTableFiles::open(saved), QStringLiteral("0001"), table));
    EXPECT_EQ(table->Name, QStringLiteral("A"));

    // Close hides the page, shows the profile page once, resets the discrepancy log once more,
    // clears all links and leaves the import source with no data set.
    const int resets = discrepancyResets;
    ui().bbtiClose->click();
    EXPECT_FALSE(frame.pageVisible(part.tableImportPage()));
    EXPECT_EQ(frame.profilePageShown, 1);
    EXPECT_EQ(discrepancyResets, resets + 1);
    EXPECT_TRUE(commands().panel().links().isEmpty());
    EXPECT_EQ(part.importSource()->ImportDataSet(), nullptr);
}

// In stops, badsort is linked to the sort order; row 2 holds x1, which is not a whole number, so
// the import stops with one message naming the row, column and value.
TEST_F(TableImportPageTest, AStoppedImportLeavesSaveDisabledAndNoFile) {
    openCodes();
    choose(ui().cbttbl, QStringLiteral("stops"));
    const std::vector<std::pair<const char*, const char*>> links = {{"tid", "dbetID"},       {"tname", "dbeTNam"},
                                                                    {"ttype", "dbeTType"},   {"code", "dbetecode"},
                                                                    {"descr", "dbetdesc"},   {"badsort", "dbeSortOrder"}};
    for (const auto& [column, target] : links)
        ASSERT_TRUE(dragColumn(QString::fromLatin1(column), edit(target))) << column;
    ui().sbTImp->click();
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("Import stopped at row 2: badsort = x1 (not a whole number)")});
    EXPECT_FALSE(ui().sbSavTbl->isEnabled());
    // A stopped import keeps Save off and leaves no tmp*.tmp file in the project folder.
    EXPECT_TRUE(QDir(program.settings().ProjectDir).entryList({QStringLiteral("tmp*.tmp")}, QDir::Files).isEmpty());
}

TEST_F(TableImportPageTest, ClearingTheLinksSetsTheCreateDateToNow) {
    openCodes();
    // The create date is set to a fixed past day first, so the check below shows that changing the
    // table reset it.
    ui().dtCreate->setDate(QDate(2001, 1, 1));
    choose(ui().cbttbl, QStringLiteral("stops"));
    // Choosing another table clears the links and sets the create date to today; stops then lists
    // its 10 columns.
    EXPECT_EQ(ui().dtCreate->date(), QDate::currentDate());
    EXPECT_EQ(listed().size(), 10);
}

}  // namespace
