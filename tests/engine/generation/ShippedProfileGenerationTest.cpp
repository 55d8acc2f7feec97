// Generated messages and acknowledgements over profiles built from the shipped 2.5 library: a
// value repository collected from the ADT^A01 profile's example message, reproducible generated
// messages that validate without structural findings, and ACKs of messages the walk finds fault
// with, read back by the ER7 parser.

#include "engine/generation/InstanceGeneration.h"
#include "engine/message/QvAck.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/generation/MessageValues.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvValidationWalk.h"
#include "model/text/ModelHelpers.h"
#include "model/element/ModelRecords.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/ParsedMessage.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

using QvTestPaths::kLib;
const QString kLibrary = kLib + QStringLiteral("HL7 2-5.mcf=");

// The findings that say a message's structure is not the profile's: segments or groups missing,
// unexpected or repeated where they may not, cardinality and repeatability, fields and data beyond
// the profile's (PV2-49, the last field of its segment, repeats in the 2.5 library).
const QSet<QString> kStructuralCategories{
    QStringLiteral("Msg Data Unaccounted for in Profile"),
    QStringLiteral("Missing Segment"),
    QStringLiteral("Missing or ill-formed required seg group"),
    QStringLiteral("Unexpected Segment"),
    QStringLiteral("Illegal Segment Repetition"),
    QStringLiteral("Illegal Repeating Segments"),
    QStringLiteral("Max segment cardinality"),
    QStringLiteral("Cardinality"),
    QStringLiteral("Repeatability"),
    QStringLiteral("Extra Fields"),
    QStringLiteral("Illegal SegGroup Rep Format"),
    QStringLiteral("Illegal Seg Rep Format"),
    QStringLiteral("Illegal Fld Rep Format"),
};


class ShippedProfileGenerationTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        settings.LibDir = kLib;
        settings.DatatypeFile = kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        CurrentDelimiters() = QvDelimiterSet::defaults();
        header.MsgType = QStringLiteral("ADT");
        header.EventType = QStringLiteral("A01");
        header.MsgStructuretype = QStringLiteral("ADT_A01");
        header.QVNProfileID = NewGuidText();
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        profile.setOwnsData(true);
    }

    void build(const QString& structure, bool consolidate) {
        ASSERT_FALSE(structure.isEmpty());
        ASSERT_TRUE(BuildTreeFromStructure({kLibrary}, structure, profile));
        NormaliseProfileTree(profile, consolidate);
    }
    // The message validated against the profile. Its bytes read back as exactly its segment lines
    // while it is ASCII without line feeds, whatever MSH-18 names.
    QvValidationResult validate(const QString& message) {
        EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](QChar c) { return c.unicode() < 0x80 && c != u'\n'; }))
            << message.toStdString();
        return ValidateMessage(message.toLatin1(), profile, &header, walkOptions());
    }
    // The lines of findings that carry a node pair.
    static QStringList tiedFindings(const QvFindingList& findings) {
        QStringList lines;
        for (const QvFindingList::Line& line : findings.entries())
            if (line.pair)
                lines << line.text;
        return lines;
    }

    QvTree profile;
};

TEST_F(ShippedProfileGenerationTest, MessagesFromTheExampleRepositoryAreReproducibleAndStructurallyValid) {
    build(structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), QStringLiteral("ADT_A01")), true);

    // The repository: the values of the profile's example message, taken as the repository's
    // "values from message instances" takes them, through a work tree of the message's own
    // structure that the walk gives the values as examples.
    TRuleER7 exampleProduction;
    QvRandom exampleRandom(7);
    ParsedMessage example(BuildEr7Example(profile, exampleProduction, &header, exampleRandom));
    ASSERT_TRUE(example.ok);
    example.msg.SelectStructure(true);
    QvTree work;
    work.setOwnsData(true);
    ASSERT_TRUE(BuildTreeFromStructure({kLibrary}, example.msg.Structure, work));
    NormaliseProfileTree(work, false);
    QvFindingList scratch;
    QvValidationWalk(scratch, &header, walkOptions()).ValidateSegments(work.first(), example.tree.first(),
                                                                       kWalkCaptureExamples | kWalkExamplesRequired);
    QvTree repository;
    QvValueIndex index;
    CollectInstanceValues(work, repository, index);
    ASSERT_GT(index.Count(), 100);
    ASSERT_NE(index.Find(QStringLiteral("Encoding Characters")), nullptr);

    // Messages of fixed seeds, twice each.
    // Every option but "Values from Profile MSH": this profile has no header examples, and with
    // that option the header leaves would take nothing else.
    QvGenerationOptions options;
    options.Bits &= ~QvGenerationOptions::ProfileMsh;
    const auto generate = [&](quint32 seed) {
        QvTree instance;
        TRuleER7 production;
        QvRandom random(seed);
        return QvGeneration::generateTestMessage(profile, instance, repository, index, options, production, &header,
                                                 random);
    };
    QStringList messages;
    QSet<QString> structures;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        messages << generate(seed);
        EXPECT_EQ(generate(seed), messages.last());
        QStringList names;
        for (const QString& segment : messages.last().split(u'\r', Qt::SkipEmptyParts))
            names << segment.left(3);
        structures << names.join(u',');
    }
    EXPECT_GT(structures.size(), 6);  // optional segments and repetitions differ between seeds

    // Validated against the profile: no structural finding; the value-level ones are listed.
    QMap<QString, int> valueFindings;
    for (int i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QvValidationResult result = validate(messages.at(i));
        ASSERT_TRUE(result.HeaderUsable);
        for (const QString& line : result.WalkFindings.lines()) {
            if (line.isEmpty())
                continue;
            const QString category = line.section(u'=', 0, 0);
            EXPECT_FALSE(kStructuralCategories.contains(category)) << line.toStdString();
            if (!kStructuralCategories.contains(category))
                ++valueFindings[category];
        }
    }
    std::cout << "[ value-level findings of " << messages.size() << " generated messages ]\n";
    for (auto it = valueFindings.cbegin(); it != valueFindings.cend(); ++it)
        std::cout << "  " << it.key().toStdString() << ": " << it.value() << '\n';
}

// Three findings of the walk: a field, a component and a repeated field past its maximum.
TEST_F(ShippedProfileGenerationTest, AnAckNamesEachFindingOfTheWalkByItsElement) {
    build(QStringLiteral("MSH,EVN,PID,[PD1],PV1,[{OBX}]"), true);
    for (QvTreeNode* n = profile.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meFld && e->Sequence() == 3 &&
                                                       n->parent()->text() == u"PID")
            TMsgElement::Of(n)->SetQuantity(2);
    QvValidationResult result = validate(QStringLiteral("MSH|^~\\&|SEND|FAC|RECV|FAC|20240101120000||ADT^A01^ADT_A01|"
                                                      "MSG000100000000000001|X|2.5\r"
                                                      "EVN|A01|20240101120000\r"
                                                      "PID|1||1^^^H^MR~2^^^H^MR~3^^^H^MR||DOE^JOHN||19700101|M\r"
                                                      "PV1|1|I\r"));
    ASSERT_TRUE(result.HeaderUsable);
    const QvFindingList& findings = result.WalkFindings;
    ASSERT_EQ(tiedFindings(findings),
              (QStringList{"Length=Error: MSH.10 [Message Control ID][1.10] - specified value LENGTH (20) exceeded - "
                           "\"MSG000100000000000001\" (21)",
                           "Unknown HL7 Code=Error: MSH.11.1 [Processing ID.Processing ID][1.11] - HL7 CODE value (X) "
                           "not an element of HL7 table 0103 - Processing ID",
                           "Cardinality=Error: PID.3(2) [Patient Identifier List][3.3(2)] - Max Cardinality (2) "
                           "exceeded (3)"}));

    for (const bool appAck : {true, false}) {
        SCOPED_TRACE(appAck);
        THLMessage& message = result.Message;
        const QStringList ack = BuildAck(findings, message, false, appAck);
        ASSERT_EQ(ack.size(), 4);
        EXPECT_TRUE(ack.at(0).startsWith(QStringLiteral("MSH|^~\\&|RECV|FAC|SEND|FAC|"))) << ack.at(0).toStdString();
        EXPECT_TRUE(ack.at(0).endsWith(QStringLiteral("||ACK^A01^ACK|") + message.AckControlID +
                                       QStringLiteral("|D|2.5|||NE|NE|USA||||QVNGENACK\r\nMSA|") +
                                       (appAck ? QStringLiteral("AE") : QStringLiteral("CE")) +
                                       QStringLiteral("|MSG000100000000000001")))
            << ack.at(0).toStdString();
        // The occurrence of the segment is known for segment findings only ("0" otherwise); the
        // field repetition for findings on repetition nodes of the profile only, and instance
        // validation pairs the third PID-3 with its principal.
        EXPECT_EQ(ack.at(1), QStringLiteral("ERR||MSH^0^10^^^|207|E|||specified value LENGTH (20) exceeded"));
        EXPECT_EQ(ack.at(2),
                  QStringLiteral("ERR||MSH^0^11^^1^|207|E|||HL7 CODE value (X) not an element of HL7 table 0103"));
        EXPECT_EQ(ack.at(3), QStringLiteral("ERR||PID^0^3^^^|207|E|||Max Cardinality (2) exceeded (3)"));

        const ParsedMessage back(QvAck::replyText(ack));
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.tree.topLevelCount(), 5);
        EXPECT_EQ(back.msg.SendApp, QStringLiteral("RECV"));
        EXPECT_EQ(back.msg.RecApp, QStringLiteral("SEND"));
        EXPECT_EQ(back.msg.ControlID, message.AckControlID);
        EXPECT_EQ(back.msg.MSAAckCode, appAck ? QStringLiteral("AE") : QStringLiteral("CE"));
        EXPECT_EQ(back.msg.MSAControlID, QStringLiteral("MSG000100000000000001"));
        const struct {
            int segment;
            const char* segmentId;
            const char* field;
        } errs[] = {{2, "MSH", "10"}, {3, "MSH", "11"}, {4, "PID", "3"}};
        for (const auto& err : errs) {
            EXPECT_EQ(back.value(err.segment, QStringLiteral("2.1")), QString::fromLatin1(err.segmentId));
            EXPECT_EQ(back.value(err.segment, QStringLiteral("2.3")), QString::fromLatin1(err.field));
            EXPECT_EQ(back.value(err.segment, QStringLiteral("3")), QStringLiteral("207"));
            EXPECT_EQ(back.value(err.segment, QStringLiteral("4")), QStringLiteral("E"));
        }
        EXPECT_EQ(back.value(3, QStringLiteral("2.5")), QStringLiteral("1"));
        EXPECT_EQ(back.value(2, QStringLiteral("7")), QStringLiteral("specified value LENGTH (20) exceeded"));
    }
}

// A message with its own delimiters, found fault with by the walk: the ACK speaks its language.
TEST_F(ShippedProfileGenerationTest, AnAckOfAMessageWithItsOwnDelimitersParsesWithThem) {
    build(QStringLiteral("MSH,EVN,PID,[PD1],PV1,[{OBX}]"), true);
    for (QvTreeNode* n = profile.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meFld && e->Sequence() == 10 &&
                                                       n->parent()->text() == u"MSH")
            static_cast<TMEField*>(TMsgElement::Of(n))->ValueSource().SetVSRegExp(QStringLiteral("^MSG!@#\\d{4}$"));
    QvValidationResult result = validate(QStringLiteral("MSH!@*\\#!SEND!FAC!RECV!FAC!20240101120000!!ADT@A01@ADT_A01!ABC1!P!2.5\r"
                                                      "EVN!A01!20240101120000\r"
                                                      "PID!1!!12345@@@HOSP@MR!!DOE@JOHN!!19700101!M\r"
                                                      "PV1!1!I\r"));
    ASSERT_TRUE(result.HeaderUsable);
    const QvFindingList& findings = result.WalkFindings;
    ASSERT_EQ(tiedFindings(findings), (QStringList{"Regex Failure=Error: MSH.10 [Message Control ID][1.10] - captured value: "
                                                   "[ABC1] fails to match REGEX: [^MSG!@#\\d{4}$]"}));
    THLMessage& message = result.Message;
    const QStringList ack = BuildAck(findings, message, false, true);
    ASSERT_EQ(ack.size(), 2);
    EXPECT_TRUE(ack.at(0).startsWith(QStringLiteral("MSH!@*\\#!RECV!FAC!SEND!FAC!"))) << ack.at(0).toStdString();
    EXPECT_TRUE(ack.at(0).endsWith(QStringLiteral("!!ACK@A01@ACK!") + message.AckControlID +
                                   QStringLiteral("!D!2.5!!!NE!NE!USA!!!!QVNGENACK\r\nMSA!AE!ABC1")))
        << ack.at(0).toStdString();
    EXPECT_EQ(ack.at(1), QStringLiteral("ERR!!MSH@0@10@@@!207!E!!!captured value: [ABC1] fails to match REGEX: "
                                        "[^MSG\\F\\\\S\\\\T\\\\E\\d{4}$]"));

    const ParsedMessage back(QvAck::replyText(ack));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.msg.DelimiterSet, QStringLiteral("\n!@*\\#\r"));
    EXPECT_EQ(back.msg.MSAAckCode, QStringLiteral("AE"));
    EXPECT_EQ(back.value(2, QStringLiteral("2.3")), QStringLiteral("10"));
    EXPECT_EQ(back.value(2, QStringLiteral("7")),
              QStringLiteral("captured value: [ABC1] fails to match REGEX: [^MSG!@#\\d{4}$]"));
}

}  // namespace
