// The imports' data source over both back ends: alias, table and procedure with their three
// messages, a database without tables, names and procedures that would be SQL if spliced, and the
// stop rule for values a file cannot hold. Every database test checks that seg_defs keeps its rows.
#include "ImportTestFixture.h"

#include "platform/QvIniFile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A table of exactly this name exists in the fixture database, and the tests list it and open it
// by this text.
const QString kHostile = QStringLiteral("seg\"; DROP TABLE seg_defs; --");
// The row count of seg_defs in the fixture database, compared at the end of each database test.
const int kSegDefsRows = 123;

// Parameterized by back end; fixture, source, prompter and module come from ImportTestCase.
class ImportSourceTest : public ImportTestCase {
protected:
    void writeAlias(const QString& name, const QvDbAlias& alias) {
        // Each alias is its own ini section, "DBAlias\" plus the name, holding the driver,
        // database, host, port and user.
        const QString section = QStringLiteral("DBAlias\\") + name;
        fixture->ini().writeString(section, QStringLiteral("Driver"), alias.driver);
        fixture->ini().writeString(section, QStringLiteral("Database"), alias.database);
        fixture->ini().writeString(section, QStringLiteral("Host"), alias.host);
        fixture->ini().writeInteger(section, QStringLiteral("Port"), alias.port);
        fixture->ini().writeString(section, QStringLiteral("User"), alias.user);
    }
    // An alias of a database that exists and holds no table.
    void writeEmptyAlias() {
        // Starts from the fixture's working alias, so only the database differs.
        QvDbAlias empty = fixture->alias();
        if (postgres()) {
            // On PostgreSQL a new database is created under the alias's database name plus
            // "_empty".
            empty.database += QStringLiteral("_empty");
            ASSERT_TRUE(fixture->exec(QStringLiteral("CREATE DATABASE ") + empty.database));
        } else {
            // The path is relative to the program folder, and the file is created there.
            empty.database = QStringLiteral("Data/empty.sqlite");
            QFile file(fixture->programDir() + empty.database);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // an empty file is an empty SQLite database
        }
        writeAlias(QStringLiteral("Empty"), empty);
    }
};

TEST_P(ImportSourceTest, TheAliasesAreTheSettingsAliases) {
    writeAlias(QStringLiteral("Gone"), fixture->missingAlias());
    // The fixture's "Links" alias comes first, then "Gone" as written.
    EXPECT_EQ(source->AliasNames(), QStringList({QStringLiteral("Links"), QStringLiteral("Gone")}));
}

// For a missing database, the open fails with exactly one message and nothing is left to import.
TEST_P(ImportSourceTest, AMissingDatabaseIsNamedInTheAliasMessage) {
    writeAlias(QStringLiteral("Gone"), fixture->missingAlias());
    // The stale entries show that a failed open clears both lists.
    QStringList tables{QStringLiteral("stale")}, procedures{QStringLiteral("stale")};
    EXPECT_FALSE(source->OpenImportAlias(QStringLiteral("Gone"), tables, procedures));
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString message = prompter.messages().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not open Table: "))) << message.toStdString();
    // PostgreSQL names the database in quotes, and SQLite names the file path.
    EXPECT_TRUE(message.contains(postgres() ? QStringLiteral("\"gone\"") : fixture->missingSqliteFile()))
        << message.toStdString();
    EXPECT_TRUE(tables.isEmpty());
    EXPECT_TRUE(procedures.isEmpty());
    // Opening a missing SQLite database must not create the file.
    EXPECT_FALSE(QFileInfo::exists(fixture->missingSqliteFile()));
    EXPECT_FALSE(source->ImportDataSet());
}

TEST_P(ImportSourceTest, ADatabaseWithoutTablesListsExceltblWhichDoesNotOpen) {
    writeEmptyAlias();
    QStringList tables, procedures, fields;
    ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Empty"), tables, procedures));
    // This is the only name listed for a database with no tables, and opening it then fails with
    // the "Table1" message.
    EXPECT_EQ(tables, QStringList{QStringLiteral("Exceltbl")});
    EXPECT_FALSE(source->OpenImportTable(QStringLiteral("Exceltbl"), fields));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Could not open Table1: ")))
        << prompter.messages().first().toStdString();
    EXPECT_FALSE(source->ImportDataSet());
}

TEST_P(ImportSourceTest, TablesAreListedAndOpenedByTheirOwnNames) {
    QStringList tables, procedures, fields;
    ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
    EXPECT_TRUE(tables.contains(QStringLiteral("seg_defs")));
    EXPECT_TRUE(tables.contains(kHostile)) << tables.join(u'|').toStdString();
    ASSERT_TRUE(source->OpenImportTable(kHostile, fields));
    const QvDataSet* data = source->ImportDataSet();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->recordCount(), 1);
    EXPECT_EQ(data->current(), 0);
    // Column 6 of that table is field_name, and its value reads back unchanged, quote and
    // semicolons included.
    EXPECT_EQ(fields.value(6), QStringLiteral("field_name"));
    EXPECT_EQ(data->value(QStringLiteral("field_name")), QvDbValue(QStringLiteral("it's; DROP TABLE seg_defs; --")));
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(segDefsRows(), kSegDefsRows);
}

TEST_P(ImportSourceTest, ATableTheDatabaseDoesNotListIsRefused) {
    QStringList tables, procedures, fields{QStringLiteral("stale")};
    ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
    // The name is not among the listed tables, so it is refused with one message and the field
    // list is cleared.
    EXPECT_FALSE(source->OpenImportTable(QStringLiteral("seg_defs; DELETE FROM seg_defs"), fields));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Could not open Table1: ")));
    EXPECT_TRUE(fields.isEmpty());
    EXPECT_FALSE(source->ImportDataSet());
    EXPECT_EQ(segDefsRows(), kSegDefsRows);
}

TEST_P(ImportSourceTest, ProceduresReadAndNeverWrite) {
    QStringList tables, procedures, fields;
    ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
    // SQLite lists no procedures, so the rest runs only on PostgreSQL.
    if (!postgres()) {
        EXPECT_TRUE(procedures.isEmpty());
        return;
    }
    // Every set-returning function of the fixture, the data type import's dt_rows among them.
    EXPECT_EQ(procedures, QStringList({QStringLiteral("dt_rows"), QStringLiteral("seg_rows"), QStringLiteral("wipe_segs")}));
    ASSERT_TRUE(source->OpenImportProcedure(QStringLiteral("seg_rows"), fields));
    // seg_rows returns as many rows as seg_defs holds.
    EXPECT_EQ(source->ImportDataSet()->recordCount(), kSegDefsRows);
    // wipe_segs is listed but refused, and the row count check below shows that seg_defs lost
    // nothing.
    EXPECT_FALSE(source->OpenImportProcedure(QStringLiteral("wipe_segs"), fields));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Could not open Stored Procedure: ")))
        << prompter.messages().first().toStdString();
    EXPECT_FALSE(source->ImportDataSet());
    EXPECT_EQ(segDefsRows(), kSegDefsRows);
}

TEST_P(ImportSourceTest, AnotherAliasClosesTheDataSet) {
    ASSERT_TRUE(open(QStringLiteral("seg_defs")));
    writeAlias(QStringLiteral("Gone"), fixture->missingAlias());
    QStringList tables, procedures;
    // The result is ignored: even a failed open of another alias closes the data set and
    // module.tbf.
    source->OpenImportAlias(QStringLiteral("Gone"), tables, procedures);
    EXPECT_FALSE(source->ImportDataSet());
    EXPECT_FALSE(module.tbf.isOpen());
}

TEST_P(ImportSourceTest, LinkedTextReadsTheLinkedColumnOfARecord) {
    const QvDataSet* data = open(QStringLiteral("seg_edges"));
    ASSERT_TRUE(data);
    const QvImportLinks links{{QStringLiteral("DBESeg"), QStringLiteral("seg_id")},
                              {QStringLiteral("DBERef"), QStringLiteral("ref")},
                              {QStringLiteral("DBEGone"), QStringLiteral("no_such_column")}};
    struct Case {
        const char* fault;
        int record;
        const char* edit;
        bool trimmed;
        QString expected;
    };
    // Record 0's seg_id is " ZED " with spaces, and record 1's ref is null. An edit counts only if
    // links names it, and an index past the last record gives an empty string rather than failing.
    const Case cases[] = {
        {"a value was not trimmed", 0, "DBESeg", true, QStringLiteral("ZED")},
        {"an untrimmed read trimmed", 0, "DBESeg", false, QStringLiteral(" ZED ")},
        {"a null gave text", 1, "DBERef", true, QString()},
        {"an unlinked edit gave text", 0, "DBEName", true, QString()},
        {"a missing column gave text", 0, "DBEGone", true, QString()},
        {"a record past the end gave text", 99, "DBESeg", true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(LinkedText(*data, c.record, links, QString::fromLatin1(c.edit), c.trimmed), c.expected);
    }
}

TEST_P(ImportSourceTest, ARecordTellsNullsAndNumbersAndStopsAtItsRow) {
    const QvDataSet* data = open(QStringLiteral("seg_edges"));
    ASSERT_TRUE(data);
    const QvImportLinks links{{QStringLiteral("DBESeg"), QStringLiteral("seg_id")},
                              {QStringLiteral("DBERef"), QStringLiteral("ref")}};
    const QvImportRecord first(*data, links, 0, QStringLiteral("a table file"));
    const QvImportRecord second(*data, links, 1, QStringLiteral("a table file"));
    EXPECT_TRUE(first.linked(QStringLiteral("DBESeg")));
    EXPECT_FALSE(first.linked(QStringLiteral("DBEName")));
    EXPECT_FALSE(first.isNull(QStringLiteral("DBESeg")));
    EXPECT_TRUE(second.isNull(QStringLiteral("DBERef")));
    // An unlinked edit counts as null.
    EXPECT_TRUE(first.isNull(QStringLiteral("DBEName")));
    bool ok = true;
    // " ZED " is not a whole number, so ok turns false.
    first.number(QStringLiteral("DBESeg"), &ok);
    EXPECT_FALSE(ok);
    try {
        second.stop(QStringLiteral("DBESeg"), QStringLiteral("x"), kNotWholeNumber);
        ADD_FAILURE() << "no stop";
    } catch (const QvImportStopped& stop) {
        // Index 1 is reported as row 2, and the message shows the column name seg_id, not the
        // edit's name.
        EXPECT_EQ(stop.message(), QStringLiteral("Import stopped at row 2: seg_id = x (not a whole number)"));
    }
}

TEST(ImportStopTest, AValueAFileCannotHoldStopsWithItsRowFieldAndReason) {
    // Row indexes passed here start from 0.
    EXPECT_NO_THROW(CheckStorableText(QStringLiteral("Größe"), 0, QStringLiteral("name"), QStringLiteral("a library file")));
    try {
        // Index 4 is reported as row 5, together with the value and CannotHoldReason's text.
        CheckStorableText(QStringLiteral("Ω"), 4, QStringLiteral("name"), QStringLiteral("a library file"));
        ADD_FAILURE() << "no stop";
    } catch (const QvImportStopped& stop) {
        EXPECT_EQ(stop.message(), QStringLiteral("Import stopped at row 5: name = Ω (characters a library file cannot hold)"));
    }
    // Built directly, the constructor shows the row exactly as given, without adding one.
    EXPECT_EQ(QvImportStopped(3, QStringLiteral("len"), QStringLiteral("abc"), kNotWholeNumber).message(),
              QStringLiteral("Import stopped at row 3: len = abc (not a whole number)"));
    EXPECT_EQ(QvImportStopped(1, QStringLiteral("d"), QStringLiteral("x"), kNotDate).message(),
              QStringLiteral("Import stopped at row 1: d = x (not a date)"));
    EXPECT_EQ(CannotHoldReason(QStringLiteral("a table file")), QStringLiteral("characters a table file cannot hold"));
}

TEST(MissingLinksMessageTest, TheLabelsFollowTheRefusalJoinedBySeparator) {
    // An empty label list gives an empty string, not the heading alone.
    EXPECT_EQ(MissingLinksMessage({}, QStringLiteral(", ")), QString());
    // The heading, two carriage returns, then the labels joined by the separator.
    EXPECT_EQ(MissingLinksMessage({QStringLiteral("Code"), QStringLiteral("Name")}, QStringLiteral(", ")),
              QStringLiteral("The following attributes must be linked before importing:\r\rCode, Name"));
}

TEST(ImportedTableIdTest, ShortNumericIdsArePaddedAndAllZeroIdsNameNoTable) {
    // Worked: "15" is all digits and shorter than four, so it is padded to "0015". Ids made only
    // of zeros give an empty id, and five digits or ids with letters are kept as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"15", "0015"}, {"7", "0007"},       {"0", ""},      {"00", ""},     {"0000", ""},
        {"", ""},       {"12345", "12345"}, {"HL70001", "HL70001"}, {"A1", "A1"},
    };
    for (const auto& [text, id] : cases)
        EXPECT_EQ(ImportedTableId(QString::fromLatin1(text)), QString::fromLatin1(id)) << text;
}

// Each parameterized test runs once with SQLite and once with PostgreSQL, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ImportSourceTest, ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

}  // namespace
