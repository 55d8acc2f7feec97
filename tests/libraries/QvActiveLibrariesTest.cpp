/*
 * Exercises how active segment libraries and their data type files are chosen and applied. Covered
 * cases are the default library from settings, the fallback when a library's data type file is
 * missing, documentation folder resolution, segment lists merged in priority order, the selection
 * lists, and restoring a library backup after a confirmation. The fixture writes two segment
 * libraries, A and B, into a temporary library folder. Each library stores a LibID stream, a
 * sub-storage per segment, and a DatatypeFile identity naming a data type file under a foreign
 * path. Only A's v25.mdf is actually written, which gives the tests one resolvable and one missing
 * data type file; settings and prompter come from QvEngineFixture.
 */
#include "libraries/QvActiveLibraries.h"

#include "libraries/DataTypeLibrary.h"
#include "model/library/LibraryRecords.h"
#include "model/store/StorageLayer.h"
#include "tests/QvEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A library folder with two segment libraries (each naming its data type library) and the data
// type libraries themselves.
class ActiveLibrariesTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QTemporaryDir dir;
    // The active library state that each test fills in and inspects.
    QvActiveLibraries state;

    // The library folder with a trailing slash, so file names can be appended directly.
    QString lib() const { return dir.path() + u'/'; }

    // LibDir must point at the folder before the libraries are resolved; docs25 exists, while B's
    // nodocs/v24 is never created.
    void SetUp() override {
        settings.LibDir = lib();
        QDir().mkpath(lib() + QStringLiteral("docs25"));
        writeDatatypes(QStringLiteral("v25.mdf"), {QStringLiteral("ST"), QStringLiteral("CX"), QStringLiteral("AD")});
        writeSegments(QStringLiteral("A.mcf"), QStringLiteral("{AAAA}"), {QStringLiteral("PID"), QStringLiteral("MSH")},
                      QStringLiteral("v25.mdf"), lib() + QStringLiteral("docs25"));
        writeSegments(QStringLiteral("B.mcf"), QStringLiteral("{BBBB}"), {QStringLiteral("PID"), QStringLiteral("OBX")},
                      QStringLiteral("missing.mdf"), lib() + QStringLiteral("nodocs/v24"));
    }

    // Writes primitive types carrying only a mnemonic and a name, under a version 2.5 identity.
    void writeDatatypes(const QString& name, const QStringList& types) {
        std::vector<QvDataTypeDefinition> defs;
        for (const QString& t : types) {
            QvDataTypeDefinition d;
            d.Type.DT = t;
            d.Type.Name = t + QStringLiteral(" type");
            defs.push_back(std::move(d));
        }
        auto identity = TDTFileID::CreateNew(lib() + name, true, QString(), QStringLiteral("2.5"));
        ASSERT_TRUE(QvDataTypeLibrary::writeFile(lib() + name, defs, *identity));
    }
    void writeSegments(const QString& name, const QString& libId, const QStringList& segments, const QString& datatypes,
                       const QString& docs) {
        QvStorageRef root = CreateStorageFile(lib() + name);
        WriteStreamString(root, QStringLiteral("LibID"), libId);
        for (const QString& s : segments)
            CreateSubStorage(root, s);
        // The identity names its data type file under /elsewhere/; the tests expect only the file
        // name to be kept and looked up in the library folder.
        auto identity = TDTFileID::CreateNew(QStringLiteral("/elsewhere/") + datatypes, true, docs, QStringLiteral("2.5"));
        identity->SaveToStorage(root, QStringLiteral("DatatypeFile"));
    }
};

}  // namespace

TEST_F(ActiveLibrariesTest, DefaultLibraryAndItsDatatypeFile) {
    // With no default library configured, the call fails and leaves the list empty.
    EXPECT_FALSE(AddDefaultSegmentLibrary(state, settings));
    EXPECT_TRUE(state.ActiveLibraryList.isEmpty());
    // Both defaults are set, and the localized one, A, is the one chosen.
    settings.StdConformDefault = lib() + QStringLiteral("B.mcf");
    settings.LocConformDefault = lib() + QStringLiteral("A.mcf");
    ASSERT_TRUE(AddDefaultSegmentLibrary(state, settings));
    // An active line is the path, "=", then the identity, which is empty here.
    EXPECT_EQ(state.ActiveLibraryList, QStringList{lib() + QStringLiteral("A.mcf=")});  // no identity
    EXPECT_EQ(state.ActiveDatatypeFile, lib() + QStringLiteral("v25.mdf"));  // the stored name, in the library folder
    EXPECT_EQ(settings.DatatypeFile, state.ActiveDatatypeFile);
    // The names come back sorted.
    EXPECT_EQ(state.DatatypeNames, QStringList({"AD", "CX", "ST"}));
    // Each name's record, in the names' order: the data type box's entries carry them.
    ASSERT_EQ(state.DatatypeRecords.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state.DatatypeRecords.at(i)->DT, state.DatatypeNames.at(i));
    EXPECT_EQ(state.DatatypeRecords.at(1)->Name, "CX type");
    EXPECT_EQ(state.HL7DocFolder, lib() + QStringLiteral("docs25"));

    // A library whose data type file is missing falls back; its documentation folder too.
    ApplyLibraryDatatypeFile(state, lib() + QStringLiteral("B.mcf="), settings);
    EXPECT_EQ(state.ActiveDatatypeFile, QvLibraries::fallbackDatatypeFile(settings));
    EXPECT_EQ(state.HL7DocFolder, lib() + QStringLiteral("HL7HTML"));
    // The last folder name of the stored documentation path (v24) is kept and placed under
    // HL7HTML, or under DBHTMLDir once that is set. A's docs25 exists and is returned unchanged.
    EXPECT_EQ(GetLibraryDocPath(lib() + QStringLiteral("B.mcf="), settings), lib() + QStringLiteral("HL7HTML/v24"));
    settings.DBHTMLDir = lib() + QStringLiteral("html/");
    EXPECT_EQ(GetLibraryDocPath(lib() + QStringLiteral("B.mcf="), settings), lib() + QStringLiteral("html/v24"));
    EXPECT_EQ(GetLibraryDocPath(lib() + QStringLiteral("A.mcf="), settings), lib() + QStringLiteral("docs25"));
}

TEST_F(ActiveLibrariesTest, SegmentsOfTheActiveLibrariesOnceInPriorityOrder) {
    // B comes first, so it has the highest priority; gone.mcf does not exist.
    state.ActiveLibraryList = {lib() + QStringLiteral("B.mcf={BBBB}"), lib() + QStringLiteral("A.mcf={AAAA}"),
                               lib() + QStringLiteral("gone.mcf=")};
    // B's OBX and PID come first, then A's MSH, with PID listed once; the missing library adds
    // nothing and raises no prompt.
    EXPECT_EQ(QvLibraries::activeLibrarySegmentStructure(state), QStringLiteral("OBX,PID,MSH"));
    EXPECT_TRUE(prompter.events().isEmpty());
    // The message lists the library files separated by "\r" and ends with the table file and the
    // localized marker, since the last argument is true.
    const QString message = QvLibraries::activeLibrariesMessage(state, QStringLiteral("HL7TableFile25.qvt"), true);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Library (conformance) file(s):\r\r") + lib() + QStringLiteral("B.mcf\r")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("HL7TableFile25.qvt\r\r LOCALIZED TABLE LIBRARY in use")));
}

TEST_F(ActiveLibrariesTest, SelectionListsAndApply) {
    const QStringList chosen{lib() + QStringLiteral("A.mcf={AAAA}")};
    // Offers library files that are not chosen, as file name plus identity, without the folder.
    QStringList available = QvLibraries::available(chosen, settings);
    available.sort();
    EXPECT_EQ(available, QStringList{QStringLiteral("B.mcf={BBBB}")});
    // A default line without identity does not match the file's identity: still offered.
    EXPECT_TRUE(QvLibraries::available({lib() + QStringLiteral("A.mcf=")}, settings).contains(QStringLiteral("A.mcf={AAAA}")));
    // Builds full active lines from (file name, identity) pairs.
    const QStringList lines = QvLibraries::chosenLines({{QStringLiteral("B.mcf"), QStringLiteral("{BBBB}")},
                                                        {QStringLiteral("A.mcf"), QStringLiteral("{AAAA}")}},
                                                       settings);
    settings.DatatypeFile = QStringLiteral("before");
    // The data type file comes from the first chosen library, B, joined to the library folder,
    // even though that file does not exist.
    QvLibraries::applySelection(state, settings, lines);
    EXPECT_EQ(state.ActiveLibraryList, lines);
    EXPECT_EQ(settings.DatatypeFile, lib() + QStringLiteral("missing.mdf"));
    state.ActiveDatatypeFile = QStringLiteral("kept");
    // An empty selection clears the list but leaves the active data type file alone.
    QvLibraries::applySelection(state, settings, {});
    EXPECT_TRUE(state.ActiveLibraryList.isEmpty());
    EXPECT_EQ(state.ActiveDatatypeFile, QStringLiteral("kept"));
}

TEST_F(ActiveLibrariesTest, RestoringABackup) {
    // Library backups use a "~" before the extension.
    const QString backup = lib() + QStringLiteral("C.~mcf");
    QFile(backup).open(QIODevice::WriteOnly);
    EXPECT_TRUE(QvLibraries::restoreBackup(backup));  // no library yet: the backup takes its name
    EXPECT_TRUE(QFile::exists(lib() + QStringLiteral("C.mcf")));
    const QString backupA = lib() + QStringLiteral("A.~mcf");
    QFile f(backupA);
    f.open(QIODevice::WriteOnly);
    f.write("backup");
    f.close();
    // The default answer No declines replacing A, so the backup stays; the queued Yes then
    // replaces A and consumes the backup.
    prompter.setDefaultAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(QvLibraries::restoreBackup(backupA));
    EXPECT_TRUE(QFile::exists(backupA));
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(QvLibraries::restoreBackup(backupA));
    EXPECT_FALSE(QFile::exists(backupA));
    EXPECT_EQ(prompter.messages().last(), QStringLiteral("Replace existing library?"));
}
