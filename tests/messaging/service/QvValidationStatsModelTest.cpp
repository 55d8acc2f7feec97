// The service grid's row model: the eleven columns, and the findings of failing rows kept as text
// for the latest ones only, so a long-running service holds bounded memory.

#include "messaging/service/QvValidationStatsModel.h"

#include "messaging/service/QvValidationGridModel.h"

#include <gtest/gtest.h>

namespace {

QvStatsRow row(int number, const QString& result) {
    QvStatsRow r;
    r.number = number;
    r.msgType = QStringLiteral("ADT");
    r.result = result;
    r.encoding = QStringLiteral("ER7");
    return r;
}

TEST(QvValidationStatsModel, ShowsTheGridsColumns) {
    QvValidationStatsModel model;
    model.append(row(7, QStringLiteral("Success")), {});
    ASSERT_EQ(model.columnCount(), 11);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
    EXPECT_EQ(model.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Well Formed"));
    EXPECT_EQ(model.data(model.index(0, QvValidationStatsModel::Number)).toString(), QStringLiteral("7"));
    EXPECT_EQ(model.data(model.index(0, QvValidationStatsModel::Result)).toString(), QStringLiteral("Success"));
    EXPECT_EQ(model.data(model.index(0, QvValidationStatsModel::Encoding)).toString(), QStringLiteral("ER7"));
}

TEST(QvValidationStatsModel, KeepsTheFindingsOfTheLatestFailingRowsOnly) {
    QvValidationStatsModel model;
    const int failing = QvValidationStatsModel::kKeptFindings + 1;
    for (int i = 0; i < failing; ++i) {
        model.append(row(2 * i + 1, QStringLiteral("Fail")), {QStringLiteral("finding %1").arg(i)});
        // A row that did not fail keeps nothing, whatever it is given.
        model.append(row(2 * i + 2, QStringLiteral("Success")), {QStringLiteral("none")});
    }
    EXPECT_EQ(model.rowCount(), 2 * failing);
    EXPECT_EQ(model.keptFindingsCount(), QvValidationStatsModel::kKeptFindings);
    EXPECT_TRUE(model.findings(0).isEmpty()) << "the oldest failing row gave its findings up";
    EXPECT_EQ(model.findings(2), QStringList{QStringLiteral("finding 1")});
    EXPECT_EQ(model.findings(2 * failing - 2), QStringList{QStringLiteral("finding %1").arg(failing - 1)});
    EXPECT_TRUE(model.findings(1).isEmpty());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.keptFindingsCount(), 0);
}

TEST(QvValidationStatsModel, HoldsTheLatestRowsAndCountsThemAll) {
    QvValidationStatsModel model;
    QvValidationGridModel grid(model);
    const int appended = QvValidationStatsModel::kWindow + 7;
    for (int i = 1; i <= appended; ++i)
        model.append(row(i, i % 2 ? QStringLiteral("Fail") : QStringLiteral("Success")), {QStringLiteral("finding %1").arg(i)});
    EXPECT_EQ(model.rowCount(), QvValidationStatsModel::kWindow);
    EXPECT_EQ(model.row(0).number, 8) << "the oldest rows went";
    EXPECT_EQ(model.row(model.rowCount() - 1).number, appended);
    EXPECT_EQ(model.total(), appended);
    EXPECT_EQ(model.failed(), (appended + 1) / 2);
    EXPECT_EQ(model.findings(model.rowCount() - 1), QStringList{QStringLiteral("finding %1").arg(appended)})
        << "findings follow their row as the window moves";
    EXPECT_EQ(grid.rowCount(), QvValidationGridModel::gridRows(QvValidationStatsModel::kWindow) - 1);
    EXPECT_EQ(grid.data(grid.index(0, 0)).toString(), QStringLiteral("8"));
    model.clear();
    EXPECT_EQ(model.total(), 0);
    EXPECT_EQ(model.failed(), 0);
}

// The grid `sg` grows in blocks of 5 rows (titles included) whenever the next row to fill reaches
// its row count, so an empty row always follows the last filled one.
TEST(QvValidationGridModel, PadsTheRowsToBlocksOfFive) {
    const struct {
        int filled;
        int shown;  // rows below the titles
    } cases[] = {{0, 4}, {3, 4}, {4, 9}, {8, 9}, {9, 14}, {14, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filled);
        QvValidationStatsModel model;
        QvValidationGridModel grid(model);
        for (int i = 1; i <= c.filled; ++i)
            model.append(row(i, QStringLiteral("Success")), {});
        EXPECT_EQ(grid.rowCount(), c.shown);
        EXPECT_EQ(grid.columnCount(), 11);
        if (c.filled > 0) {
            EXPECT_EQ(grid.data(grid.index(c.filled - 1, 0)).toString(), QString::number(c.filled));
        }
        EXPECT_TRUE(grid.data(grid.index(c.filled, 0)).toString().isEmpty()) << "a padding row is empty";
        EXPECT_EQ(grid.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Result"));
        // New Session: 5 rows again.
        model.clear();
        EXPECT_EQ(grid.rowCount(), 4);
    }
}

}  // namespace
