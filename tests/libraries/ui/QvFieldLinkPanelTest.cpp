// The import pages' link panel with real mouse presses and moves on the field list and the edits.
#include "libraries/ui/QvFieldLinkPanel.h"

#include "tests/TestFrame.h"
#include "tests/libraries/ui/LinkDrags.h"

#include "engine/database/QvDataSet.h"
#include "engine/database/QvDbConnection.h"
#include "libraries/QvTableLibraryItems.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using LinkDrags::dragFrom;
using LinkDrags::drop;

// Puts a field list and three edits on a shown page. The panel is built over the list, each edit
// is registered with its label, and three columns are offered. The page is exposed so that mouse
// positions map onto real items.
class FieldLinkPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&page);
        for (QWidget* widget : std::initializer_list<QWidget*>{list, seg, name, memo})
            layout->addWidget(widget);
        seg->setObjectName(QStringLiteral("DBESeg"));
        name->setObjectName(QStringLiteral("DBEName"));
        memo->setObjectName(QStringLiteral("DBMemImp"));
        panel.addEdit(seg, QStringLiteral("Segment ID"));
        panel.addEdit(name, QStringLiteral("Name/Description"));
        panel.addEdit(memo, QStringLiteral("Implementation Note"));
        panel.setColumns({QStringLiteral("seg_id"), QStringLiteral("field_name"), QStringLiteral("note")});
        page.resize(300, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // The columns still offered, in the list's order.
    QStringList listed() const {
        QStringList columns;
        for (int i = 0; i < list->count(); ++i)
            columns << list->item(i)->text();
        return columns;
    }
    QPoint columnAt(const QString& column) const {
        return list->visualItemRect(list->findItems(column, Qt::MatchExactly).value(0)).center();
    }

    QWidget page;
    // The widgets are children of page, which is declared before them. The panel is declared last,
    // so it is destroyed before page deletes the widgets it refers to.
    QListWidget* list = new QListWidget(&page);
    QLineEdit* seg = new QLineEdit(&page);
    QLineEdit* name = new QLineEdit(&page);
    QPlainTextEdit* memo = new QPlainTextEdit(&page);
    QvFieldLinkPanel panel{*list};
};

// The threshold is checked on each axis alone, once with a negative y. A drag that starts, or
// fails to start, removes no column from the list.
TEST_F(FieldLinkPanelTest, ADragStartsAfterFiftyPixelsAlongEitherAxis) {
    struct Case {
        const char* fault;
        QPoint offset;
        bool drags;
    };
    const Case cases[] = {
        {"a 49-pixel move along x already drags", {49, 0}, false},
        {"a 49-pixel move along y already drags", {0, -49}, false},
        {"a 50-pixel move along x does not drag", {50, 0}, true},
        {"a 50-pixel move along y does not drag", {0, 50}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(dragFrom(list->viewport(), columnAt(QStringLiteral("note")), c.offset) != nullptr, c.drags);
        EXPECT_EQ(listed().size(), 3);
    }
}

// The column drag is refused by the list it came from. Dropped on an edit, it links the column,
// paints the edit's base green, sets a tooltip, takes the column out of the list and emits
// linksChanged once.
TEST_F(FieldLinkPanelTest, AColumnDroppedOnAnEditLinksItAndAnEditDroppedOnTheListUnlinksIt) {
    const QColor window = seg->palette().color(QPalette::Base);
    QSignalSpy changed(&panel, &QvFieldLinkPanel::linksChanged);
    const std::unique_ptr<QMimeData> column = dragFrom(list->viewport(), columnAt(QStringLiteral("seg_id")), {0, 60});
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(drop(list->viewport(), *column)) << "a column dropped back on the list";
    ASSERT_TRUE(drop(seg, *column));
    EXPECT_EQ(panel.column(seg), QStringLiteral("seg_id"));
    EXPECT_EQ(seg->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(seg->toolTip(), QStringLiteral("Linked to seg_id"));
    EXPECT_EQ(listed(), (QStringList{"field_name", "note"}));
    EXPECT_EQ(changed.count(), 1);

    // A linked edit can itself be dragged. Another edit refuses it, while the list takes it back,
    // restores the base colour and tooltip, and appends the column at the end of the list.
    const std::unique_ptr<QMimeData> edit = dragFrom(seg, {5, 5}, {60, 0});
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(drop(name, *edit)) << "an edit dropped on another edit";
    ASSERT_TRUE(drop(list->viewport(), *edit));
    EXPECT_FALSE(panel.isLinked(seg));
    EXPECT_EQ(seg->palette().color(QPalette::Base), window);
    EXPECT_TRUE(seg->toolTip().isEmpty());
    EXPECT_EQ(listed(), (QStringList{"field_name", "note"}) << "seg_id");
}

TEST_F(FieldLinkPanelTest, TheMemoTakesDropsOnItsViewportAndForeignDragsAreRefused) {
    // A 50-pixel move is enough to start the drag, being the threshold itself.
    const std::unique_ptr<QMimeData> note = dragFrom(list->viewport(), columnAt(QStringLiteral("note")), {0, 50});
    ASSERT_NE(note, nullptr);
    QMimeData foreign;
    // Same format, but the data has an x put before each newline, so it no longer matches the
    // panel's own payload.
    foreign.setData(note->formats().value(0), note->data(note->formats().value(0)).replace('\n', "x\n"));
    EXPECT_FALSE(drop(memo->viewport(), foreign)) << "another panel's drag";
    EXPECT_FALSE(drop(memo->viewport(), QMimeData())) << "a drag without the panel's data";
    ASSERT_TRUE(drop(memo->viewport(), *note));
    // links() maps each edit's object name to its column. The edits are read-only whether linked
    // or not.
    EXPECT_EQ(panel.links(), (QvImportLinks{{"DBMemImp", "note"}}));
    EXPECT_EQ(panel.label(memo), QStringLiteral("Implementation Note"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(seg->isReadOnly());
}

TEST_F(FieldLinkPanelTest, AnUnlinkedEditStartsNoDragAndAClickedColumnBecomesTheHint) {
    // An unlinked edit starts no drag, even after an 80-pixel move.
    EXPECT_EQ(dragFrom(seg, {5, 5}, {80, 0}), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, columnAt(QStringLiteral("field_name")));
    EXPECT_EQ(list->toolTip(), QStringLiteral("field_name"));
}

TEST_F(FieldLinkPanelTest, RelinkingAndClearingGiveTheColumnsBack) {
    // A column can belong to only one edit. Relinking an edit returns its old column to the end of
    // the list.
    ASSERT_TRUE(panel.link(seg, QStringLiteral("seg_id")));
    EXPECT_FALSE(panel.link(name, QStringLiteral("seg_id"))) << "a column already linked";
    ASSERT_TRUE(panel.link(seg, QStringLiteral("note")));
    EXPECT_EQ(listed(), (QStringList{"field_name", "seg_id"}));
    ASSERT_TRUE(panel.link(name, QStringLiteral("field_name")));
    // clearLinks(false) gives every linked column back to the list. clearLinks(true) empties the
    // list as well.
    panel.clearLinks(false);
    EXPECT_TRUE(panel.links().isEmpty());
    EXPECT_EQ(listed(), (QStringList{"seg_id", "note", "field_name"}));
    ASSERT_TRUE(panel.link(name, QStringLiteral("field_name")));
    panel.clearLinks(true);
    EXPECT_TRUE(panel.links().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(FieldLinkPanelTest, ClearImportLinksResetsTheDiscrepancyLogAndTheProgressBar) {
    TestFrame frame;
    int resets = 0;
    QvTableLibraryItems items;
    items.resetDiscrepancyLog = [&resets] { ++resets; };
    frame.offer(&items);
    frame.progress.setRange(0, 10);
    frame.progress.setValue(4);
    ASSERT_TRUE(panel.link(seg, QStringLiteral("seg_id")));
    // The reset progress bar holds minimum() - 1, Qt's value for a bar showing no step.
    ClearImportLinks(panel, frame, true);
    EXPECT_TRUE(panel.links().isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(frame.progress.value(), frame.progress.minimum() - 1) << "the progress bar shows no step";
}

TEST_F(FieldLinkPanelTest, LinkedEditsShowTheCurrentRecord) {
    QTemporaryDir dir;
    QvDbConnection connection(QStringLiteral("field-link-panel"));
    QvDbAlias alias;
    alias.driver = QStringLiteral("QSQLITE");
    alias.database = dir.filePath(QStringLiteral("t.sqlite"));
    // Creating an empty file is enough for SQLite to open it as an empty database. The query then
    // supplies two rows without any table.
    QFile empty(alias.database);  // an empty file is an empty database
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    connection.open(alias, dir.path());
    QvDataSet records(QvDataSetKind::Query);
    records.openQuery(connection, QStringLiteral("SELECT 'PID' AS seg_id, ' Set ID ' AS field_name, NULL AS note "
                                                 "UNION ALL SELECT 'PV1', 'Class', 'line one'"));
    ASSERT_TRUE(panel.link(seg, QStringLiteral("seg_id")));
    ASSERT_TRUE(panel.link(name, QStringLiteral("field_name")));
    ASSERT_TRUE(panel.link(memo, QStringLiteral("note")));
    // Setting the data set fills the linked edits from the current row. A NULL shows as empty
    // text, and spaces are kept.
    panel.setDataSet(&records);
    EXPECT_EQ(seg->text(), QStringLiteral("PID"));
    EXPECT_EQ(name->text(), QStringLiteral(" Set ID ")) << "shown as it stands";
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // Moving the current row does not refresh the edits by itself. showCurrentRecord is called to
    // refresh them.
    records.setCurrent(1);
    panel.showCurrentRecord();
    EXPECT_EQ(seg->text(), QStringLiteral("PV1"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("line one"));
    // Unlinking an edit clears its text, and removing the data set clears the edits still linked.
    panel.unlink(seg);
    EXPECT_TRUE(seg->text().isEmpty());
    panel.setDataSet(nullptr);
    EXPECT_TRUE(name->text().isEmpty());
}

}  // namespace
