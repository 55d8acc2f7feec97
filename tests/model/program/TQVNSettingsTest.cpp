/*
 * Tests TQVNSettings, the program's stored options. A fresh object has set defaults. SaveToList
 * writes 75 "name=value" lines in a fixed order with fixed spellings. LoadFromList reads names
 * without regard to case, takes the first line for a duplicated name and adds a trailing slash to
 * folders. It falls back when the home folder or the temporary-file list is missing. The remaining
 * tests cover a round trip through a compound storage file and the helpers built on the settings:
 * table-link switches, version libraries, message-structure stores, the escaped-text check and the
 * highlight contrast colour.
 */
#include "model/program/TQVNSettings.h"

#include "model/text/QvDelimiterSet.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // The scope takes the prompter's address and is declared after it. It is therefore built after
    // the prompter and destroyed before it.
    QvPrompterScope scope{&prompter};
    TQVNSettings settings;

    // Loads lines as a "Props" stream would hold them; unless a line says otherwise the home
    // folder is the test folder and the temporary-file list an existing file in it, so that the
    // load writes nothing beside the test program.
    void load(QStringList lines) {
        // indexOfName returns a negative value when no line has that name, so only missing keys
        // are added. A test can still supply its own value.
        if (QvText::indexOfName(lines, QStringLiteral("HomeDir")) < 0)
            lines << QStringLiteral("HomeDir=") + dir.path();
        if (QvText::indexOfName(lines, QStringLiteral("TempFileFile")) < 0) {
            const QString list = dir.filePath(QStringLiteral("list.tmp"));
            // Opening for writing creates an empty file, and existence is all the load looks at. A
            // missing file makes the load create a new one, as a later test shows.
            QFile(list).open(QIODevice::WriteOnly);
            lines << QStringLiteral("TempFileFile=") + list;
        }
        settings.LoadFromList(lines);
    }
};

}  // namespace

TEST_F(SettingsTest, FreshObjectAndEmptyStreamDefaults) {
    EXPECT_TRUE(settings.IgnoreCardinalityRules);
    EXPECT_EQ(settings.HiliteColor, -1);
    EXPECT_EQ(settings.DefaultFldSep, QStringLiteral("|"));
    EXPECT_EQ(settings.DefEncodeChars, QStringLiteral("^~\\&"));
    EXPECT_EQ(settings.HomeDir, QvPaths::programDir());
    EXPECT_EQ(settings.GetXMLPathDelim(), QStringLiteral("."));
    // Even an empty stream keeps the constructor's defaults for keys it does not mention; MRUSize
    // is left at 0.
    load({});
    EXPECT_TRUE(settings.IgnoreCardinalityRules);
    EXPECT_EQ(settings.HiliteColor, -1);
    EXPECT_EQ(settings.MRUSize, 0);
    EXPECT_EQ(settings.DefaultFldSep, QStringLiteral("|"));
    EXPECT_FALSE(settings.ShowParseWarnings);
}

TEST_F(SettingsTest, SaveWritesEveryKeyInOrderWithItsExactSpelling) {
    QStringList lines;
    settings.SaveToList(lines);
    // These positions and spellings are what saved lists hold. Adding, removing, moving or
    // renaming a key shifts or breaks these checks.
    ASSERT_EQ(lines.size(), 75);
    EXPECT_EQ(lines.first(), QStringLiteral("ProjectDir="));
    EXPECT_EQ(lines.at(66), QStringLiteral("ProfileDiretory="));
    EXPECT_EQ(lines.at(60), QStringLiteral("SupresstxtScroll=0"));
    // Booleans are written as 0 or 1, and a fresh object has IgnoreCardinalityRules on.
    EXPECT_EQ(lines.at(23), QStringLiteral("IgnoreCardinalityRules=1"));
    EXPECT_EQ(lines.last(), QStringLiteral("AllowEmptyReps=0"));
}

TEST_F(SettingsTest, ReadRules) {
    load({QStringLiteral("ProjectDir=") + dir.path(), QStringLiteral("IgnoreCardinalityRules=0"),
          QStringLiteral("DefaultFldSep=#"), QStringLiteral("fontname=Serif"), QStringLiteral("FONTNAME=Other"),
          QStringLiteral("FontSize=big"), QStringLiteral("ShowParseWarnings=true"), QStringLiteral("AllowDTExpunge=1"),
          QStringLiteral("LibDir=/lib/x"), QStringLiteral("MRUSize= 7"), QStringLiteral("DocSetList=a,b")});
    EXPECT_EQ(settings.ProjectDir, dir.path() + u'/');
    EXPECT_FALSE(settings.IgnoreCardinalityRules);
    EXPECT_EQ(settings.DefaultFldSep, QStringLiteral("#"));
    EXPECT_EQ(settings.FontName, QStringLiteral("Serif"));  // without case, first line wins
    // A non-numeric FontSize quietly becomes 0. MRUSize and HiliteColor instead raise an error, as
    // the next test shows.
    EXPECT_EQ(settings.FontSize, 0);
    EXPECT_FALSE(settings.ShowParseWarnings);  // only "1" is true
    EXPECT_TRUE(settings.AllowDTExpunge);
    EXPECT_EQ(settings.LibDir, QStringLiteral("/lib/x/"));
    // The leading space before 7 is accepted.
    EXPECT_EQ(settings.MRUSize, 7);
    // The DocSetList key is read into DocSetListInUse, not into a field of the same name.
    EXPECT_EQ(settings.DocSetListInUse, QStringLiteral("a,b"));

    load({QStringLiteral("HomeDir=/no/such/folder")});
    // A HomeDir that does not exist is ignored, and the program folder is used instead.
    EXPECT_EQ(settings.HomeDir, QvPaths::programDir());
    QStringList saved;
    settings.ProjectDir = QStringLiteral("/p");
    load({QStringLiteral("ProjectDir=/p")});
    settings.SaveToList(saved);
    // Unlike HomeDir, ProjectDir is taken even though "/p" need not exist, and it still gains its
    // trailing slash before saving.
    EXPECT_EQ(saved.first(), QStringLiteral("ProjectDir=/p/"));
}

TEST_F(SettingsTest, BadNumberStopsTheLoadPartWay) {
    settings.LibDir = QStringLiteral("/old/");
    // Lines are applied in stream order until the first bad number. The fixture's HomeDir and
    // TempFileFile come after it and are not reached either.
    EXPECT_THROW(load({QStringLiteral("ProjectDir=/new"), QStringLiteral("MRUSize=many"), QStringLiteral("LibDir=/new")}),
                 QvFormatError);
    EXPECT_EQ(settings.ProjectDir, QStringLiteral("/new/"));  // read before the bad value
    EXPECT_EQ(settings.LibDir, QStringLiteral("/old/"));      // after it: kept
    try {
        load({QStringLiteral("HiliteColor=red")});
        FAIL();
    } catch (const QvFormatError& e) {
        // The error message quotes the offending text.
        EXPECT_TRUE(e.message().contains(QStringLiteral("'red' is not a valid integer value")));
    }
}

TEST_F(SettingsTest, RoundTripThroughACompoundFile) {
    settings.ProjectDir = dir.path() + QStringLiteral("/projects/");
    settings.MRUSize = 9;
    settings.HiliteColor = 0x00FF00;
    settings.FieldCompareParams = QvText::commaText({QStringLiteral("Usage"), QStringLiteral("Max Length")});
    settings.IgnoreCardinalityRules = false;
    settings.nbsp = QStringLiteral("&#160;");
    settings.TempFileFile = dir.filePath(QStringLiteral("list.tmp"));
    QFile(settings.TempFileFile).open(QIODevice::WriteOnly);  // exists: the load keeps it
    {
        // The block ends root's lifetime before the same file is opened again below.
        QvStorageRef root = CreateStorageFile(dir.filePath(QStringLiteral("QVNProps.qvp")));
        QStringList lines;
        settings.SaveToList(lines);
        SaveListToStream(root, QStringLiteral("Props"), lines);
    }
    TQVNSettings back;
    QvStorageRef root = OpenStorageFile(dir.filePath(QStringLiteral("QVNProps.qvp")));
    back.LoadFromStream(OpenStream(root, QStringLiteral("Props")).get());
    QStringList a, b;
    settings.HomeDir = back.HomeDir;  // the folder of this test program either way
    settings.SaveToList(a);
    back.SaveToList(b);
    // Comparing the full saved lists checks every key, including the comma text and the entity in
    // nbsp.
    EXPECT_EQ(a, b);
    EXPECT_EQ(QvText::fromCommaText(back.FieldCompareParams), QStringList({"Usage", "Max Length"}));
}

TEST_F(SettingsTest, MissingTempFileListFileIsMadeInTheHomeFolder) {
    load({QStringLiteral("TempFileFile=") + dir.filePath(QStringLiteral("gone.tmp")),
          QStringLiteral("TempFileList=\"a=/x y\",b=/z")});
    // The replacement file is named in the home folder with a "QVNtmplist" prefix, not at the
    // missing path.
    EXPECT_TRUE(settings.TempFileFile.startsWith(dir.path() + QStringLiteral("/QVNtmplist")));
    QFile f(settings.TempFileFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each TempFileList item becomes one line ending in CR LF. The quoted item keeps its space and
    // loses its quotes.
    EXPECT_EQ(f.readAll(), QByteArray("a=/x y\r\nb=/z\r\n"));
}

TEST_F(SettingsTest, TableLinkSwitches) {
    settings.SetAutoLinkTblVals(true);
    // Turning on AutoLinkTblVals has no effect while AddTblValtoDT is off.
    EXPECT_FALSE(settings.AutoLinkTblVals);
    settings.SetAddTblValtoDT(true);
    settings.SetAutoLinkTblVals(true);
    EXPECT_TRUE(settings.AutoLinkTblVals);
    settings.SetAddTblValtoDT(false);
    // Turning AddTblValtoDT off also clears AutoLinkTblVals.
    EXPECT_FALSE(settings.AutoLinkTblVals);
}

TEST_F(SettingsTest, VersionLibraries) {
    settings.LibDir = QStringLiteral("/lib/");
    QStringList list{QStringLiteral("keep")};
    // With no VerLibAssoc set, no version matches.
    EXPECT_FALSE(settings.AddVersionLibraries(list, QStringLiteral("2.5")));
    // Each association is "version=files", where the files are themselves comma text and so get
    // quoted inside the outer list.
    settings.VerLibAssoc = QvText::commaText({QStringLiteral("2.4=HL7 2-4.mcf"),
                                               QStringLiteral("2.5=") + QvText::commaText({"HL7 2-5.mcf", "Local.mcf"})});
    EXPECT_FALSE(settings.AddVersionLibraries(list, QStringLiteral("2.3")));
    EXPECT_EQ(list, QStringList{QStringLiteral("keep")});
    EXPECT_TRUE(settings.AddVersionLibraries(list, QStringLiteral("2.5")));
    // A matched version appends LibDir plus each file name plus "=", after the entries already in
    // the list.
    EXPECT_EQ(list, QStringList({"keep", "/lib/HL7 2-5.mcf=", "/lib/Local.mcf="}));
}

TEST_F(SettingsTest, MessageStructureStores) {
    const QString path = dir.filePath(QStringLiteral("QVNProps.qvp"));
    {
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef stores = CreateSubStorage(root, QStringLiteral("MsgStructures"));
        QStringList lines{QStringLiteral("SEGMENTLIBS=\"HL7 2-5.mcf\",Local.mcf"), QStringLiteral("ADT_A01=ADT_A01"),
                          QStringLiteral("ORU_R01=ORU_R01=Observation")};
        SaveListToStream(stores, QStringLiteral("Mine"), lines);
    }
    settings.LibDir = QStringLiteral("/lib/");
    QStringList list{QStringLiteral("old")};
    // A store name with no stream leaves the list untouched.
    settings.LoadMsgStructures(path, QStringLiteral("Missing"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("old")});
    settings.LoadMsgStructures(path, QStringLiteral("Mine"), list);
    // Unlike AddVersionLibraries, a found store replaces the list. The SEGMENTLIBS line is not
    // copied into it.
    EXPECT_EQ(list, QStringList({"ADT_A01=ADT_A01", "ORU_R01=ORU_R01=Observation"}));
    // SEGMENTLIBS is turned into ActiveSegmentLibs entries built the same way as version
    // libraries: LibDir, then the name, then "=".
    EXPECT_EQ(QvText::fromCommaText(settings.ActiveSegmentLibs), QStringList({"/lib/HL7 2-5.mcf=", "/lib/Local.mcf="}));
}

TEST_F(SettingsTest, EscapedTextCheck) {
    QvDelimiterSet set;
    QvDelimiterScope delimiters(&set);
    // With an empty delimiter set, no text counts as escaped.
    EXPECT_FALSE(settings.IsEscapedText(QStringLiteral("\\F\\")));  // no delimiters loaded yet
    set = QvDelimiterSet::defaults();
    struct Case {
        const char* text;
        bool escaped;
    } cases[] = {
        {"plain", false},
        {"\\F\\\\S\\", true},
        {"a\\T\\b", true},
        {"a|\\F\\", false},
        {"\\Q\\", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settings.IsEscapedText(QString::fromLatin1(c.text)), c.escaped);
    }
}

TEST_F(SettingsTest, HiliteContrastColor) {
    settings.HiliteColor = 0x0000FF;  // red: inverted cyan, fully saturated, so darkened
    // The expected values pin how far the colour is darkened or lightened, so any change to that
    // step changes both results.
    EXPECT_EQ(settings.GetHiliteContrastColor(), 0xD7D700);
    settings.HiliteColor = 0xFFFFFF;  // white: inverted black, no saturation, so lightened
    EXPECT_EQ(settings.GetHiliteContrastColor(), 0x141414);
}
