// The checksums counted while a profile is read, compared with the inventory its last save stored:
// only a part that was counted and that the inventory gives a checksum is compared.
#include "engine/profile/QvReadChecksums.h"

#include <gtest/gtest.h>

TEST(QvReadChecksums, DifferingPartsAreTheCountedOnesWhoseStoredChecksumDiffers) {
    QvReadChecksums sums;
    sums.addStream("MsgStats", "abc");      // CA6598D0
    sums.addStream("Tree", QByteArray());   // 0
    sums.addStorage("Nodes", {"CA6598D0"});  // EB1BD12B
    sums.addChecksum("Reviews", "00000000");
    struct Case {
        const char* fault;
        QStringList inventory;
        QStringList differing;
    };
    const Case cases[] = {
        {"every part as stored",
         {"MsgStats=CA6598D0", "Tree=0", "Nodes=EB1BD12B", "Reviews=00000000", "Overall=1234ABCD"},
         {}},
        {"a stream changed", {"MsgStats=CA6598D1", "Tree=0", "Nodes=EB1BD12B"}, {"MsgStats"}},
        {"an empty stream that no longer is", {"Tree=26D930AC"}, {"Tree"}},
        {"a storage changed", {"MsgStats=CA6598D0", "Nodes=EB1BD12C"}, {"Nodes"}},
        {"several, in the inventory's order", {"Nodes=00000000", "MsgStats=00000000"}, {"Nodes", "MsgStats"}},
        {"a part the save did not write is not compared", {"MsgStats=", "Nodes="}, {}},
        {"a part the load did not count is not compared", {"Diagrams=00000000", "Overall=00000000"}, {}},
        {"names and hex digits compare without case", {"msgstats=ca6598d0", "NODES=eb1bd12b"}, {}},
        {"a line without a name or without a checksum", {"=CA6598D1", "MsgStats"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(sums.differingParts(c.inventory), c.differing);
    }
    EXPECT_EQ(sums.checksum("nodes"), "EB1BD12B");
    EXPECT_TRUE(sums.checksum("Diagrams").isEmpty());
}
