// The drag record of a profile tree node: its fixed layout byte by byte, the cut of long texts and
// the 8-bit code page.
#include "editor/QvReferenceRecord.h"

#include "tests/ElementTestProfile.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Layout: byte 0 is 1; byte 1 is the profile path length, with its bytes from offset 2. Byte 257
// is the element path length, with text from 258. Bytes 513..515 are zero, and 516..519 hold the
// index. 0x01020304 is stored as 04 03 02 01.
TEST(QvReferenceRecord, LayoutIs520BytesWithTheIndexLittleEndian) {
    QvReferenceRecord record;
    record.profilePath = QStringLiteral("/home/ann/Projects/ADT.qvn");
    record.elementPath = QStringLiteral("ADT_A01.PID.3(1).4");
    record.nodeIndex = 0x01020304;
    const QByteArray bytes = record.toBytes();
    ASSERT_EQ(bytes.size(), 520);
    EXPECT_EQ(quint8(bytes.at(0)), 1) << "a profile element";
    EXPECT_EQ(quint8(bytes.at(1)), record.profilePath.size());
    EXPECT_EQ(bytes.mid(2, record.profilePath.size()), record.profilePath.toLatin1());
    EXPECT_EQ(bytes.at(2 + record.profilePath.size()), '\0') << "unused bytes are zero";
    EXPECT_EQ(quint8(bytes.at(257)), record.elementPath.size());
    EXPECT_EQ(bytes.mid(258, record.elementPath.size()), record.elementPath.toLatin1());
    EXPECT_EQ(bytes.mid(513, 3), QByteArray(3, '\0'));
    EXPECT_EQ(bytes.mid(516, 4), QByteArray("\x04\x03\x02\x01", 4)) << "little-endian";

    const std::optional<QvReferenceRecord> back = QvReferenceRecord::fromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profilePath, record.profilePath);
    EXPECT_EQ(back->elementPath, record.elementPath);
    EXPECT_EQ(back->nodeIndex, record.nodeIndex);
}

// Each length fits one byte, so texts are cut to 255 characters. The accented row's 13 characters
// take 13 bytes. The euro sign also comes back, so the code page covers it.
TEST(QvReferenceRecord, TextsAreCutAt255AndStoredIn8Bits) {
    struct Case {
        const char* name;
        QString text;
        int stored;
    };
    const Case cases[] = {
        {"255 fit", QString(255, u'a'), 255},
        {"256 are cut", QString(256, u'a'), 255},
        {"far longer", QString(1000, u'a'), 255},
        {"empty", QString(), 0},
        {"8-bit characters take one byte each", QStringLiteral("Jos\u00e9 M\u00fcller \u20ac"), 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QvReferenceRecord record;
        record.profilePath = c.text;
        record.elementPath = c.text;
        const QByteArray bytes = record.toBytes();
        ASSERT_EQ(bytes.size(), 520);
        EXPECT_EQ(quint8(bytes.at(1)), c.stored);
        EXPECT_EQ(quint8(bytes.at(257)), c.stored);
        const std::optional<QvReferenceRecord> back = QvReferenceRecord::fromBytes(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->profilePath, c.text.left(255));
        EXPECT_EQ(back->elementPath, c.text.left(255));
    }
    // Exactly 520 bytes are needed; 519 give no value.
    EXPECT_FALSE(QvReferenceRecord::fromBytes(QByteArray(519, '\0'))) << "a short block is no record";
}

// The element path keeps the repetition "(1)", and the index is the node's absoluteIndex.
TEST(QvReferenceRecord, ANodeGivesItsPathWithRepetitionsAndItsIndex) {
    ElementTestProfile profile;
    QvTreeNode* node = profile.node(QStringLiteral("PID.2(1).1"));
    const QvReferenceRecord record = QvReferenceRecord::forNode(*node, QStringLiteral("/p/x.qvn"));
    EXPECT_EQ(record.elementPath, "ADT_A01.PID.2(1).1");
    EXPECT_EQ(record.nodeIndex, node->absoluteIndex());
    EXPECT_EQ(record.profilePath, "/p/x.qvn");
}

}  // namespace
