/*
 * Tests table files and the master table working copies. TableTree builds in-memory trees of
 * THL7Table nodes, each with element children. QvTableFiles saves such a tree into a compound
 * storage file that holds an "index" stream and one sub-storage per table, and the tests read it
 * back through the code and through Python's olefile. The fixture points settings at a temporary
 * directory. QvMasterTables then makes numbered copies of the master file in LibDir, wires them
 * into two TMsgStats headers, refreshes them, and installs or removes a profile's local table
 * library. Every temporary file it makes is recorded in settings.TempFileList, and prompts are
 * checked as exact lists.
 */
#include "libraries/QvMasterTables.h"

#include "model/element/TMsgStats.h"
#include "platform/QvText.h"
#include "tests/PythonScript.h"
#include "tests/QvEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One element row for TableTree::add. Usage defaults to tuOptional and by, which becomes the
// element's CreatorName, defaults to empty, so most rows give only a code and a description.
struct CodeRow {
    const char* code;
    const char* description;
    int usage = tuOptional;
    const char* by = "";
};

// A table tree that frees its node data with it.
struct TableTree {
    // Owns the node data it is given: each element's data is allocated in add and released only by
    // clearTableTree in the destructor.
    QvTree tree;
    // Runs at scope end, so a test's tables and element data are released even when an ASSERT
    // returns from the test early.
    ~TableTree() { QvTableFiles::clearTableTree(tree); }

    // Adds one table node built from id, name and type, then one child per row, and returns the
    // table node. Ids go in as written ("1", "12"); the save pads numeric ids, so "1" is read back
    // as "0001".
    QvTreeNode* add(const char* id, const char* name, std::initializer_list<CodeRow> codes, int type = ttHL7) {
        auto table = std::make_unique<THL7Table>();
        table->TID = QString::fromUtf8(id);
        table->Name = QString::fromUtf8(name);
        table->TType = type;
        // The table is moved into the tree, so after this line the local unique_ptr is empty and
        // the tree owns the table.
        QvTreeNode* node = QvTableFiles::addTableNode(tree, std::move(table), false);
        for (const CodeRow& row : codes) {
            auto* data = new QvTableElementNodeData;
            data->element.Code = QString::fromUtf8(row.code);
            data->element.Description = QString::fromUtf8(row.description);
            data->element.Usage = row.usage;
            data->element.CreatorName = QString::fromUtf8(row.by);
            // The child's text comes from the element itself, through the same function the loader
            // uses, so written and read-back outlines can be compared line by line.
            tree.addChild(node, QvTableFiles::tableElementNodeText(data->element), data);
        }
        return node;
    }
};

// Reads the "index" stream of a table file as its lines, one "name=id" line per table, in the
// order the save wrote them.
QStringList indexLines(const QvStorageRef& file) {
    QStringList lines;
    LoadListFromStream(file, QStringLiteral("index"), lines);
    return lines;
}

// Each test gets its own temporary directory, a master file name inside it, and a QvMasterTables
// whose settings pointer refers to this fixture's settings.
class TableFilesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    // LibDir is given a trailing '/', so lib() can append a bare file name. The master file is
    // named HL7TableFile25.qvt, and working copies take their base name from it, as in
    // HL7TableFile25Copy0.tmp.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings.LibDir = dir.filePath(QStringLiteral("Lib")) + u'/';
        settings.HL7Table = dir.filePath(QStringLiteral("HL7TableFile25.qvt"));
        ASSERT_TRUE(QDir().mkpath(settings.LibDir));
        tables.settings = &settings;
    }

    // lib() builds paths in the library folder, where copies and local libraries are made; path()
    // builds paths in the temporary directory itself.
    QString lib(const char* name) const { return settings.LibDir + QString::fromUtf8(name); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The master file: tables 0001 and 0002, or with extra set also 0099 (so a refresh can be seen).
    void writeMaster(bool extra = false) {
        // The tree is freed when writeMaster returns, and only the saved file remains. An ASSERT
        // here returns from writeMaster alone, and the calling test goes on.
        TableTree t;
        t.add("1", "Administrative Sex", {{"M", "Male"}, {"F", "Female"}});
        t.add("2", "Marital Status", {{"S", "Single"}});
        if (extra)
            t.add("99", "Added later", {{"X", "Ex"}});
        ASSERT_TRUE(QvTableFiles::save(settings.HL7Table, t.tree));
    }

    // TempFileList is comma text with one entry per recorded file, the path after "=". The filter
    // counts entries that contain "=" followed by the file, so a copy that was made and later
    // replaced counts 2.
    int recordedCount(const QString& file) const {
        return int(QvText::fromCommaText(settings.TempFileList).filter(u'=' + file).size());
    }

    QTemporaryDir dir;
    QvMasterTables tables;
    // Two headers, as AttachMasterTables and RefreshMasterTableCopy take them; both begin with no
    // table storages set.
    TMsgStats current, comparison;
};

// ---- table files ---------------------------------------------------------------------------------------

TEST_F(TableFilesTest, TableFileRoundTripsThroughIndexAndSubStorages) {
    // Codes are given out of order (U, F, M) so that the read-back check shows them sorted by
    // code.
    TableTree written;
    written.add("1", "Administrative Sex", {{"U", "Unknown"}, {"F", "Female", tuRequired, "ana"}, {"M", "Male"}});
    written.add("12", "Twelve", {{"X", "Ex=tra"}});  // "=" inside a description: split at the last "="
    // A local table with no codes at all, to see how an empty table is stored and read back.
    written.add("A1", "Local table", {}, ttLocal);
    ASSERT_TRUE(QvTableFiles::save(path("tables.qvt"), written.tree));
    // A successful save must raise no prompt; the joined messages are printed if one appears.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();

    const QvStorageRef file = QvTableFiles::open(path("tables.qvt"));
    ASSERT_TRUE(file);
    // Ids are normalised on the way out, in the index and in the stored table alike.
    EXPECT_EQ(indexLines(file), (QStringList{"Administrative Sex=0001", "Twelve=0012", "Local table=A1"}));

    TableTree read;
    QvTableFiles::loadTableTree(file, read.tree);
    // Element children come back sorted by code. Numeric ids are padded to four digits ("12"
    // becomes "0012"), and "A1" stays as it was.
    EXPECT_EQ(read.tree.outlineLines(),
              (QStringList{"0001 - Administrative Sex", "\tF - Female", "\tM - Male", "\tU - Unknown", "0012 - Twelve",
                           "\tX - Ex=tra", "A1 - Local table"}));
    // After sorting, F is the first child of 0001, so this checks that Usage and CreatorName
    // survive the file.
    const THL7TableElement* female = QvTableFiles::nodeTableElement(read.tree.topLevel(0)->child(0));
    ASSERT_NE(female, nullptr);
    EXPECT_EQ(female->Usage, tuRequired);
    EXPECT_EQ(female->CreatorName, QStringLiteral("ana"));
    const THL7Table* local = QvTableFiles::nodeTable(read.tree.topLevel(2));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->TType, ttLocal);
    EXPECT_TRUE(local->NoElements);
    // A table without elements still gets one element line, a placeholder with an empty code.
    EXPECT_EQ(local->ElementLines(), QStringList{"No suggested values="});

    // A second save rewrites "index" whole; a table the storage layer refuses is left out of it.
    TableTree second;
    // The second tree is saved into the file already open, so the new index replaces the first
    // save's three lines.
    second.add("7", "Seven", {{"S", "Seven"}});
    // A "/" in the id makes the storage layer refuse the table's sub-storage; the save then
    // returns false and leaves the table out of the index.
    second.add("A/B", "Bad id", {});
    EXPECT_FALSE(SaveTableTree(second.tree, file));
    EXPECT_EQ(indexLines(file), QStringList{"Seven=0007"});
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Message File Storage Create Error: ")));

    // The sub-storages are the truth: stale, duplicate, empty-named and dangling lines are skipped.
    QStringList index{"Seven=0007", "Again=7", "=0012", "Gone=0404", "Sex=0001", "no equals sign"};
    // The index is rewritten by hand, with lines that do not match the sub-storages, to see what
    // readTableIndex keeps.
    SaveListToStream(file, QStringLiteral("index"), index);
    // Only two entries survive: 0001 and 0007. 0001 comes first although its line comes after
    // Seven's, so the order of the result does not follow the order of the index lines.
    const QList<QvTableIndexEntry> entries = QvTableFiles::readTableIndex(file);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).id, QStringLiteral("0001"));
    EXPECT_EQ(entries.at(1).name, QStringLiteral("Seven"));
}

TEST_F(TableFilesTest, WrittenTableFileIsReadableByOlefile) {
    TableTree t;
    t.add("1", "Administrative Sex", {{"F", "Female"}, {"M", "Male"}});
    t.add("A1", "Local table", {});
    ASSERT_TRUE(QvTableFiles::save(path("tables.qvt"), t.tree));

    // Lists every stream path and prints the index and 0001's Elements stream. Each is decoded as
    // cp1252, with CRLF line ends shown as "|".
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(' '.join(sorted('/'.join(e) for e in o.listdir(streams=True, storages=False))))\n"
        "print(o.openstream('index').read().decode('cp1252').replace('\\r\\n','|'))\n"
        "print(o.openstream('0001/Elements').read().decode('cp1252').replace('\\r\\n','|'))\n");
    const PythonRun python = runPython(script, {path("tables.qvt")});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split(u'\n');
    // Each table storage holds "Table", "Elements" and one numbered stream per element: 0001 has 0
    // and 1 for its two codes, and A1 has no numbered stream.
    EXPECT_EQ(out.value(0), QStringLiteral("0001/0 0001/1 0001/Elements 0001/Table A1/0 A1/Elements A1/Table index"));
    EXPECT_EQ(out.value(1), QStringLiteral("Administrative Sex=0001|Local table=A1|"));
    // Elements lines are "description=code", the reverse of the outline's "code - description",
    // and they follow the sorted order F, M.
    EXPECT_EQ(out.value(2), QStringLiteral("Female=F|Male=M|"));
}

// ---- the master table working copy ---------------------------------------------------------------------

TEST_F(TableFilesTest, NewWorkingCopyReplacesThePreviousOne) {
    writeMaster();
    // The first copy takes number 0. It becomes the live storage and is recorded once in
    // TempFileList.
    const QString first = tables.OpenMasterTableCopy();
    EXPECT_EQ(first, lib("HL7TableFile25Copy0.tmp"));
    ASSERT_TRUE(tables.storage);
    EXPECT_EQ(tables.storage->name(), first);
    EXPECT_TRUE(TableExists(tables.storage, QStringLiteral("0001")));
    EXPECT_EQ(recordedCount(first), 1);

    // While the first copy is still open the second copy is numbered 1. Opening it releases the
    // first copy, which is deleted because nothing else holds it.
    const QString second = tables.OpenMasterTableCopy();
    EXPECT_EQ(second, lib("HL7TableFile25Copy1.tmp"));
    EXPECT_EQ(tables.copyPath, second);
    EXPECT_EQ(tables.storage->name(), second);
    EXPECT_FALSE(QFileInfo::exists(first));

    // A copy something still reads from stays on disk for the purge.
    const QvStorageRef stillReading = tables.storage;
    const QString third = tables.OpenMasterTableCopy();
    // Number 0 is free again once the first copy is deleted, so the third copy takes it, and the
    // still-open second copy stays on disk.
    EXPECT_EQ(third, lib("HL7TableFile25Copy0.tmp"));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_TRUE(TableExists(stillReading, QStringLiteral("0002")));
    EXPECT_EQ(recordedCount(second), 1);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(TableFilesTest, MissingMasterFileLeavesNoTableStorage) {
    settings.HL7Table = path("missing.qvt");
    // The copy name is still derived from the master's base name ("missing" gives
    // missingCopy0.tmp), but since the copy fails no storage is set.
    const QString copy = tables.OpenMasterTableCopy();
    EXPECT_EQ(copy, lib("missingCopy0.tmp"));
    EXPECT_FALSE(tables.storage);
    // Two messages: the failed file copy and the missing master file, in that order.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Unable to copy file: \r") + path("missing.qvt")));
    EXPECT_EQ(prompter.messages().at(1), QStringLiteral("Cannot locate HL7 table definition file ") + path("missing.qvt"));

    // Attaching without a master file: no copy is made, the headers get no table storage.
    prompter.clear();
    // Both header slots start pointing at a real storage, so the test can see AttachMasterTables
    // clear them.
    current.LocalTableStg = current.HL7TableStg = QvTableFiles::create(path("local.qvt"));
    tables.AttachMasterTables(&current, &comparison);
    // copyPath is unchanged, so no second copy was attempted without a master file.
    EXPECT_EQ(tables.copyPath, copy);
    EXPECT_FALSE(tables.storage);
    EXPECT_FALSE(current.HL7TableStg);
    EXPECT_FALSE(current.LocalTableStg);
    EXPECT_FALSE(comparison.HL7TableStg);
    // MasterTableLib holds the master's file name without its folder.
    EXPECT_EQ(current.MasterTableLib, QStringLiteral("missing.qvt"));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(TableFilesTest, AttachMasterTablesWiresBothHeaders) {
    writeMaster();
    // The headers below are made to hold the first copy, as if it were the copy in use.
    const QString previous = tables.OpenMasterTableCopy();
    current.HL7TableStg = current.DeafaultTableStg = comparison.HL7TableStg = tables.storage;
    // A separate local library is attached, to check that AttachMasterTables drops it.
    current.LocalTableStg = QvTableFiles::create(path("local.qvt"));

    // The new copy is Copy1 because Copy0 is still held by the headers. Current gets it as both
    // HL7 and default storage, comparison gets it as HL7 storage only, and the local storage is
    // cleared.
    tables.AttachMasterTables(&current, &comparison);
    ASSERT_TRUE(tables.storage);
    EXPECT_EQ(tables.copyPath, lib("HL7TableFile25Copy1.tmp"));
    EXPECT_EQ(current.HL7TableStg, tables.storage);
    EXPECT_EQ(current.DeafaultTableStg, tables.storage);
    EXPECT_EQ(comparison.HL7TableStg, tables.storage);
    EXPECT_FALSE(comparison.DeafaultTableStg);
    EXPECT_FALSE(current.LocalTableStg);
    EXPECT_EQ(current.MasterTableLib, QStringLiteral("HL7TableFile25.qvt"));
    // The headers let go of the previous copy first, so it is gone at once.
    EXPECT_FALSE(QFileInfo::exists(previous));
}

TEST_F(TableFilesTest, RefreshReplacesTheCopyOrKeepsItWhenTheMasterIsGone) {
    writeMaster();
    // AttachMasterTables makes Copy0 and wires the headers to it. The master is then rewritten
    // with table 0099, so the refresh can be told from the old copy.
    tables.AttachMasterTables(&current, &comparison);
    const QString old = tables.copyPath;
    writeMaster(true);

    // The refresh makes Copy1 from the changed master, moves all three header references to it,
    // and deletes Copy0, whose entry is recorded a second time as it is replaced.
    ASSERT_TRUE(tables.RefreshMasterTableCopy(tables.copyPath, &current, &comparison));
    EXPECT_EQ(tables.copyPath, lib("HL7TableFile25Copy1.tmp"));
    EXPECT_TRUE(TableExists(tables.storage, QStringLiteral("0099")));
    EXPECT_EQ(current.DeafaultTableStg, tables.storage);
    EXPECT_EQ(current.HL7TableStg, tables.storage);
    EXPECT_EQ(comparison.HL7TableStg, tables.storage);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(recordedCount(old), 2);  // once when made, once more when replaced
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();

    // With the master gone the refresh must fail, and everything in force before it stays in
    // force.
    ASSERT_TRUE(QFile::remove(settings.HL7Table));
    const qsizetype recorded = QvText::fromCommaText(settings.TempFileList).size();
    const QString kept = tables.copyPath;
    const QvStorageRef inForce = tables.storage;
    EXPECT_FALSE(tables.RefreshMasterTableCopy(tables.copyPath, &current, &comparison));
    EXPECT_EQ(tables.copyPath, kept);
    EXPECT_EQ(tables.storage, inForce);
    EXPECT_EQ(current.HL7TableStg, inForce);
    ASSERT_FALSE(prompter.messages().isEmpty());
    // The failure message adds "Table change not completed" after the missing-file text, on a new
    // line.
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("Cannot locate HL7 table definition file ") +
                                              settings.HL7Table + QStringLiteral("\rTable change not completed"));
    // The failed copy stays on disk, registered for the purge.
    const QStringList entries = QvText::fromCommaText(settings.TempFileList);
    // Exactly one new TempFileList entry, for the copy attempt that failed; the file it names
    // exists.
    ASSERT_EQ(entries.size(), recorded + 1);
    EXPECT_TRUE(QFileInfo::exists(entries.last().section(u'=', 1)));
}

// ---- the constrained table library ---------------------------------------------------------------------

TEST_F(TableFilesTest, LoadLocalTableLibraryInstallsTheProfilesTables) {
    writeMaster();
    tables.AttachMasterTables(&current, &comparison);
    const QvStorageRef master = tables.storage;
    // The spec name becomes part of the library file name: spaces, "/" and "." become "_". "ADT
    // A01/../x" gives "ADT_A01____x", as the expected path below shows.
    current.SpecName = QStringLiteral("ADT A01/../x");  // outside text: never a path in the name

    {
        const QvStorageRef profile = CreateStorageFile(path("with.qvn"));
        TableTree local;
        local.add("1", "Administrative Sex", {{"F", "Female"}});
        local.add("9999", "Site codes", {{"Z", "Zed"}}, ttLocal);
        // A profile carries its tables in a "Tables" sub-storage; 0001 here shadows the master's
        // table, and 9999 is local only.
        SaveTableTree(local.tree, CreateSubStorage(profile, QStringLiteral("Tables")));
        // Set false beforehand so that its turning true is the loader's doing.
        tables.localTablesInUse = false;
        tables.LoadLocalTableLibrary(profile, &current);
    }
    // The library copy is "LocTblLib_" plus the cleaned spec name plus a number, and it is
    // recorded once for later removal.
    EXPECT_EQ(tables.localLibPath, lib("LocTblLib_ADT_A01____x0.tmp"));
    EXPECT_EQ(recordedCount(tables.localLibPath), 1);
    ASSERT_TRUE(tables.storage);
    EXPECT_EQ(tables.storage->name(), tables.localLibPath);
    // The library becomes current's local and HL7 storage. The default storage and comparison's
    // HL7 storage stay on the master copy.
    EXPECT_EQ(current.LocalTableStg, tables.storage);
    EXPECT_EQ(current.HL7TableStg, tables.storage);
    EXPECT_EQ(current.DeafaultTableStg, master);
    EXPECT_EQ(comparison.HL7TableStg, master);
    EXPECT_TRUE(TableExists(tables.storage, QStringLiteral("9999")));
    // With a library installed, Remove is offered and Import is not.
    EXPECT_TRUE(tables.removeLibEnabled);
    EXPECT_FALSE(tables.importLibEnabled);
    EXPECT_TRUE(tables.localTablesInUse);

    // With the library installed a refresh moves only the default storage.
    const QvStorageRef library = tables.storage;
    // The refresh still returns true and makes a new master copy, but only DeafaultTableStg
    // follows it; the library stays current's table storage.
    ASSERT_TRUE(tables.RefreshMasterTableCopy(tables.copyPath, &current, &comparison));
    EXPECT_EQ(tables.storage, library);
    EXPECT_EQ(current.HL7TableStg, library);
    EXPECT_EQ(current.DeafaultTableStg->name(), tables.copyPath);

    // Removing the library puts current and comparison back on the master copy and clears the
    // local storage and the flags.
    tables.RemoveLocalTableLib(&current, &comparison);
    EXPECT_FALSE(current.LocalTableStg);
    EXPECT_EQ(current.HL7TableStg->name(), tables.copyPath);
    EXPECT_EQ(comparison.HL7TableStg, current.HL7TableStg);
    EXPECT_FALSE(tables.removeLibEnabled);
    EXPECT_TRUE(tables.importLibEnabled);
    EXPECT_FALSE(tables.localTablesInUse);

    // A profile without "Tables": nothing installed, the import offered, the label back to normal.
    tables.importLibEnabled = false;
    tables.localTablesInUse = true;
    tables.LoadLocalTableLibrary(CreateStorageFile(path("without.qvn")), &current);
    EXPECT_FALSE(current.LocalTableStg);
    EXPECT_TRUE(tables.importLibEnabled);
    EXPECT_FALSE(tables.localTablesInUse);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
}

TEST_F(TableFilesTest, SavedAndImportedLibrariesBecomeTheProfilesTables) {
    writeMaster();
    tables.AttachMasterTables(&current, &comparison);
    const QString workingCopy = tables.copyPath;

    TableTree local;
    // An empty tree is refused with a message before anything is written.
    EXPECT_FALSE(tables.SaveLocalTableLibrary(local.tree, &current));
    QvTreeNode* placeholder = local.add("9999", "?????", {}, ttLocal);
    QvTreeNode* unnamed = nullptr;
    EXPECT_FALSE(tables.SaveLocalTableLibrary(local.tree, &current, &unnamed));
    EXPECT_EQ(unnamed, placeholder);
    EXPECT_EQ(prompter.messages(), (QStringList{"No Localized tables to save", "All Local Tables must be named"}));
    // Each refusal beeps once, and the busy indicator is left balanced even though the save stops
    // early.
    EXPECT_EQ(prompter.beeps(), 2);
    EXPECT_EQ(prompter.busyDepth(), 0);

    prompter.clear();
    QvTableFiles::nodeTable(placeholder)->Name = QStringLiteral("Site codes");
    local.add("1", "Administrative Sex", {{"F", "Female"}});
    // Once the table is named the save succeeds. The master working copy is given up (copyPath
    // empty), and the new library becomes current's local, HL7 and live storage.
    ASSERT_TRUE(tables.SaveLocalTableLibrary(local.tree, &current));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'|').toStdString();
    EXPECT_TRUE(tables.copyPath.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(workingCopy));  // the default storage still reads it
    ASSERT_TRUE(current.LocalTableStg);
    EXPECT_EQ(current.LocalTableStg->name(), tables.localLibPath);
    EXPECT_EQ(current.HL7TableStg, current.LocalTableStg);
    EXPECT_EQ(tables.storage, current.LocalTableStg);
    // The saved index keeps the tree's order, Site codes first, and is not sorted by id.
    EXPECT_EQ(indexLines(tables.storage), (QStringList{"Site codes=9999", "Administrative Sex=0001"}));
    EXPECT_TRUE(tables.localTablesInUse);

    // Import: a profile file must carry "Tables"; a table file installs its whole root.
    ASSERT_TRUE(QvTableFiles::save(path("lib.qvt"), local.tree));
    // A profile file with no "Tables" inside and a text file that is no storage at all: both must
    // be refused.
    CreateStorageFile(path("bare.qvn"));
    QFile text(path("notes.qvt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text\r\n");
    text.close();
    EXPECT_FALSE(QvMasterTables::CanImportTableLibrary(path("bare.qvn")));
    EXPECT_FALSE(QvMasterTables::CanImportTableLibrary(path("notes.qvt")));
    EXPECT_TRUE(QvMasterTables::CanImportTableLibrary(path("lib.qvt")));
    // Each refusal gives the same message, once per file.
    EXPECT_EQ(prompter.messages(), (QStringList{"Unable to access table library within file",
                                                "Unable to access table library within file"}));

    const QString previousLibrary = tables.localLibPath;
    // Cleared so the import can be seen writing the master file name back.
    current.MasterTableLib.clear();
    // Importing a table file installs its whole root as a new library, under a new name.
    ASSERT_TRUE(tables.ImportLocalTableLib(path("lib.qvt"), &current));
    EXPECT_NE(tables.localLibPath, previousLibrary);
    EXPECT_EQ(current.LocalTableStg, tables.storage);
    EXPECT_EQ(current.MasterTableLib, QStringLiteral("HL7TableFile25.qvt"));
    EXPECT_TRUE(TableExists(tables.storage, QStringLiteral("9999")));
}

}  // namespace

TEST_F(TableFilesTest, ImportRefusesEveryFileWithoutATableLibrary) {
    TableTree local;
    local.add("1", "Administrative Sex", {{"M", "Male"}});
    ASSERT_TRUE(QvTableFiles::save(path("lib.qvt"), local.tree));
    // The saved file's bytes are read, so a truncated copy of a real table file can be written
    // below.
    QFile library(path("lib.qvt"));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QByteArray bytes = library.readAll();
    library.close();
    // An ASSERT inside the lambda returns only from the lambda; the file is written and closed
    // when file goes out of scope.
    const auto write = [&](const char* name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    CreateStorageFile(path("bare.qvn"));
    // Listed by the dialog's case-blind filter, so it must be read as a profile too.
    CreateStorageFile(path("bare.QVN"));
    write("notes.qvt", "plain text\r\n");
    // Half of a valid table file, to check that a damaged storage file is refused like any other.
    write("cut.qvt", bytes.left(bytes.size() / 2));
    // Every refusal, whatever its cause, gives exactly one message and one beep.
    for (const char* name : {"bare.qvn", "bare.QVN", "notes.qvt", "cut.qvt"}) {
        SCOPED_TRACE(name);
        prompter.clear();
        EXPECT_FALSE(QvMasterTables::CanImportTableLibrary(path(name)));
        EXPECT_EQ(prompter.messages(), QStringList{"Unable to access table library within file"});
        EXPECT_EQ(prompter.beeps(), 1);
    }
}

TEST_F(TableFilesTest, SavingIntoAFolderThatCannotBeMadeIsRefused) {
    // A plain file named "blocker" takes the name, so a folder of that name cannot be made for
    // lib.qvt.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TableTree t;
    t.add("1", "Administrative Sex", {{"M", "Male"}});
    // The save refuses before writing, with one message and one beep.
    EXPECT_FALSE(QvTableFiles::save(path("blocker") + QStringLiteral("/lib.qvt"), t.tree));
    EXPECT_EQ(prompter.messages(), QStringList{"Unable to create storage file"});
    EXPECT_EQ(prompter.beeps(), 1);
}
