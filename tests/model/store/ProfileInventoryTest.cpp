/*
 * Checks ProfileInventory and ProfileInventoryTree on small profile files. A recount gives one
 * "name=sum" line for each of thirteen fixed parts in a fixed order, with an empty sum for a
 * missing part, then an Overall line. Overall folds the root's element sums in enumeration order.
 * Without a recount, the list stored in StreamIDList is returned as it is. Failures beep, show a
 * fixed message and return nothing. The lock on the profile's path is free again afterwards, and
 * while another process holds it, the call waits for the given time before it fails.
 */
#include "model/store/ProfileInventory.h"

#include "tests/model/store/LockHolder.h"
#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These are the exact messages the prompter must record after the beep.
const QString kNotAProfile = QStringLiteral("File not a valid profile");
const QString kLocked = QStringLiteral("File currently locked by another process. Try later");

class ProfileInventoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QString profile = dir.filePath(QStringLiteral("p.qvn"));

    // A small profile: the stream MsgStats holding "abc" (CA6598D0) and the storage Nodes holding
    // one empty stream (26D930AC, the sum of the text "0"); every other part is missing.
    void makeProfile(const QStringList& storedList = {}) {
        QvStorageRef root = CreateStorageFile(profile);
        ASSERT_TRUE(root);
        CreateStream(root, QStringLiteral("MsgStats"))->write("abc");
        // The stream "0" is created and never written, so it stays empty. The temporary storage
        // and stream are dropped at the end of the statement.
        CreateStream(CreateSubStorage(root, QStringLiteral("Nodes")), QStringLiteral("0"));
        // StreamIDList is written only when a list is given, so a default profile has no stored
        // list.
        if (!storedList.isEmpty()) {
            QStringList lines = storedList;
            SaveListToStream(root, QStringLiteral("StreamIDList"), lines);
        }
    }

    // Rebuilds Overall the way the expected lines need it: start at 0, fold in the Latin-1 bytes
    // of each eight-digit text in turn, then format. With no sums this gives "00000000".
    static QString overallOf(const QStringList& elementSums) {
        quint32 value = 0;
        for (const QString& sum : elementSums)
            UpdateCrc32(sum.toLatin1().constData(), sum.size(), value);
        return QvChecksums::crc32Text(value);
    }
};

// Holds the expected recount for makeProfile's profile. Only MsgStats and Nodes exist, so eleven
// of the thirteen parts are empty, and Overall comes last.
QStringList recountLines(const QString& overall) {
    return {QStringLiteral("MsgStats=CA6598D0"), QStringLiteral("ConformanceFiles="), QStringLiteral("Tree="),
            QStringLiteral("Nodes=26D930AC"),    QStringLiteral("CNodes="),           QStringLiteral("DataTree="),
            QStringLiteral("DataNodes="),        QStringLiteral("Queries="),          QStringLiteral("Diagrams="),
            QStringLiteral("ValueRepository="),  QStringLiteral("MEValRelate="),      QStringLiteral("Tables="),
            QStringLiteral("Reviews="),          QStringLiteral("Overall=") + overall};
}

}  // namespace

TEST_F(ProfileInventoryTest, RecountListsThePartsInOrder) {
    makeProfile();
    const auto list = ProfileInventory(profile, true);
    ASSERT_TRUE(list);
    // Root elements in enumeration order: Nodes before MsgStats (shorter names first).
    EXPECT_EQ(*list, recountLines(overallOf({QStringLiteral("26D930AC"), QStringLiteral("CA6598D0")})));
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join(u'|').toStdString();
    // Asked from another process, the path's lock is free, so the inventory let it go after the
    // recount.
    EXPECT_EQ(LockStateElsewhere(profile), QStringLiteral("free"));
}

TEST_F(ProfileInventoryTest, StoredListIsUsedUnlessARecountIsAsked) {
    const QStringList stored = {QStringLiteral("MsgStats=1"), QStringLiteral("Overall=2")};
    makeProfile(stored);
    // The stored list comes back as it is; "MsgStats=1" is not checked against the stream's real
    // contents.
    const auto kept = ProfileInventory(profile, false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, stored);

    // A recount sums the root as it stands, the stored list included.
    const auto counted = ProfileInventory(profile, true);
    ASSERT_TRUE(counted);
    QvStorageRef root = OpenStorageFile(profile);
    // StreamIDList is a root element too, so its sum joins the fold. By name length it enumerates
    // after Nodes (5) and MsgStats (8).
    const QString streamIdSum = StreamChecksum(OpenStream(root, QStringLiteral("StreamIDList")).get());
    root.reset();
    EXPECT_EQ(*counted, recountLines(overallOf({QStringLiteral("26D930AC"), QStringLiteral("CA6598D0"), streamIdSum})));
}

TEST_F(ProfileInventoryTest, TextFileIsNotAProfileAndItsLockIsFreedAgain) {
    {
        // Writes plain text with no storage structure, so opening it as a profile must fail.
        QFile text(profile);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("MSH|^~\\&|\r");
    }
    EXPECT_FALSE(ProfileInventory(profile, true));
    // The beep comes before the message, and no other prompt is recorded.
    EXPECT_EQ(prompter.events(), QStringList({QStringLiteral("beep"), QStringLiteral("message: ") + kNotAProfile}));
    EXPECT_EQ(LockStateElsewhere(profile), QStringLiteral("free"));
}

TEST_F(ProfileInventoryTest, WaitsFiveSecondsForTheLockUnlessTold) { EXPECT_EQ(kInventoryLockWaitMs, 5000); }

TEST_F(ProfileInventoryTest, FileLockedElsewhereFailsAfterWaitingForTheLock) {
    makeProfile();
    // A real second process takes the lock on the profile's path and reports "held" once it has
    // it.
    LockHolder holder({QStringLiteral("hold"), profile});
    ASSERT_EQ(holder.readLine(), QStringLiteral("held"));
    QElapsedTimer timer;
    timer.start();
    // The third argument cuts the lock wait from its default to the short test value.
    EXPECT_FALSE(ProfileInventory(profile, true, kShortLockWaitMs));
    EXPECT_GE(timer.elapsed(), kShortLockWaitFloorMs);  // it waited for the lock rather than giving up at once
    EXPECT_EQ(prompter.events(), QStringList({QStringLiteral("beep"), QStringLiteral("message: ") + kLocked}));
    // The holder exits cleanly once its input closes, which also frees the lock for later tests.
    EXPECT_TRUE(holder.finish());
}

TEST_F(ProfileInventoryTest, TreeShowsEveryPartAndTheElementsOfStorages) {
    makeProfile();
    QvTree tree;
    // This leftover node must go; otherwise the count checked at the end would be off by one.
    tree.addChild(nullptr, QStringLiteral("left from before"));
    const auto list = ProfileInventoryTree(profile, tree, true);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, *ProfileInventory(profile, true));
    // The tree must be left out of update mode once it is filled.
    EXPECT_FALSE(tree.isUpdating());

    QStringList top;
    for (int i = 0; i < tree.topLevelCount(); ++i)
        top.append(tree.topLevel(i)->text());
    // Each top-level node repeats a recount line, except that a missing part reads "<None>"
    // instead of an empty sum.
    QStringList expected = recountLines(QString());
    expected.removeLast();  // the overall sum has no node
    for (QString& line : expected)
        if (line.endsWith(u'='))
            line += QStringLiteral("<None>");
    EXPECT_EQ(top, expected);

    // Index 3 is Nodes in the fixed part order, and it holds the single empty stream "0".
    const QvTreeNode* nodes = tree.topLevel(3);
    ASSERT_EQ(nodes->childCount(), 1);
    EXPECT_EQ(nodes->child(0)->text(), QStringLiteral("0=0"));
    // Fourteen nodes: thirteen top-level parts plus the one child of Nodes. The leftover node is
    // gone.
    EXPECT_EQ(tree.count(), 14);
}

TEST_F(ProfileInventoryTest, TreeStaysEmptyWhenTheStoredListIsUsed) {
    makeProfile({QStringLiteral("MsgStats=1")});
    QvTree tree;
    tree.addChild(nullptr, QStringLiteral("left from before"));
    // Without a recount nothing is counted, so the tree is only cleared.
    const auto list = ProfileInventoryTree(profile, tree, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList({QStringLiteral("MsgStats=1")}));
    EXPECT_EQ(tree.count(), 0);
}
