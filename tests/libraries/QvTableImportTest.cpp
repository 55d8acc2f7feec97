/*
 * Tests the import of code rows from a database table or set-returning function into a table file,
 * once on SQLite and once on Postgres. SetUp opens the fixture's "Links" alias. Each case then
 * opens one import table, runs QvTableImport::Import with a map from attribute edit names to
 * columns plus defaults, and reads the temporary storage file back through its index and per-table
 * sub-storages. Save copies that file to a chosen path, and Discard deletes it. After a save, a
 * discard, a stop or a missing link, canSave is false, and after a stop or a missing link no
 * tmp*.tmp file is left. The TableImportTexts tests check the text-to-value mappings and id
 * padding without a database.
 */
#include "libraries/QvTableImport.h"

#include "data/builder/Hl7TextData.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvMasterTables.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "tests/PythonScript.h"
#include "tests/QvTestPaths.h"
#include "tests/engine/database/QvTestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every attribute linked to the column of the same use in the fixture's "codes".
QvImportLinks allLinks() {
    // Keys are the importer's attribute edit names and values are column names of the fixture's
    // "codes" table, sixteen pairs in all; other tests start from requiredLinks and insert single
    // pairs by the same keys.
    return {{"dbetID", "tid"},        {"dbeTNam", "tname"},     {"dbeTType", "ttype"},      {"dbetNote", "note"},
            {"dbeOID", "oid"},        {"dbeChap", "chap"},      {"dbeTblHTML", "html"},     {"dbetecode", "code"},
            {"dbetdesc", "descr"},    {"dbetedn", "dispname"},  {"dbeteusage", "usage"},    {"dbetecdat", "created"},
            {"dbetecreat", "source"}, {"dbeEntBy", "enteredby"}, {"dbeteInst", "instr"},    {"dbeSortOrder", "sortorder"}};
}

// The five attributes an import cannot do without: id, name, type, code and description; removing
// any of them makes Import throw before a file is made.
QvImportLinks requiredLinks() {
    return {{"dbetID", "tid"}, {"dbeTNam", "tname"}, {"dbeTType", "ttype"}, {"dbetecode", "code"}, {"dbetdesc", "descr"}};
}

// What a stream writer writes, with CR LF as "|", as the Python reader prints it.
QString streamText(const std::function<void(QIODevice&)>& write) {
    // The buffer only collects bytes; it is decoded as Latin-1 and CR LF becomes "|" so the result
    // compares with one field of the script's output, e.g. "a\r\nb\r\n" gives "a|b|".
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return QString::fromLatin1(buffer.data()).replace(QStringLiteral("\r\n"), QStringLiteral("|"));
}

// Expectations go through the same day-number conversion the importer stores in CreateDate, so a
// date compares equal only if its day and time both match.
double dayNumber(const QString& isoDateTime) {
    return QvDayNumbers::fromDateTime(QDateTime::fromString(isoDateTime, Qt::ISODate));
}

// Parameterized by backend; the base case builds a database from fixtureFile() and exposes it as
// fixture, and tests that need Postgres skip themselves on SQLite.
class TableImportTest : public QvTestDatabaseCase {
protected:
    QString fixtureFile() const override { return QStringLiteral("tests/libraries/TableImportFixture.sql"); }

    // The base SetUp must run first because it builds the database; a skipped backend or a failed
    // build leaves nothing to open.
    void SetUp() override {
        QvTestDatabaseCase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(projects.isValid());
        // Imports write their temporary files into ProjectDir, which is why tempFiles() looks in
        // projects.
        settings.ProjectDir = projects.path() + u'/';
        source = std::make_unique<QvImportSource>(QVNDB(), fixture->ini(), fixture->programDir(), prompter);
        QStringList tables;
        // Opening the alias also fills procedures with the stored procedures the backend offers.
        ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
    }
    // Data sets are closed before the database handle they read from.
    void TearDown() override {
        if (source)
            source->CloseImportDataSets();
        QVNDB().dbf.close();
    }

    // Each call replaces the source's current data set, so a reference returned earlier must not
    // be used after the next open.
    const QvDataSet& open(const QString& table) {
        QStringList fields;
        EXPECT_TRUE(source->OpenImportTable(table, fields)) << prompter.messages().join(u'|').toStdString();
        return *source->ImportDataSet();
    }
    // Counts the importer's temporary files: one after a good import, none after a stop, a refusal
    // or a discard.
    QStringList tempFiles() const { return QDir(projects.path()).entryList({QStringLiteral("tmp*.tmp")}, QDir::Files); }
    // The imported file's index and tables.
    QList<QvTableIndexEntry> index() const { return QvTableFiles::readTableIndex(OpenStorageFile(importer.tempFile())); }
    // Loads from the current temporary file, so it reflects the most recent Import; a missing id
    // records a failure and returns null.
    std::unique_ptr<THL7Table> table(const QString& id) const {
        std::unique_ptr<THL7Table> loaded;
        EXPECT_TRUE(LoadTable(OpenStorageFile(importer.tempFile()), id, loaded)) << id.toStdString();
        return loaded;
    }
    // Linear search by code; on a miss it records a failure and returns null, so callers ASSERT on
    // the result before using it.
    THL7TableElement* code(const THL7Table& table, const QString& code) const {
        for (int i = 0; i < table.ElementCount(); ++i)
            if (table.Element(i)->Code == code)
                return table.Element(i);
        ADD_FAILURE() << "no code " << code.toStdString() << " in " << table.TID.toStdString();
        return nullptr;
    }

    // Members are built in declaration order: scope installs prompter, so it comes after prompter,
    // and importer comes after the settings it is built from.
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QTemporaryDir projects;
    TQVNSettings settings;
    std::unique_ptr<QvImportSource> source;
    QStringList procedures;
    QvTableImport importer{settings};
};

// An import groups consecutive rows with the same id into one table; the index stream lists
// name=id in the order the runs appear.
TEST_P(TableImportTest, RunsOfEqualIdsBecomeTablesWithTheirCodes) {
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    ASSERT_TRUE(importer.canSave());
    // Exactly one temporary file exists, and it is registered in TempFileList.
    EXPECT_EQ(tempFiles(), QStringList{QFileInfo(importer.tempFile()).fileName()});
    EXPECT_TRUE(settings.TempFileList.contains(importer.tempFile()));

    QStringList lines;
    LoadListFromStream(OpenStorageFile(importer.tempFile()), QStringLiteral("index"), lines);
    EXPECT_EQ(lines, (QStringList{"A=0001", "B=0002", "C=A12", "D=12345", "E=?\?\?-1", "F=0009", "G=?\?\?-2"}));
    struct Case {
        const char* id;
        const char* name;
        int type;
        QStringList codes;  // the "Elements" lines
    };
    // Elements lines have the form description=code, and they come in row order within a run.
    const std::vector<Case> cases = {
        {"0001", "A", ttUSER, {"one=c1", "four=c4"}},  // null code, null description: no code, same table
        {"0002", "B", ttExternal, {"five=c5"}},
        {"A12", "C", ttImported, {"six=c6"}},           // not padded: starts with a letter
        {"12345", "D", ttLocal, {"seven=c7"}},          // not padded: longer than four
        {"?\?\?-1", "E", ttHL7, {"eight=c8", "nine=c9"}},  // a null and an empty id are one run
        {"0009", "F", ttHL7, {"No suggested values="}},  // one row without code keeps its table
        {"?\?\?-2", "G", ttHL7, {"eleven=c11"}},           // the next run without id counts on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<THL7Table> t = table(QString::fromUtf8(c.id));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Name, QString::fromUtf8(c.name));
        EXPECT_EQ(t->TType, c.type);
        QStringList stored;
        // Each table's Elements stream sits in a sub-storage named by the table id.
        LoadListFromStream(OpenSubStorage(OpenStorageFile(importer.tempFile()), QString::fromUtf8(c.id)),
                           QStringLiteral("Elements"), stored);
        EXPECT_EQ(stored, c.codes);
    }
}

// Links every column and checks that each attribute reaches the table or element field it feeds.
TEST_P(TableImportTest, EveryLinkedAttributeIsStored) {
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    const std::unique_ptr<THL7Table> a = table(QStringLiteral("0001"));
    ASSERT_TRUE(a);
    // The note column becomes a single SourceList entry, with its commas and quotes untouched.
    EXPECT_EQ(a->SourceList, QStringList{QStringLiteral("say \"hi\", then go")});  // one item, as it stands
    EXPECT_EQ(a->TableOID, QStringLiteral("2.16.1"));
    EXPECT_EQ(a->HL7ChapRef, QStringLiteral("Ch 2"));
    EXPECT_EQ(a->HTMLRef, QStringLiteral("a.htm"));
    const THL7TableElement* c1 = code(*a, QStringLiteral("c1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->Description, QStringLiteral("one"));
    EXPECT_EQ(c1->DisplayName, QStringLiteral("One"));
    EXPECT_EQ(c1->Usage, tuRequired);
    // c1's date is midnight and c4's is 10:30, so both the day and the time part of the day number
    // are checked.
    EXPECT_EQ(c1->CreateDate, dayNumber(QStringLiteral("2024-03-05T00:00:00")));
    EXPECT_EQ(c1->Creator, tcSDO);
    EXPECT_EQ(c1->CreatorName, QStringLiteral("Ann"));
    EXPECT_EQ(c1->Instruction, QStringList{QStringLiteral("ask, then \"file\"")});
    EXPECT_EQ(c1->HL7SortOrder, 7);
    const THL7TableElement* c4 = code(*a, QStringLiteral("c4"));
    ASSERT_TRUE(c4);
    EXPECT_EQ(c4->Usage, tuNotUsed);
    EXPECT_EQ(c4->CreateDate, dayNumber(QStringLiteral("2024-03-06T10:30:00")));
    EXPECT_EQ(c4->Creator, tcSDO);
    EXPECT_EQ(c4->CreatorName, QStringLiteral("QVN Import"));  // empty value: the default

    struct Case {
        const char* id;
        const char* code;
        int usage;
        int creator;
    };
    const std::vector<Case> cases = {
        {"0002", "c5", tuWithdrawn, tcUser},    // Vendor
        {"A12", "c6", tuNotUsed, tcRedefined},  // usage 2 as it stands
        {"12345", "c7", tuOptional, tcUser},    // an unknown usage, a null source
    };
    // Each case pairs a usage text with a creator text as the fixture holds them, showing both
    // mappings on real rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::unique_ptr<THL7Table> t = table(QString::fromUtf8(c.id));
        ASSERT_TRUE(t);
        const THL7TableElement* element = code(*t, QString::fromUtf8(c.code));
        ASSERT_TRUE(element);
        EXPECT_EQ(element->Usage, c.usage);
        EXPECT_EQ(element->Creator, c.creator);
    }
}

// Only the required columns and the date are linked; every other attribute must come from the
// defaults or from the importer's own fallbacks.
TEST_P(TableImportTest, UnlinkedAttributesTakeTheDefaults) {
    QvTableImportDefaults defaults;
    defaults.createDate = QDateTime(QDate(2023, 7, 1), QTime(0, 0));
    defaults.instruction = {QStringLiteral("first step"), QStringLiteral("second")};
    defaults.notes = {QStringLiteral("note one"), QStringLiteral("two")};
    QvImportLinks links = requiredLinks();
    links.insert(QStringLiteral("dbetecdat"), QStringLiteral("created"));  // a null date takes the default too
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), links, defaults));
    const std::unique_ptr<THL7Table> a = table(QStringLiteral("0001"));
    ASSERT_TRUE(a);
    // The note column is unlinked, so each table's SourceList is the default notes list.
    EXPECT_EQ(a->SourceList, defaults.notes);
    const std::unique_ptr<THL7Table> b = table(QStringLiteral("0002"));
    ASSERT_TRUE(b);
    const THL7TableElement* c5 = code(*b, QStringLiteral("c5"));
    ASSERT_TRUE(c5);
    // c5's date column is null, so the default createDate is stored.
    EXPECT_EQ(c5->CreateDate, QvDayNumbers::fromDateTime(defaults.createDate));
    const THL7TableElement* c1 = code(*a, QStringLiteral("c1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->Instruction, defaults.instruction);
    EXPECT_EQ(c1->CreatorName, QStringLiteral("QVN Import"));
    // A date present in the row wins over the default.
    EXPECT_EQ(c1->CreateDate, dayNumber(QStringLiteral("2024-03-05T00:00:00")));
    // Unlinked creator, usage, sort order and display name fall back to tcUser, tuOptional, 0 and
    // empty, and the creator name to "QVN Import".
    EXPECT_EQ(c1->Creator, tcUser);
    EXPECT_EQ(c1->Usage, tuOptional);
    EXPECT_EQ(c1->HL7SortOrder, 0);
    EXPECT_TRUE(c1->DisplayName.isEmpty());
}

TEST_P(TableImportTest, AValueTheFileCannotHoldStopsWithNothingLeft) {
    struct Case {
        const char* edit;
        const char* column;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"dbeSortOrder", "badsort", "Import stopped at row 2: badsort = x1 (not a whole number)"},
        {"dbetecdat", "baddate", "Import stopped at row 2: baddate = yesterday (not a date)"},
        {"dbetedn", "badtext", "Import stopped at row 2: badtext = \u03A9mega (characters a table file cannot hold)"},
        {"dbetID", "badid", "Import stopped at row 2: badid = a/b (not a name a table file can hold)"},
    };
    // Each case links one extra column of the "stops" table whose second row holds a value the
    // table file cannot store.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        QvImportLinks links = requiredLinks();
        links.insert(QString::fromUtf8(c.edit), QString::fromUtf8(c.column));
        try {
            // Import throws QvImportStopped instead of returning false; the message names the row,
            // the column, the value and the reason.
            importer.Import(open(QStringLiteral("stops")), links, {});
            ADD_FAILURE() << "no stop";
        } catch (const QvImportStopped& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // A stop discards the partial file, so nothing can be saved and no temporary file remains.
        EXPECT_FALSE(importer.canSave());
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

// Missing required links are checked before any row is read or any file is made.
TEST_P(TableImportTest, UnlinkedRequiredAttributesAreNamedBeforeAnythingIsMade) {
    QvImportLinks links = requiredLinks();
    links.remove(QStringLiteral("dbeTType"));
    links.remove(QStringLiteral("dbetecode"));
    try {
        importer.Import(open(QStringLiteral("codes")), links, {});
        ADD_FAILURE() << "imported without links";
    } catch (const QvError& e) {
        // The missing attributes are listed by display name after two CR characters, joined by ",
        // ".
        EXPECT_EQ(e.message(), QStringLiteral("The following attributes must be linked before importing:\r\rType, Code"));
    }
    EXPECT_FALSE(importer.canSave());
    EXPECT_EQ(tempFiles(), QStringList());
}

// After Save the temporary file is no longer saveable; a second import followed by Discard removes
// its file.
TEST_P(TableImportTest, SavingCopiesTheFileAndDiscardingDeletesIt) {
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    const QString saved = projects.filePath(QStringLiteral("Codes.qvt"));
    ASSERT_TRUE(importer.Save(saved));
    EXPECT_FALSE(importer.canSave());
    std::unique_ptr<THL7Table> loaded;
    // The saved copy opens and loads like the temporary file did.
    ASSERT_TRUE(LoadTable(QvTableFiles::open(saved), QStringLiteral("0002"), loaded));
    EXPECT_EQ(loaded->Name, QStringLiteral("B"));

    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    const QString temp = importer.tempFile();
    importer.Discard();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(importer.canSave());
}

// A reader of its own, python3-olefile, sees what our table readers see.
TEST_P(TableImportTest, TheSavedFileReadsTheSameInAnotherReader) {
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    const QString saved = projects.filePath(QStringLiteral("Codes.qvt"));
    ASSERT_TRUE(importer.Save(saved));
    // The script prints the index stream, then one line per storage in sorted order: its name,
    // then its Elements, Table and numbered streams 0 to n-1, all joined by "#".
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "r=lambda p:o.openstream(p).read().decode('cp1252').replace('\\r\\n','|')\n"
        "print(r('index'))\n"
        "for s in sorted(e[0] for e in o.listdir(streams=False, storages=True)):\n"
        "  n=len([e for e in o.listdir() if e[0]==s and e[1].isdigit()])\n"
        "  print(s+'#'+r(s+'/Elements')+'#'+r(s+'/Table')+'#'+'#'.join(r(s+'/'+str(i)) for i in range(n)))\n");
    const PythonRun python = runPython(script, {saved});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    // The first output line is the index; each later line describes one table storage.
    QStringList out = python.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    QStringList index;
    const QvStorageRef file = QvTableFiles::open(saved);
    for (const QvTableIndexEntry& entry : QvTableFiles::readTableIndex(file))
        index << entry.name + u'=' + entry.id;
    const QStringList read = out.front().split(u'|', Qt::SkipEmptyParts);
    // Compared as sets, so only the entries matter and not their order in the stream.
    EXPECT_EQ(QSet<QString>(index.begin(), index.end()), QSet<QString>(read.begin(), read.end()));
    out.removeFirst();
    // There is one storage line for each index entry, so no stray storage was written.
    EXPECT_EQ(out.size(), index.size());
    for (const QString& line : out) {
        const QStringList parts = line.split(u'#');
        SCOPED_TRACE(parts.value(0).toStdString());
        std::unique_ptr<THL7Table> loaded;
        ASSERT_TRUE(LoadTable(file, parts.value(0), loaded));
        QStringList elements;
        LoadListFromStream(OpenSubStorage(file, loaded->TID), QStringLiteral("Elements"), elements);
        // The Elements stream ends every line with CR LF, hence the trailing "|".
        EXPECT_EQ(parts.value(1), elements.join(u'|') + u'|');
        // The Table stream must be exactly what WriteAttributes writes for the loaded table.
        EXPECT_EQ(parts.value(2), streamText([&](QIODevice& out) { loaded->WriteAttributes(out); }));
        // An element's stream number is its line's position in Elements, found by
        // description=code; tables flagged NoElements have no element streams to compare.
        for (int i = 0; i < loaded->ElementCount() && !loaded->NoElements; ++i) {
            const THL7TableElement* element = loaded->Element(i);
            const QString entry = parts.value(3 + elements.indexOf(element->Description + u'=' + element->Code));
            EXPECT_EQ(entry, streamText([&](QIODevice& out) { element->SaveToStream(out); }));
        }
    }
}

// A table name and row values made of SQL text go through the import as plain data.
TEST_P(TableImportTest, HostileNamesAndValuesImportAsText) {
    const QString hostile = QStringLiteral("x\"; DROP TABLE codes; --");
    ASSERT_TRUE(importer.Import(open(hostile), requiredLinks(), {}));
    const std::unique_ptr<THL7Table> t = table(QStringLiteral("0001"));
    ASSERT_TRUE(t);
    // The values come back verbatim, quotes included.
    EXPECT_EQ(t->Name, QStringLiteral("it's; DROP TABLE codes; --"));
    EXPECT_EQ(t->ElementLines(), QStringList{QStringLiteral("it's; DROP TABLE codes; --=c'; DELETE FROM codes; --")});
    // Both tables keep their fixture row counts, so no part of the text ran as a statement.
    EXPECT_EQ(fixture->rowCount(QStringLiteral("codes")), 11);
    EXPECT_EQ(fixture->rowCount(hostile), 1);
}

// Importing the rows of a set-returning function must give the same index and Elements streams as
// reading the table directly.
TEST_P(TableImportTest, ASetReturningFunctionImportsTheSameTables) {
    if (!postgres())
        GTEST_SKIP() << "SQLite has no stored procedures";
    ASSERT_TRUE(importer.Import(open(QStringLiteral("codes")), allLinks(), {}));
    const QList<QvTableIndexEntry> fromTable = index();
    QStringList fields;
    ASSERT_TRUE(source->OpenImportProcedure(QStringLiteral("code_rows"), fields));
    QvTableImport fromProcedure(settings);
    // A separate importer is used so both temporary files exist at once for comparison.
    ASSERT_TRUE(fromProcedure.Import(*source->ImportDataSet(), allLinks(), {}));
    const QList<QvTableIndexEntry> entries = QvTableFiles::readTableIndex(OpenStorageFile(fromProcedure.tempFile()));
    ASSERT_EQ(entries.size(), fromTable.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, fromTable[i].id);
        EXPECT_EQ(entries[i].name, fromTable[i].name);
        QStringList a, b;
        LoadListFromStream(OpenSubStorage(OpenStorageFile(importer.tempFile()), entries[i].id), QStringLiteral("Elements"), a);
        LoadListFromStream(OpenSubStorage(OpenStorageFile(fromProcedure.tempFile()), entries[i].id), QStringLiteral("Elements"), b);
        EXPECT_EQ(a, b);
    }
}

// Date and timestamp columns arrive typed as dates, not as text; the "day" column gives midnight.
TEST_P(TableImportTest, DateColumnsOfTheDatabaseAreDates) {
    if (!postgres())
        GTEST_SKIP() << "SQLite keeps dates as text";
    for (const auto& [column, expected] : {std::pair{"day", "2024-03-05T00:00:00"}, std::pair{"moment", "2024-03-06T10:30:00"}}) {
        SCOPED_TRACE(column);
        QvImportLinks links = requiredLinks();
        links.insert(QStringLiteral("dbetecdat"), QString::fromLatin1(column));
        ASSERT_TRUE(importer.Import(open(QStringLiteral("dated")), links, {}));
        const std::unique_ptr<THL7Table> t = table(QStringLiteral("0001"));
        ASSERT_TRUE(t && t->ElementCount() == 1);
        EXPECT_EQ(t->Element(0)->CreateDate, dayNumber(QString::fromLatin1(expected)));
    }
}

// A function that writes to the database is not opened as an import source.
TEST_P(TableImportTest, AWritingFunctionIsRefusedAndChangesNothing) {
    if (!postgres())
        GTEST_SKIP() << "SQLite has no stored procedures";
    QStringList fields;
    EXPECT_FALSE(source->OpenImportProcedure(QStringLiteral("wipe_codes"), fields));
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("Could not open Stored Procedure: ")))
        << prompter.messages().last().toStdString();
    // The refused open leaves no data set, and "codes" keeps its 11 rows.
    EXPECT_EQ(source->ImportDataSet(), nullptr);
    EXPECT_EQ(fixture->rowCount(QStringLiteral("codes")), 11);
}

TEST_P(TableImportTest, AMissingDatabaseIsNamedAndNothingAppears) {
    // The alias is written into the settings file pointing at a database that does not exist.
    const QvDbAlias gone = fixture->missingAlias();
    const QString section = QStringLiteral("DBAlias\\") + gone.name;
    fixture->ini().writeString(section, QStringLiteral("Driver"), gone.driver);
    fixture->ini().writeString(section, QStringLiteral("Database"), gone.database);
    fixture->ini().writeString(section, QStringLiteral("Host"), gone.host);
    fixture->ini().writeInteger(section, QStringLiteral("Port"), gone.port);
    fixture->ini().writeString(section, QStringLiteral("User"), gone.user);
    QStringList tables;
    EXPECT_FALSE(source->OpenImportAlias(gone.name, tables, procedures));
    ASSERT_FALSE(prompter.messages().isEmpty());
    const QString message = prompter.messages().last();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not open Table: "))) << message.toStdString();
    // The message names the database: by name on Postgres, by file name on SQLite.
    EXPECT_TRUE(message.contains(postgres() ? QStringLiteral("gone") : QStringLiteral("gone.sqlite"))) << message.toStdString();
    EXPECT_TRUE(tables.isEmpty());
    // Opening the alias must not create the missing SQLite file as a side effect.
    EXPECT_FALSE(QFile::exists(fixture->missingSqliteFile()));
    EXPECT_EQ(source->ImportDataSet(), nullptr);
}

// data/hl7/tables.txt as a database (one row per code, a table without codes as one row with a
// null code and description) imports into what the build ships.
TEST_P(TableImportTest, TheShippedTablesImportAsShipped) {
    // Quotes text as an SQL literal, doubling embedded quotes: it's becomes 'it''s'.
    const auto literal = [](const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; };
    QStringList rows;
    for (const QvHl7Table& t : QvHl7Data::readTables(QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/tables.txt"))) {
        // The first column numbers the rows from 1; id and name follow, and the type is 'USER' or
        // 'HL7' from the table's user flag.
        const QString head = literal(t.id) + u',' + literal(t.name) + u',' + (t.user ? QStringLiteral("'USER'") : QStringLiteral("'HL7'"));
        if (t.values.isEmpty())
            rows << QStringLiteral("(%1,%2,NULL,NULL)").arg(rows.size() + 1).arg(head);
        for (const auto& [value, description] : t.values)
            rows << QStringLiteral("(%1,%2,%3,%4)").arg(rows.size() + 1).arg(head, literal(value), literal(description));
    }
    // Rows are inserted 500 at a time to keep each statement bounded.
    ASSERT_GT(rows.size(), 1000);
    for (int i = 0; i < rows.size(); i += 500)
        ASSERT_TRUE(fixture->exec(QStringLiteral("INSERT INTO hl7tables VALUES ") + rows.mid(i, 500).join(u',')));
    // Only the required links are used, matching the columns the rows carry.
    ASSERT_TRUE(importer.Import(open(QStringLiteral("hl7tables")), requiredLinks(), {}));
    const QString saved = projects.filePath(QStringLiteral("Imported.qvt"));
    ASSERT_TRUE(importer.Save(saved));

    const QvStorageRef mine = QvTableFiles::open(saved);
    const QvStorageRef shipped = OpenStorageFile(QvTestPaths::kLib + QStringLiteral("HL7TableFile25.qvt"));
    ASSERT_TRUE(mine);
    ASSERT_TRUE(shipped) << prompter.messages().join(u'|').toStdString();
    const QList<QvTableIndexEntry> ours = QvTableFiles::readTableIndex(mine);
    const QList<QvTableIndexEntry> theirs = QvTableFiles::readTableIndex(shipped);
    // Both files must hold the same tables in the same index order, with the same types and
    // Elements streams.
    ASSERT_EQ(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(theirs[i].id.toStdString());
        EXPECT_EQ(ours[i].id, theirs[i].id);
        EXPECT_EQ(ours[i].name, theirs[i].name);
        std::unique_ptr<THL7Table> a, b;
        ASSERT_TRUE(LoadTable(mine, ours[i].id, a));
        ASSERT_TRUE(LoadTable(shipped, theirs[i].id, b));
        EXPECT_EQ(a->TType, b->TType);
        QStringList ourLines, theirLines;
        LoadListFromStream(OpenSubStorage(mine, ours[i].id), QStringLiteral("Elements"), ourLines);
        LoadListFromStream(OpenSubStorage(shipped, theirs[i].id), QStringLiteral("Elements"), theirLines);
        EXPECT_EQ(ourLines, theirLines);
    }
}

// Each text goes through all three mappers; texts a mapper does not know, such as "Other" or the
// empty one, give tuOptional, tcUser and ttLocal.
TEST(TableImportTexts, TextsMapToTheStoredValues) {
    struct Case {
        const char* text;
        int usage;
        int creator;
        int type;
    };
    const std::vector<Case> cases = {
        {"Optional", tuOptional, tcUser, ttLocal},   {"o", tuOptional, tcUser, ttLocal},
        {"Required", tuRequired, tcUser, ttLocal},   {"r", tuRequired, tcUser, ttLocal},
        {"not used", tuNotUsed, tcUser, ttLocal},    {"NS", tuNotUsed, tcUser, ttLocal},
        {"WITHDRAWN", tuWithdrawn, tcUser, ttLocal}, {"w", tuWithdrawn, tcUser, ttLocal},
        {"3", tuWithdrawn, 3, ttLocal},              {"0", tuOptional, 0, ttLocal},
        {"4", tuOptional, 4, ttLocal},               {"", tuOptional, tcUser, ttLocal},
        {"RE", tuOptional, tcUser, ttLocal},         {"user", tuOptional, tcUser, ttUSER},
        {"hl7", tuOptional, tcHL7, ttHL7},           {"External Code System", tuOptional, tcUser, ttExternal},
        {"imported", tuOptional, tcUser, ttImported}, {"Other", tuOptional, tcUser, ttLocal},
        {"sdo", tuOptional, tcSDO, ttLocal},         {"Vendor", tuOptional, tcUser, ttLocal},
        {"REDEFINED", tuOptional, tcRedefined, ttLocal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Case does not matter, and single letters stand for the usage words; a numeric text
        // becomes the creator with that number.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(QvTableImports::usageFromText(text), c.usage);
        EXPECT_EQ(CreatorFromText(text), c.creator);
        EXPECT_EQ(QvTableImports::tableTypeFromText(text), c.type);
    }
}

// Ids that start with a digit and are shorter than four are padded with zeros on the left, "5" to
// "0005"; ids starting with a letter or of length four or more stay as they are.
TEST(TableImportTexts, ShortIdsStartingWithADigitArePadded) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"5", "0005"}, {"123", "0123"}, {"1234", "1234"}, {"12345", "12345"}, {"A12", "A12"}, {"A1", "A1"},
    };
    for (const auto& [id, padded] : cases)
        EXPECT_EQ(FormatTableId(QString::fromUtf8(id)), QString::fromUtf8(padded)) << id;
}

// Each test runs once per backend, named by backendName so failures show which one.
INSTANTIATE_TEST_SUITE_P(Backends, TableImportTest, ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

}  // namespace
