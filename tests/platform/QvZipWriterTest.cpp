// Zip archives as another reader sees them (python3's zipfile, unzip -t): names, contents, the
// names refused, symbolic links left out, and an archive that appears whole or not at all.
#include "platform/QvZipWriter.h"

#include "platform/QvError.h"
#include "tests/PythonScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each entry as name=hex of its bytes, sorted, and "bad:" the first damaged member, if any.
const char* kListEntries = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad is not None:
    print('bad:' + bad)
for n in sorted(z.namelist()):
    print(n + '=' + z.read(n).hex())
)";

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

class ZipWriterTest : public ::testing::Test {
public:
    // Every path the tests build comes from at(), so without a valid temporary folder nothing else
    // in the test means anything.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString& name) const { return dir.filePath(name); }
    // Parent folders are made first because opening a QFile for writing does not create them. A
    // failed ASSERT here returns only from put, not from the calling test.
    void put(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(at(name)).absolutePath());
        QFile file(at(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }
    // Output lines come out sorted by name, so tests can compare whole lists. A "bad:" line from
    // testzip comes first and makes any such comparison fail. An archive with no entries gives an
    // empty list because empty parts are skipped.
    static QStringList entries(const QString& archive) {
        const PythonRun run = runPython(QString::fromLatin1(kListEntries), {archive});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.split(u'\n', Qt::SkipEmptyParts);
    }
    // A missing or unreadable file gives an empty array, so callers check for emptiness
    // themselves.
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// An empty message from entryNameError means the name is accepted. Any non-empty message means it
// is refused, whatever the message says.
TEST(ZipEntryNames, RefusedNamesSayWhy) {
    const struct {
        const char* name;
        bool refused;
    } rows[] = {
        {"a.txt", false},         {"sub/a.txt", false},   {"a b.txt", false},  {"", true},
        {"../a.txt", true},       {"sub/../../a", true},  {"/etc/passwd", true}, {"a\\b.txt", true},
        {"sub//a.txt", true},     {"sub/", true},         {"a\tb", true},      {"a\x7f", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(!QvZipWriter::entryNameError(QString::fromLatin1(r.name)).isEmpty(), r.refused);
    }
}

TEST_F(ZipWriterTest, TreeModeStoresNestedRelativeEntries) {
    put("base/top.txt", "top");
    put("base/sub/inner.bin", QByteArray("\x00\x01\xff", 3));
    put("base/sub/deeper/x.txt", "x");
    QvZipWriter::writeTree(at("out.zip"), at("base"));
    // Python sorts the names, so "sub/..." comes before "top.txt". hex("x") gives "78", lowercase
    // like Python's hex(), so the strings match.
    EXPECT_EQ(entries(at("out.zip")), QStringList({"sub/deeper/x.txt=" + hex("x"), "sub/inner.bin=0001ff", "top.txt=" + hex("top")}));
    QProcess unzip;
    // unzip -t checks every member without extracting it, and exits with 0 only if all of them
    // pass. If unzip cannot be started, waitForFinished returns false and the assertion stops the
    // test.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), at("out.zip")});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST_F(ZipWriterTest, FlatModeStoresFileNamesAlone) {
    put("one/a.txt", "a");
    put("two/b.txt", "b");
    QvZipWriter::writeFlat(at("flat.zip"), {at("one/a.txt"), at("two/b.txt")});
    EXPECT_EQ(entries(at("flat.zip")), QStringList({"a.txt=" + hex("a"), "b.txt=" + hex("b")}));
}

// Each case must throw a QvError whose message contains its own folder path (for example
// dir/row0), and must leave no out.zip behind.
TEST_F(ZipWriterTest, AFileThatWouldNeedAnotherNameIsRefusedByName) {
    // Each row works in its own folder f and writes f/out.zip.
    const struct {
        const char* name;
        std::function<void(ZipWriterTest&, const QString& f)> write;
    } rows[] = {
        {"a backslash in a file name below the base",
         [](ZipWriterTest& t, const QString& f) {
             t.put(f + "/base/ok.txt", "ok");
             // A backslash is allowed in a file name on this filesystem, but it is refused as an
             // entry name.
             t.put(f + "/base/a\\b.txt", "x");
             QvZipWriter::writeTree(t.at(f + "/out.zip"), t.at(f + "/base"));
         }},
        {"two files of one name in flat mode",
         [](ZipWriterTest& t, const QString& f) {
             t.put(f + "/one/same.txt", "1");
             t.put(f + "/two/same.txt", "2");
             QvZipWriter::writeFlat(t.at(f + "/out.zip"), {t.at(f + "/one/same.txt"), t.at(f + "/two/same.txt")});
         }},
        {"a control character in a file name",
         [](ZipWriterTest& t, const QString& f) {
             t.put(f + "/ctl\x01.txt", "x");
             QvZipWriter::writeFlat(t.at(f + "/out.zip"), {t.at(f + "/ctl\x01.txt")});
         }},
    };
    int row = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The folders come out as row0, row1 and row2, so one row's out.zip cannot hide another
        // row's leftovers.
        const QString f = QStringLiteral("row%1").arg(row++);
        try {
            r.write(*this, f);
            // Reaching this line means the write returned without throwing.
            ADD_FAILURE() << "written";
        } catch (const QvError& e) {
            EXPECT_TRUE(e.message().contains(at(f))) << e.message().toStdString();
        }
        // This check runs whether or not the write threw.
        EXPECT_FALSE(QFile::exists(at(f + "/out.zip")));
    }
}

TEST_F(ZipWriterTest, SymbolicLinksAreNeitherFollowedNorStored) {
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    put("base/kept.txt", "kept");
    // One link points to a file outside base and the other to a folder outside it. Neither the
    // link nor anything behind it may appear in the archive.
    ASSERT_TRUE(QFile::link(secret.fileName(), at("base/link.txt")));
    ASSERT_TRUE(QFile::link(outside.path(), at("base/linkdir")));
    QvZipWriter::writeTree(at("out.zip"), at("base"));
    EXPECT_EQ(entries(at("out.zip")), QStringList({"kept.txt=" + hex("kept")}));
    // In flat mode the link is left out quietly rather than refused, because the call must return
    // for the next check to run.
    QvZipWriter::writeFlat(at("flat.zip"), {at("base/kept.txt"), at("base/link.txt")});
    EXPECT_EQ(entries(at("flat.zip")), QStringList({"kept.txt=" + hex("kept")}));
}

TEST_F(ZipWriterTest, AnExistingArchiveIsReplacedOnlyOnSuccess) {
    put("a.txt", "first");
    QvZipWriter::writeFlat(at("out.zip"), {at("a.txt")});
    const QByteArray before = bytes(at("out.zip"));
    ASSERT_FALSE(before.isEmpty());
    // missing.txt does not exist, so the write fails partway. The earlier archive must then still
    // have exactly the same bytes.
    EXPECT_THROW(QvZipWriter::writeFlat(at("out.zip"), {at("a.txt"), at("missing.txt")}), QvError);
    EXPECT_EQ(bytes(at("out.zip")), before);
    put("a.txt", "second");
    QvZipWriter::writeFlat(at("out.zip"), {at("a.txt")});
    EXPECT_EQ(entries(at("out.zip")), QStringList({"a.txt=" + hex("second")}));
}

TEST_F(ZipWriterTest, AnUnwritableTargetLeavesNothing) {
    put("a.txt", "a");
    put("plain", "a file where a folder should be");
    // The first target's parent is a plain file and the second's parent does not exist.
    EXPECT_THROW(QvZipWriter::writeFlat(at("plain/out.zip"), {at("a.txt")}), QvError);
    EXPECT_THROW(QvZipWriter::writeFlat(at("nofolder/out.zip"), {at("a.txt")}), QvError);
    // Hidden entries are listed too, so any leftover temporary file, or a nofolder folder created
    // along the way, would fail this check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"a.txt", "plain"}));
}

}  // namespace
