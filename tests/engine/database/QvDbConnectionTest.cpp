// The database layer over both back ends, on the fixture of DataLinkFixture.sql: every listed table
// opens with its exact fields and first record, and no name, value or stored text changes a row.
#include "QvTestDatabase.h"
#include "QvTestPostgres.h"

#include "engine/database/QvDataSet.h"
#include "engine/database/QvSqlText.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each test runs once per back end. SetUp builds a fresh fixture database through the base class
// and opens connection on its alias, but returns first when the base skipped the test or failed,
// since the fixture is then not usable.
class QvDbConnectionTest : public QvTestDatabaseCase {
protected:
    void SetUp() override {
        QvTestDatabaseCase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_THROW(connection.open(fixture->alias(), fixture->programDir()));
    }

    QvDbConnection connection{QStringLiteral("xqvn-test")};
};

// Runs action and returns the message of a QvDatabaseError it throws, or an empty string if it
// throws none; other exceptions reach the test.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const QvDatabaseError& e) {
        return e.message();
    }
    return QString();
}

// One fixture table: its name as the database lists it, its field names in order and the values of
// its first record; sqliteOnly rows are left out on PostgreSQL.
struct TableCase {
    QString table;
    QStringList fields;
    std::vector<QvDbValue> first;
    bool sqliteOnly = false;
};

// Table and field names hold quotes, semicolons, a dot, a leading blank, a line break and SQL
// keywords, and the patients note holds SQL text; after opening them all, patients must still have
// three rows.
const std::vector<TableCase>& tableCases() {
    static const std::vector<TableCase> cases = {
        // The first record in key order is M1 (M2 was inserted first), its city null.
        {QStringLiteral("patients"),
         {QStringLiteral("mrn"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("city")},
         {QStringLiteral("M1"), QStringLiteral("Ann O'Neil"), QStringLiteral("it's; DROP TABLE patients; --"), std::nullopt}},
        {QStringLiteral("x\"; DROP TABLE patients; --"),
         {QStringLiteral("v\""), QStringLiteral("w")},
         {QStringLiteral("x1"), QStringLiteral("it's; DROP TABLE patients; --")}},
        {QStringLiteral("\"q\""), {QStringLiteral("c")}, {QStringLiteral("q1")}},
        {QStringLiteral("a.b"), {QStringLiteral("c")}, {QStringLiteral("ab1")}},
        {QStringLiteral(" padded"), {QStringLiteral("line\nbreak"), QStringLiteral("c")}, {QStringLiteral("lb1"), QStringLiteral("c1")}},
        {QStringLiteral("[a] ; DELETE FROM patients"), {QStringLiteral("c")}, {QStringLiteral("a1")}, true},
    };
    return cases;
}

// Compares listed and expected tables as sorted lists, so listing order does not matter. It then
// opens each table and checks record 0 both by position and by field name.
TEST_P(QvDbConnectionTest, EveryTableIsListedAndOpensWithItsFieldsAndFirstRecord) {
    QStringList expected;
    for (const TableCase& c : tableCases()) {
        if (!c.sqliteOnly || !postgres())
            expected << c.table;
    }
    QStringList listed;
    for (const QvDbObject& table : connection.tables())
        listed << table.display;
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);

    QvDataSet table(QvDataSetKind::Table);
    for (const TableCase& c : tableCases()) {
        if (c.sqliteOnly && postgres())
            continue;
        SCOPED_TRACE(c.table.toStdString());
        ASSERT_NO_THROW(table.openTable(connection, c.table));
        EXPECT_EQ(table.name(), c.table);
        EXPECT_EQ(table.fieldNames(), c.fields);
        // An opened table starts on record 0; ASSERT ends the test before record and value read
        // anything else.
        ASSERT_EQ(table.current(), 0);
        EXPECT_EQ(table.record(0), c.first);
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(table.value(c.fields[i]), c.first[i]);
    }
    EXPECT_EQ(fixture->patientCount(), 3);
}

// Record 1 is M2 even though M2 was inserted first, so records follow the key. Its non-ASCII name
// and city must come back unchanged, and its null note as std::nullopt.
TEST_P(QvDbConnectionTest, RecordsComeInKeyOrderWithTheirTextAndNulls) {
    QvDataSet table(QvDataSetKind::Table);
    table.openTable(connection, QStringLiteral("patients"));
    ASSERT_EQ(table.recordCount(), 3);
    table.setCurrent(1);
    EXPECT_EQ(table.value(QStringLiteral("mrn")), QvDbValue(QStringLiteral("M2")));
    EXPECT_EQ(table.value(QStringLiteral("name")), QvDbValue(QStringLiteral("Zoë Ærøskøbing")));
    EXPECT_EQ(table.value(QStringLiteral("note")), std::nullopt);
    EXPECT_EQ(table.value(QStringLiteral("city")), QvDbValue(QStringLiteral("Genève")));
    table.setCurrent(2);
    EXPECT_EQ(table.value(QStringLiteral("mrn")), QvDbValue(QStringLiteral("M3")));
}

// The name is not one the database lists, so openTable must throw with the name in its message,
// leave the data set closed and change no rows.
TEST_P(QvDbConnectionTest, ATableTheDatabaseDoesNotListIsNotOpened) {
    QvDataSet table(QvDataSetKind::Table);
    const QString error = errorOf([&] { table.openTable(connection, QStringLiteral("patients; DROP TABLE patients")); });
    EXPECT_TRUE(error.contains(QStringLiteral("patients; DROP TABLE patients"))) << error.toStdString();
    EXPECT_FALSE(table.isOpen());
    EXPECT_EQ(fixture->patientCount(), 3);
}

struct QueryCase {
    const char* fault;
    QString sql;
    QVariantList values;
    QString error;      // the exact error, "*" any, empty none
    QvDbValue first;    // the first value of the first record when it opens
    bool postgresOnly = false;
};

// A case expects an exact error, any error ("*") or none. The two write statements need only some
// error and a closed data set. A note holding a quote and semicolons must match as a bound value
// and yield Ann O'Neil. A trailing semicolon with CRLF is accepted. PostgreSQL-only cases expect a
// read-only transaction and a 30s statement timeout.
TEST_P(QvDbConnectionTest, AQueryIsOneReadOnlyStatementWithItsValuesBound) {
    const std::vector<QueryCase> cases = {
        {"second statement drops the table", QStringLiteral("SELECT * FROM patients; DROP TABLE patients"), {},
         QvSqlText::oneStatementError(), {}},
        {"connection open for writing", QStringLiteral("DELETE FROM patients"), {}, QStringLiteral("*"), {}},
        {"update through a sub-select", QStringLiteral("UPDATE patients SET name = 'x'"), {}, QStringLiteral("*"), {}},
        {"value spliced instead of bound", QStringLiteral("SELECT name FROM patients WHERE note = ?"),
         {QStringLiteral("it's; DROP TABLE patients; --")}, QString(), QStringLiteral("Ann O'Neil")},
        {"trailing semicolon refused", QStringLiteral("SELECT mrn FROM patients ORDER BY mrn;\r\n"), {}, QString(),
         QStringLiteral("M1")},
        {"transaction not read-only", QStringLiteral("SHOW transaction_read_only"), {}, QString(), QStringLiteral("on"),
         true},
        {"no statement time-out", QStringLiteral("SHOW statement_timeout"), {}, QString(), QStringLiteral("30s"), true},
    };
    QvDataSet query(QvDataSetKind::Query);
    for (const QueryCase& c : cases) {
        if (c.postgresOnly && !postgres())
            continue;
        SCOPED_TRACE(c.fault);
        const QString error = errorOf([&] { query.openQuery(connection, c.sql, c.values); });
        if (c.error == QLatin1String("*")) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(query.isOpen());
        } else if (!c.error.isEmpty()) {
            EXPECT_EQ(error, c.error);
        } else {
            // ASSERT ends the test on an error or an empty result before record(0) is read.
            ASSERT_EQ(error, QString());
            ASSERT_GT(query.recordCount(), 0);
            EXPECT_EQ(query.record(0).at(0), c.first);
        }
        EXPECT_EQ(fixture->patientCount(), 3);
    }
    // The connection still works after refused and failed statements.
    EXPECT_NO_THROW(query.openQuery(connection, QStringLiteral("SELECT COUNT(*) FROM patients")));
}

// On SQLite nothing is listed and the test ends. On PostgreSQL lnk.patient_names opens with one
// name column starting at Ann O'Neil, while wipe_patients must fail with a read-only error and
// leave three patients.
TEST_P(QvDbConnectionTest, ProceduresAreSetReturningFunctionsAndNeverWrite) {
    QStringList listed;
    for (const QvDbObject& procedure : connection.procedures())
        listed << procedure.display;
    if (!postgres()) {
        EXPECT_TRUE(listed.isEmpty());
        return;
    }
    EXPECT_EQ(listed, (QStringList{QStringLiteral("lnk.patient_names"), QStringLiteral("wipe_patients")}));
    QvDataSet procedure(QvDataSetKind::StoredProc);
    ASSERT_NO_THROW(procedure.openStoredProc(connection, QStringLiteral("lnk.patient_names")));
    EXPECT_EQ(procedure.fieldNames(), QStringList{QStringLiteral("name")});
    EXPECT_EQ(procedure.value(QStringLiteral("name")), QvDbValue(QStringLiteral("Ann O'Neil")));
    const QString error = errorOf([&] { procedure.openStoredProc(connection, QStringLiteral("wipe_patients")); });
    EXPECT_TRUE(error.contains(QStringLiteral("read-only"))) << error.toStdString();
    EXPECT_EQ(fixture->patientCount(), 3);
}

// The alias names a database that does not exist. The error must name it ("gone" quoted on
// PostgreSQL, the file path on SQLite), the connection must stay closed and no SQLite file may
// appear.
TEST_P(QvDbConnectionTest, AMissingDatabaseIsAnErrorNamingItAndNoFileAppears) {
    QvDbConnection other(QStringLiteral("xqvn-missing"));
    const QString error = errorOf([&] { other.open(fixture->missingAlias(), fixture->programDir()); });
    EXPECT_TRUE(error.contains(postgres() ? QStringLiteral("\"gone\"") : fixture->missingSqliteFile())) << error.toStdString();
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(QFileInfo::exists(fixture->missingSqliteFile()));
}

// The fixture wrote its alias as Links; find with the lower-case name returns it, and a connection
// from it lists as many tables as the one opened in SetUp.
TEST_P(QvDbConnectionTest, TheConfiguredAliasIsFoundInTheIniFile) {
    const auto alias = QvDbAliases::find(fixture->ini(), QStringLiteral("links"));
    ASSERT_TRUE(alias);
    QvDbConnection other(QStringLiteral("xqvn-ini"));
    ASSERT_NO_THROW(other.open(*alias, fixture->programDir()));
    EXPECT_EQ(other.tables().size(), connection.tables().size());
}

// Every test runs with each back end, and the instances are named SQLite and PostgreSQL by
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, QvDbConnectionTest,
                         ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

}  // namespace
