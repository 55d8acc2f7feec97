/*
 * Exercises the table-editing routines against real table files in a temporary folder. The fixture
 * builds a file with addTable and makeFile, writing each table first and then a separate index
 * stream. Tests then call QvTableEditing to read, rebuild, save and delete index lines and tables,
 * and check the stored index, the reloaded tables, and the messages and beeps the fixture's
 * prompter collected. Other tests cover pure helpers: id normalising, code-source defaults,
 * code-system texts, batch-line parsing, and the report filter lines and XML. Two tests run
 * outside tools (a Python script using olefile, and xmllint) to read the written files
 * independently.
 */
#include "libraries/QvTableEditing.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMEField.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvTree.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One code row for addTable: its description and code text, plus a creation day number that stays
// 0 unless given. The report tests use that number to place codes inside or outside a date bound.
struct Code {
    const char* description;
    const char* code;
    double created = 0;
};

class TableEditingTest : public ::testing::Test, protected QvEngineFixture {
protected:
    // Every file a test writes lives under dir, so a temporary folder that could not be made stops
    // the test before any file work.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Dates are written in the user's format: the tests fix it, and give it back after.
    void TearDown() override { QLocale::setDefault(locale_); }
    // Makes dates print in month/day form with a two-digit year, which the lookup-hint and
    // report-filter texts are compared against.
    static void useUsDates() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Stores a table as the table tools do; the index is written separately, so that a test can
    // give it stale or broken lines.
    void addTable(const QvStorageRef& file, const char* id, const char* name, std::initializer_list<Code> codes,
                  int type = ttHL7) {
        // Built through THL7Table itself, so the stored layout is the one the library writes, not
        // a hand-made copy.
        THL7Table table;
        table.TID = QString::fromUtf8(id);
        table.Name = QString::fromUtf8(name);
        table.TType = type;
        for (const Code& c : codes) {
            auto element = std::make_unique<THL7TableElement>();
            element->Description = QString::fromUtf8(c.description);
            element->Code = QString::fromUtf8(c.code);
            element->CreateDate = c.created;
            // Each element is added under its Description=Code line, the same form ElementLines
            // later returns, for example Male=M.
            const QString line = element->Description + u'=' + element->Code;
            table.AddElement(line, std::move(element));
        }
        // Stored under its own TID, so the table can be found by id whatever name the index gives
        // it.
        table.SaveToStorage(file, table.TID);
    }

    // A table file with Sex (0001), Sexual orientation (0999) and Race (0005), listed as given.
    QvStorageRef makeFile(QStringList index = {"Sex=0001", "Sexual orientation=0999", "Race=0005"}) {
        QvStorageRef file = QvTableFiles::create(path("tables.qvt"));
        // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_TRUE(file);
        addTable(file, "0001", "Sex", {{"Male", "M"}, {"Female", "F"}});
        addTable(file, "0999", "Sexual orientation", {{"Other", "O"}});
        // Race is stored as a user table, so the file holds two table types for the type-filtered
        // report.
        addTable(file, "0005", "Race", {{"White", "W"}}, ttUSER);
        // The index is written as given, not derived from the tables, so a test can pass stale
        // names or ids of tables never stored.
        SaveListToStream(file, QStringLiteral("index"), index);
        file->commit();
        return file;
    }

    // Turns index rows back into Name=ID lines so a parsed index can be compared with plain string
    // lists.
    static QStringList rowNames(const QList<QvTableIndexEntry>& rows) {
        QStringList names;
        for (const QvTableIndexEntry& row : rows)
            names << row.name + u'=' + row.id;
        return names;
    }

    // Reads the index as it is in the file, apart from any index list a test is editing in memory.
    QStringList storedIndex(const QvStorageRef& file) {
        QStringList lines;
        LoadListFromStream(file, QStringLiteral("index"), lines);
        return lines;
    }

    // The id is "1", not "0001": the edit tests load the saved table as 0001, so the save must
    // normalise the id.
    QvTableToSave sexTable(const QString& name) {
        QvTableToSave t;
        t.id = QStringLiteral("1");
        t.name = name;
        t.type = ttHL7;
        t.rows = {{QStringLiteral("Male"), QStringLiteral("M")}, {QStringLiteral("Female"), QStringLiteral("F")}};
        return t;
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;

private:
    // The default locale at construction, put back by TearDown.
    QLocale locale_;
};

TEST_F(TableEditingTest, TableIdsAreNormalisedForOpening) {
    const struct {
        const char* typed;
        const char* opened;
    } cases[] = {{"6", "0006"}, {"12", "0012"}, {"ABC", "ABC"}, {"A1", "A1"}, {"12345", "12345"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(NormaliseTableId(QString::fromUtf8(c.typed)), QString::fromUtf8(c.opened));
    }
    EXPECT_EQ(NormaliseTableId(QStringLiteral(" 6")), QStringLiteral(" 6"));  // only the editor's form trims
}

TEST_F(TableEditingTest, IndexViewDropsEmptyNamesDuplicatesAndMissingTables) {
    QvStorageRef file = QvTableFiles::create(path("tables.qvt"));
    addTable(file, "0001", "Sex", {{"Male", "M"}});
    addTable(file, "0002", "Marital", {{"Single", "S"}});
    // Only the first line survives: the second repeats it, the third has an empty name, and 0005
    // was never stored in this file.
    const QStringList index{"Sex=0001", "Sex=0001", "=0002", "Race=0005"};
    EXPECT_EQ(rowNames(QvTableEditing::indexRows(file, index)), QStringList({"Sex=0001"}));
}

TEST_F(TableEditingTest, RebuildListsEveryStoredTableByItsOwnName) {
    // Neither index line is right (a wrong name for 0001, and an id with no table), so the rebuild
    // must ignore the old index entirely.
    QvStorageRef file = makeFile({"Stale=0001", "Gone=0444"});
    // Sorted by name, each name taken from the stored table rather than from the old index.
    const QStringList expected{"Race=0005", "Sex=0001", "Sexual orientation=0999"};
    EXPECT_EQ(QvTableEditing::RebuildTableIndex(file), expected);
    // Dropping the reference before reopening makes the check read what actually reached the file.
    file.reset();
    QvStorageRef again = QvTableFiles::open(path("tables.qvt"));
    ASSERT_TRUE(again);
    EXPECT_EQ(storedIndex(again), expected);  // committed at once
}

TEST_F(TableEditingTest, EditModeRenameReplacesOnlyTheTablesOwnLine) {
    QvStorageRef file = makeFile();
    QStringList index = storedIndex(file);
    // Edit mode with the old name Sex; the index list is changed in place and compared directly
    // afterwards.
    ASSERT_TRUE(QvTableEditing::SaveTableToFile(file, sexTable(QStringLiteral("Gender")), QStringLiteral("Sex"), true,
                                                index));
    // The last line containing "Sex" is "Sexual orientation=0999": it must stay.
    EXPECT_EQ(index, QStringList({"Sexual orientation=0999", "Race=0005", "Gender=0001"}));
    // indexRows returns rows sorted by name, unlike the stored order, where the renamed line moved
    // to the end.
    EXPECT_EQ(rowNames(QvTableEditing::indexRows(file, index)),
              QStringList({"Gender=0001", "Race=0005", "Sexual orientation=0999"}));
    std::unique_ptr<THL7Table> table;
    ASSERT_TRUE(LoadTable(file, QStringLiteral("0001"), table));
    EXPECT_EQ(table->Name, QStringLiteral("Gender"));
    // The save also stores a code-system text on the table, which was not set in sexTable.
    EXPECT_EQ(table->CS, QStringLiteral("HL7 Defined Codes - HL7nnn"));
}

TEST_F(TableEditingTest, EditedFileIsReadableByOlefile) {
    // Only Sex is indexed, so after the rename the index stream must hold exactly one line.
    QvStorageRef file = makeFile({"Sex=0001"});
    QStringList index = storedIndex(file);
    ASSERT_TRUE(QvTableEditing::SaveTableToFile(file, sexTable(QStringLiteral("Gender")), QStringLiteral("Sex"), true,
                                                index));
    // Read while the file is still open here: the save must have committed it.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(repr(o.openstream('index').read()))\n"
        "print(' '.join(sorted('/'.join(e) for e in o.listdir() if e[0]=='0001')))\n");
    // The script prints the raw index bytes, then the sorted paths of every entry under the 0001
    // storage.
    const PythonRun python = runPython(script, {path("tables.qvt")});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split(u'\n');
    // repr shows the bytes, so the CR LF ending appears escaped.
    EXPECT_EQ(out.value(0), QStringLiteral("b'Gender=0001\\r\\n'"));
    EXPECT_EQ(out.value(1), QStringLiteral("0001/0 0001/1 0001/Elements 0001/Table"));
}

TEST_F(TableEditingTest, HiddenAndHalfEmptyRowsAreNotSaved) {
    QvStorageRef file = makeFile();
    QStringList index = storedIndex(file);
    // An existing element passed with a row; its creator name shows whether kept data survives the
    // save.
    THL7TableElement kept;
    kept.CreatorName = QStringLiteral("Ann");
    QvTableToSave t = sexTable(QStringLiteral("Sex"));
    // Each row holds description, code, hidden flag and an optional existing element. Male is
    // padded and carries an element, Female is hidden, Unknown has no code, and U has no
    // description.
    t.rows = {{QStringLiteral(" Male "), QStringLiteral(" M "), false, &kept},
              {QStringLiteral("Female"), QStringLiteral("F"), true},
              {QStringLiteral("Unknown"), QString()},
              {QString(), QStringLiteral("U")},
              {QStringLiteral("Other"), QStringLiteral("O")}};
    ASSERT_TRUE(QvTableEditing::SaveTableToFile(file, t, QStringLiteral("Sex"), true, index));
    std::unique_ptr<THL7Table> table;
    ASSERT_TRUE(LoadTable(file, QStringLiteral("0001"), table));
    // Only complete, visible rows are saved, and their surrounding spaces are trimmed.
    EXPECT_EQ(table->ElementLines(), QStringList({"Male=M", "Other=O"}));
    EXPECT_EQ(table->Element(0)->CreatorName, QStringLiteral("Ann"));  // the row's own code kept

    t.rows[1].hidden = false;  // "Rest All"
    ASSERT_TRUE(QvTableEditing::SaveTableToFile(file, t, QStringLiteral("Sex"), true, index));
    ASSERT_TRUE(LoadTable(file, QStringLiteral("0001"), table));
    EXPECT_EQ(table->ElementLines(), QStringList({"Female=F", "Male=M", "Other=O"}));  // loaded by code
}

TEST_F(TableEditingTest, SaveRefusesATableWithoutIdNameOrType) {
    QvStorageRef file = makeFile();
    const struct {
        const char* fault;
        const char* id;
        const char* name;
        int type;
    } cases[] = {{"no id", " ", "Sex", ttHL7}, {"no name", "1", "", ttHL7}, {"no type", "1", "Sex", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The prompter collects across passes, so it is cleared each time to check each case on
        // its own.
        prompter.clear();
        QStringList index = storedIndex(file);
        QvTableToSave t = sexTable(QString::fromUtf8(c.name));
        t.id = QString::fromUtf8(c.id);
        t.type = c.type;
        EXPECT_FALSE(QvTableEditing::SaveTableToFile(file, t, QStringLiteral("Sex"), true, index));
        EXPECT_EQ(prompter.messages(), QStringList({"Table ID, name and Type are required"}));
        EXPECT_EQ(prompter.beeps(), 1);
        // A refused save leaves the in-memory index equal to the stored one.
        EXPECT_EQ(index, storedIndex(file));
    }
}

TEST_F(TableEditingTest, DeleteWithAStaleNameKeepsTheLine) {
    // The index calls 0001 Old name while the delete below is given Sex, so that line does not
    // match.
    QvStorageRef file = makeFile({"Old name=0001", "Race=0005"});
    QStringList index = storedIndex(file);
    // The delete fails and shows a message, yet the next checks show the table itself is gone;
    // only its index line stays.
    EXPECT_FALSE(QvTableEditing::DeleteTableFromFile(file, QStringLiteral("0001"), QStringLiteral("Sex"), index));
    EXPECT_EQ(prompter.messages(), QStringList({"Unable to delete table"}));
    EXPECT_FALSE(TableExists(file, QStringLiteral("0001")));
    EXPECT_EQ(storedIndex(file), QStringList({"Old name=0001", "Race=0005"}));
    // The kept line now names a table that no longer exists, so the index view leaves it out.
    EXPECT_EQ(rowNames(QvTableEditing::indexRows(file, index)), QStringList({"Race=0005"}));

    prompter.clear();
    // With a matching name the line is removed and no message is shown.
    EXPECT_TRUE(QvTableEditing::DeleteTableFromFile(file, QStringLiteral("0005"), QStringLiteral("Race"), index));
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(storedIndex(file), QStringList({"Old name=0001"}));
}

TEST_F(TableEditingTest, NewCodeSourcesFollowTheTableType) {
    const struct {
        int type;
        int source;
    } cases[] = {{ttHL7, tcHL7}, {ttUSER, tcUser}, {ttLocal, tcUser}, {ttExternal, tcSDO}, {ttImported, tcSDO}, {-1, tcUser}};
    const QDate today = QDate::currentDate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const THL7TableElement e = QvTableEditing::newCodeValues(c.type, today);
        EXPECT_EQ(e.Creator, c.source);
        EXPECT_EQ(e.Usage, tuOptional);
        // The creation day number converts back to the day passed in.
        EXPECT_EQ(QvDayNumbers::toDateTime(e.CreateDate).date(), today);
    }
    // The code-system text can override the type: exactly HL7 gives an HL7 source even for a local
    // table, the longer HL7 label gives a user source for an HL7 table, and an empty text follows
    // the type.
    EXPECT_EQ(QvTableEditing::defaultSource(QStringLiteral("HL7"), ttLocal), tcHL7);
    EXPECT_EQ(QvTableEditing::defaultSource(QStringLiteral("HL7 Defined Codes - HL7nnn"), ttHL7), tcUser);
    EXPECT_EQ(QvTableEditing::defaultSource(QString(), ttImported), tcSDO);
}

TEST_F(TableEditingTest, CodeSystemTextsAndItems) {
    EXPECT_EQ(QvTableEditing::codeSystemLabel(ttUSER), QStringLiteral("HL7 Defined Codes - HL7nnn"));
    EXPECT_EQ(QvTableEditing::codeSystemLabel(ttLocal), QStringLiteral("Local General Code - 99zzz or L"));
    // External tables have no label.
    EXPECT_EQ(QvTableEditing::codeSystemLabel(ttExternal), QString());
    QvStorageRef file = makeFile();
    // Table 0396 supplies the code-system items: each is Description - Code, sorted, and
    // codeSystemName keeps only the part before " - ".
    addTable(file, "0396", "Coding system", {{"SNOMED CT", "SCT"}, {"LOINC", "LN"}});
    EXPECT_EQ(QvTableEditing::codeSystemItems(file), QStringList({"LOINC - LN", "SNOMED CT - SCT"}));
    EXPECT_EQ(QvTableEditing::codeSystemName(QStringLiteral("SNOMED CT - SCT")), QStringLiteral("SNOMED CT"));
}

TEST_F(TableEditingTest, LookupHintNamesCodeSourceDateAndCreator) {
    useUsDates();
    THL7TableElement e;
    e.Code = QStringLiteral("F");
    e.Creator = tcRedefined;
    // Stored as a day number, then printed in the short US form set by useUsDates.
    e.CreateDate = QvDayNumbers::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    e.CreatorName = QStringLiteral("Ann");
    // Code, short source name, date and creator, joined by spaced dashes.
    EXPECT_EQ(QvTableEditing::lookupHint(e), QStringLiteral("F - Redef - 3/5/24 - Ann"));
}

TEST_F(TableEditingTest, SelectGuardTakesOnlySupportedPrimitiveElements) {
    const struct {
        const char* fault;
        bool primitive;
        TMEOption usage;
        bool takes;
    } cases[] = {{"primitive R", true, meRequired, true},  {"composite", false, meRequired, false},
                 {"NS", true, meNotUsed, false},         {"B", true, meBackward, false},
                 {"W", true, meWithdrawn, false},         {"U", true, meUnknown, false},
                 {"RE", true, meReqEmpty, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        TMEField field;
        field.SetIsPrimitive(c.primitive);
        field.SetOptionality(c.usage);
        QvTreeNode* node = tree.addChild(nullptr, QStringLiteral("PID.8"), &field);
        EXPECT_EQ(QvTableEditing::canTakeTableValue(node), c.takes);
        // Cleared at the end of each pass, while field, which the node points at, is still alive.
        tree.clear();
    }
    // A null node is refused rather than followed.
    EXPECT_FALSE(QvTableEditing::canTakeTableValue(nullptr));
}

TEST_F(TableEditingTest, BatchLinesBecomeDescriptionAndCode) {
    // Parsed lines always join description and code with this character, whatever separator the
    // input used.
    const QChar sep = QvTableEditing::kBatchSeparator;
    const struct {
        const char* fault;
        QStringList lines;
        QvBatchSeparator separator;
        const char* other;
        bool descriptionFirst;
        QStringList out;
    } cases[] = {
        {"comma, empty line skipped", {"Male, M", "", "Female,F"}, QvBatchSeparator::Comma, "", true,
         {QStringLiteral("Male") + sep + "M", QStringLiteral("Female") + sep + "F"}},
        {"code first", {"M , Male"}, QvBatchSeparator::Comma, "", false, {QStringLiteral("Male") + sep + "M"}},
        {"tab", {"Male\tM"}, QvBatchSeparator::Tab, "", true, {QStringLiteral("Male") + sep + "M"}},
        {"#9 is a tab", {"Male\tM"}, QvBatchSeparator::Other, "#9", true, {QStringLiteral("Male") + sep + "M"}},
        {"#124 is a bar", {"Male|M"}, QvBatchSeparator::Other, "#124", true, {QStringLiteral("Male") + sep + "M"}},
        {"#300 as it stands", {"Male#300M"}, QvBatchSeparator::Other, "#300", true, {QStringLiteral("Male") + sep + "M"}},
        {"#9x as it stands", {"Male#9xM"}, QvBatchSeparator::Other, "#9x", true, {QStringLiteral("Male") + sep + "M"}},
        {"first separator splits", {"A;B;C"}, QvBatchSeparator::Other, ";", true, {QStringLiteral("A") + sep + "B;C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        // Empty lines are skipped and parts are trimmed, and descriptionFirst false swaps the two
        // parts. A # followed by a decimal number such as #9 or #124 stands for that character,
        // while #300 and #9x are matched as literal text. Only the first separator splits, so
        // A;B;C gives A and B;C.
        const auto out = QvTableEditing::ParseBatchLines({c.lines, c.separator, QString::fromUtf8(c.other), c.descriptionFirst});
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, c.out);
        // A successful parse shows no message.
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
}

TEST_F(TableEditingTest, BatchRefusesMissingSeparators) {
    const struct {
        const char* fault;
        QStringList lines;
        QvBatchSeparator separator;
        const char* other;
        const char* message;
    } cases[] = {
        {"empty Other", {"Male,M"}, QvBatchSeparator::Other, "", "Specify a separator"},
        {"no comma", {"Male M"}, QvBatchSeparator::Comma, "",
         "Line entry 0 does not have a comma separator\raborting transfer"},
        {"line counted from 0 with blanks", {"Male,M", "", "Female F"}, QvBatchSeparator::Comma, "",
         "Line entry 2 does not have a comma separator\raborting transfer"},
        {"named dec chr", {"Male M"}, QvBatchSeparator::Other, "#9",
         "Line entry 0 does not have a #9 (dec chr) separator\raborting transfer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        // A failed parse returns no value, shows one message and beeps once. Line numbers count
        // from 0 and include blank lines, so the third line is entry 2. The message parts are
        // joined by a carriage return.
        EXPECT_FALSE(QvTableEditing::ParseBatchLines({c.lines, c.separator, QString::fromUtf8(c.other), true}));
        EXPECT_EQ(prompter.messages(), QStringList({QString::fromUtf8(c.message)}));
        EXPECT_EQ(prompter.beeps(), 1);
    }
}

// ---- the report -------------------------------------------------------------------------------------------

TEST_F(TableEditingTest, ReportFilterLines) {
    useUsDates();
    QvReportFilter filter;
    filter.after = QDate(1899, 12, 30);
    filter.before = QDate(2024, 6, 1);
    // With nothing else set, only the two date bounds are written, and the before date comes out
    // one day later than given (June 1 prints as 6/2/2024).
    EXPECT_EQ(QvTableEditing::ReportFilterLines(filter), QStringList({"afterdt=12/30/1899", "beforedt=6/2/2024"}));
    // Every list value is followed by a comma, the last one too, and the lines come in the order
    // source, usage, dates, creator.
    filter.sources = {0, 3};
    filter.usages = {1};
    filter.creator = QStringLiteral("Ann");
    EXPECT_EQ(QvTableEditing::ReportFilterLines(filter),
              QStringList({"source=0,3,", "usage=1,", "afterdt=12/30/1899", "beforedt=6/2/2024", "addby=Ann"}));
}

TEST_F(TableEditingTest, DefaultReportWithTwoDigitYearsListsUndatedAndTodaysCodes) {
    useUsDates();
    QvStorageRef file = QvTableFiles::create(path("tables.qvt"));
    // Codes dated today and tomorrow at 10:00, plus an undated Male whose day number is 0.
    const double today10 = QvDayNumbers::fromDateTime(QDateTime(QDate::currentDate(), QTime(10, 0)));
    const double tomorrow = QvDayNumbers::fromDateTime(QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)));
    addTable(file, "0001", "Sex", {{"Male", "M"}, {"Female", "F", today10}, {"Later", "L", tomorrow}});
    QvReportFilter filter;
    filter.after = QDate(1899, 12, 30);
    filter.before = QDate::currentDate();
    // No index, a single-table choice of 0001, and the filter lines as ReportFilterLines writes
    // them.
    const QString xml = QvTableEditing::ReportXml(file, {}, {false, {}, QStringLiteral("0001")},
                                                  QvTableEditing::ReportFilterLines(filter));
    // Read back as 1999 the after date drops both codes; the before day must hold the 10:00 code.
    EXPECT_TRUE(xml.contains(QStringLiteral("code=\"M\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("code=\"F\""))) << xml.toStdString();
    // The bounds are read, not dropped as unreadable.
    EXPECT_FALSE(xml.contains(QStringLiteral("code=\"L\""))) << xml.toStdString();
}

TEST_F(TableEditingTest, AllTablesReportKeepsTheChosenTypes) {
    QvStorageRef file = makeFile();
    // An ampersand and a non-ASCII letter test escaping and encoding in the written XML.
    addTable(file, "0100", "Local one", {{"A & B", "AB"}, {"Café", "C"}}, ttLocal);
    const QStringList index{"Sex=0001", "Race=0005", "Local one=0100"};
    // All tables, limited to the local type, so the index's HL7 and user tables must be left out.
    const QString xml = QvTableEditing::ReportXml(file, index, {true, {ttLocal}, {}}, {});
    // The report opens with a UTF-8 declaration, and its lines end with CR LF.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Specification>\r\n<hl7tables>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("id=\"0100\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("id=\"0001\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("id=\"0005\"")));

    const QString report = path("report.xml");
    ASSERT_TRUE(QvTableEditing::WriteReportFile(report, xml));
    QProcess lint;
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // xmllint is started by bare name, so it has to be found on the PATH; --noout only checks the
    // file.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), report});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Caf\xc3\xa9"));  // UTF-8, as declared
}

TEST_F(TableEditingTest, ReportWithoutSourcesDoesNotFilterBySource) {
    QvReportFilter filter;
    filter.after = QDate(1899, 12, 30);
    filter.before = QDate::currentDate();
    const QStringList lines = QvTableEditing::ReportFilterLines(filter);
    // With no sources chosen, no source line is written at all.
    EXPECT_TRUE(lines.filter(QStringLiteral("source=")).isEmpty());
    QvStorageRef file = makeFile();
    const QString xml = QvTableEditing::ReportXml(file, {}, {false, {}, QStringLiteral("0001")}, lines);
    // A report with that filter still lists codes, so no source filter is applied.
    EXPECT_TRUE(xml.contains(QStringLiteral("code=\"M\"")));
}

TEST_F(TableEditingTest, MasterTableFileIsRecognisedByItsCanonicalPath) {
    QvMasterTables tables;
    EXPECT_FALSE(tables.isMasterTableFile(path("tables.qvt")));  // no settings
    makeFile();
    tables.settings = &settings;
    settings.HL7Table = path("tables.qvt");
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    // A path through .. and a symbolic link both resolve to the configured master file.
    EXPECT_TRUE(tables.isMasterTableFile(path("sub/../tables.qvt")));
    ASSERT_TRUE(QFile::link(path("tables.qvt"), path("link.qvt")));
    EXPECT_TRUE(tables.isMasterTableFile(path("link.qvt")));
    // An unrelated path in the same folder does not match.
    EXPECT_FALSE(tables.isMasterTableFile(path("other.qvt")));
}

}  // namespace
