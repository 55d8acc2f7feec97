/*
 * Exercises the data type library file functions against a library written into a temporary
 * folder. A whole library is written with writeFile and then read back four ways: through the type
 * listing, the record loader, the component-row loader and the usage index. An external Python
 * olefile script also checks the stream layout. Further tests replace, flag and expunge single
 * types, keep and restore backups across writes, and report unknown data types found in a profile
 * tree. Each test runs under a recording prompter, so it can assert exactly which messages were
 * shown, if any.
 */
#include "libraries/DataTypeLibrary.h"

#include "engine/validation/ValidationFindings.h"
#include "model/element/LinkStatus.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "tests/PythonScript.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serialises a record through its own SaveToStream into an in-memory buffer, so two records
// compare equal exactly when their stored bytes match.
template <typename Record>
QByteArray recordBytes(const Record& record) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    record.SaveToStream(buffer);
    return buffer.data();
}

// One optional component row with quantity 1; the composite flag marks a row whose own data type
// has components, as CX's Authority row pointing at HD.
TMsgComponents row(const char* name, const char* dt, int order, bool composite = false) {
    TMsgComponents r;
    r.Name = QString::fromLatin1(name);
    r.DT = QString::fromLatin1(dt);
    r.Order = order;
    r.Optionality = meOptional;
    r.Qty = 1;
    r.Composite = composite;
    return r;
}

// Composite follows from having rows, the name is "Name of " plus the mnemonic, and the
// documentation link is the lower-cased mnemonic, e.g. "HD" gives "hd.htm".
QvDataTypeDefinition type(const char* dt, std::vector<TMsgComponents> rows = {}, bool deleted = false) {
    QvDataTypeDefinition d;
    d.Type.DT = QString::fromLatin1(dt);
    d.Type.Name = QStringLiteral("Name of ") + d.Type.DT;
    d.Type.Composite = !rows.empty();
    d.Type.Deleted = deleted;
    d.Type.DocLink = d.Type.DT.toLower() + QStringLiteral(".htm");
    d.Rows = std::move(rows);
    return d;
}

// ST and IS primitive, TS deleted, CX and HD composite with CX using HD.
std::vector<QvDataTypeDefinition> sampleTypes() {
    // This is the order handed to writeFile; the listings below come back as CX, HD, IS, ST
    // instead.
    return {type("ST"), type("IS"), type("TS", {}, true),
            type("CX", {row("ID", "ST", 1), row("Authority", "HD", 2, true)}),
            type("HD", {row("Namespace", "IS", 1), row("Universal", "ST", 2)})};
}

// Each test gets a fresh temporary folder with its library at types.mdf.
class DataTypeLibraryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // The scope is declared after the prompter, so it is built after it and destroyed before it,
    // and prompts raised anywhere in a test go to the recorder.
    QvPrompterScope scope{&prompter};
    // The temporary folder is declared above this path, so the folder already exists when the path
    // is formed from it.
    QString lib = dir.filePath(QStringLiteral("types.mdf"));

    // A fresh identity record for lib carrying the given version string.
    std::unique_ptr<TDTFileID> identity(const char* version) {
        return TDTFileID::CreateNew(lib, true, QString(), QString::fromLatin1(version));
    }
    // Lists type names, with deleted ones only when withDeleted is set; the identity read from the
    // file lands in id when one is given, otherwise in a throwaway.
    QStringList listed(bool withDeleted, TDTFileID* id = nullptr) {
        QvNamedObjects<TDataTypes> list;
        TDTFileID scratch;
        LoadDataTypeLibrary(lib, list, id ? *id : scratch, withDeleted);
        return list.names();
    }
    // Opens the file quietly first, so an unreadable file yields "<unreadable>" rather than a
    // prompt; this works for the backup as well as the library.
    QString versionOf(const QString& file) {
        QvNamedObjects<TDataTypes> list;
        TDTFileID id;
        QvStorageRef root;
        if (!OpenStorageFileQuiet(file, root))
            return QStringLiteral("<unreadable>");
        // The probe's storage is released before the loader opens the same file by path.
        root.reset();
        LoadDataTypeLibrary(file, list, id, true);
        return id.Version();
    }
};

}  // namespace

TEST_F(DataTypeLibraryTest, LibraryWrittenAndReadBackEqual) {
    const std::vector<QvDataTypeDefinition> types = sampleTypes();
    const auto written = identity("2.5");
    ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib, types, *written));

    // Listing without deleted types leaves out TS.
    EXPECT_EQ(listed(false), QStringList({"CX", "HD", "IS", "ST"}));  // enumeration order, TS hidden
    TDTFileID read;
    // Passing true brings back the deleted TS, and read receives the identity stored with the
    // file.
    EXPECT_EQ(listed(true, &read), QStringList({"CX", "HD", "IS", "ST", "TS"}));
    EXPECT_EQ(read.Lines(), written->Lines());

    QvStorageRef root = OpenStorageFile(lib);
    ASSERT_TRUE(root);
    for (const QvDataTypeDefinition& d : types) {
        SCOPED_TRACE(d.Type.DT.toStdString());
        // Every type's stored record must equal, byte for byte, what its definition serialises to,
        // and its rows must match in count and order.
        const std::unique_ptr<TDataTypes> record = QvLibraryFiles::loadDataTypeRecord(root, d.Type.DT);
        ASSERT_TRUE(record);
        EXPECT_EQ(recordBytes(*record), recordBytes(d.Type));
        const auto rows = QvLibraryFiles::loadComponentRows(root, d.Type.DT);
        ASSERT_EQ(rows.size(), d.Rows.size());
        for (size_t n = 0; n < rows.size(); ++n)
            EXPECT_EQ(recordBytes(*rows[n]), recordBytes(d.Rows[n]));
    }
    // The usage index maps each type used as a component to the types using it: ST to CX and HD,
    // IS to HD only. HD does not appear, although CX's Authority row names it.
    QvNamedObjects<QStringList> usage;
    ListComponentUsage(root, usage);
    ASSERT_EQ(usage.names(), QStringList({"ST", "IS"}));
    EXPECT_EQ(*usage.object(0), QStringList({"CX", "HD"}));
    EXPECT_EQ(*usage.object(1), QStringList({"HD"}));
    // The storage handle is dropped before DataTypeInLibrary opens the file itself.
    root.reset();
    // The lookup ignores case: "hd" finds HD.
    EXPECT_TRUE(DataTypeInLibrary(lib, QStringLiteral("hd")));
    EXPECT_FALSE(DataTypeInLibrary(lib, QStringLiteral("XAD")));

    // Lists every stream path. Each type sits in a storage of its own name holding a stream of
    // that name. Rows go under Components/<type>/<index> counting from 0, so primitive types have
    // no Components entry. One DatatypeFileID stream holds the identity.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(','.join(sorted('/'.join(e) for e in o.listdir(streams=True, storages=False))))\n");
    const PythonRun python = runPython(script, {lib});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.trimmed(),
              QStringLiteral("CX/CX,Components/CX/0,Components/CX/1,Components/HD/0,Components/HD/1,DatatypeFileID,"
                             "HD/HD,IS/IS,ST/ST,TS/TS"));
    EXPECT_TRUE(prompter.events().isEmpty());
}

// Single-type edits on a written library: replace, delete flag, expunge.
TEST_F(DataTypeLibraryTest, OneTypeIsReplacedWholeFlaggedAndExpunged) {
    ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib, sampleTypes(), *identity("2.5")));

    // CX saved again as primitive with a shorter record: no rows are left, no old bytes either.
    TDataTypes shorter;
    shorter.DT = QStringLiteral("CX");
    shorter.Regexp.clear();
    // An empty row list makes CX primitive.
    ASSERT_TRUE(QvDataTypeLibrary::saveDataType(lib, shorter, {}));
    {
        QvStorageRef root = OpenStorageFile(lib);
        QvStorageRef cx = OpenSubStorage(root, QStringLiteral("CX"));
        TOleStreamPtr stream = OpenStream(cx, QStringLiteral("CX"));
        // The stream holds exactly the shorter record, so the longer old stream was replaced
        // rather than overwritten in place.
        EXPECT_EQ(stream->readAll(), recordBytes(shorter));
        QvStorageRef components = OpenSubStorage(root, QStringLiteral("Components"));
        QStringList left;
        for (const QvElementStat& e : EnumStorageElements(components))
            left << e.name;
        // CX's row storage went with its rows; only HD's remains.
        EXPECT_EQ(left, QStringList{"HD"});
    }

    // The flag only affects the listing without deleted types: ST drops out, and TS comes back
    // once cleared.
    ASSERT_TRUE(QvDataTypeLibrary::setDataTypeDeleted(lib, QStringLiteral("ST"), true));
    EXPECT_EQ(listed(false), QStringList({"CX", "HD", "IS"}));
    ASSERT_TRUE(QvDataTypeLibrary::setDataTypeDeleted(lib, QStringLiteral("TS"), false));
    EXPECT_EQ(listed(false), QStringList({"CX", "HD", "IS", "TS"}));
    // An unknown mnemonic is refused.
    EXPECT_FALSE(QvDataTypeLibrary::setDataTypeDeleted(lib, QStringLiteral("XAD"), true));

    // Expunging removes HD completely: neither the listing with deleted types nor the lookup finds
    // it.
    ASSERT_TRUE(QvDataTypeLibrary::expungeDataType(lib, QStringLiteral("HD")));
    EXPECT_EQ(listed(true), QStringList({"CX", "IS", "ST", "TS"}));
    EXPECT_FALSE(DataTypeInLibrary(lib, QStringLiteral("HD")));

    // Saving into a library file that does not exist fails.
    EXPECT_FALSE(QvDataTypeLibrary::saveDataType(dir.filePath(QStringLiteral("none.mdf")), shorter, {}));
    EXPECT_TRUE(prompter.events().isEmpty());  // the editor words its own failures
}

TEST_F(DataTypeLibraryTest, BackupsAreKeptWhenWritingAndRestoredByRename) {
    // The backup is the library path with the .mbk extension, in the same folder.
    const QString backup = QvDataTypeLibrary::dataTypeBackupPath(lib);
    EXPECT_EQ(backup, dir.filePath(QStringLiteral("types.mbk")));
    ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib, sampleTypes(), *identity("v1")));
    // Writing a new library leaves no backup; writing over an existing one keeps the previous file
    // (v1) as the backup.
    EXPECT_FALSE(QFile::exists(backup));
    ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib, sampleTypes(), *identity("v2")));
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));
    EXPECT_EQ(versionOf(backup), QStringLiteral("v1"));

    // Opening for editing: the file as it was becomes the backup, replacing the older one.
    ASSERT_TRUE(QvDataTypeLibrary::backup(lib));
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));
    EXPECT_EQ(versionOf(backup), QStringLiteral("v2"));
    // Only the library and its backup are in the folder afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"types.mbk", "types.mdf"}));

    // Edits go straight into the file; leaving without saving puts the backup back.
    TDTFileID edited;
    // saveIdentity writes v3 into the file and fills edited with the file path, a non-empty ID and
    // an edit time.
    ASSERT_TRUE(QvDataTypeLibrary::saveIdentity(lib, edited, QStringLiteral("v3"), false));
    EXPECT_EQ(versionOf(lib), QStringLiteral("v3"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("types.~mdf"))));  // the save's compaction backup
    EXPECT_EQ(edited.FilePath(), lib);
    EXPECT_FALSE(edited.ID().isEmpty());
    EXPECT_GT(edited.EditDateTime(), 45000);
    // An empty backup argument means the default .mbk path; the backup is renamed over the
    // library, so it no longer exists afterwards.
    ASSERT_TRUE(QvDataTypeLibrary::restore(lib, QString()));
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));
    EXPECT_FALSE(QFile::exists(backup));

    // Restoring from a missing backup fails with one message.
    EXPECT_FALSE(QvDataTypeLibrary::restore(lib, dir.filePath(QStringLiteral("gone.mbk"))));
    EXPECT_EQ(prompter.messages(), QStringList{"Unable to restore original file"});
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));  // nothing was deleted on the way

    // "Restore Backup" and "Save As".
    ASSERT_TRUE(QvDataTypeLibrary::backup(lib));
    ASSERT_TRUE(QvDataTypeLibrary::saveIdentity(lib, edited, QStringLiteral("v4"), false));
    const QString moved = dir.filePath(QStringLiteral("moved.mdf"));
    // Moves the edited file (v4) to the new path and puts the backup back at the library path, so
    // the old name again holds v2.
    ASSERT_TRUE(QvDataTypeLibrary::move(lib, moved, backup));
    EXPECT_EQ(versionOf(moved), QStringLiteral("v4"));
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));
    // Writing v5 over v2 keeps v2 as the backup again; restoreBackupFile works out the library
    // path from the backup path, returns it, and puts v2 back.
    ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib, sampleTypes(), *identity("v5")));
    EXPECT_EQ(QvDataTypeLibrary::restoreBackupFile(backup), lib);
    EXPECT_EQ(versionOf(lib), QStringLiteral("v2"));
}

// An empty tree, a tree of known types, then one unknown field, checked against the same lists.
TEST_F(DataTypeLibraryTest, UnknownDataTypesGiveHeadingAndOneFindingEach) {
    // The link status table is initialised before any field is built or checked.
    InitLinkStatusTable();
    QvTree tree;
    // The fields are owned here; tree nodes only point at them, and each field points back at its
    // node.
    std::vector<std::unique_ptr<TMEField>> owned;
    // Sequence is the 1-based position under the parent, and 0 for a root; the field and its node
    // are linked both ways.
    const auto add = [&](QvTreeNode* parent, TMEType kind, const QString& name, const QString& dt) {
        owned.push_back(std::make_unique<TMEField>());
        owned.back()->SetKind(kind);
        owned.back()->SetName(name);
        owned.back()->SetDataType(dt);
        owned.back()->SetSequence(parent ? parent->childCount() + 1 : 0);
        QvTreeNode* node = tree.addChild(parent, name, owned.back().get());
        owned.back()->SetTreeNode(node);
        return node;
    };
    QStringList unknown{"old"};
    QvFindingList findings;
    // Known mnemonics in mixed case: the check matches case-insensitively, so "st" and "CX" in the
    // tree are both known.
    const QStringList known{"cx", "ST"};

    EXPECT_FALSE(CheckUnknownDatatypes(tree, known, lib, unknown, findings));
    EXPECT_EQ(unknown, QStringList{"old"});  // an empty tree touches nothing
    EXPECT_TRUE(findings.isEmpty());

    QvTreeNode* pid = add(nullptr, meSeg, QStringLiteral("PID"), QString());  // segments carry no data type
    QvTreeNode* f1 = add(pid, meFld, QStringLiteral("Patient ID"), QStringLiteral("CX"));
    add(f1, meComp, QStringLiteral("ID"), QStringLiteral("st"));
    // Once every field's type is known, the unknown list left from before is cleared.
    EXPECT_FALSE(CheckUnknownDatatypes(tree, known, lib, unknown, findings));
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_TRUE(findings.isEmpty());

    QvTreeNode* bogus = add(pid, meFld, QStringLiteral("Other"), QStringLiteral("XYZ"));
    findings.add(QStringLiteral("earlier"));  // the heading still precedes this check's first finding
    // True when something is unknown, and the unknown list is replaced with just XYZ.
    EXPECT_TRUE(CheckUnknownDatatypes(tree, known, lib, unknown, findings));
    EXPECT_EQ(unknown, QStringList{"XYZ"});
    // Five lines: the earlier finding, two heading lines, a one-space spacer line, then one
    // finding for the single bogus field.
    ASSERT_EQ(findings.size(), 5);
    EXPECT_EQ(findings.lines().mid(0, 4),
              QStringList({"earlier", "Unknown datatypes discovered in message: ",
                           QStringLiteral("   using Datatype File: ") + lib, " "}));
    QvFindingList expected;
    // The expected line is built with the same formatter and node, so the message text must match
    // the checker's character for character.
    FormatFinding(expected, bogus, nullptr, QStringLiteral("Unkown data type - XYZ"), QStringLiteral("Bogus Data Type"),
                  true);
    EXPECT_EQ(findings.line(4), expected.line(0));
    EXPECT_TRUE(findings.line(4).startsWith(QStringLiteral("Bogus Data Type=Error: ")));
    // The finding carries a link back to the offending field's tree node.
    ASSERT_TRUE(findings.pair(4));
    EXPECT_EQ(findings.pair(4)->ProfileNode.get(), bogus);
}
