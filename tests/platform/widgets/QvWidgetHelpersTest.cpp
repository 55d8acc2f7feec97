/*
 * Checks the widget helpers on real Qt widgets: deleting a grid row keeps the current row inside
 * the shrunken grid and ignores a row past the end, and every item of a list takes its width from
 * the widest text.
 */
#include "platform/widgets/QvWidgetHelpers.h"

#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(WidgetHelpers, DeletingGridRowsKeepsAValidCurrentRow) {
    QTableWidget grid(4, 2);
    grid.setCurrentCell(3, 1);
    DeleteGridRow(&grid, 3);  // the last row: the current row moves up
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.currentRow(), 2);
    DeleteGridRow(&grid, 0);
    EXPECT_EQ(grid.currentRow(), 0);
    DeleteGridRow(&grid, 7);  // no such row: nothing happens
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST(WidgetHelpers, ListExtentFollowsTheWidestItem) {
    QListWidget list;
    list.addItem(QStringLiteral("short"));
    list.addItem(QString(200, u'W'));
    FitListBoxExtent(&list);
    const int widest = QFontMetrics(list.font()).horizontalAdvance(QString(200, u'W'));
    // Item 0 holds the short text, yet its hint is the widest advance plus 25.
    EXPECT_EQ(list.item(0)->sizeHint().width(), widest + 25);
}
