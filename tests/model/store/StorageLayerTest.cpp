/*
 * Checks the structured storage layer. Covered are lists and strings kept in streams, the fixed
 * messages for failed opens and creations, quiet variants that show nothing, refused names, object
 * streams, copying and listing, compaction with a backup, and read-only opening. A round trip of
 * thousands of streams is checked against the olefile reader run in Python. An open storage file
 * is held exclusively, so several tests drop references before the same path is opened again.
 */
#include "model/store/StorageLayer.h"

#include "model/store/Checksums.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "tests/PythonScript.h"
#include "tests/StorageTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A missing file reads as empty here, unlike in the shell operation tests.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StorageLayerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QString path(const QString& name = QStringLiteral("p.qvn")) const { return dir.filePath(name); }
};

}  // namespace

// Shows that saving a list drops its empty lines and ends each kept line with CR LF, and how
// loading splits and decodes a stream.
TEST_F(StorageLayerTest, SavedListDropsEmptyLinesAndEndsEachWithCrLf) {
    QvStorageRef root = CreateStorageFile(path());
    QStringList list{"A", "", "B"};
    SaveListToStream(root, QStringLiteral("L"), list);
    // The list is passed by reference, and the saved version replaces the caller's.
    EXPECT_EQ(list, QStringList({"A", "B"}));  // the caller's list loses its empty lines too
    EXPECT_EQ(streamBytes(root, QStringLiteral("L")), QByteArray("A\r\nB\r\n"));

    QStringList back{"keep"};
    // A missing stream leaves the list as it was and shows nothing.
    LoadListFromStream(root, QStringLiteral("missing"), back);
    EXPECT_EQ(back, QStringList{"keep"});
    EXPECT_TRUE(prompter.events().isEmpty());

    CreateStream(root, QStringLiteral("Mixed"))->write("x\r\ny\n\nz\r\xE9");
    LoadListFromStream(root, QStringLiteral("Mixed"), back);
    // Loading replaces the list rather than appending to it. It splits on CR LF, LF and a lone CR,
    // and drops empty lines. A lone 0xE9 byte comes back as U+00E9.
    EXPECT_EQ(back, QStringList({"x", "y", "z", QStringLiteral("\u00E9")}));
}

TEST_F(StorageLayerTest, OpenFailuresShowTheirFixedTexts) {
    const QString missing = path(QStringLiteral("nothere.qvn"));
    EXPECT_FALSE(OpenStorageFile(missing));
    QFile text(path(QStringLiteral("text.qvn")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a compound file\r\n");
    text.close();
    // A missing file and a non-storage file get the same text: the path followed by " is not a
    // structured storage file."
    EXPECT_FALSE(OpenStorageFile(text.fileName()));
    QvStorageRef quiet;
    EXPECT_FALSE(OpenStorageFileQuiet(text.fileName(), quiet));
    EXPECT_FALSE(IsStorageFile(missing));
    // Only two messages: the quiet open and IsStorageFile add none.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.messages().at(0), missing + QStringLiteral(" is not a structured storage file."));
    EXPECT_EQ(prompter.messages().at(1), text.fileName() + QStringLiteral(" is not a structured storage file."));

    QvStorageRef root = CreateStorageFile(path());
    prompter.clear();
    EXPECT_FALSE(OpenSubStorage(root, QStringLiteral("Nodes")));
    // A missing stream throws, and it also shows a message before it does.
    EXPECT_THROW(OpenStream(root, QStringLiteral("Tree")), QvStorageError);
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Storage File Open Error: ")));
    EXPECT_TRUE(prompter.messages().at(1).startsWith(QStringLiteral("Storage File Open Error: ")));
    // The file is held exclusively, so this reference must be dropped before the path can be
    // opened again.
    root.reset();
    prompter.clear();
    QvStorageRef again = OpenStorageFile(path());
    EXPECT_TRUE(again);
    // A second open while again is alive fails with an open error. A create over the same path
    // then fails with a creation error.
    EXPECT_FALSE(OpenStorageFile(path()));  // open already: exclusive
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Message File Open Error: ")));
    EXPECT_FALSE(CreateStorageFile(path()));
    EXPECT_TRUE(prompter.messages().at(1).startsWith(QStringLiteral("Message File Creation Error: ")));
}

// Every failing call here shows nothing: a missing name, an empty name, a null storage, an
// over-long name, and deleting a missing element. The last call shows the storage still works.
TEST_F(StorageLayerTest, QuietOperationsShowNothing) {
    QvStorageRef root = CreateStorageFile(path());
    QvStorageRef sub;
    TOleStreamPtr stream;
    EXPECT_FALSE(OpenSubStorageQuiet(root, QStringLiteral("x"), sub));
    EXPECT_FALSE(OpenSubStorageQuiet(root, QString(), sub));
    EXPECT_FALSE(OpenSubStorageQuiet(QvStorageRef(), QStringLiteral("x"), sub));
    EXPECT_FALSE(TryOpenSubStorage(root, QStringLiteral("x"), sub));
    EXPECT_FALSE(OpenStreamQuiet(root, QStringLiteral("x"), stream));
    EXPECT_FALSE(StreamExists(root, QStringLiteral("x")));
    EXPECT_FALSE(CreateSubStorageQuiet(root, QString(40, u'n'), sub));
    DeleteStorageElement(root, QStringLiteral("x"));
    EXPECT_TRUE(prompter.events().isEmpty());
    EXPECT_TRUE(CreateSubStorageQuiet(root, QStringLiteral("x"), sub));
}

TEST_F(StorageLayerTest, OverlongOrForbiddenNamesAreRefusedWithAClearError) {
    QvStorageRef root = CreateStorageFile(path());
    QStringList list{"a"};
    // A 32-character stream name both throws and shows a message that names it.
    EXPECT_THROW(SaveListToStream(root, QString(32, u'n'), list), QvStorageError);
    EXPECT_FALSE(CreateSubStorage(root, QStringLiteral("a:b")));
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Storage Stream Create Error: ")));
    EXPECT_TRUE(prompter.messages().at(0).contains(QString(32, u'n')));
    EXPECT_TRUE(prompter.messages().at(1).startsWith(QStringLiteral("Message File Storage Create Error: ")));
    // Neither refused name left an element behind.
    EXPECT_TRUE(EnumStorageElements(root).isEmpty());
}

// Shows how strings are written to streams and read back.
TEST_F(StorageLayerTest, StringStreamsUseTheFilerForms) {
    QvStorageRef root = CreateStorageFile(path());
    const QString guid = QStringLiteral("{0F4A1D2C-3B5E-4F60-8A7B-9C0D1E2F3A4B}");
    const QString longText(300, u'x');
    const QString accented = QStringLiteral("caf\u00E9");
    WriteStreamString(root, QStringLiteral("LibID"), guid);
    WriteStreamString(root, QStringLiteral("Long"), longText);
    WriteStreamString(root, QStringLiteral("Utf"), accented);
    // A 38-character GUID is stored as two header bytes followed by its Latin-1 text.
    EXPECT_EQ(streamBytes(root, QStringLiteral("LibID")), QByteArray("\x06\x26") + guid.toLatin1());
    // A 300-character text gets a five-byte header; only that header is checked.
    EXPECT_EQ(streamBytes(root, QStringLiteral("Long")).left(5), QByteArray("\x0C\x2C\x01\x00\x00", 5));
    // "café" takes ten bytes: a five-byte header, then five UTF-8 bytes, since "é" takes two.
    EXPECT_EQ(streamBytes(root, QStringLiteral("Utf")), QByteArray("\x14\x05\x00\x00\x00" "caf\xC3\xA9", 10));
    EXPECT_EQ(ReadStreamString(root, QStringLiteral("LibID")), guid);
    EXPECT_EQ(ReadStreamString(root, QStringLiteral("Long")), longText);
    EXPECT_EQ(ReadStreamString(root, QStringLiteral("Utf")), accented);
    EXPECT_EQ(ReadStreamString(root, QStringLiteral("missing")), QString());
    // Overwritten from its start, not shortened: the reader still finds the shorter text.
    WriteStreamString(root, QStringLiteral("Long"), QStringLiteral("ab"));
    // The stream keeps the 305 bytes the 300-character text left: the shorter text is written from
    // the start. The reader relies on the header's length, so it still returns "ab".
    EXPECT_EQ(streamBytes(root, QStringLiteral("Long")).size(), 305);
    EXPECT_EQ(ReadStreamString(root, QStringLiteral("Long")), QStringLiteral("ab"));
}

TEST_F(StorageLayerTest, WriteObjectStreamByKind) {
    QvStorageRef root = CreateStorageFile(path());
    // A null object writes an empty stream and returns "0", the checksum of no bytes.
    EXPECT_EQ(WriteObjectStream(root, static_cast<const QvStreamObject*>(nullptr), QStringLiteral("Unknown")),
              QStringLiteral("0"));
    EXPECT_EQ(streamBytes(root, QStringLiteral("Unknown")), QByteArray());

    const QStringList withEmpty{"a", "", "b"};
    WriteObjectStream(root, withEmpty, QStringLiteral("List"));
    // Unlike SaveListToStream, this keeps empty lines.
    EXPECT_EQ(streamBytes(root, QStringLiteral("List")), QByteArray("a\r\n\r\nb\r\n"));  // empty lines kept here

    QvTree tree;
    QvTreeNode* msh = tree.addChild(nullptr, QStringLiteral("MSH"));
    tree.addChild(msh, QStringLiteral("MSH.1"));
    // A tree is written as an outline, one tab per level, and the call returns the checksum of the
    // stream written.
    const QString crc = WriteObjectStream(root, tree, QStringLiteral("Tree"));
    EXPECT_EQ(streamBytes(root, QStringLiteral("Tree")), QByteArray("MSH\r\n\tMSH.1\r\n"));
    EXPECT_EQ(crc, StreamChecksum(OpenStream(root, QStringLiteral("Tree")).get()));
    // A bad name throws without showing anything, as the next check confirms.
    EXPECT_THROW(WriteObjectStream(root, tree, QStringLiteral("bad!name")), QvStorageError);
    EXPECT_TRUE(prompter.events().isEmpty());  // raised without a message
}

TEST_F(StorageLayerTest, CopyFilesAndListSubStorages) {
    {
        // The block closes the file before the copy opens it, since opens are exclusive.
        QvStorageRef root = CreateStorageFile(path());
        CreateSubStorage(root, QStringLiteral("Nodes"));
        CreateSubStorage(root, QStringLiteral("CNodes"));
        QStringList list{"x=1"};
        SaveListToStream(root, QStringLiteral("MsgStats"), list);
    }
    QvStorageRef copy = CopyStorageFile(path(), path(QStringLiteral("copy.qvn")));
    ASSERT_TRUE(copy);
    // The lambda drops its reference before the comparison ends, so the original is not left open.
    EXPECT_EQ(StorageChecksum(copy), [&] {
        QvStorageRef original = OpenStorageFile(path());
        return StorageChecksum(original);
    }());
    copy.reset();
    QStringList subs{"earlier"};
    // Sub-storage names are appended after what the list already holds. Streams are left out, and
    // Nodes (5 characters) comes before CNodes (6).
    ListSubStorages(path(QStringLiteral("copy.qvn")), subs);
    EXPECT_EQ(subs, QStringList({"earlier", "Nodes", "CNodes"}));

    // A failed copy leaves no file at the destination.
    EXPECT_FALSE(CopyStorageFile(path(QStringLiteral("none.qvn")), path(QStringLiteral("new.qvn"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.qvn"))));  // nothing created
}

// Shows that compaction keeps a file's contents and modification time and leaves the old bytes as
// a backup.
TEST_F(StorageLayerTest, CompactKeepsContentTimeAndABackup) {
    QByteArray big(200000, 'q');
    {
        QvStorageRef root = CreateStorageFile(path());
        CreateStream(root, QStringLiteral("Keep"))->write("keep");
        CreateStream(root, QStringLiteral("Big"))->write(big);
    }
    {
        // Deleting the 200000-byte stream leaves dead space for compaction to reclaim.
        QvStorageRef root = OpenStorageFile(path());
        DeleteStorageElement(root, QStringLiteral("Big"));
    }
    const QByteArray before = fileBytes(path());
    const QString sum = [&] {
        QvStorageRef r = OpenStorageFile(path());
        return StorageChecksum(r);
    }();
    // Both times are set to a fixed past value, so the later check proves that compaction restores
    // the modification time rather than leaving the current one.
    const struct timespec old[2] = {{1200000000, 0}, {1200000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), old, 0), 0);
    // A stale backup from an earlier compaction is replaced, not left behind.
    QFile stale(path(QStringLiteral("p.~qvn")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    ASSERT_TRUE(CompactStorageFile(path(), false));
    // The backup replaces the stale one and matches the file byte for byte from before compaction.
    // No ".$$$" work file is left.
    EXPECT_EQ(fileBytes(path(QStringLiteral("p.~qvn"))), before);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("p.$$$"))));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    QvStorageRef root = OpenStorageFile(path());
    EXPECT_EQ(StorageChecksum(root), sum);
    EXPECT_EQ(streamBytes(root, QStringLiteral("Keep")), QByteArray("keep"));
    // The backup name puts "~" before the extension.
    EXPECT_EQ(QvStorageLayer::compactBackupPath(QStringLiteral("/d/lib.mcf")), QStringLiteral("/d/lib.~mcf"));
}

TEST_F(StorageLayerTest, CompactOfAnUnreadableFileLeavesItAlone) {
    QFile text(path(QStringLiteral("t.qvn")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain");
    text.close();
    // The failure leaves the file unchanged. It makes no backup or work file, so the folder still
    // holds one file, and it shows one message.
    EXPECT_FALSE(CompactStorageFile(text.fileName(), false));
    EXPECT_EQ(fileBytes(text.fileName()), QByteArray("plain"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(StorageLayerTest, ReadOnlyFileOpensQuietlyForReadingOnly) {
    {
        QvStorageRef root = CreateStorageFile(path());
        CreateStream(root, QStringLiteral("S"))->write("s");
    }
    // With write permission removed, only a read-only open can succeed.
    ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0444), 0);
    QvStorageRef root;
    ASSERT_TRUE(OpenStorageFileQuiet(path(), root));
    EXPECT_TRUE(root->isReadOnly());
    EXPECT_EQ(streamBytes(root, QStringLiteral("S")), QByteArray("s"));
    // Creating a stream in a read-only storage fails and shows an open error.
    EXPECT_FALSE(CreateStream(root, QStringLiteral("T")));
    EXPECT_TRUE(prompter.messages().value(0).startsWith(QStringLiteral("Storage File Open Error: ")));
}

// Thousands of streams in one storage, checked against an independent reader.
TEST_F(StorageLayerTest, ManyStreamsRoundTripAndAnotherReaderAgrees) {
    // Stream names are the numbers 0 to 4999, each holding i*31 and CR LF, next to a sub-storage
    // "Inner".
    constexpr int kStreams = 5000;
    QString expectedSum;
    {
        QvStorageRef root = CreateStorageFile(path());
        QvStorageRef nodes = CreateSubStorage(root, QStringLiteral("Nodes"));
        QvStorageRef inner = CreateSubStorage(nodes, QStringLiteral("Inner"));
        CreateStream(inner, QStringLiteral("deep"))->write("deep");
        for (int i = 0; i < kStreams; ++i)
            CreateStream(nodes, QString::number(i))->write(QByteArray::number(i * 31) + "\r\n");
        // Both sub-storages are dropped before summing, since open elements are skipped by
        // StorageChecksum.
        nodes.reset();
        inner.reset();
        expectedSum = StorageChecksum(root);
    }
    QvStorageRef root = OpenStorageFile(path());
    QvStorageRef nodes = OpenSubStorage(root, QStringLiteral("Nodes"));
    const QList<QvElementStat> elements = EnumStorageElements(nodes);
    // 5001 elements: the 5000 streams plus Inner. Every numeric name has at most four characters,
    // so with shorter names first all of them come before the five-character "Inner".
    ASSERT_EQ(elements.size(), kStreams + 1);
    for (int i = 0; i < kStreams; ++i)  // "0", "1", ..., "10": numeric order
        ASSERT_EQ(elements.at(i).name, QString::number(i));
    EXPECT_EQ(elements.last().name, QStringLiteral("Inner"));
    // Stream 4321 holds 133951 (4321*31) and CR LF.
    EXPECT_EQ(streamBytes(nodes, QStringLiteral("4321")), QByteArray::number(4321 * 31) + "\r\n");
    nodes.reset();
    EXPECT_EQ(StorageChecksum(root), expectedSum);
    root.reset();

    // Run by an independent reader: listdir with storages=False lists streams at every depth, so
    // it counts the 5000 streams plus Nodes/Inner/deep.
    const QString script = QStringLiteral(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "names=[e for e in o.listdir(streams=True, storages=False)]\n"
        "print(len(names))\n"
        "print(o.openstream('Nodes/4321').read().decode().strip())\n"
        "print(o.openstream('Nodes/Inner/deep').read().decode())\n");
    // The storage path is passed as the script's first argument.
    const PythonRun python = runPython(script, {path()});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    const QStringList out = python.out.split(u'\n');
    EXPECT_EQ(out.value(0), QString::number(kStreams + 1));
    // strip() removes the CR LF, leaving 133951.
    EXPECT_EQ(out.value(1), QString::number(4321 * 31));
    EXPECT_EQ(out.value(2), QStringLiteral("deep"));
}
