// Structure store lines: their parts, the event descriptions from the shipped 2.5 table "0003",
// the grouping by message type and the store's version.
#include "engine/profile/TMStruct.h"

#include "model/store/StorageLayer.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
const QString kTableFile = QStringLiteral("HL7TableFile25.qvt");

// The rows cover a key with one "_", with none and with two: the line splits at "=" into key,
// structure and description, and the key at its first "_" only, so "QBP_Q11_X" gives type "QBP"
// and event "Q11_X".
TEST(TMStruct, LinePartsAndKeyWithoutUnderscore) {
    const struct {
        const char* line;
        const char* key;
        const char* structure;
        const char* description;
        const char* msgType;
        const char* event;
    } rows[] = {
        {"ADT_A01=MSH,EVN,PID=Admit", "ADT_A01", "MSH,EVN,PID", "Admit", "ADT", "A01"},
        {"ACK=MSH,MSA=", "ACK", "MSH,MSA", "", "ACK", ""},  // no "_": all message type
        {"QBP_Q11_X=MSH,QPD=", "QBP_Q11_X", "MSH,QPD", "", "QBP", "Q11_X"},
    };
    // Every row shares one set of expectations, so SCOPED_TRACE names the failing row's line in
    // any failure message.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        const TMStruct s = TMStruct::FromLine(QString::fromUtf8(r.line));
        EXPECT_EQ(s.Key, QString::fromUtf8(r.key));
        EXPECT_EQ(s.Structure, QString::fromUtf8(r.structure));
        EXPECT_EQ(s.Description, QString::fromUtf8(r.description));
        EXPECT_EQ(s.MsgType, QString::fromUtf8(r.msgType));
        EXPECT_EQ(s.Event, QString::fromUtf8(r.event));
    }
}

TEST(TMStruct, DescriptionsFromTheShipped25Table) {
    // describe needs these tables to look events up, so the test stops here if the file cannot be
    // opened.
    const QvStorageRef tables = OpenStorageFile(kLib + kTableFile);
    ASSERT_TRUE(tables);
    const struct {
        const char* line;
        const char* description;
    } rows[] = {
        {"ADT_A01=MSH,EVN,PID=", "Admit/visit notification"},  // table text after its first "-"
        {"ADT_Z99=MSH,EVN,PID=", "- No event description in HL7 table 0003 (table file: HL7TableFile25.qvt)"},
        {"ADT_A01=MSH,EVN,PID=Own words", "Own words"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        TMStruct s = TMStruct::FromLine(QString::fromUtf8(r.line));
        // describe fills Description only when the line gave none: a known event takes the table
        // text, an unknown one takes a fixed message naming the table file, and the line's own
        // words stay.
        QvMsgStructures::describe(s, tables, kTableFile);
        EXPECT_EQ(s.Description, QString::fromUtf8(r.description));
    }
    // The lookup alone gives an empty string for an event absent from the table, so the message
    // expected above is added by describe, not by the table.
    EXPECT_EQ(QvMsgStructures::eventDescription(tables, QStringLiteral("Z99")), QString());
}

TEST(TMStruct, NeighbouringLinesOfOneTypeShareAGroup) {
    // ACK's structure holds a "_" in a group name: the type comes from the key alone.
    const QStringList lines{QStringLiteral("=MSH="), QStringLiteral("ACK=MSH,{(GROUP_A)MSA}="), QStringLiteral("ADT_A01=MSH,EVN="),
                            QStringLiteral("ADT_A02=MSH,EVN="), QStringLiteral("ORU_R01=MSH,OBR=")};
    const auto groups = QvMsgStructures::groupByType(lines);
    ASSERT_EQ(groups.size(), 4u);
    const QStringList types{QStringLiteral("???"), QStringLiteral("ACK"), QStringLiteral("ADT"), QStringLiteral("ORU")};
    const std::vector<std::size_t> sizes{1, 1, 2, 1};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].msgType, types.at(int(i)));
        EXPECT_EQ(groups[i].structures.size(), sizes[i]);
    }
    // Within a group the structures keep their input order.
    EXPECT_EQ(groups[2].structures[1].Key, QStringLiteral("ADT_A02"));
}

TEST(TMStruct, VersionFromTheFirstLibrarysDataTypeIdentity) {
    // An empty library list gives an empty version.
    EXPECT_EQ(QvMsgStructures::storeVersion(QString()), QString());
    // The list holds quoted entries separated by commas, each a library path followed by "=".
    const QString libs = QStringLiteral("\"") + kLib + QStringLiteral("HL7 2-4.mcf=\",\"") + kLib + QStringLiteral("HL7 2-5.mcf=\"");
    EXPECT_EQ(QvMsgStructures::storeVersion(libs), QStringLiteral("2.4"));  // the first library decides
}

}  // namespace
