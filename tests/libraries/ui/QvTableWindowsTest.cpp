// The table windows on table files in a temporary folder: the lookups, the editor with its bad
// input, the batch add and the report with both ways of printing.
#include "libraries/QvTableEditing.h"
#include "libraries/ui/TfTable.h"
#include "libraries/ui/TfTableExt.h"
#include "libraries/ui/TfTableLk.h"
#include "libraries/ui/TfTblBatch.h"
#include "libraries/ui/TfTblPrt.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh table file with two tables in a temporary folder, and messages go to a
// recording prompter.
class TableWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The library and project folders point into the temporary folder, so what the windows
        // write is removed with it.
        settings.LibDir = dir.path() + u'/';
        settings.ProjectDir = dir.path() + u'/';
        writeFile(path("tables.qvt"));
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Sex (0001, HL7) with Male and Female, and Race (0005, Local).
    static void writeFile(const QString& at) {
        // Creates the compound file, writes each table to its own storage, then the index, whose
        // "name=id" lines the lookups and editor read.
        QvStorageRef file = QvTableFiles::create(at);
        ASSERT_TRUE(file);
        addTable(file, "0001", "Sex", ttHL7, {{"Male", "M"}, {"Female", "F"}});
        addTable(file, "0005", "Race", ttLocal, {{"White & other", "W"}});
        QStringList index{"Sex=0001", "Race=0005"};
        SaveListToStream(file, QStringLiteral("index"), index);
    }
    // Builds one table whose elements are keyed by their "Description=Code" line and saves it
    // under its TID.
    static void addTable(const QvStorageRef& file, const char* id, const char* name, int type,
                         std::initializer_list<std::pair<const char*, const char*>> codes) {
        THL7Table table;
        table.TID = QString::fromUtf8(id);
        table.Name = QString::fromUtf8(name);
        table.TType = type;
        for (const auto& [description, code] : codes) {
            auto element = std::make_unique<THL7TableElement>();
            element->Description = QString::fromUtf8(description);
            element->Code = QString::fromUtf8(code);
            const QString line = element->Description + u'=' + element->Code;
            table.AddElement(line, std::move(element));
        }
        table.SaveToStorage(file, table.TID);
    }

    // The row of the grid whose description is text; -1 when none.
    static int rowOf(const QvTableWindow& window, const QString& text) {
        for (int row = 0; row < window.ui.sgTable->rowCount(); ++row) {
            const QTableWidgetItem* item = window.ui.sgTable->item(row, 0);
            if (item && item->text() == text)
                return row;
        }
        return -1;
    }
    // Qt emits cellClicked only for mouse clicks, so after setting the current cell the signal is
    // emitted by hand to act like a click.
    static void clickRow(QvTableWindow& window, int row) {
        window.ui.sgTable->setCurrentCell(row, 0);
        Q_EMIT window.ui.sgTable->cellClicked(row, 0);
    }

    // An editor in the mode with the file open.
    std::unique_ptr<TfTableExt> editor(TfTableExt::Mode mode) {
        auto window = std::make_unique<TfTableExt>(mode, settings);
        window->show();
        EXPECT_TRUE(window->openTableFile(path("tables.qvt")));
        return window;
    }

    // Members are destroyed in reverse order, so the scope, which routes messages to the recording
    // prompter, ends before the prompter it points to.
    QTemporaryDir dir;
    TQVNSettings settings;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
};

// ---- the lookups ----------------------------------------------------------------------------------------

TEST_F(TableWindowsTest, LookupSelectHandsOverTheChosenCode) {
    QvStorageRef file = QvTableFiles::open(path("tables.qvt"));
    // The lookup takes a getter for the storage and one for the title suffix, which is appended to
    // "QVN HL7 Table".
    TfTableLk lookup({[&] { return file; }, [] { return QStringLiteral(" [tables.qvt]"); }});
    QStringList chosen;
    lookup.selected = [&](const QString& code, const QString& description, const QString& id) {
        chosen << code << description << id;
    };
    // A short id is shown padded to four digits: "1" becomes 0001.
    lookup.setTableId(QStringLiteral("1"));
    lookup.show();
    EXPECT_EQ(lookup.windowTitle(), QStringLiteral("QVN HL7 Table [tables.qvt]"));
    EXPECT_EQ(lookup.ui.ebTID->text(), QStringLiteral("0001"));
    // Select with no row chosen only asks for a value.
    lookup.ui.bbSelect->click();
    EXPECT_EQ(prompter.messages(), QStringList({"Select a value from the table"}));
    const int female = rowOf(lookup, QStringLiteral("Female"));
    ASSERT_GT(female, 0);
    // A row's tooltip starts with its code and " - ".
    EXPECT_TRUE(lookup.ui.sgTable->item(female, 0)->toolTip().startsWith(QStringLiteral("F - ")));
    clickRow(lookup, female);
    // Select hands code, description and table id to the selected callback and leaves the lookup
    // open.
    lookup.ui.bbSelect->click();
    EXPECT_EQ(chosen, QStringList({"F", "Female", "0001"}));
    EXPECT_TRUE(lookup.isVisible());  // the lookup stays open
    lookup.close();
}

TEST_F(TableWindowsTest, LookupDialogReportsMissingTablesAndEmptyIds) {
    // Each case gives the storage, the id typed and the one message expected: no storage or an
    // unknown id, padded from 77 to 0077, is reported as not found; an empty id asks for one.
    const struct {
        const char* fault;
        bool master;
        const char* id;
        const char* message;
    } cases[] = {{"no master", false, "1", "Unable to locate table 0001 in table definition file"},
                 {"unknown id", true, "77", "Unable to locate table 0077 in table definition file"},
                 {"empty id", true, "", "Enter a table ID (e.g. 0006) first"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        QvStorageRef file = c.master ? QvTableFiles::open(path("tables.qvt")) : QvStorageRef();
        TfTable dialog({[&] { return file; }, [] { return QString(); }});
        dialog.show();
        dialog.ui.ebTID->setText(QString::fromUtf8(c.id));
        dialog.ui.sbOpen->click();
        EXPECT_EQ(prompter.messages(), QStringList({QString::fromUtf8(c.message)}));
        dialog.reject();
    }
}

TEST_F(TableWindowsTest, LookupDialogClosesWithTheChosenCode) {
    QvStorageRef file = QvTableFiles::open(path("tables.qvt"));
    TfTable dialog({[&] { return file; }, [] { return QString(); }});
    // A table id set beforehand opens that table and disables the id field; Select then accepts
    // the dialog with the clicked row's code and description.
    dialog.setTableId(QStringLiteral("0001"));
    dialog.show();
    EXPECT_FALSE(dialog.ui.ebTID->isEnabled());
    clickRow(dialog, rowOf(dialog, QStringLiteral("Male")));
    dialog.ui.bbSelect->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenCode(), QStringLiteral("M"));
    EXPECT_EQ(dialog.chosenDescription(), QStringLiteral("Male"));
}

// ---- the editor -----------------------------------------------------------------------------------------

TEST_F(TableWindowsTest, EditorRefusesFilesThatAreNoTableFiles) {
    QFile text(path("notes.qvt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just text\r\n");
    text.close();
    QFile whole(path("tables.qvt"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(path("cut.qvt"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half the bytes of a valid table file make a compound file cut short.
    cut.write(whole.read(whole.size() / 2));  // a compound file cut short
    cut.close();
    // Plain text, a cut file and a missing file are each refused: no storage, the table panel off
    // and exactly one message that is not empty.
    for (const char* name : {"notes.qvt", "cut.qvt", "missing.qvt"}) {
        SCOPED_TRACE(name);
        prompter.clear();
        TfTableExt window(TfTableExt::Edit, settings);
        window.show();
        EXPECT_FALSE(window.openTableFile(path(name)));
        EXPECT_FALSE(window.storage());
        EXPECT_FALSE(window.ui.pnlTable->isEnabled());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_FALSE(prompter.messages().at(0).isEmpty());
    }
    prompter.clear();
    TfTableExt window(TfTableExt::Edit, settings);
    window.show();
    // For a plain text file the message names the path and says it is not a structured storage
    // file.
    window.openTableFile(path("notes.qvt"));
    EXPECT_EQ(prompter.messages(), QStringList({path("notes.qvt") + QStringLiteral(" is not a structured storage file.")}));
}

TEST_F(TableWindowsTest, EditModeGridClickBeforeATableAsksForOne) {
    auto window = editor(TfTableExt::Edit);
    // In Edit mode, a grid click before a table is open asks for a table and beeps once.
    clickRow(*window, 1);
    EXPECT_EQ(prompter.messages(), QStringList({"Select a table before adding elements"}));
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(TableWindowsTest, EqualsSignTypedInTheGridIsDropped) {
    auto window = editor(TfTableExt::Add);
    window->ui.sgTable->setCurrentCell(1, 0);
    window->ui.sgTable->editItem(nullptr);
    // The cell editor is opened on row 1, so the keys go to its line edit.
    window->ui.sgTable->edit(window->ui.sgTable->model()->index(1, 0));
    auto* cell = window->ui.sgTable->findChild<QLineEdit*>();
    ASSERT_TRUE(cell);
    // "=" separates description and code in a stored element line, so typing "a=b" keeps "ab" and
    // shows one message.
    QTest::keyClicks(cell, QStringLiteral("a=b"));
    EXPECT_EQ(cell->text(), QStringLiteral("ab"));
    EXPECT_EQ(prompter.messages(), QStringList({"Equals sign (\"=\") not allowed in description or code"}));
}

TEST_F(TableWindowsTest, ARowTypedIntoTheEditorHasItsHintAtOnce) {
    auto window = editor(TfTableExt::Add);
    window->ui.sgTable->setCurrentCell(1, 0);
    window->ui.sgTable->edit(window->ui.sgTable->model()->index(1, 0));
    auto* cell = window->ui.sgTable->findChild<QLineEdit*>();
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, QStringLiteral("Other"));
    // Return commits the cell from the event loop, so the test waits up to 2000 ms for the text to
    // reach the item; its tooltip is the same text.
    QTest::keyClick(cell, Qt::Key_Return);  // committed from the event loop
    const auto typed = [&] { return window->ui.sgTable->item(1, 0); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed() && typed()->text() == QStringLiteral("Other"); }, 2000));
    const QTableWidgetItem* item = typed();
    EXPECT_EQ(item->text(), QStringLiteral("Other"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Other"));
}

// Entering the grid from another control, by Tab or by a click, adds a row when the last row has
// text; a click inside the grid it is already in adds none.
TEST_F(TableWindowsTest, EnteringTheGridAddsARowWhenTheLastHasText) {
    auto window = editor(TfTableExt::Add);
    // The window is made active, since the focus changes below reach the grid only in an active
    // window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableWidget* grid = window->ui.sgTable;
    // Rows enough that choosing row 1 does not grow the grid.
    grid->setRowCount(40);
    grid->setCurrentCell(1, 0);
    // Clicks the centre of row 1's rectangle in the viewport, so the click moves no scroll
    // position.
    const auto clickRow1 = [grid] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
    };
    const struct {
        const char* name;
        bool fromOutside;
        bool lastHasText;
        std::function<void()> enter;
        int added;
    } cases[] = {
        {"Tab into the grid, the last row has text", true, true, [grid] { grid->setFocus(Qt::TabFocusReason); }, 1},
        {"Tab into the grid, the last row is empty", true, false, [grid] { grid->setFocus(Qt::TabFocusReason); }, 0},
        {"a click into the grid, the last row has text", true, true, clickRow1, 1},
        {"a click inside the grid already entered", false, true, clickRow1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Focus is moved to the name field first when the case enters the grid from outside.
        if (c.fromOutside)
            window->ui.ebName->setFocus(Qt::OtherFocusReason);
        // The last row is given text or emptied on each pass, and rows added earlier stay: with 40
        // rows, Tab with text gives 41; Tab onto the empty last row keeps 41; a click from outside
        // gives 42; a click already inside keeps 42.
        const int last = grid->rowCount() - 1;
        grid->setItem(last, 0, new QTableWidgetItem(c.lastHasText ? QStringLiteral("Other") : QString()));
        c.enter();
        ASSERT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->rowCount(), last + 1 + c.added);
    }
}

TEST_F(TableWindowsTest, EditModeSaveRenamesTheTableAndItsIndexLine) {
    auto window = editor(TfTableExt::Edit);
    // "1" opens table 0001; the id field is then disabled and the type shows as HL7 defined codes.
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    EXPECT_FALSE(window->ui.ebTID->isEnabled());
    EXPECT_EQ(window->ui.stCS->text(), QStringLiteral("HL7 Defined Codes - HL7nnn"));
    window->ui.ebName->setText(QStringLiteral("Gender"));
    // The answer No to "Edit another table?" saves and accepts the window.
    prompter.queueAnswer(QvPrompter::Answer::No);
    window->ui.bbSelect->click();
    EXPECT_EQ(prompter.messages(), QStringList({"Edit another table?"}));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The renamed table's index line moves to the end and takes the new name, and table 0001 is
    // saved as Gender with its 2 elements.
    EXPECT_EQ(window->index(), QStringList({"Race=0005", "Gender=0001"}));
    std::unique_ptr<THL7Table> table;
    ASSERT_TRUE(LoadTable(window->storage(), QStringLiteral("0001"), table));
    EXPECT_EQ(table->Name, QStringLiteral("Gender"));
    EXPECT_EQ(table->ElementCount(), 2);
}

TEST_F(TableWindowsTest, BatchFillsRowsAfterTheLastDescription) {
    auto window = editor(TfTableExt::Edit);
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    // The batch callback types two lines with a blank one between and a creator name, then presses
    // OK.
    window->runDialog = [](QDialog& dialog) {
        auto& batch = dynamic_cast<TfTblBatch&>(dialog);
        batch.ui.mUC->setPlainText(QStringLiteral("Other, O\n\nUnknown,U"));
        batch.ui.ebCName->setText(QStringLiteral("Ann"));
        batch.bbOKClick();
        return batch.result();
    };
    window->ui.bbBatch->click();
    // The blank line adds no row, so Unknown lands right after Other; each new row's tooltip is
    // its description.
    const int other = rowOf(*window, QStringLiteral("Other"));
    ASSERT_GT(other, 0);
    EXPECT_EQ(rowOf(*window, QStringLiteral("Unknown")), other + 1);
    EXPECT_EQ(window->ui.sgTable->item(other, 1)->text(), QStringLiteral("O"));
    EXPECT_EQ(window->ui.sgTable->item(other, 0)->toolTip(), QStringLiteral("Other"));
    prompter.queueAnswer(QvPrompter::Answer::No);
    window->ui.bbSelect->click();
    std::unique_ptr<THL7Table> table;
    ASSERT_TRUE(LoadTable(window->storage(), QStringLiteral("0001"), table));
    // Stored lines come back sorted by description, so Other is element 2 and carries the creator
    // typed in the batch.
    EXPECT_EQ(table->ElementLines(), QStringList({"Female=F", "Male=M", "Other=O", "Unknown=U"}));
    EXPECT_EQ(table->Element(2)->CreatorName, QStringLiteral("Ann"));  // the batch's defaults
}

TEST_F(TableWindowsTest, BatchRefusalKeepsTheInputAndTheDialogOpen) {
    TfTblBatch batch;
    batch.ui.mUC->setPlainText(QStringLiteral("Male M"));
    batch.bbOKClick();
    EXPECT_EQ(prompter.messages(), QStringList({"Line entry 0 does not have a comma separator\raborting transfer"}));
    EXPECT_EQ(batch.ui.mUC->toPlainText(), QStringLiteral("Male M"));
    EXPECT_NE(batch.result(), QDialog::Accepted);
    prompter.clear();
    // Choosing the other separator enables its field; left empty, OK asks for a separator.
    batch.ui.rbOther->setChecked(true);
    EXPECT_TRUE(batch.ui.leOther->isEnabled());
    batch.bbOKClick();
    EXPECT_EQ(prompter.messages(), QStringList({"Specify a separator"}));
}

// A press on the grid's bottom row, cut by the grid's edge, chooses the row above it once released;
// a row shown whole is chosen itself.
TEST_F(TableWindowsTest, LookupPressOnThePartlyShownRowChoosesTheRowAbove) {
    QvStorageRef file = QvTableFiles::open(path("tables.qvt"));
    // Table 0009 gets 60 codes, 10 to 69, so the grid holds more rows than fit.
    THL7Table many;
    many.TID = QStringLiteral("0009");
    many.Name = QStringLiteral("Many");
    for (int i = 10; i < 70; ++i) {
        auto element = std::make_unique<THL7TableElement>();
        element->Description = QStringLiteral("Code %1").arg(i);
        element->Code = QString::number(i);
        const QString line = element->Description + u'=' + element->Code;
        many.AddElement(line, std::move(element));
    }
    many.SaveToStorage(file, many.TID);
    TfTableLk lookup({[&] { return file; }, [] { return QString(); }});
    lookup.setTableId(QStringLiteral("0009"));
    lookup.resize(600, 400);
    lookup.show();
    QTableWidget* grid = lookup.ui.sgTable;
    QWidget* view = grid->viewport();
    // The grid's height is made to cut its bottom row in half.
    const int bottom = grid->rowAt(view->height() - 1);
    ASSERT_GT(bottom, 2);
    const int cut = grid->rowViewportPosition(bottom) + grid->rowHeight(bottom) / 2;
    lookup.resize(lookup.width(), lookup.height() - (view->height() - cut));
    QCoreApplication::processEvents();
    const int partly = grid->rowAt(view->height() - 1);
    // The new bottom row must reach past the viewport, or the case below would not test a partly
    // shown row.
    ASSERT_GT(grid->rowViewportPosition(partly) + grid->rowHeight(partly), view->height());
    const struct {
        const char* name;
        int pressed;
        int chosen;
    } cases[] = {{"a row shown whole", partly - 2, partly - 2}, {"the partly shown row", partly, partly - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut row is pressed 2 pixels above the viewport's bottom, a whole row 2 pixels below
        // its top; the chosen code must match the row chosen.
        const QPoint at(20, c.pressed == partly ? view->height() - 2 : grid->rowViewportPosition(c.pressed) + 2);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        EXPECT_EQ(grid->currentRow(), c.chosen);
        EXPECT_EQ(lookup.chosenCode(), grid->item(c.chosen, 1)->text());
    }
    lookup.close();
}

TEST_F(TableWindowsTest, IndexViewFiltersByType) {
    QvStorageRef file = QvTableFiles::open(path("tables.qvt"));
    TfTableLk lookup({[&] { return file; }, [] { return QString(); }});
    lookup.show();
    // Without a table id, Select is hidden; the index button lists the tables sorted by name, Race
    // in row 1 and Sex in row 2.
    EXPECT_FALSE(lookup.ui.bbSelect->isVisible());
    lookup.ui.sbIndex->click();
    ASSERT_TRUE(lookup.indexView());
    EXPECT_EQ(rowOf(lookup, QStringLiteral("Race")), 1);  // sorted by name
    EXPECT_EQ(rowOf(lookup, QStringLiteral("Sex")), 2);
    // Filtering with no type chosen only warns and unchecks the box.
    lookup.ui.ckFilt->click();
    EXPECT_EQ(prompter.messages(), QStringList({"Select a table type to filter first"}));
    EXPECT_FALSE(lookup.ui.ckFilt->isChecked());
    // With the Local type, Race stays and Sex, an HL7 table, is hidden; unchecking shows it again.
    lookup.ui.cbType->setCurrentIndex(lookup.ui.cbType->findData(int(ttLocal)));
    lookup.ui.ckFilt->click();
    EXPECT_FALSE(lookup.ui.sgTable->isRowHidden(1));
    EXPECT_TRUE(lookup.ui.sgTable->isRowHidden(2));
    lookup.ui.ckFilt->click();
    EXPECT_FALSE(lookup.ui.sgTable->isRowHidden(2));
    // A double click on a row opens its table.
    Q_EMIT lookup.ui.sgTable->cellDoubleClicked(2, 0);
    EXPECT_FALSE(lookup.indexView());
    EXPECT_EQ(lookup.tableId(), QStringLiteral("0001"));
    lookup.close();
}

TEST_F(TableWindowsTest, SortingByAHeaderKeepsRowsWithTheirCodes) {
    auto window = editor(TfTableExt::Edit);
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    clickRow(*window, rowOf(*window, QStringLiteral("Male")));
    // setText does not emit textEdited, so the signal is emitted by hand to store the creator on
    // Male's row.
    window->ui.ebCreator->setText(QStringLiteral("Ann"));
    Q_EMIT window->ui.ebCreator->textEdited(QStringLiteral("Ann"));
    // After sorting by column 0, Male is below Female, and each row still shows its own creator
    // value.
    Q_EMIT window->ui.sgTable->horizontalHeader()->sectionClicked(0);
    const int male = rowOf(*window, QStringLiteral("Male"));
    EXPECT_GT(male, rowOf(*window, QStringLiteral("Female")));
    clickRow(*window, male);
    EXPECT_EQ(window->ui.ebCreator->text(), QStringLiteral("Ann"));
    clickRow(*window, rowOf(*window, QStringLiteral("Female")));
    EXPECT_EQ(window->ui.ebCreator->text(), QString());
}

TEST_F(TableWindowsTest, NewRowsTakeTheNewCodeValuesOrTheDefaults) {
    auto window = editor(TfTableExt::Edit);
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    clickRow(*window, rowOf(*window, QStringLiteral("Male")));
    window->ui.ebCreator->setText(QStringLiteral("Ann"));
    // Emitting textEdited stores Ann on Male's row and also makes it the default value.
    Q_EMIT window->ui.ebCreator->textEdited(QStringLiteral("Ann"));  // becomes the default
    // Writes description and code into the last row and clicks it, as a new entry would be chosen.
    const auto addRow = [&](const char* description, const char* code) {
        const int row = window->ui.sgTable->rowCount() - 1;
        window->ui.sgTable->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(description)));
        window->ui.sgTable->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(code)));
        clickRow(*window, row);
    };
    // A new row with defaults off takes the new-code values: no creator and the HL7 source.
    addRow("Other", "O");
    EXPECT_TRUE(window->ui.pnlElem->isEnabled());
    EXPECT_EQ(window->ui.stElem->text(), QStringLiteral("Other"));
    EXPECT_EQ(window->ui.ebCreator->text(), QString());  // the new-code values
    EXPECT_EQ(window->ui.cbSource->currentText(), QStringLiteral("HL7"));
    window->ui.ckDft->setChecked(true);
    // With Use defaults checked, the next new row takes the creator stored as default.
    addRow("Unknown", "U");
    EXPECT_EQ(window->ui.ebCreator->text(), QStringLiteral("Ann"));  // "Use defaults"
}

TEST_F(TableWindowsTest, DeletedRowsAreLeftOutUntilRestored) {
    auto window = editor(TfTableExt::Edit);
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    window->ui.sgTable->setCurrentCell(rowOf(*window, QStringLiteral("Male")), 0);
    // Delete hides the current row and Delete All hides every row; Restore All shows them again.
    window->ui.bbDelete->click();
    EXPECT_TRUE(window->ui.sgTable->isRowHidden(rowOf(*window, QStringLiteral("Male"))));
    window->ui.bbDelAll->click();
    EXPECT_TRUE(window->ui.sgTable->isRowHidden(rowOf(*window, QStringLiteral("Female"))));
    window->ui.bbRestAll->click();
    window->ui.sgTable->setCurrentCell(rowOf(*window, QStringLiteral("Female")), 0);
    window->ui.bbDelete->click();
    prompter.queueAnswer(QvPrompter::Answer::No);
    // After Female alone is deleted, the save writes only Male=M.
    window->ui.bbSelect->click();
    std::unique_ptr<THL7Table> table;
    ASSERT_TRUE(LoadTable(window->storage(), QStringLiteral("0001"), table));
    EXPECT_EQ(table->ElementLines(), QStringList({"Male=M"}));
}

TEST_F(TableWindowsTest, DeleteModeDeletesTheTableChosenFromTheIndex) {
    // Delete mode opens on the index; a click on Race makes 0005 the table.
    auto window = editor(TfTableExt::Delete);
    ASSERT_TRUE(window->indexView());
    clickRow(*window, rowOf(*window, QStringLiteral("Race")));
    EXPECT_EQ(window->tableId(), QStringLiteral("0005"));
    // Yes to the confirmation deletes table 0005, accepts the window and drops Race's line from
    // the index.
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    window->ui.bbSelect->click();
    EXPECT_EQ(prompter.messages(), QStringList({"Delete Table 0005 - Race?"}));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(TableExists(window->storage(), QStringLiteral("0005")));
    EXPECT_EQ(window->index(), QStringList({"Sex=0001"}));
}

// ---- the report -----------------------------------------------------------------------------------------

TEST_F(TableWindowsTest, ReportPrintsFromBothPages) {
    auto window = editor(TfTableExt::Edit);
    window->ui.ebTID->setText(QStringLiteral("1"));
    window->ui.sbOpen->click();
    TfTblPrt report(*window);
    report.show();
    // The run writes the report file, shows its XML with code attributes in the text view and
    // enables Print.
    report.sbRptClick();
    EXPECT_TRUE(report.ui.re->toPlainText().contains(QStringLiteral("code=\"M\"")));
    EXPECT_TRUE(report.ui.sbPrt->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(report.reportFile()));
    // Each callback sends the printer to a PDF file and returns true; the two expected files show
    // that the text page prints through PrintDialog and the browser page through DefaultPrinter.
    const auto toPdf = [](const QString& file) {
        return [file](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
    };
    report.PrintDialog = toPdf(path("text.pdf"));
    report.DefaultPrinter = toPdf(path("browser.pdf"));
    report.ui.pcRpt->setCurrentWidget(report.ui.tsText);
    report.sbPrtClick();
    report.ui.pcRpt->setCurrentWidget(report.ui.tsBrowser);
    report.sbPrtClick();
    EXPECT_GT(QFileInfo(path("text.pdf")).size(), 0);
    EXPECT_GT(QFileInfo(path("browser.pdf")).size(), 0);
    // Changing the creator filter disables Print until the report is run again.
    report.ui.leCreat->setText(QStringLiteral("x"));
    Q_EMIT report.ui.leCreat->textEdited(QStringLiteral("x"));
    EXPECT_FALSE(report.ui.sbPrt->isEnabled());  // a changed filter needs a new run
}

TEST_F(TableWindowsTest, AFailingStylesheetKeepsTheXmlInTheTextView) {
    QFile sheet(path("broken.xsl"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // A stylesheet that calls an undefined function makes the translation fail.
    sheet.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                "<xsl:template match=\"/\"><xsl:value-of select=\"undefined-function()\"/></xsl:template>"
                "</xsl:stylesheet>");
    sheet.close();
    // The settings' XSLSpec is set before the editor is built from them.
    settings.XSLSpec = path("broken.xsl");
    auto window = editor(TfTableExt::Edit);
    TfTblPrt report(*window);
    report.show();
    // All tables are reported, so Race and its escaped ampersand are in the XML.
    report.ui.rbAll->setChecked(true);
    report.sbRptClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    // The message starts with "Unable to translate:" and two carriage returns, followed by the
    // error text, and the text view keeps the untranslated XML.
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Unable to translate:\r\r")));
    EXPECT_GT(prompter.messages().at(0).size(), QStringLiteral("Unable to translate:\r\r").size());
    EXPECT_TRUE(report.ui.re->toPlainText().contains(QStringLiteral("<hl7tables>")));
    EXPECT_TRUE(report.ui.re->toPlainText().contains(QStringLiteral("White &amp; other")));
}

}  // namespace
