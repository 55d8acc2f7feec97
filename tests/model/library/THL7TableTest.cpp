/*
 * Checks the table library: tables saved into a sub-storage named after their identifier, with a
 * "Table" attribute stream, an "Elements" list of "description=code" lines and one numbered stream
 * per entry. It also covers loading and sorting, the lookups by code and by description, and the
 * plain and filtered XML output. makeTable builds tables from such lines, with entry fields from
 * EntryRow. The fixture switches to a UK locale for short dates, records prompter messages, and
 * can write tables to a file and reopen it so that reads come from storage.
 */
#include "model/library/THL7Table.h"
#include "model/text/TextRoutines.h"

#include "platform/QvPrompter.h"
#include "tests/StorageTestSupport.h"

#include <QBuffer>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One table entry for makeTable; the constructor is implicit, so {"Order=O"} is an entry with user
// creator and optional usage.
struct EntryRow {
    EntryRow(const char* line, int creator = tcUser, int usage = tuOptional, QString by = {}, QDateTime created = {},
              QString displayName = {})
        : line(QString::fromUtf8(line)), creator(creator), usage(usage), by(std::move(by)), created(std::move(created)),
          displayName(std::move(displayName)) {}
    // "description=code"; the description may hold "=".
    QString line;
    int creator;
    int usage;
    QString by;
    QDateTime created;
    QString displayName;
};

std::unique_ptr<THL7Table> makeTable(const QString& id, const std::vector<EntryRow>& entries) {
    auto table = std::make_unique<THL7Table>();
    table->TID = id;
    table->Name = QStringLiteral("Table ") + id;
    for (const EntryRow& row : entries) {
        auto e = std::make_unique<THL7TableElement>();
        // Splits at the last "=": "a=b=c" gives description "a=b" and code "c".
        e->Description = row.line.section(u'=', 0, -2);
        e->Code = row.line.section(u'=', -1);
        e->Creator = row.creator;
        e->Usage = row.usage;
        e->CreatorName = row.by;
        e->CreateDate = QvDayNumbers::fromDateTime(row.created);
        e->DisplayName = row.displayName;
        // The table keeps the line as the entry's element line next to the entry object.
        table->AddElement(row.line, std::move(e));
    }
    return table;
}

// Codes in the table's current entry order.
QStringList codesOf(const THL7Table& table) {
    QStringList codes;
    for (int i = 0; i < table.ElementCount(); ++i)
        codes << table.Element(i)->Code;
    return codes;
}

// Dates in filters and XML are in the user's short format; en_GB keeps four-digit years.
class TableTest : public ::testing::Test {
protected:
    // Short dates come out as dd/MM/yyyy; TearDown puts back the C locale so later tests are not
    // affected.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString path() const { return dir.filePath(QStringLiteral("tables.qvt")); }
    // Writes the tables into a new library file and opens it again, so that every read below
    // comes from the file.
    QvStorageRef writeLibrary(const std::vector<std::unique_ptr<THL7Table>>& tables) {
        {
            // The inner scope closes the writer's handle before the file is opened again.
            QvStorageRef root = CreateStorageFile(path());
            for (const auto& t : tables)
                t->SaveToStorage(root, t->TID);
        }
        return OpenStorageFile(path());
    }

    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
};

// Formats in the current default locale's short form, so under en_GB shortDate(2024, 1, 1) gives
// "01/01/2024".
QString shortDate(int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat); }

}  // namespace

// A table whose entry list is gone fails to load with the storage layer's one message; it used to
// raise the storage error into callers that do not catch it.
TEST_F(TableTest, ATableWithoutItsEntryListFailsToLoadWithOneMessage) {
    const auto table = makeTable(QStringLiteral("0076"), {{"Order=O"}});
    {
        QvStorageRef w = CreateStorageFile(path());
        table->SaveToStorage(w, QStringLiteral("0076"));
        // Removes the entry list and leaves the "Table" stream in place.
        DeleteStorageElement(OpenSubStorage(w, QStringLiteral("0076")), QStringLiteral("Elements"));
    }
    const QvStorageRef root = OpenStorageFile(path());
    std::unique_ptr<THL7Table> loaded;
    // The load fails, leaves the pointer null and does not raise.
    EXPECT_FALSE(LoadTable(root, QStringLiteral("0076"), loaded));
    EXPECT_EQ(loaded, nullptr);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().startsWith(QStringLiteral("Storage File Open Error: ")))
        << prompter.messages().first().toStdString();
}

TEST_F(TableTest, LoadTableFindsTablesByTheNormalisedIdentifier) {
    std::vector<std::unique_ptr<THL7Table>> tables;
    tables.push_back(makeTable(QStringLiteral("0076"), {{"Order=O"}, {"Result=R"}}));
    tables.push_back(makeTable(QStringLiteral("0005"), {{"Any=A"}}));
    tables.back()->TID = QStringLiteral("5");  // stored under "0005" with a TID that differs
    {
        QvStorageRef w = CreateStorageFile(path());
        tables[0]->SaveToStorage(w, QStringLiteral("0076"));
        tables[1]->SaveToStorage(w, QStringLiteral("0005"));
    }
    const QvStorageRef root = OpenStorageFile(path());
    ASSERT_TRUE(root);

    // Per case: "76" is padded to "0076", and " 0076 " is trimmed. A blank identifier and "0077"
    // find nothing, and "5" pads to "0005", whose stored TID "5" does not match it, so it is not
    // loaded.
    const struct {
        const char* fault;
        QString id;
        bool found;
    } cases[] = {
        {"short identifier not padded", "76", true},
        {"blanks around the identifier kept", " 0076 ", true},
        {"blank identifier loads something", "   ", false},
        {"missing table reported as found", "0077", false},
        {"stored TID not compared exactly", "5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        std::unique_ptr<THL7Table> table;
        EXPECT_EQ(LoadTable(root, c.id, table), c.found);
        // A table object exists exactly when the load succeeds.
        EXPECT_EQ(table != nullptr, c.found);
        if (table) {
            EXPECT_EQ(table->TID, QStringLiteral("0076"));
            EXPECT_EQ(codesOf(*table), QStringList({"O", "R"}));
        }
    }
    // An object passed in is filled in place; the load does not replace it.
    auto reused = std::make_unique<THL7Table>();
    THL7Table* const before = reused.get();
    EXPECT_TRUE(LoadTable(root, QStringLiteral("76"), reused));
    EXPECT_EQ(reused.get(), before);

    // TableExists neither pads nor trims, so "76" is not found.
    EXPECT_TRUE(TableExists(root, QStringLiteral("0076")));
    EXPECT_FALSE(TableExists(root, QStringLiteral("76")));  // identifier used as given
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TableTest, LookupsByCodeAndDescriptionReadTheStoredLines) {
    std::vector<std::unique_ptr<THL7Table>> tables;
    // Two entries share a description and one description holds "=": a lookup by the line's
    // name would return X1 for X2 and miss c.
    tables.push_back(makeTable(QStringLiteral("0001"), {{"Female=F"}, {"Male=M"}, {"Same=X1"}, {"Same=X2"}, {"a=b=c"}}));
    const QvStorageRef root = writeLibrary(tables);
    ASSERT_TRUE(root);
    // A table sub-storage without an "Elements" stream.
    CreateSubStorage(root, QStringLiteral("0002"));  // a table without "Elements"

    // Lookup by code is case-sensitive and splits each line at its last "=", and rows are 1-based.
    // "X2" gives row 4, "c" gives row 5 with description "a=b", and the identifier is used without
    // padding. A missing stream or table returns nothing and shows no message.
    const struct {
        const char* fault;
        QString table;
        QString code;
        QvTableLookup expected;
    } byCode[] = {
        {"exact code missed", "0001", "F", {true, 1, "F", "Female"}},
        {"code compared without case", "0001", "f", {}},
        {"second of two equal descriptions gives the first code", "0001", "X2", {true, 4, "X2", "Same"}},
        {"description holding = split at the first =", "0001", "c", {true, 5, "c", "a=b"}},
        {"unknown code found", "0001", "Z", {}},
        {"empty code matches the empty tail", "0001", "", {}},
        {"identifier normalised", "1", "F", {}},
        {"missing stream no error", "0002", "F", {}},
        {"missing table no error", "0099", "F", {}},
    };
    for (const auto& c : byCode) {
        SCOPED_TRACE(c.fault);
        const QvTableLookup r = FindTableElementByCode(root, c.table, c.code);
        EXPECT_EQ(r.found, c.expected.found);
        EXPECT_EQ(r.row, c.expected.row);
        EXPECT_EQ(r.code, c.expected.code);
        EXPECT_EQ(r.description, c.expected.description);
    }

    // Lookup by description ignores case and returns the description as given, not as stored. Of
    // equal descriptions, the first wins, so "same" gives row 3. A description holding "=" must
    // match whole, while a part or an empty text finds nothing.
    const struct {
        const char* fault;
        QString description;
        QvTableLookup expected;
    } byDescription[] = {
        {"description compared with case, or returned as stored", "fEMALE", {true, 1, "F", "fEMALE"}},
        {"not the first of equal descriptions", "same", {true, 3, "X1", "same"}},
        {"description holding = not matched whole", "A=B", {true, 5, "c", "A=B"}},
        {"part of a description matches", "a", {}},
        {"empty description matches", "", {}},
    };
    for (const auto& c : byDescription) {
        SCOPED_TRACE(c.fault);
        const QvTableLookup r = FindTableElementByDescription(root, QStringLiteral("0001"), c.description);
        EXPECT_EQ(r.found, c.expected.found);
        EXPECT_EQ(r.row, c.expected.row);
        EXPECT_EQ(r.code, c.expected.code);
        EXPECT_EQ(r.description, c.expected.description);
    }
    // Neither lookup shows a message, even for missing tables or streams.
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TableTest, TableWithoutEntriesStoresNoSuggestedValues) {
    QvStorageRef root = CreateStorageFile(path());
    auto table = makeTable(QStringLiteral("0009"), {{"One=1"}, {"Two=2"}});
    table->SaveToStorage(root, QStringLiteral("0009"));
    // After the entries are cleared, saving adds a single placeholder entry and sets NoElements.
    table->ClearElements();
    table->SaveToStorage(root, QStringLiteral("0009"));  // replaces the whole table
    EXPECT_TRUE(table->NoElements);
    ASSERT_EQ(table->ElementCount(), 1);
    EXPECT_EQ(table->ElementLine(0), QStringLiteral("No suggested values="));

    {
        const QvStorageRef sub = OpenSubStorage(root, QStringLiteral("0009"));
        EXPECT_EQ(streamBytes(sub, QStringLiteral("Elements")), QByteArray("No suggested values=\r\n"));
        // The placeholder entry's stream holds default values, with Creator 1 and zero dates.
        EXPECT_EQ(streamBytes(sub, QStringLiteral("0")),
                  QByteArray("Code=\r\nCreator=1\r\nCreateDate=0\r\nCreatorName=\r\nDescription=\r\nDisplayName=\r\n"
                             "Instruction=\r\nOrder=0\r\nHL7SortOrder=0\r\nUsage=0\r\ndeprecatedDate=0\r\n"));
        EXPECT_EQ(streamBytes(sub, QStringLiteral("1")), QByteArray("<missing>"));  // left from the first save
        // The attribute stream records NoElements.
        EXPECT_TRUE(streamBytes(sub, QStringLiteral("Table")).contains("\r\nNoElements=1\r\n"));
    }  // an open sub-storage cannot be opened a second time by the load

    THL7Table loaded;
    loaded.LoadFromStorage(root, QStringLiteral("0009"));
    EXPECT_TRUE(loaded.NoElements);
    ASSERT_EQ(loaded.ElementCount(), 1);
    EXPECT_EQ(loaded.Element(0)->Description, QStringLiteral("No suggested values"));

    // An "Elements" stream with no bytes at all loads as the same single line.
    {
        const QvStorageRef bare = CreateSubStorage(root, QStringLiteral("0010"));
        // Writes a "Table" stream for a table with no entries and an empty "Elements" stream next
        // to it.
        makeTable(QStringLiteral("0010"), {})->WriteAttributes(*CreateStream(bare, QStringLiteral("Table")));
        CreateStream(bare, QStringLiteral("Elements"));
    }
    THL7Table empty;
    empty.LoadFromStorage(root, QStringLiteral("0010"));
    // An empty entry list also loads as the single placeholder line and sets NoElements.
    EXPECT_TRUE(empty.NoElements);
    ASSERT_EQ(empty.ElementCount(), 1);
    EXPECT_EQ(empty.ElementLine(0), QStringLiteral("No suggested values="));
}

TEST_F(TableTest, LoadingSortsByCodeWithoutCaseAndSplitsLinesAtTheLastEquals) {
    std::vector<std::unique_ptr<THL7Table>> tables;
    tables.push_back(makeTable(QStringLiteral("0003"), {{"Two=2", 1, 0, {}, {}, "d2"},
                                                        {"Ten=10", 1, 0, {}, {}, "d10"},
                                                        {"Bee=b", 1, 0, {}, {}, "db"},
                                                        {"Upper=A", 1, 0, {}, {}, "dA"},
                                                        {"Lower=a", 1, 0, {}, {}, "da"},
                                                        {"a=b=c", 1, 0, {}, {}, "dc"}}));
    tables[0]->Element(5)->Code.clear();  // the line, not the entry stream, gives code and description
    tables[0]->Element(5)->Description.clear();
    const QvStorageRef root = writeLibrary(tables);

    THL7Table t;
    t.LoadFromStorage(root, QStringLiteral("0003"));
    // Codes are compared as text without case, so "10" comes before "2", and "A" and "a" keep
    // their saved order.
    EXPECT_EQ(codesOf(t), QStringList({"10", "2", "A", "a", "b", "c"}));  // A before a: the sort is stable
    // Lines move with their entries, and "a=b=c" gets code "c".
    EXPECT_EQ(t.ElementLines(), QStringList({"Ten=10", "Two=2", "Upper=A", "Lower=a", "Bee=b", "a=b=c"}));
    QStringList displayNames;
    for (int i = 0; i < t.ElementCount(); ++i)
        displayNames << t.Element(i)->DisplayName;
    EXPECT_EQ(displayNames, QStringList({"d10", "d2", "dA", "da", "db", "dc"}));  // entries moved with their lines
    // The description is "a=b", split from the line, even though the entry's own field was cleared
    // before saving.
    EXPECT_EQ(t.Element(5)->Description, QStringLiteral("a=b"));
    EXPECT_FALSE(t.NoElements);
}

TEST_F(TableTest, MissingTableStreamShowsTheOpenErrorAndRaises) {
    QvStorageRef root = CreateStorageFile(path());
    // Table "0001" has attributes but no entry list; table "0002" has no streams at all.
    makeTable(QStringLiteral("0001"), {})->WriteAttributes(
        *CreateStream(CreateSubStorage(root, QStringLiteral("0001")), QStringLiteral("Table")));
    CreateSubStorage(root, QStringLiteral("0002"));

    THL7Table t;
    // Each failed load shows the open error and then raises QvStorageError.
    EXPECT_THROW(t.LoadFromStorage(root, QStringLiteral("0001")), QvStorageError);
    EXPECT_EQ(t.TID, QStringLiteral("0001"));  // what was read before stays
    EXPECT_THROW(t.LoadFromStorage(root, QStringLiteral("0002")), QvStorageError);
    ASSERT_EQ(prompter.messages().size(), 2);
    for (const QString& m : prompter.messages())
        EXPECT_TRUE(m.startsWith(QStringLiteral("Storage File Open Error: "))) << m.toStdString();
}

TEST_F(TableTest, TableStreamLayout) {
    auto t = makeTable(QStringLiteral("0001"), {});
    t->Name = QStringLiteral("Sex");
    t->TType = ttExternal;
    t->CS = QStringLiteral("x - SCT - y");
    t->SourceList = QStringList({"First note", "Second"});
    t->deprecatedDate = 45000.25;
    t->NoLookup = true;
    t->TableOID = QStringLiteral("2.16.840.1.113883.12.1");
    t->HTMLRef = QStringLiteral("h.htm");
    t->HL7ChapRef = QStringLiteral("2.A");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    t->WriteAttributes(buffer);
    // TType is written as its number, SourceList as comma text with quotes around items that hold
    // blanks, flags as 1 or 0, and the date as a decimal number.
    EXPECT_EQ(buffer.data(), QByteArray("TID=0001\r\nName=Sex\r\nTType=3\r\nCS=x - SCT - y\r\n"
                                        "SourceList=\"First note\",Second\r\ndeprecatedDate=45000.25\r\n"
                                        "NoLookup=1\r\nNoElements=0\r\nTableOID=2.16.840.1.113883.12.1\r\n"
                                        "HTMLRef=h.htm\r\nHL7ChapRef=2.A\r\n"));
    // ReadAttributes starts at the current position, so the buffer is rewound first.
    buffer.seek(0);
    THL7Table back;
    back.ReadAttributes(buffer);
    EXPECT_EQ(back.TID, t->TID);
    EXPECT_EQ(back.TType, ttExternal);
    EXPECT_EQ(back.CS, t->CS);
    EXPECT_EQ(back.SourceList, t->SourceList);
    EXPECT_EQ(back.deprecatedDate, 45000.25);
    EXPECT_TRUE(back.NoLookup);
    EXPECT_FALSE(back.NoElements);
    EXPECT_EQ(back.TableOID, t->TableOID);
    EXPECT_EQ(back.HL7ChapRef, t->HL7ChapRef);
}

TEST_F(TableTest, EntryStreamsReadBadNumbersAsZeroAndAssignCopiesEveryField) {
    // A non-numeric or missing Creator, Order or CreateDate reads 0 and does not raise;
    // "CreateDate=0" reads 0, and a decimal date is kept whole.
    const struct {
        const char* fault;
        QByteArray stream;
        int creator;
        int order;
        double created;
    } cases[] = {
        {"no number kept", "Creator=x\r\nOrder=7a\r\n", 0, 0, 0},
        {"missing keys not empty", "", 0, 0, 0},
        {"date 0 is a date", "CreateDate=0\r\nCreator=3\r\n", 3, 0, 0},
        {"date number lost", "CreateDate=45356.4375\r\nOrder=12\r\n", 0, 12, 45356.4375},
        {"date that is no number raises", "CreateDate=soon\r\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QBuffer buffer;
        buffer.setData(c.stream);
        buffer.open(QIODevice::ReadOnly);
        THL7TableElement e;
        e.LoadFromStream(buffer);
        EXPECT_EQ(e.Creator, c.creator);
        EXPECT_EQ(e.Order, c.order);
        EXPECT_EQ(e.CreateDate, c.created);
    }

    THL7TableElement source;
    source.Code = QStringLiteral("F");
    source.DisplayName = QStringLiteral("Woman");
    source.Description = QStringLiteral("Female");
    source.Creator = tcSDO;
    source.CreateDate = 45356.4375;
    source.CreatorName = QStringLiteral("Ann Lee");
    source.Instruction = QStringList({"Use with care", "b,c"});
    source.Usage = tuWithdrawn;
    source.Order = 4;
    source.deprecatedDate = 45400;
    source.HL7SortOrder = 9;
    THL7TableElement copy;
    // Every field, the instruction list included, is copied.
    copy.Assign(source);
    EXPECT_EQ(copy.Code, source.Code);
    EXPECT_EQ(copy.DisplayName, source.DisplayName);
    EXPECT_EQ(copy.Description, source.Description);
    EXPECT_EQ(copy.Creator, tcSDO);
    EXPECT_EQ(copy.CreateDate, source.CreateDate);
    EXPECT_EQ(copy.CreatorName, source.CreatorName);
    EXPECT_EQ(copy.Instruction, source.Instruction);
    EXPECT_EQ(copy.Usage, tuWithdrawn);
    EXPECT_EQ(copy.Order, 4);
    EXPECT_EQ(copy.deprecatedDate, 45400);
    EXPECT_EQ(copy.HL7SortOrder, 9);
}

TEST_F(TableTest, WriteXmlLinesRenumberEntries) {
    // The first entry has every field set; the second has neither code nor description.
    auto t = makeTable(QStringLiteral("0001"), {{"Female=F", tcHL7, tuRequired, "A&B", QDateTime(QDate(2024, 3, 5), QTime(10, 30)), "Woman's"},
                                                {"="},
                                                {"Male=M"}});
    t->Name = QStringLiteral("Sex & gender");
    t->NoLookup = true;
    t->SourceList = QStringList({"Note <1>"});
    t->Element(0)->Instruction = QStringList({"line 1", "line 2"});
    // Written orders are positions counted from 1, whatever Order held.
    t->Element(0)->Order = 7;  // stored orders must not show
    t->Element(2)->Order = 9;
    QStringList lines;
    t->WriteXml(lines);
    // Name and display name are escaped, and the notes become para lines; the date is in the en_GB
    // short form. Instruction lines are joined with CRLF, and the source and usage are written as
    // text.
    EXPECT_EQ(lines, QStringList({
                         "\t<hl7table id=\"0001\" name=\"Sex &amp; gender\" codesys=\"HL7 Defined Codes - HL7nnn\" "
                         "type=\"HL7\" eval=\"false\">",
                         "\t\t<Notes>",
                         "<para>Note &lt;1&gt;</para>",
                         "\t\t</Notes>",
                         "\t\t<tableElement order=\"1\" code=\"F\" description=\"Female\" displayName=\"Woman&apos;s\" "
                         "source=\"HL7\" usage=\"Required\" Creator=\"A&B\" Date=\"05/03/2024\" "
                         "instruction=\"line 1\r\nline 2\" />",
                         "\t\t<tableElement order=\"3\" code=\"M\" description=\"Male\" displayName=\"\" source=\"User\" "
                         "usage=\"Optional\" Creator=\"\" Date=\"\" instruction=\"\" />",
                         "\t</hl7table>",
                     }));
    EXPECT_EQ(t->Element(1)->Order, 2);  // an entry without code and description is numbered, not written
}

TEST_F(TableTest, CodeSystemTextsAndTypeNames) {
    const struct {
        const char* fault;
        int type;
        QString startTag;
        QString codingSystem;
    } cases[] = {
        {"USER table codesys", ttUSER, "codesys=\"HL7 Defined Codes - HL7nnn\" type=\"USER\">", "HL70001"},
        {"Local table codesys", ttLocal, "codesys=\"Local General Code - 99zzz or L\" type=\"Local\">", "0001"},
        {"External table codesys", ttExternal, "codesys=\"x - SCT - y\" type=\"External\">", "SCT"},
        {"Imported type name", ttImported, "codesys=\"x - SCT - y\" type=\"Imorted\">", "HL70001"},
    };
    // The USER and Local types use fixed codesys texts, and the External and Imported types use
    // CS. The coding system name is "HL7" plus the TID for USER and Imported, the bare TID for
    // Local, and for External the middle part of "x - SCT - y", which is "SCT".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        auto t = makeTable(QStringLiteral("0001"), {{"A=a"}});
        t->TType = c.type;
        t->CS = QStringLiteral("x - SCT - y");
        QStringList lines;
        t->WriteXml(lines);
        EXPECT_TRUE(lines.value(0).endsWith(c.startTag)) << lines.value(0).toStdString();
        EXPECT_EQ(t->GetCodingSystemName(), c.codingSystem);
    }
}

TEST_F(TableTest, FilteredXmlKeepsMatchingEntriesWithTheirTablePositions) {
    auto t = makeTable(QStringLiteral("0002"),
                       {{"One=1", tcHL7, tuOptional, "Ann Lee", QDateTime(QDate(2024, 1, 10), QTime(9, 0))},
                        {"Two=2", tcUser, tuRequired, "Bob", QDateTime(QDate(2024, 2, 10), QTime(15, 0))},
                        {"Three=3", tcRedefined, tuWithdrawn, "Ann", QDateTime(QDate(2024, 3, 10), QTime(9, 0))},
                        {"Four=4", tcSDO, tuNotUsed, "", QDateTime()}});
    // NoLookup and one note, so the header shows the notes block.
    t->NoLookup = true;
    t->SourceList = QStringList({"n1"});
    const QString year = QStringLiteral("afterdt=") + shortDate(2024, 1, 1);
    const QString yearEnd = QStringLiteral("beforedt=") + shortDate(2024, 12, 31);
    // Filters are "key=value" texts. afterdt and beforedt keep entries dated between the two days,
    // excluding the before day itself, and drop undated entries. source keeps creators in the
    // comma list, usage keeps one usage, and addby keeps names holding the text, with case.
    const struct {
        const char* fault;
        QStringList filter;
        QStringList orders;
    } cases[] = {
        {"entry without a date kept", {year, yearEnd}, {"1", "2", "3"}},
        {"source not a set of creators", {year, yearEnd, "source=0,2"}, {"1", "3"}},
        {"usage ignored", {year, yearEnd, "usage=1"}, {"2"}},
        {"addby not a part of the name", {year, yearEnd, "addby=Ann"}, {"1", "3"}},
        {"addby compared without case", {year, yearEnd, "addby=ann"}, {}},
        {"earlier entry kept", {QStringLiteral("afterdt=") + shortDate(2024, 2, 1), yearEnd}, {"2", "3"}},
        {"entry during the before day kept", {year, QStringLiteral("beforedt=") + shortDate(2024, 2, 10)}, {"1"}},
    };
    // Captures the written order of an entry line.
    const QRegularExpression order(QStringLiteral("^\t\t<tableElement order=\"(\\d+)\""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList lines;
        WriteFilteredTableXml(*t, lines, c.filter);
        // When no entry is kept, nothing is written, not even the table tags.
        if (c.orders.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
            continue;
        }
        ASSERT_GE(lines.size(), 5);
        // A four-line header: the start tag, then the notes opening tag, one para and the closing
        // tag.
        EXPECT_EQ(lines.mid(0, 4), QStringList({"\t<hl7table id=\"0002\" name=\"Table 0002\" codesys=\"HL7 Defined Codes - "
                                                "HL7nnn\" type=\"HL7\">",
                                                "\t\t<TableNotes>", "\t\t\t<para>n1</para>", "\t\t</TableNotes>"}));
        EXPECT_EQ(lines.last(), QStringLiteral("\t</hl7table>"));
        QStringList orders;
        // Entry lines sit between the header and the end tag, and each keeps its position in the
        // whole table.
        for (const QString& line : lines.mid(4, lines.size() - 5))
            orders << order.match(line).captured(1);
        EXPECT_EQ(orders, c.orders);
    }
}

TEST_F(TableTest, FilterDatesWithTwoDigitYearsMeanTheNearCentury) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The US short format has a two-digit year, which this test needs.
    ASSERT_FALSE(QLocale().dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy")));
    auto t = makeTable(QStringLiteral("0003"), {{"Old=1", tcUser, tuOptional, "", QDateTime(QDate(1990, 6, 1), QTime(9, 0))},
                                                {"New=2", tcUser, tuOptional, "", QDateTime(QDate(2024, 6, 1), QTime(9, 0))}});
    QStringList lines;
    WriteFilteredTableXml(*t, lines, {QStringLiteral("afterdt=") + shortDate(2024, 1, 1), QStringLiteral("beforedt=") + shortDate(2024, 12, 31)});
    // Only the start tag, the 2024 entry and the end tag; with no notes there is no notes block,
    // and "24" must read as 2024.
    ASSERT_EQ(lines.size(), 3);  // read as 1924 the window would keep the 1990 entry too
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("code=\"2\"")));
}
