/*
 * Tests of QvIniFile, which reads and writes INI text, and of QvPaths::findNoCase. Each test works
 * on "QVN.ini" in its own temporary folder and often checks the exact bytes on disk, with CRLF
 * line ends. Writes reach the file at once, except between beginUpdate and endUpdate. A QvIniFile
 * rereads the disk before it reads, so a second object on the same path sees the first one's
 * writes. Sections and keys match without case, and missing data reads as the given default.
 */
#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so tests can compare a missing file like any
    // other content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT inside a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class QvIniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("QVN.ini")); }
};

}  // namespace

TEST_F(QvIniFileTest, ValuesRoundTripThroughTheFile) {
    {
        QvIniFile ini(path());
        ini.writeString("fMain", "lblQVNVer.Caption", "0.1.0.0");
        ini.writeBool("fMain", "chkGenSes.Checked", true);
        ini.writeBool("fMain", "chkDisconnect.Checked", false);
        ini.writeInteger("fMain", "Width", 1024);
        // Both items contain '=' and '/', and they must still come back unchanged.
        ini.writeStringList("fMsgGenOpt\\vLOpts_Strings", {"Repetition Maximum=6", "Odds/100 of No value=50"});
    }
    QvIniFile again(path());
    EXPECT_EQ(again.readString("fMain", "lblQVNVer.Caption"), "0.1.0.0");
    EXPECT_TRUE(again.readBool("fMain", "chkGenSes.Checked", false));
    EXPECT_FALSE(again.readBool("fMain", "chkDisconnect.Checked", true));
    EXPECT_EQ(again.readInteger("fMain", "Width", 0), 1024);
    EXPECT_EQ(again.readStringList("fMsgGenOpt\\vLOpts_Strings"), QStringList({"Repetition Maximum=6", "Odds/100 of No value=50"}));
    // The list section reads as name=value lines too: "Count" first, then the items.
    EXPECT_EQ(again.readSection("fMsgGenOpt\\vLOpts_Strings"),
              QStringList({"Count=2", "Item0=Repetition Maximum=6", "Item1=Odds/100 of No value=50"}));
}

TEST_F(QvIniFileTest, FileTextKeepsSectionNamesAsWrittenAndBooleanWords) {
    {
        QvIniFile ini(path());
        ini.writeBool("fMsgGenOpt\\MGBO_Items", "Fixed Values from Profile", true);
        ini.writeBool("fMain", "chkMLLPtxt.Checked", false);
    }
    // Section names keep their case and backslash, booleans are written as TRUE or FALSE, and
    // sections are separated by an empty line.
    EXPECT_EQ(readAll(path()), QByteArray("[fMsgGenOpt\\MGBO_Items]\r\nFixed Values from Profile=TRUE\r\n\r\n"
                                          "[fMain]\r\nchkMLLPtxt.Checked=FALSE\r\n"));
}

TEST_F(QvIniFileTest, SectionsAndKeysAreFoundWithoutCase) {
    writeAll(path(), "[VJQ]\r\nParseDebug=T\r\n[fmsggenopt\\mgbo_items]\r\nA=Y\r\n");
    QvIniFile ini(path());
    EXPECT_TRUE(ini.sectionExists("vjq"));
    EXPECT_EQ(ini.readString("Vjq", "PARSEDEBUG"), "T");
    EXPECT_EQ(ini.readSection("fMsgGenOpt\\MGBO_Items"), QStringList({"A=Y"}));
    // The write finds the key without case and keeps "ParseDebug" as first written, replacing only
    // the value.
    ini.writeString("VJQ", "parsedebug", "F");  // replaces, keeping the key as first written
    EXPECT_EQ(ini.readSection("VJQ"), QStringList({"ParseDebug=F"}));
}

TEST_F(QvIniFileTest, BooleansReadTheirWordsAndFallBackOnAnythingElse) {
    struct Case {
        const char* stored;
        bool fallback;
        bool expected;
    };
    // The words TRUE, yes and Y read as true in any case, and FALSE, No and n as false. "1", "T"
    // and the empty value are not words, so each of them returns the fallback.
    const Case cases[] = {
        {"TRUE", false, true}, {"yes", false, true}, {"Y", false, true},   {"true", false, true},
        {"FALSE", true, false}, {"No", true, false}, {"n", true, false},
        {"1", false, false},   // digits are not boolean words here
        {"1", true, true},     {"T", false, false}, {"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A fresh object on the same path each round; the write replaces the previous round's
        // value of "k".
        QvIniFile ini(path());
        ini.writeString("S", "k", c.stored);
        EXPECT_EQ(ini.readBool("S", "k", c.fallback), c.expected);
    }
}

TEST_F(QvIniFileTest, MissingFileSectionAndKeyReadAsDefaults) {
    QvIniFile ini(path());
    EXPECT_FALSE(ini.sectionExists("HIDDEN"));
    EXPECT_TRUE(ini.readSection("HIDDEN").isEmpty());
    EXPECT_EQ(ini.readString("HIDDEN", "MINSTPROF", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("fMain", "Width", 7), 7);
    // Reading a missing file neither fails nor creates it.
    EXPECT_FALSE(QFile::exists(path()));  // reading creates nothing
}

TEST_F(QvIniFileTest, FirstOfTwoSectionsOrKeysWins) {
    // Two "k" keys in "[S]" and a second section "[s]" equal to it without case: reads take the
    // first of each.
    writeAll(path(), "[S]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n");
    QvIniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k"), "1");
    ini.writeString("S", "K", "9");
    // Only the first "k" changes, from 1 to 9. "k=2" and "[s]" are kept, and the rewrite puts an
    // empty line before "[s]".
    EXPECT_EQ(readAll(path()), QByteArray("[S]\r\nk=9\r\nk=2\r\n\r\n[s]\r\nk=3\r\n"));
}

TEST_F(QvIniFileTest, CommentsAndBlankLinesSurviveAWrite) {
    writeAll(path(), "; edited by hand\r\n[HIDDEN]\r\n; on for the lab\r\nMINSTPROF=Y\r\n\r\n[VJQ]\r\nX=T\r\n");
    QvIniFile ini(path());
    ini.writeString("VJQ", "Y", "T");
    // Comment lines and the empty line survive, and the new key "Y" goes to the end of its
    // section.
    EXPECT_EQ(readAll(path()), QByteArray("; edited by hand\r\n[HIDDEN]\r\n; on for the lab\r\nMINSTPROF=Y\r\n\r\n[VJQ]\r\nX=T\r\nY=T\r\n"));
    // Comment lines are not returned as entries of the section.
    EXPECT_EQ(ini.readSection("HIDDEN"), QStringList({"MINSTPROF=Y"}));
}

TEST_F(QvIniFileTest, ChangesOnDiskAreReadBeforeTheNextRead) {
    QvIniFile first(path());
    QvIniFile second(path());
    first.writeString("fMain", "leSIP.Text", "127.0.0.1");
    // The second object sees the first one's write without being reopened, and the reverse holds
    // below.
    EXPECT_EQ(second.readString("fMain", "leSIP.Text"), "127.0.0.1");
    second.writeString("fMain", "leSPRT.Text", "2323");
    EXPECT_EQ(first.readString("fMain", "leSPRT.Text"), "2323");
    EXPECT_EQ(first.readString("fMain", "leSIP.Text"), "127.0.0.1");
}

TEST_F(QvIniFileTest, AnUpdateWritesOnceAtItsEnd) {
    QvIniFile ini(path());
    ini.beginUpdate();
    ini.writeString("fMain", "a", "1");
    ini.writeString("fMain", "b", "2");
    // Inside an update nothing reaches the disk; endUpdate writes both keys at once.
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(ini.readString("fMain", "a"), "1");  // pending changes are what reads see
    ini.endUpdate();
    EXPECT_EQ(QvIniFile(path()).readSection("fMain"), QStringList({"a=1", "b=2"}));
}

TEST_F(QvIniFileTest, EraseAndDelete) {
    QvIniFile ini(path());
    ini.writeString("A", "x", "1");
    ini.writeString("A", "y", "2");
    ini.writeString("B", "z", "3");
    // Key and section are found without case, so "a"/"X" deletes "x" from "A".
    ini.deleteKey("a", "X");
    ini.eraseSection("b");
    EXPECT_EQ(QvIniFile(path()).sections(), QStringList({"A"}));
    EXPECT_EQ(QvIniFile(path()).readSection("A"), QStringList({"y=2"}));
}

TEST_F(QvIniFileTest, AValueStaysOneLine) {
    QvIniFile ini(path());
    ini.writeString("S", "k", "two\r\nlines");
    ini.writeString("S", "next", "v");
    // The CRLF pair inside the value becomes a single space, so "two\r\nlines" reads back as "two
    // lines" and the following key stays separate.
    EXPECT_EQ(QvIniFile(path()).readSection("S"), QStringList({"k=two lines", "next=v"}));
}

TEST_F(QvIniFileTest, AWriteThatFailsNamesTheFile) {
    // The folder does not exist, so the write fails.
    QvIniFile ini(dir.filePath("missing-folder/QVN.ini"));
    try {
        ini.writeString("S", "k", "v");
        FAIL() << "no error";
    } catch (const QvIoError& e) {
        // The error message carries the file's path.
        EXPECT_TRUE(e.message().contains("missing-folder/QVN.ini")) << e.message().toStdString();
    }
}

TEST(QvPathsFindNoCase, ProgramDataIsFoundWithoutCase) {
    QTemporaryDir dir;
    const QString root = QvPaths::withTrailingSlash(dir.path());
    ASSERT_TRUE(QDir(root).mkpath("Lib/MsgStructs"));
    writeAll(root + "Lib/MsgStructs/HL725structs.txt", "x");
    // Each path part is matched without case against what exists on disk, and the result uses the
    // stored spelling.
    EXPECT_EQ(QvPaths::findNoCase(root, "lib/msgstructs/hl725STRUCTS.TXT"), root + "Lib/MsgStructs/HL725structs.txt");
    EXPECT_EQ(QvPaths::findNoCase(root, "Lib/MsgStructs/HL725structs.txt"), root + "Lib/MsgStructs/HL725structs.txt");
    // A trailing slash is kept in the result.
    EXPECT_EQ(QvPaths::findNoCase(root, "LIB/"), root + "Lib/");
    EXPECT_EQ(QvPaths::findNoCase(root, "Lib/none.txt"), root + "Lib/none.txt");  // nothing matches: as given
}
