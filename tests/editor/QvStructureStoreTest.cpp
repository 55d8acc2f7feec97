// Message-structure stores: the header line, the check of the lines, the multi-line join, the
// descriptions from the shipped 2.5 table "0003", and saving into a settings file of the test's
// own (its "MsgStructures" streams and the library folder's text files).
#include "editor/QvStructureStore.h"

#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;

// Each row's first line is followed by the structure row "ACK=MSH,MSA=", so the line count
// afterwards shows whether takeHeaderLine removed the first line (1) or left it (2). The rows show
// four things. The key is matched in any case. A quoted library name keeps its blank.
// "SEGMENTLIBSX" and a plain structure row are not taken. A third field other than MSGSTRUCTFILE
// still yields the libraries but leaves textFile empty.
TEST(QvStructureStore, HeaderLineGivesLibrariesAndTextFile) {
    const struct {
        const char* first;
        QStringList libraries;
        const char* textFile;
        // Whether takeHeaderLine should recognise the first line and take it out of the list.
        bool header;
    } rows[] = {
        // a library name with a blank stays one name
        {"SEGMENTLIBS=HL7 2-5.mcf=MSGSTRUCTFILE=HL725structs.txt", {"HL7 2-5.mcf"}, "HL725structs.txt", true},
        {"segmentlibs=\"A 1.mcf\",B.mcf=msgstructfile=x.txt", {"A 1.mcf", "B.mcf"}, "x.txt", true},
        {"SEGMENTLIBS=B.mcf=OTHER=x.txt", {"B.mcf"}, "", true},  // no text file field
        {"SEGMENTLIBSX=B.mcf=MSGSTRUCTFILE=x.txt", {}, "", false},
        {"ADT_A01=MSH,EVN=", {}, "", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first);
        QStringList lines{QString::fromUtf8(r.first), QStringLiteral("ACK=MSH,MSA=")};
        QvStoreContents contents;
        // takeHeaderLine both fills contents and edits lines in place, which is why lines is not
        // const.
        QvStructureStore::takeHeaderLine(lines, contents);
        EXPECT_EQ(contents.libraries, r.libraries);
        EXPECT_EQ(contents.textFile, QString::fromUtf8(r.textFile));
        EXPECT_EQ(lines.size(), r.header ? 1 : 2);
    }
}

// malformedRows drops blank and whitespace-only lines in place, then reports 0-based indices into
// the shortened list.
TEST(QvStructureStore, MalformedRowsAfterBlankLinesAreRemoved) {
    QStringList shipped = QvFiles::readTextLines(kLib + QStringLiteral("MsgStructs/HL725structs.txt"));
    // More than 100 lines proves the shipped file was found and read before its rows are checked.
    ASSERT_GT(shipped.size(), 100);
    const qsizetype count = shipped.size();
    EXPECT_EQ(QvStructureStore::malformedRows(shipped), QList<int>());
    // An unchanged length shows that the shipped file has no blank lines to drop.
    EXPECT_EQ(shipped.size(), count);

    QStringList lines{QStringLiteral("ADT_A01=MSH,EVN,PID="), QStringLiteral("  "), QStringLiteral("ADT_A02=MSH,[EVN,PID="),
                      QString(), QStringLiteral("ADT_A03=MSH,{EVN}]=x"), QStringLiteral("ADT_A04=MSH,[{PID}]=")};
    EXPECT_EQ(QvStructureStore::malformedRows(lines), QList<int>({1, 2}));
    EXPECT_EQ(lines.size(), 4);
}

// joinMultiLine trims each editor line, drops the empty ones, and appends bracket-only lines such
// as "[", "}]" or "},[" with no comma. Every other line after the first gets a leading comma,
// giving "MSH[{,ROL}],PV1". An empty list joins to an empty string.
TEST(QvStructureStore, MultiLineStructureJoin) {
    const struct {
        QStringList editor;
        const char* joined;
    } rows[] = {
        {{"MSH  ", " EVN ", "PID"}, "MSH,EVN,PID"},
        {{"MSH", "[", "PD1", "]", "{", "NK1", "}"}, "MSH[,PD1]{,NK1}"},  // bracket tokens unchanged
        {{"MSH", "[{", "ROL", "}]", "", "PV1"}, "MSH[{,ROL}],PV1"},        // empty lines dropped
        {{"MSH", "},["}, "MSH},["},          // a part of the token text
        {{}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.joined);
        EXPECT_EQ(QvStructureStore::joinMultiLine(r.editor), QString::fromUtf8(r.joined));
    }
}

// selectedDescription looks the event code up in table 0003 of the opened table storage and falls
// back to a fixed sentence for unknown codes.
TEST(QvStructureStore, DescriptionsFromTable0003) {
    const QvStorageRef tables = OpenStorageFile(kLib + QStringLiteral("HL7TableFile25.qvt"));
    // Every expectation below reads from this storage, so a missing table file stops the test
    // here.
    ASSERT_TRUE(tables);
    EXPECT_EQ(QvStructureStore::selectedDescription(tables, QStringLiteral("A01")), QStringLiteral("Admit/visit notification"));
    // a "-" inside the description stays
    EXPECT_EQ(QvStructureStore::selectedDescription(tables, QStringLiteral("A05")), QStringLiteral("Pre-admit a patient"));
    EXPECT_EQ(QvStructureStore::selectedDescription(tables, QStringLiteral("Z99")),
              QStringLiteral("No event description in HL7 table 0003"));

    // fillDescriptions only fills rows whose description field is empty. The row's own message
    // type is put before "/ACK - " ("ADT_A01" gives "ADT/ACK - Admit/visit notification"). An
    // unknown event gets the fallback sentence alone. Rows without an underscore, or with nothing
    // before it, stay as they are.
    QStringList lines{QStringLiteral("ADT_A01=MSH,EVN="), QStringLiteral("ADT_A02=MSH,EVN=Own words"),
                      QStringLiteral("ACK=MSH,MSA="), QStringLiteral("ADT_Z99=MSH="), QStringLiteral("_A01=MSH=")};
    QvStructureStore::fillDescriptions(lines, tables);
    EXPECT_EQ(lines, QStringList({QStringLiteral("ADT_A01=MSH,EVN=ADT/ACK - Admit/visit notification"),
                                  QStringLiteral("ADT_A02=MSH,EVN=Own words"), QStringLiteral("ACK=MSH,MSA="),
                                  QStringLiteral("ADT_Z99=MSH=No event description in HL7 table 0003"),
                                  QStringLiteral("_A01=MSH=")}));
}

// nameRefusal returns an empty string for an acceptable name and a refusal text otherwise. 31
// characters are accepted and 32 are refused. Blanks and dots pass, while "/", "\", ":" and "!"
// are refused.
TEST(QvStructureStore, StoreNamesThatCannotBeStreamNames) {
    const struct {
        QString name;
        bool refused;
    } rows[] = {
        {QStringLiteral("HL7 2.5"), false},
        {QString(31, u'a'), false},
        {QString(32, u'a'), true},
        {QStringLiteral("a/b"), true},
        {QStringLiteral("a\\b"), true},
        {QStringLiteral("a:b"), true},
        {QStringLiteral("a!b"), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(!QvStructureStore::nameRefusal(r.name).isEmpty(), r.refused);
    }
}

// Each test starts with a fresh settings file in a temporary folder. Its "MsgStructures"
// sub-storage holds the streams "Old" and "Keep", each a header line plus one structure row. The
// settings name Keep as the default store.
class StructureStoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsPath = dir.filePath(QStringLiteral("QVNProps.qvp"));
        // The Lib folder is not created here, so a test can check whether saving made it (see the
        // refused-name test).
        settings.LibDir = dir.path() + QStringLiteral("/Lib/");
        const QvStorageRef root = CreateStorageFile(settingsPath);
        ASSERT_TRUE(root);
        const QvStorageRef stores = CreateSubStorage(root, QStringLiteral("MsgStructures"));
        for (const QString& name : {QStringLiteral("Old"), QStringLiteral("Keep")}) {
            QStringList lines{QStringLiteral("SEGMENTLIBS=HL7 2-5.mcf=MSGSTRUCTFILE=HL725structs.txt"),
                              QStringLiteral("ADT_A01=MSH,EVN=")};
            SaveListToStream(stores, name, lines);
        }
        // The trailing empty entries check that storeNames drops them (it yields only Old and
        // Keep).
        settings.StructStoreList = QStringLiteral("Old,Keep,,");
        settings.StructStoreDefault = QStringLiteral("Keep");
    }
    // Reopens the settings file on each call, so it sees only what save actually wrote. It is
    // false when the file or the "MsgStructures" sub-storage cannot be opened.
    bool streamExists(const QString& name) {
        const QvStorageRef root = OpenStorageFile(settingsPath);
        QvStorageRef stores;
        return root && OpenSubStorageQuiet(root, QStringLiteral("MsgStructures"), stores) && StreamExists(stores, name);
    }

    QTemporaryDir dir;
    QString settingsPath;
    TQVNSettings settings;
    QvRecordingPrompter prompter;
    // Declared after prompter, so it is destroyed first and the recording prompter outlives the
    // scope that installs it.
    QvPrompterScope scope{&prompter};
};

TEST_F(StructureStoreFile, AStreamWithAHeaderLineLoads) {
    const QvStructureStore store(settingsPath, settings);
    bool found = false;
    // load splits the stream's header line into libraries and textFile, so only the structure rows
    // remain in lines.
    const QvStoreContents contents = store.load(QStringLiteral("Keep"), &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(contents.libraries, QStringList({QStringLiteral("HL7 2-5.mcf")}));
    EXPECT_EQ(contents.textFile, QStringLiteral("HL725structs.txt"));
    EXPECT_EQ(contents.lines, QStringList({QStringLiteral("ADT_A01=MSH,EVN=")}));
    // An unknown store name clears found.
    store.load(QStringLiteral("Missing"), &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(store.storeNames(), QStringList({QStringLiteral("Old"), QStringLiteral("Keep")}));
}

// A successful save does all of the following. It removes the deleted stream and appends the new
// name to the given store list. It sets the default, current store and the two flags. It calls the
// structure menu callback before the store menu callback. It writes the text file into LibDir's
// MsgStructs folder.
TEST_F(StructureStoreFile, SavingAsDefaultWritesStreamTextFileAndSettings) {
    QvStructureStore store(settingsPath, settings);
    QStringList menus;
    store.structureMenuChanged = [&](const QString& name) { menus << QStringLiteral("structures ") + name; };
    store.storeMenuChanged = [&] { menus << QStringLiteral("stores"); };
    QvStoreSaveRequest request;
    request.name = QStringLiteral("Mine");
    request.contents.lines = {QStringLiteral("ADT_A01=MSH,EVN,PID=Admit"), QStringLiteral("ACK=MSH,MSA=")};
    request.contents.libraries = {QStringLiteral("HL7 2-5.mcf"), QStringLiteral("Z.mcf")};
    // Only the file name of this path is kept: the file lands in LibDir/MsgStructs and the header
    // and reloaded textFile say "mine.txt".
    request.contents.textFile = dir.path() + QStringLiteral("/elsewhere/mine.txt");
    request.deleted = {QStringLiteral("Old")};
    request.storeList = {QStringLiteral("Keep")};
    request.isDefault = true;
    request.structOnly = true;
    request.autoCompile = true;
    ASSERT_TRUE(store.save(request));

    EXPECT_FALSE(streamExists(QStringLiteral("Old")));
    EXPECT_TRUE(streamExists(QStringLiteral("Keep")));
    EXPECT_EQ(QvText::fromCommaText(settings.StructStoreList), QStringList({QStringLiteral("Keep"), QStringLiteral("Mine")}));
    EXPECT_EQ(settings.StructStoreDefault, QStringLiteral("Mine"));
    EXPECT_EQ(settings.CurrentStructStore, QStringLiteral("Mine"));
    EXPECT_TRUE(settings.ShowStructOnly);
    EXPECT_TRUE(settings.AutoStructCompile);
    EXPECT_EQ(menus, QStringList({QStringLiteral("structures Mine"), QStringLiteral("stores")}));

    // Only the library name with a blank is quoted in the written header.
    const QStringList expected{QStringLiteral("SEGMENTLIBS=\"HL7 2-5.mcf\",Z.mcf=MSGSTRUCTFILE=mine.txt"),
                               QStringLiteral("ADT_A01=MSH,EVN,PID=Admit"), QStringLiteral("ACK=MSH,MSA=")};
    EXPECT_EQ(QvFiles::readTextLines(settings.LibDir + QStringLiteral("MsgStructs/mine.txt")), expected);
    const QvStoreContents back = store.load(QStringLiteral("Mine"));
    EXPECT_EQ(back.lines, request.contents.lines);
    EXPECT_EQ(back.libraries, request.contents.libraries);
    EXPECT_EQ(back.textFile, QStringLiteral("mine.txt"));
}

// Both a forbidden character and an over-long name make save return false with one message and one
// beep each. Nothing else changes: the stream to delete survives, the settings stay as in SetUp,
// no menu callback runs and the Lib folder is not created.
TEST_F(StructureStoreFile, ARefusedStoreNameChangesNothing) {
    QvStructureStore store(settingsPath, settings);
    bool menus = false;
    store.storeMenuChanged = [&] { menus = true; };
    for (const QString& name : {QStringLiteral("a/b"), QString(40, u'x')}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared per name, so each pass sees only its own message and beep.
        prompter.clear();
        QvStoreSaveRequest request;
        request.name = name;
        request.contents.lines = {QStringLiteral("ADT_A01=MSH,EVN=")};
        request.contents.textFile = QStringLiteral("x.txt");
        request.deleted = {QStringLiteral("Old")};
        request.storeList = {QStringLiteral("Keep")};
        request.isDefault = true;
        EXPECT_FALSE(store.save(request));
        EXPECT_EQ(prompter.messages(), QStringList({QStringLiteral("Structure Store name \"") + name +
                                                    QStringLiteral("\" cannot be stored: a name has at most 31 "
                                                                   "characters and none of / \\ : !")}));
        EXPECT_EQ(prompter.beeps(), 1);
    }
    EXPECT_TRUE(streamExists(QStringLiteral("Old")));
    EXPECT_EQ(settings.StructStoreList, QStringLiteral("Old,Keep,,"));
    EXPECT_EQ(settings.StructStoreDefault, QStringLiteral("Keep"));
    EXPECT_FALSE(menus);
    EXPECT_FALSE(QDir(settings.LibDir).exists());
}

}  // namespace
