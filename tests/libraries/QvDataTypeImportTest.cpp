// The data type import over both back ends, on the fixture of ImportFixture.sql: dt_defs as the
// shipped "HL7 2-5 Datatypes.mdf" has them, the edges of dt_edges, the messages, and the data type
// profile made from the shipped library and written back.
#include "tests/PythonScript.h"
#include "tests/QvTestPaths.h"
#include "tests/StorageTestSupport.h"
#include "tests/engine/database/QvTestDatabase.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvDataTypeImport.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace QvDataTypeLinks;

// File name of the shipped data type library; tests resolve it against QvTestPaths::libDir() and
// compare their own saves with it row by row.
const QString kShipped = QStringLiteral("HL7 2-5 Datatypes.mdf");

// Every attribute linked to its column of dt_defs and dt_edges.
QvImportLinks allLinks() {
    // The same link set is used on dt_defs, on dt_edges and on the stored procedure's result, so
    // each of those sources must expose these column names.
    return {{kMnemonic, "mnemonic"},        {kName, "dt_name"},         {kPrimitive, "primitive"},
            {kUsage, "dt_usage"},           {kVersion, "hl7_version"},  {kHtmlRef, "html_ref"},
            {kComponentName, "comp_name"},  {kComponentUsage, "comp_opt"}, {kComponentType, "comp_dt"},
            {kComponentLength, "comp_len"}, {kComponentTable, "comp_table"}, {kComponentDescription, "comp_desc"},
            {kReference, "reference"},      {kExample, "example"}};
}

// Dereferences the element without a check, so the node must carry one; callers assert that the
// node exists first.
TMsgElement& element(const QvTreeNode* node) { return *TMsgElement::Of(node); }

// Returns the texts of the direct children only, in sibling order; grandchildren are not visited,
// and a leaf gives an empty list.
QStringList childTexts(const QvTreeNode* node) {
    QStringList texts;
    for (const QvTreeNode* c = node->firstChild(); c; c = c->nextSibling())
        texts << c->text();
    return texts;
}

// A file that cannot be opened yields an empty vector rather than a failure, so a comparison of
// two such results would pass on sizes alone; the callers also assert that the rows are not empty.
std::vector<std::unique_ptr<TMsgComponents>> rowsOf(const QString& library, const QString& type) {
    QvStorageRef root;
    if (!OpenStorageFileQuiet(library, root))
        return {};
    return QvLibraryFiles::loadComponentRows(root, type);
}

// Each TEST_P runs once per back end. SetUp opens the "Links" alias and keeps the table and
// procedure lists it returned, so later tests can act on a table after it has been listed.
class QvDataTypeImportTest : public QvTestDatabaseCase {
protected:
    QString fixtureFile() const override { return QStringLiteral("tests/libraries/ImportFixture.sql"); }
    void SetUp() override {
        QvTestDatabaseCase::SetUp();
        // A skipped or failed base setup leaves no database, so nothing here may touch the
        // fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tree is not set to own its node data, and TearDown empties it through
        // QvProfileTree::clear instead.
        tree.setOwnsData(false);
        // The source reports through the recording prompter, so a failed open can print the joined
        // messages in the assertion output.
        source = std::make_unique<QvImportSource>(module, fixture->ini(), fixture->programDir(), prompter);
        QStringList tables, procedures;
        ASSERT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures)) << prompter.messages().join('|').toStdString();
        listedTables = tables;
        listedProcedures = procedures;
    }
    void TearDown() override {
        // Teardown runs in order: the tree is cleared, the source's data sets are closed, and only
        // then is the module's database closed.
        QvProfileTree::clear(tree);
        if (source)
            source->CloseImportDataSets();
        module.dbf.close();
    }
    // Uses EXPECT rather than ASSERT because the helper returns a reference. It hands back
    // whatever data set the source now holds for the table just opened.
    QvDataSet& open(const QString& table) {
        QStringList fields;
        EXPECT_TRUE(source->OpenImportTable(table, fields)) << prompter.messages().join('|').toStdString();
        return *source->ImportDataSet();
    }
    // Files named here live in the fixture's temporary directory and are removed along with it.
    QString path(const QString& name) const { return dir.filePath(name); }

    // The prompter is declared before the scope, so the scope's initializer sees a constructed
    // prompter. Members are destroyed in reverse order, so the scope ends before the prompter goes
    // away.
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    TQVNDB module;
    std::unique_ptr<QvImportSource> source;
    QStringList listedTables, listedProcedures;
    QvTree tree;
    QTemporaryDir dir;
};

TEST_P(QvDataTypeImportTest, DefinitionsBecomeOneFieldPerTypeWithNumberedComponents) {
    int steps = 0;
    // The progress callback counts the calls it receives, and the returned version is taken from
    // the rows themselves.
    const QString version = ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_defs")), allLinks(), [&] { ++steps; });
    EXPECT_EQ(version, QStringLiteral("2.5"));
    // For example, the 44 rows of dt_defs and its 11 distinct types give 55 calls.
    EXPECT_EQ(steps, 44 + 11);  // once per row and once per type
    // The first top-level node is the XUS root, and each type becomes one child of it, in the
    // order the types first appear in the rows.
    QvTreeNode* xus = tree.first();
    ASSERT_TRUE(xus);
    EXPECT_EQ(element(xus).Name(), QStringLiteral("XUS"));
    EXPECT_EQ(element(xus).Description(), QStringLiteral("Uber Segment for data type definition modification"));
    EXPECT_EQ(childTexts(xus), QStringList({"ST", "NM", "ID", "IS", "SI", "TS", "HD", "EI", "CE", "CX", "XPN"}));
    for (const QvTreeNode* field = xus->firstChild(); field; field = field->nextSibling()) {
        SCOPED_TRACE(field->text().toStdString());
        // The five primitive types have no component children, while every composite type has at
        // least one.
        const bool composite = !QStringList({"ST", "NM", "ID", "IS", "SI"}).contains(field->text());
        EXPECT_EQ(element(field).IsPrimitive(), !composite);
        EXPECT_EQ(field->hasChildren(), composite);
        EXPECT_EQ(element(field).Optionality(), meOptional);
        EXPECT_EQ(element(field).Reference(), QStringLiteral("2.A"));
    }
    // Index 6 counts from ST at 0 through TS at 5, which makes it HD. Its length is the sum of its
    // component lengths: 20 + 199 + 6 = 225.
    const QvTreeNode* hd = xus->child(6);
    EXPECT_EQ(element(hd).Description(), QStringLiteral("Hierarchic Designator"));
    EXPECT_EQ(element(hd).Length(false), 20 + 199 + 6);
    EXPECT_EQ(childTexts(hd), QStringList({"Namespace ID", "Universal ID", "Universal ID Type"}));
    // Children are indexed from 0, but Sequence starts at 1, so child 2 has sequence 3.
    const TMsgElement& third = element(hd->child(2));
    EXPECT_EQ(third.Sequence(), 3);
    EXPECT_EQ(third.Optionality(), meConditional);
    EXPECT_EQ(third.DataType(), QStringLiteral("ID"));
    EXPECT_EQ(third.Length(false), 6);
    EXPECT_EQ(third.Table(), QStringLiteral("0301"));

    TMsgStats header;
    // The spec name joins the alias and the table with " - ", and MsgStruct takes the name of the
    // root node.
    SetDataTypeImportHeader(header, QStringLiteral("Links"), QStringLiteral("dt_defs"), version, tree);
    EXPECT_EQ(header.SpecName, QStringLiteral("Links - dt_defs"));
    EXPECT_EQ(header.MsgType, QStringLiteral("ZZZ"));
    EXPECT_EQ(header.EventType, QStringLiteral("ZZZ"));
    EXPECT_EQ(header.EventDesc, QStringLiteral("Import database data type definitions"));
    EXPECT_EQ(header.Version, QStringLiteral("2.5"));
    EXPECT_EQ(header.MsgStruct, QStringLiteral("XUS"));
}

// The saved library equals the shipped one on every imported row; another reader sees its layout.
TEST_P(QvDataTypeImportTest, SavedImportMatchesTheShippedLibrary) {
    ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_defs")), allLinks());
    // The tree is normalised before the save, as in every test here that compares a saved file
    // with a library.
    NormaliseProfileTree(tree, false);
    const QString saved = path(QStringLiteral("imported.mdf"));
    ASSERT_TRUE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));

    QvNamedObjects<TDataTypes> types;
    TDTFileID identity;
    LoadDataTypeLibrary(saved, types, identity, false);
    // All 11 imported types come back from the saved file, and the version written at save time is
    // read back.
    EXPECT_EQ(types.size(), 11);
    EXPECT_EQ(identity.Version(), QStringLiteral("2.5"));
    const QString shipped = QvTestPaths::libDir() + u'/' + kShipped;
    // Only composite types are compared here; the primitive ST is checked below by confirming that
    // it has no Components storage.
    for (const char* name : {"TS", "HD", "EI", "CE", "CX", "XPN"}) {
        const QString type = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        const auto ours = rowsOf(saved, type);
        const auto theirs = rowsOf(shipped, type);
        ASSERT_EQ(ours.size(), theirs.size());
        ASSERT_FALSE(ours.empty());
        for (size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ours[i]->Name, theirs[i]->Name);
            EXPECT_EQ(ours[i]->DT, theirs[i]->DT);
            EXPECT_EQ(ours[i]->Length, theirs[i]->Length);
            EXPECT_EQ(ours[i]->Table, theirs[i]->Table);
            EXPECT_EQ(ours[i]->Optionality, theirs[i]->Optionality);
            EXPECT_EQ(ours[i]->Order, theirs[i]->Order);
            EXPECT_FALSE(ours[i]->Composite);  // every imported component is primitive
        }
    }
    // The script lists the sorted stream paths under the HD, ST and Components storages. It then
    // counts the CRLF-ended lines of DatatypeFileID; the last split piece is the empty text after
    // the final line end and is dropped.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(','.join(sorted('/'.join(e) for e in o.listdir(streams=True, storages=False) if e[0] in ('HD','ST','Components'))))\n"
        "print(len(o.openstream('DatatypeFileID').read().split(b'\\r\\n')[:-1]))\n");
    const PythonRun python = runPython(script, {saved});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.trimmed().split(u'\n');
    ASSERT_EQ(out.size(), 2);
    // In sorted order, the Components entries come first and ST/ST comes last. HD holds exactly
    // three component streams, numbered 0 to 2, and ST holds none.
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("Components/CE/0,")));
    EXPECT_TRUE(out[0].contains(QStringLiteral("Components/HD/0,Components/HD/1,Components/HD/2,")));
    EXPECT_TRUE(out[0].contains(QStringLiteral(",HD/HD,")));
    EXPECT_FALSE(out[0].contains(QStringLiteral("Components/HD/3")));
    EXPECT_FALSE(out[0].contains(QStringLiteral("Components/ST")));
    EXPECT_TRUE(out[0].endsWith(QStringLiteral("ST/ST")));
    EXPECT_EQ(out[1], QStringLiteral("6"));
}

TEST_P(QvDataTypeImportTest, IdentityHoldsAFreshGuidThePathAndTheVersion) {
    ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_defs")), allLinks());
    const QString saved = path(QStringLiteral("id.mdf"));
    ASSERT_TRUE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));
    QvStorageRef root;
    ASSERT_TRUE(OpenStorageFileQuiet(saved, root));
    // The file's six lines each end in CRLF, so splitting on CRLF gives six lines plus an empty
    // seventh piece.
    const QStringList lines = QString::fromLatin1(streamBytes(root, QStringLiteral("DatatypeFileID"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);  // six lines, each ended
    // The first line is an uppercase GUID of 36 characters in braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(lines[0]).hasMatch()) << lines[0].toStdString();
    // Lines two to six carry the save path, the version, and then the fixed values "0", empty,
    // "1", and an empty last piece.
    EXPECT_EQ(lines.mid(1), QStringList({saved, "2.5", "0", "", "1", ""}));
}

// The stop at a name the file cannot hold leaves the tree as the last import made it.
TEST_P(QvDataTypeImportTest, StopLeavesTheTreeAsItWas) {
    // The first import fills the tree from dt_defs. The second import then throws partway through
    // dt_edges.
    ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_defs")), allLinks());
    try {
        ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_edges")), allLinks());
        FAIL() << "the import did not stop";
    } catch (const QvImportStopped& stop) {
        EXPECT_EQ(stop.message(),
                  QString::fromUtf8("Import stopped at row 9: dt_name = Ω type (characters a library file cannot hold)"));
    }
    // The stopped import neither replaced nor extended the earlier result: XUS still holds exactly
    // the eleven types from dt_defs.
    const QvTreeNode* xus = tree.first();
    ASSERT_TRUE(xus);
    EXPECT_EQ(element(xus).Name(), QStringLiteral("XUS"));
    EXPECT_EQ(childTexts(xus), QStringList({"ST", "NM", "ID", "IS", "SI", "TS", "HD", "EI", "CE", "CX", "XPN"}));
    EXPECT_EQ(childTexts(xus->child(6)), QStringList({"Namespace ID", "Universal ID", "Universal ID Type"}));
}

// Mends and edges in one table (its last row, which stops the import, taken out): the split run,
// the table ids, a length that is no number, an unnamed component, a primitive run without lengths.
TEST_P(QvDataTypeImportTest, EdgesOfOneTable) {
    // Row 9 holds the name that stops the import; without it, the rest of dt_edges can be
    // imported.
    ASSERT_TRUE(fixture->exec(QStringLiteral("DELETE FROM dt_edges WHERE id = 9")));
    ImportDataTypesFromDataset(tree, open(QStringLiteral("dt_edges")), allLinks());
    const QvTreeNode* xus = tree.first();
    ASSERT_TRUE(xus);
    // A mnemonic whose rows are split by another type's rows becomes two fields, so ST appears
    // twice.
    EXPECT_EQ(childTexts(xus), QStringList({"ST", "HD", "ST"}));
    const QvTreeNode* hd = xus->child(1);
    // The node keeps the name from its rows ("hd"), while its data type is "HD".
    EXPECT_EQ(element(hd).Name(), QStringLiteral("hd"));
    EXPECT_EQ(element(hd).DataType(), QStringLiteral("HD"));
    EXPECT_EQ(element(hd).DocLink(), QStringLiteral("hd.htm"));
    EXPECT_EQ(element(hd).UsageNote(), QStringLiteral("Usage of hd"));
    EXPECT_EQ(element(hd).Reference(), QStringLiteral("2.A.33"));
    EXPECT_EQ(element(hd).Length(false), 20 + 5 + 0 + 6 + 4);  // "n/a" counts 0, the unnamed row counts
    EXPECT_EQ(childTexts(hd), QStringList({"Namespace ID", "Universal ID", "Universal ID Type", "Extra ID"}));
    // The unnamed row produces no child but still takes sequence 2. The named children therefore
    // carry sequences 1, 3, 4 and 5.
    struct Expected { int sequence; const char* table; int length; TMEOption usage; const char* type; };
    const Expected expected[] = {{1, "0007", 20, meOptional, "IS"},
                                 {3, "", 3, meConditional, "ST"},  // the unnamed row used number 2
                                 {4, "12345", 6, meOptional, "ID"},
                                 {5, "HL70001", 4, meRequired, "ST"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TMsgElement& component = element(hd->child(i));
        EXPECT_EQ(component.Sequence(), expected[i].sequence);
        EXPECT_EQ(component.Table(), QString::fromLatin1(expected[i].table));
        EXPECT_EQ(component.Length(false), expected[i].length);
        EXPECT_EQ(component.Optionality(), expected[i].usage);
        EXPECT_EQ(component.DataType(), QString::fromLatin1(expected[i].type));
    }
    EXPECT_EQ(element(hd->child(0)).Description(), QStringLiteral("the namespace"));
    // The example value is held in the field's value source, which needs the TMEField type.
    EXPECT_EQ(static_cast<TMEField&>(element(hd->child(0))).ValueSource().VSExample(), QStringLiteral("NS1"));
    EXPECT_EQ(element(xus->child(0)).Length(false), 10);
    EXPECT_EQ(element(xus->child(2)).Length(false), 0);  // a primitive run whose rows give no number

    NormaliseProfileTree(tree, false);
    const QString saved = path(QStringLiteral("edges.mdf"));
    ASSERT_TRUE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));
    QvNamedObjects<TDataTypes> types;
    TDTFileID identity;
    LoadDataTypeLibrary(saved, types, identity, false);
    // In the saved file, the two ST fields become a single ST type, so the library holds two
    // types.
    ASSERT_EQ(types.size(), 2);
    const int st = types.indexOf(QStringLiteral("ST"));
    ASSERT_GE(st, 0);
    EXPECT_EQ(types.object(st)->Name, QStringLiteral("String second run"));  // the second run wins
    const auto rows = rowsOf(saved, QStringLiteral("hd"));
    // The saved rows are numbered consecutively: the fourth child, whose sequence is 5, is written
    // with Order 4.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->Comment, QString());
    EXPECT_EQ(rows[0]->ExValue, QStringLiteral("NS1"));
    EXPECT_EQ(rows[3]->Order, 4);
}

TEST_P(QvDataTypeImportTest, StoredProcedureImportsLikeItsTable) {
    // Only the Postgres back end has a stored procedure to import from.
    if (!postgres())
        GTEST_SKIP() << "SQLite has no stored procedures";
    // The listed procedure is found by the end of its name, so any text before "dt_rows" does not
    // affect the match.
    const auto found = std::find_if(listedProcedures.begin(), listedProcedures.end(),
                                    [](const QString& name) { return name.endsWith(QStringLiteral("dt_rows")); });
    ASSERT_NE(found, listedProcedures.end()) << listedProcedures.join(',').toStdString();
    QStringList fields;
    ASSERT_TRUE(source->OpenImportProcedure(*found, fields));
    ImportDataTypesFromDataset(tree, *source->ImportDataSet(), allLinks());
    // The procedure's rows give the same eleven types as the dt_defs table.
    EXPECT_EQ(tree.first()->childCount(), 11);
}

TEST_P(QvDataTypeImportTest, TableDroppedAfterListingIsNamed) {
    ASSERT_TRUE(listedTables.contains(QStringLiteral("dt_edges")));
    // The table is dropped after SetUp has listed it, so the listing and the database now
    // disagree.
    ASSERT_TRUE(fixture->exec(QStringLiteral("DROP TABLE dt_edges")));
    QStringList fields;
    EXPECT_FALSE(source->OpenImportTable(QStringLiteral("dt_edges"), fields));
    // The failure is reported once, through the prompter, with a message that names the table. The
    // other fixture table keeps its 44 rows.
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Could not open Table1: ")));
    EXPECT_TRUE(prompter.messages()[0].contains(QStringLiteral("dt_edges"))) << prompter.messages()[0].toStdString();
    EXPECT_EQ(fixture->rowCount(QStringLiteral("dt_defs")), 44);
}

// Each test name gets the back end's name as a suffix.
INSTANTIATE_TEST_SUITE_P(Backends, QvDataTypeImportTest, ::testing::Values(QvTestBackend::Sqlite, QvTestBackend::Postgres),
                         [](const auto& info) { return std::string(backendName(info.param)); });

// ---- without a database ----

TEST(QvDataTypeLinksTest, MissingLinksAreListed) {
    struct Case { QvImportLinks links; const char* missing; };
    const Case cases[] = {
        {{{kPrimitive, "p"}}, "Data type mnemonic, Data type name"},
        {{}, "Data type mnemonic, Data type name, Data type Primitive (Y/N)"},
        {{{kMnemonic, "m"}, {kName, "n"}}, " Data type Primitive (Y/N)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The message is a fixed heading, two carriage returns, and the names of the missing
        // required attributes.
        EXPECT_EQ(missingLinksMessage(c.links),
                  QStringLiteral("The following attributes must be linked before importing:\r\r") + QString::fromUtf8(c.missing));
    }
    // With mnemonic, name and primitive all linked, there is no message.
    EXPECT_EQ(missingLinksMessage({{kMnemonic, "m"}, {kName, "n"}, {kPrimitive, "p"}}), QString());
}

TEST(QvDataTypeSaveTest, RefusalsOfASave) {
    QvTree tree;
    tree.setOwnsData(true);
    // The tree is checked before the version, so an empty tree is refused even when a version is
    // given.
    EXPECT_EQ(DataTypeSaveRefusal(tree, QStringLiteral("2.5")), QStringLiteral("Must import data types first"));
    tree.addChild(nullptr, QStringLiteral("XUS"), new TMEField);
    EXPECT_EQ(DataTypeSaveRefusal(tree, QString()), QStringLiteral("HL7 Version Required"));
    EXPECT_EQ(DataTypeSaveRefusal(tree, QStringLiteral("2.5")), QString());
}

// The data type profile of the shipped library, written back: the same types with their rows;
// patterns and maximum lengths start anew.
TEST(QvDataTypeProfileTest, ShippedLibraryRoundTrip) {
    const QString shipped = QvTestPaths::libDir() + u'/' + kShipped;
    QvNamedObjects<TDataTypes> list;
    TDTFileID identity;
    LoadDataTypeLibrary(shipped, list, identity, true);
    // The count check guards against a library that failed to load, which would otherwise pass the
    // comparison with nothing to compare.
    ASSERT_GT(list.size(), 50);
    std::vector<const TDataTypes*> types;
    for (int i = 0; i < list.size(); ++i)
        types.push_back(list.object(i));
    // The silent prompter absorbs any messages the build would show.
    QvSilentPrompter silent;
    QvPrompterScope scope(&silent);
    QvTree tree;
    TMsgStats header;
    BuildDataTypeProfile(tree, header, shipped, types, identity.Version());
    NormaliseProfileTree(tree, false);
    EXPECT_EQ(header.MsgStruct, QStringLiteral("DTLib"));
    EXPECT_EQ(tree.first()->text(), QStringLiteral("DTLib"));  // a required segment: no bracket
    EXPECT_EQ(header.SpecName, kShipped);
    EXPECT_EQ(header.MsgType, QStringLiteral("DTP"));
    EXPECT_EQ(header.EventType, QStringLiteral("DTP"));
    EXPECT_EQ(header.Version, identity.Version());
    // The build adds one child after the types, DTLibDummy, and the reload shows that it is not
    // saved back as a type.
    ASSERT_EQ(tree.first()->childCount(), list.size() + 1);
    EXPECT_EQ(tree.first()->lastChild()->text(), QStringLiteral("DTLibDummy"));

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("again.mdf"));
    ASSERT_TRUE(SaveDataTypeFile(tree, saved, header.Version));
    QvProfileTree::clear(tree);
    QvNamedObjects<TDataTypes> again;
    TDTFileID againId;
    LoadDataTypeLibrary(saved, again, againId, true);
    EXPECT_EQ(again.names(), list.names());
    EXPECT_EQ(again.indexOf(QStringLiteral("DTLibDummy")), -1);
    for (int i = 0; i < list.size(); ++i) {
        const TDataTypes& ours = *again.object(i);
        const TDataTypes& theirs = *list.object(i);
        SCOPED_TRACE(theirs.DT.toStdString());
        EXPECT_EQ(ours.Name, theirs.Name);
        EXPECT_EQ(ours.Composite, theirs.Composite);
        // Maximum length and pattern are not carried over from the loaded library; every type
        // comes back with 0 and kDefaultValuePattern.
        EXPECT_EQ(ours.MaxLength, 0);
        EXPECT_FALSE(ours.Deleted);
        EXPECT_EQ(ours.Regexp, kDefaultValuePattern);
        const auto ourRows = rowsOf(saved, theirs.DT);
        const auto theirRows = rowsOf(shipped, theirs.DT);
        ASSERT_EQ(ourRows.size(), theirRows.size());
        for (size_t r = 0; r < ourRows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(ourRows[r]->Name, theirRows[r]->Name);
            EXPECT_EQ(ourRows[r]->DT, theirRows[r]->DT);
            EXPECT_EQ(ourRows[r]->Composite, theirRows[r]->Composite);
            EXPECT_EQ(ourRows[r]->Optionality, theirRows[r]->Optionality);
            EXPECT_EQ(ourRows[r]->Length, theirRows[r]->Length);
            EXPECT_EQ(ourRows[r]->Table, theirRows[r]->Table);
        }
    }
}

// A save over an existing library keeps it as the backup ".mbk".
TEST(QvDataTypeSaveTest, ReplacedLibraryStaysAsBackup) {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("lib.mdf"));
    QvTree tree;
    tree.setOwnsData(true);
    QvTreeNode* root = tree.addChild(nullptr, QStringLiteral("XUS"), new TMEField);
    // Each pass of the loop saves again. The second save replaces the file written by the first
    // and keeps that file as lib.mbk.
    for (const char* name : {"AA", "BB"}) {
        auto* field = new TMEField;
        field->SetName(QString::fromLatin1(name));
        tree.addChild(root, field->Name(), field);
        ASSERT_TRUE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));
    }
    QvNamedObjects<TDataTypes> now, before;
    TDTFileID id;
    LoadDataTypeLibrary(saved, now, id, true);
    // The identity variable is reused for the backup, since only the type names are compared.
    LoadDataTypeLibrary(dir.filePath(QStringLiteral("lib.mbk")), before, id, true);
    EXPECT_EQ(now.names(), QStringList({"AA", "BB"}));
    EXPECT_EQ(before.names(), QStringList({"AA"}));
}

// A save that cannot write a type leaves the library it would replace as it was, and no backup.
TEST(QvDataTypeSaveTest, FailedSaveLeavesTheExistingLibrary) {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("lib.mdf"));
    QvTree tree;
    tree.setOwnsData(true);
    QvTreeNode* root = tree.addChild(nullptr, QStringLiteral("XUS"), new TMEField);
    const auto add = [&](const char* name) {
        auto* field = new TMEField;
        field->SetName(QString::fromLatin1(name));
        tree.addChild(root, field->Name(), field);
    };
    add("AA");
    ASSERT_TRUE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The library's bytes are kept before the failing save, so they can be compared byte for byte
    // afterwards.
    const QByteArray before = file.readAll();
    file.close();
    add("A/B");  // no compound-file element may be named so
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    // The failed save is reported both through its return value and through at least one prompter
    // message.
    EXPECT_FALSE(SaveDataTypeFile(tree, saved, QStringLiteral("2.5")));
    EXPECT_FALSE(prompter.messages().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Only lib.mdf remains in the directory: the failed save left no backup and no other file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lib.mdf"});
}

}  // namespace
