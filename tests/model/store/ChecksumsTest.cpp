/*
 * Checks the checksum routines against fixed values. A stream's checksum is eight upper-case hex
 * digits, or the one-character text "0" for an empty stream or a null device. A storage's checksum
 * folds the checksum texts of its elements in enumeration order and skips any element that is open
 * elsewhere. The fixture gives each test a new storage file in a temporary folder and routes
 * prompts to a recording prompter, so tests can also assert that nothing was shown.
 */
#include "model/store/Checksums.h"

#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Member order matters: dir is declared before root, so the folder exists when the file is
// created, and prompter comes before scope, which points at it. Destruction runs in reverse, so
// root goes before dir.
class ChecksumsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QvStorageRef root = CreateStorageFile(dir.filePath(QStringLiteral("c.qvn")));

    // The stream CreateStream returns is a temporary dropped at the end of the statement. Because
    // of that, later checksums can open the element; a stream still held is skipped, as the test
    // below shows.
    void putStream(const QvStorageRef& storage, const QString& name, const QByteArray& bytes) {
        CreateStream(storage, name)->write(bytes);
    }
};

}  // namespace

TEST(Crc32, KnownValues) {
    QByteArray abc("abc");
    QBuffer buffer(&abc);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // StreamChecksum reads from the start whatever the current position is, and leaves the device
    // at its end, as the next check shows.
    buffer.seek(2);  // the position before does not matter
    EXPECT_EQ(StreamChecksum(&buffer), QStringLiteral("CA6598D0"));
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(StringCrc32(QStringLiteral("abc")), 0xCADBBE3Du);
    EXPECT_EQ(StringCrc32(QString()), 0xFFFFFFFFu);
    QByteArray empty;
    QBuffer emptyBuffer(&empty);
    emptyBuffer.open(QIODevice::ReadOnly);
    // An empty stream gives "0", not "00000000". The short form sets a stream sum apart from a
    // folded storage sum, which is always padded to eight digits.
    EXPECT_EQ(StreamChecksum(&emptyBuffer), QStringLiteral("0"));
    EXPECT_EQ(StreamChecksum(nullptr), QStringLiteral("0"));
    quint32 v = 0x1234;
    // A length of zero means no bytes are read, so the running value is left exactly as it was.
    UpdateCrc32("x", 0, v);
    EXPECT_EQ(v, 0x1234u);
    // crc32Text always pads to eight digits: 0xAB becomes "000000AB".
    EXPECT_EQ(QvChecksums::crc32Text(0xAB), QStringLiteral("000000AB"));
}

// An empty storage folds nothing and gives "00000000". A null reference gives "FFFFFFFF", so it
// can't be mistaken for an empty storage.
TEST_F(ChecksumsTest, StorageChecksumFoldsElementTexts) {
    EXPECT_EQ(StorageChecksum(root), QStringLiteral("00000000"));
    EXPECT_EQ(StorageChecksum(QvStorageRef()), QStringLiteral("FFFFFFFF"));
    putStream(root, QStringLiteral("abc"), "abc");
    EXPECT_EQ(StorageChecksum(root), QStringLiteral("EB1BD12B"));

    auto only = CreateSubStorage(root, QStringLiteral("E"));
    putStream(only, QStringLiteral("empty"), QByteArray());
    EXPECT_EQ(StorageChecksum(only), QStringLiteral("26D930AC"));  // the text "0"
}

// Shows that an element which cannot be opened contributes nothing to the sum, whether it is a
// held stream or a sub-storage that is itself open.
TEST_F(ChecksumsTest, ElementsThatCannotBeOpenedAddNothing) {
    putStream(root, QStringLiteral("abc"), "abc");
    putStream(CreateSubStorage(root, QStringLiteral("Sub")), QStringLiteral("x"), "x");
    const QString whole = StorageChecksum(root);
    // Sub adds its own sum to the fold, so the whole differs from the sum of "abc" alone.
    EXPECT_NE(whole, QStringLiteral("EB1BD12B"));
    auto sub = OpenSubStorage(root, QStringLiteral("Sub"));
    auto held = OpenStream(sub, QStringLiteral("x"));  // held open: skipped by the sum of Sub
    EXPECT_EQ(StorageChecksum(sub), QStringLiteral("00000000"));
    // Sub itself is open here, so the root's sum skips it and equals that of "abc" alone.
    EXPECT_EQ(StorageChecksum(root), QStringLiteral("EB1BD12B"));
    // The stream is released before its storage. Once both are gone, the root folds Sub again and
    // its sum returns to the earlier whole.
    held.reset();
    sub.reset();
    EXPECT_EQ(StorageChecksum(root), whole);
}

// Checksums counted from bytes already read agree with those the stream and storage routines count.
TEST_F(ChecksumsTest, ChecksumsOfBytesAndOfElementTextsAgreeWithTheStorageRoutines) {
    // These sums work on bytes already in memory, and their results match those for streams and
    // storages: "0" for no bytes and "00000000" for an empty fold.
    EXPECT_EQ(QvChecksums::bytesChecksum("abc"), QStringLiteral("CA6598D0"));
    EXPECT_EQ(QvChecksums::bytesChecksum(QByteArray()), QStringLiteral("0"));
    EXPECT_EQ(QvChecksums::foldedChecksum({}), QStringLiteral("00000000"));
    putStream(root, QStringLiteral("abc"), "abc");
    putStream(root, QStringLiteral("empty"), QByteArray());
    const QString abc = QvChecksums::bytesChecksum("abc");
    const QString empty = QvChecksums::bytesChecksum(QByteArray());
    // The fold depends on order, so the texts must be given in the storage's enumeration order;
    // the reversed list on the next line gives a different sum.
    EXPECT_EQ(QvChecksums::foldedChecksum({abc, empty}), StorageChecksum(root));  // "abc" enumerates first
    EXPECT_NE(QvChecksums::foldedChecksum({empty, abc}), StorageChecksum(root));
}

TEST_F(ChecksumsTest, FillStorageChecksumTreeMirrorsTheStorage) {
    putStream(root, QStringLiteral("abc"), "abc");
    {
        // The inner block releases sub before the root is summed; an open Nodes would otherwise be
        // skipped.
        auto sub = CreateSubStorage(root, QStringLiteral("Nodes"));
        putStream(sub, QStringLiteral("0"), QByteArray());
    }
    QvTree tree;
    QvTreeNode* top = tree.addChild(nullptr, QStringLiteral("Overall"));
    // Each element becomes a child "name=sum" under top, and a sub-storage gets its own children.
    // The return value is the same folded sum that StorageChecksum gives.
    const QString sum = FillStorageChecksumTree(root, tree, top);
    EXPECT_EQ(sum, StorageChecksum(root));
    EXPECT_EQ(tree.outlineLines(),
              QStringList({"Overall", "\tabc=CA6598D0", "\tNodes=26D930AC", "\t\t0=0"}));
}

// A present stream gives "name=sum" and an empty storage "name=00000000". A missing stream or
// storage gives "name=" with nothing after it, and it raises no prompt.
TEST_F(ChecksumsTest, InventoryLinesForPresentAndMissingParts) {
    putStream(root, QStringLiteral("MsgStats"), "abc");
    CreateSubStorage(root, QStringLiteral("Nodes"));
    QStringList lines;
    AddStreamChecksumLine(root, QStringLiteral("MsgStats"), lines);
    AddStreamChecksumLine(root, QStringLiteral("Tree"), lines);
    AddStorageChecksumLine(root, QStringLiteral("Nodes"), lines);
    AddStorageChecksumLine(root, QStringLiteral("Diagrams"), lines);
    EXPECT_EQ(lines, QStringList({"MsgStats=CA6598D0", "Tree=", "Nodes=00000000", "Diagrams="}));
    EXPECT_TRUE(prompter.events().isEmpty());
}

TEST_F(ChecksumsTest, SaveListWithCrcMatchesStreamChecksum) {
    QStringList list{"a=1", "b=2"};
    const QString crc = SaveListToStreamWithCrc(root, QStringLiteral("L"), list);
    auto s = OpenStream(root, QStringLiteral("L"));
    // The returned value equals the checksum of the stream as written; a non-empty list gives
    // eight digits.
    EXPECT_EQ(crc, StreamChecksum(s.get()));
    EXPECT_EQ(crc.size(), 8);
}
