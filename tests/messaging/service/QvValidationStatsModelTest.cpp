// The service grid's row model: the eleven columns, and the findings of failing rows kept as text
// for the latest ones only, so a long-running service holds bounded memory.

#include "messaging/service/QvValidationStatsModel.h"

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

}  // namespace
