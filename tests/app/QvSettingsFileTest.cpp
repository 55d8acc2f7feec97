/*
 * Tests QvSettingsFile, which writes a default program settings file, loads it into TQVNSettings,
 * QvActiveLibraries and QvSettingsLists, and saves those back. Each test gets a temporary root
 * holding Lib/MsgStructs and a recording prompter, so any message a load shows can be checked
 * instead of blocking. The usual order is to construct the file on the root, call
 * WriteDefaultSettings, then load or save; the static helpers for the library map, master table
 * copies and library identities are tested on their own.
 */
#include "app/QvSettingsFile.h"
#include "libraries/QvActiveLibraries.h"
#include "model/store/StorageLayer.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/platform/WriterProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QvPaths::withTrailingSlash(dir.path());
        QDir().mkpath(root + "Lib/MsgStructs");
    }
    // Writes a file under the library folder; a relative path such as "MsgStructs/x.txt" relies on
    // the folder made in SetUp.
    void writeLib(const QString& relative, const QByteArray& text) {
        QFile f(root + "Lib/" + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    QString root;
    QvRecordingPrompter prompter;
    // Declared after prompter, so it is built after and destroyed before the prompter it points
    // to.
    QvPrompterScope scope{&prompter};
};

}  // namespace

TEST_F(SettingsFileTest, FirstRunImportsTheStructureListsThatExist) {
    // The SEGMENTLIBS line names the list's segment library and the blank line is skipped, so this
    // list imports exactly two entries.
    writeLib("MsgStructs/HL724structs.txt", "SEGMENTLIBS=\"HL7 2-4.mcf\"\r\nADT_A01=MSH,EVN,PID\r\n\r\nACK=MSH,MSA\r\n");
    writeLib("MsgStructs/hl723STRUCTS.txt", "ADT_A01=MSH,EVN,PID\r\n");  // found without case
    const QvSettingsFile file(root, root);
    ASSERT_TRUE(file.WriteDefaultSettings());
    TQVNSettings settings;
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    file.LoadProgramSettings(true, settings, libraries, lists);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    // The list keeps one position per known structure list: the two files found fill positions 1
    // and 3, and the other four stay empty names.
    EXPECT_EQ(QvText::fromCommaText(settings.StructStoreList), QStringList({"", "HL7 2.3", "", "HL7 2.4", "", ""}));
    EXPECT_EQ(settings.StructStoreDefault, "HL7 2.4");
    QStringList entries;
    // The entries are read back from the settings file itself, so the first-run import copied them
    // into it.
    settings.LoadMsgStructures(file.path(), "HL7 2.4", entries);
    EXPECT_EQ(entries, QStringList({"ADT_A01=MSH,EVN,PID", "ACK=MSH,MSA"}));
    // The segment library file does not exist, so its entry is its path in Lib/ followed by "="
    // and an empty identity.
    EXPECT_EQ(settings.ActiveSegmentLibs, QvText::commaText({root + "Lib/HL7 2-4.mcf="}));
    // Without the library the local default stays empty.
    EXPECT_EQ(settings.LocConformDefault, "");
    EXPECT_EQ(lists.HelpFolder, root + "HELP");
}

TEST_F(SettingsFileTest, ALaterStartImportsNothingAndKeepsWhatWasSaved) {
    const QvSettingsFile file(root, root);
    ASSERT_TRUE(file.WriteDefaultSettings());
    TQVNSettings settings;
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    file.LoadProgramSettings(false, settings, libraries, lists);
    EXPECT_EQ(settings.StructStoreList, "");  // the lists are read on the first run only
    EXPECT_EQ(settings.RegexLib, "");
    lists.MruList = {root + "a.qvn", root + "b.qvn"};
    lists.ConstantsList = {"Field Separator=|"};
    libraries.ActiveLibraryList = {root + "Lib/HL7 2-5.mcf=ID25"};
    // A zero MRUSize is written unchanged; only the object in memory is raised to 12 by the save.
    settings.MRUSize = 0;
    file.SaveProgramSettings(settings, libraries, lists);
    EXPECT_EQ(settings.MRUSize, 12);

    TQVNSettings read;
    QvActiveLibraries readLibraries;
    QvSettingsLists readLists;
    file.LoadProgramSettings(false, read, readLibraries, readLists);
    EXPECT_EQ(read.MRUSize, 0);  // the file gets 12 with the next save
    EXPECT_EQ(readLists.MruList, lists.MruList);
    // ConstantNames is derived on load from each constant's part before "=", upper-cased.
    EXPECT_EQ(readLists.ConstantNames, QStringList{"FIELD SEPARATOR"});
    // The library is not in the library folder: its line is dropped.
    EXPECT_TRUE(readLibraries.ActiveLibraryList.isEmpty());
}

// Two saves, the second with no constants; a load into a fresh list still finds the first save's
// entry.
TEST_F(SettingsFileTest, EmptyListsLeaveTheirStreamsAsTheyWere) {
    const QvSettingsFile file(root, root);
    ASSERT_TRUE(file.WriteDefaultSettings());
    TQVNSettings settings;
    settings.HomeDir = root;  // a new object names the test program's folder; its files stay out of it
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    lists.ConstantsList = {"A=1"};
    file.SaveProgramSettings(settings, libraries, lists);
    lists.ConstantsList.clear();
    file.SaveProgramSettings(settings, libraries, lists);
    QvSettingsLists read;
    file.LoadProgramSettings(false, settings, libraries, read);
    EXPECT_EQ(read.ConstantsList, QStringList{"A=1"});
}

TEST_F(SettingsFileTest, ASaveRemovesTheLeftoversOfTheFilesKilledSavesOnly) {
    const QvSettingsFile file(root, root);
    ASSERT_TRUE(file.WriteDefaultSettings());
    const QFileInfo info(file.path());
    // A temporary is the hidden name "." + file name + a suffix + ".tmp"; this one belongs to the
    // settings file, which no save holds.
    const QString leftover = u'.' + info.fileName() + QStringLiteral(".5d0e.tmp");
    const QString other = QStringLiteral(".a.qvn.5d0e.tmp");  // a profile's, whose save may still run
    for (const QString& name : {leftover, other}) {
        QFile f(info.dir().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TQVNSettings settings;
    settings.HomeDir = root;
    QvActiveLibraries libraries;
    file.SaveProgramSettings(settings, libraries, QvSettingsLists());
    EXPECT_FALSE(QFileInfo::exists(info.dir().filePath(leftover)));
    EXPECT_TRUE(QFileInfo::exists(info.dir().filePath(other)));
}

TEST_F(SettingsFileTest, ATemporaryThatALiveSaveHoldsStaysUntilTheSaveEnds) {
    const QvSettingsFile file(root, root);
    ASSERT_TRUE(file.WriteDefaultSettings());
    const QFileInfo info(file.path());
    // The settings file itself has no leading dot, so this pattern lists only its temporaries,
    // sorted by name.
    const auto temporaries = [&] {
        return info.dir().entryList({u'.' + info.fileName() + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    TQVNSettings settings;
    settings.HomeDir = root;
    QvActiveLibraries libraries;
    // The helper process starts a save of the settings file, keeps its temporary open and prints
    // that temporary's name; an empty line means it failed, and its error output is shown.
    WriterProcess writer({QStringLiteral("hold"), file.path()});
    const QString held = writer.readLine();
    ASSERT_FALSE(held.isEmpty()) << writer.errors().toStdString();
    file.SaveProgramSettings(settings, libraries, QvSettingsLists());
    // While another process holds it, the save leaves that temporary in place and leaves no
    // temporary of its own.
    EXPECT_EQ(temporaries(), QStringList{held});
    writer.kill();
    file.SaveProgramSettings(settings, libraries, QvSettingsLists());
    EXPECT_EQ(temporaries(), QStringList());
}

TEST_F(SettingsFileTest, DefaultLibraryMapReadsBackThroughTheVersionLookup) {
    TQVNSettings settings;
    settings.LibDir = root + "Lib/";
    // An empty VerLibAssoc is filled with the default version-to-library map; 2.3.1 resolves to
    // "HL7 2-3-1.mcf" in LibDir with an empty identity, since that file is absent.
    QvSettingsFile::DefaultLibraryMap(settings);
    QStringList libs;
    ASSERT_TRUE(settings.AddVersionLibraries(libs, "2.3.1"));
    EXPECT_EQ(libs, QStringList{root + "Lib/HL7 2-3-1.mcf="});
    const QString before = settings.VerLibAssoc;
    settings.VerLibAssoc = "2.5=\"Mine.mcf\"";
    QvSettingsFile::DefaultLibraryMap(settings);  // only an empty map is filled
    EXPECT_EQ(settings.VerLibAssoc, "2.5=\"Mine.mcf\"");
    EXPECT_NE(before, settings.VerLibAssoc);
}

// A table copy is named after the master's title plus "Copy", a number and ".tmp"; the master
// counts as changed only when a named copy's title differs, and an empty name means no copy.
TEST_F(SettingsFileTest, MasterTableChangeIsSeenByTheCopysName) {
    TQVNSettings settings;
    settings.HL7Table = root + "Lib/HL7TableFile25.qvt";
    EXPECT_FALSE(QvSettingsFile::MasterTableChanged(settings, ""));
    EXPECT_FALSE(QvSettingsFile::MasterTableChanged(settings, root + "Lib/HL7TableFile25Copy3.tmp"));
    EXPECT_TRUE(QvSettingsFile::MasterTableChanged(settings, root + "Lib/HL7TableFile24Copy0.tmp"));
    settings.HL7Table = "/data/v2.6/Local.Tables.qvt";  // points in folder and title
    // The copy's title "Local.Tables" still matches: the dots in the folder and in the title are
    // not taken for the extension.
    EXPECT_FALSE(QvSettingsFile::MasterTableChanged(settings, root + "Lib/Local.TablesCopy0.tmp"));
}

TEST_F(SettingsFileTest, LibraryEntryWithoutIdentity) {
    writeLib("Plain.mcf", "not a compound file");
    // A file that is not a compound file and a file that does not exist both give the path with
    // "=" and an empty identity.
    EXPECT_EQ(QvSettingsFile::LibraryEntryWithId(root + "Lib/Plain.mcf"), root + "Lib/Plain.mcf=");
    EXPECT_EQ(QvSettingsFile::LibraryEntryWithId(root + "Lib/None.mcf"), root + "Lib/None.mcf=");
}

// The unreadable file is reported once, and the load still leaves the folder defaults under the
// root.
TEST_F(SettingsFileTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheReadDefaults) {
    const QvSettingsFile file(root, root);
    QFile junk(file.path());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    TQVNSettings settings;
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    file.LoadProgramSettings(false, settings, libraries, lists);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().first().contains("is not a structured storage file")) << prompter.messages().first().toStdString();
    EXPECT_EQ(settings.ProjectDir, root + "Projects/");
    EXPECT_EQ(settings.LibDir, root + "Lib/");
    EXPECT_TRUE(lists.MruList.isEmpty());
}
