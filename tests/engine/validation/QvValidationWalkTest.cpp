// The validation walk over profiles built from structure texts and the shipped 2.5 libraries:
// one table of small messages with the exact finding lines each gives, the walk's edge cases,
// the profile changes of capture mode, messages too long for a recursive walk, random structures,
// and every 2.5.1 sample message against a profile of its own structure.

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/message/THLMessage.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/QvValidationWalk.h"
#include "engine/validation/QvValidationWalkImpl.h"
#include "model/store/StorageLayer.h"
#include "model/library/THL7Table.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace {

using QvTestPaths::kLib;

QvTreeNode* segmentNode(const QvTree& tree, const QString& name) {
    for (QvTreeNode* n = tree.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meSeg && e->Name() == name)
            return n;
    return nullptr;
}

TMEField* fieldOf(const QvTree& tree, const QString& segment, int sequence) {
    QvTreeNode* s = segmentNode(tree, segment);
    for (QvTreeNode* n = s ? s->firstChild() : nullptr; n; n = n->nextSibling())
        if (auto* f = dynamic_cast<TMEField*>(TMsgElement::Of(n)); f && f->Sequence() == sequence && !f->IsRep())
            return f;
    return nullptr;
}

// A small message, its profile's structure (and changes to the profile), and the finding lines it
// must give; the profile is built from the 2.5 library and consolidated unless the case says not.
struct WalkCase {
    const char* fault;
    QString structure;
    QString message;
    std::function<void(QvTree&, TMsgStats&)> setup;
    QStringList expected;
    QString library = QStringLiteral("HL7 2-5.mcf");
    bool consolidated = true;
};

// A profile of the 2.5 library, the shipped table file and settings of its own; each test its own
// engine context, so findings of parses never mix with the walk's.
class ValidationWalkTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QvTree profile;
    QvTree parse;
    QvFindingList findings;
    QvWalkOptions options;

    void SetUp() override {
        settings.LibDir = kLib;
        settings.DatatypeFile = kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        options = walkOptions();
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        profile.setOwnsData(true);
    }

    // Profiles are normalised with consolidation, as the program keeps them: [{(G)...}] is one
    // optional repeating group. Without it, [{(G)...}] is an optional group around a required
    // repeating one.
    void build(const QString& structure, const QString& library = QStringLiteral("HL7 2-5.mcf"),
               QvTree* into = nullptr, bool consolidated = true) {
        QvTree& tree = into ? *into : profile;
        tree.clear();
        ASSERT_TRUE(BuildTreeFromStructure({kLib + library + u'='}, structure, tree));
        NormaliseProfileTree(tree, consolidated);
    }
    bool parseLines(const QStringList& lines) {
        parse.clear();
        THLMessage message;
        message.InputLines = lines;
        message.ParseTree = &parse;
        message.Quiet = true;
        return message.ParseER7ToTree(false);
    }
    bool parseMessage(const QString& er7) { return parseLines(er7.split(u'\r', Qt::SkipEmptyParts)); }
    // Each case's message against a profile of its structure gives exactly its finding lines.
    void expectFindingLines(const std::vector<WalkCase>& cases) {
        for (const WalkCase& c : cases) {
            SCOPED_TRACE(c.fault);
            build(c.structure, c.library, nullptr, c.consolidated);
            if (c.setup)
                c.setup(profile, header);
            ASSERT_TRUE(parseMessage(c.message));
            EXPECT_EQ(validate(), c.expected);
        }
        EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
    }
    QStringList validate(quint8 flags = kWalkInstance, QvTree* against = nullptr) {
        findings.clear();
        QvValidationWalk walk(findings, &header, options);
        walk.ValidateSegments((against ? against : &profile)->first(), parse.first(), flags);
        return findings.lines();
    }

    // The parse and the walk called one after the other, as callers joined them by hand: the
    // engine context's list cleared, the parse (its findings go there) and, when the header is
    // usable, the walk into a list of its own. ValidateMessage must give the same against a profile
    // in the same state, and leave the context's list alone.
    void expectValidateMessageGivesTheChainsLines(const QByteArray& bytes, QvTree& chainProfile, QvTree& ownProfile) {
        context.DiscrepancyList.clear();
        parse.clear();
        THLMessage message;
        message.InputLines = QvMessageText::split(bytes);
        message.ParseTree = &parse;
        message.Quiet = true;
        const bool ok = message.ParseER7ToTree(false);
        const QStringList parseLines = context.DiscrepancyList.lines();
        findings.clear();
        int furthest = -1;
        if (ok) {
            QvValidationWalk walk(findings, &header, options);
            walk.ValidateSegments(chainProfile.first(), parse.first(), kWalkInstance);
            furthest = walk.FurthestNode() ? walk.FurthestNode()->absoluteIndex() : -1;
        }
        const QStringList walkLines = findings.lines();

        context.DiscrepancyList.clear();
        const QvValidationResult result = ValidateMessage(bytes, ownProfile, &header, options);
        EXPECT_EQ(result.HeaderUsable, ok);
        EXPECT_EQ(result.ParseFindings.lines(), parseLines);
        EXPECT_EQ(result.WalkFindings.lines(), walkLines);
        EXPECT_EQ(result.Findings().lines(), parseLines + walkLines);
        EXPECT_EQ(result.FurthestNode() ? result.FurthestNode()->absoluteIndex() : -1, furthest);
        EXPECT_EQ(result.Message.ConsMsgStruct, message.ConsMsgStruct);
        EXPECT_EQ(result.Message.ControlID, message.ControlID);
        EXPECT_EQ(result.ParseTree().topLevelCount(), parse.topLevelCount());
        EXPECT_TRUE(context.DiscrepancyList.isEmpty()) << context.DiscrepancyList.lines().join('|').toStdString();
    }
};

const QString kStructure = QStringLiteral("MSH,EVN,PID,[PD1],PV1,[{OBX}]");
const QString kWalkMsh = QStringLiteral("MSH|^~\\&|SEND|FAC|RECV|FAC|20240101120000||ADT^A01^ADT_A01|MSG0001|P|2.5\r");
const QString kEvn = QStringLiteral("EVN|A01|20240101120000\r");
const QString kPid = QStringLiteral("PID|1||12345^^^HOSP^MR||DOE^JOHN||19700101|M\r");
const QString kPv1 = QStringLiteral("PV1|1|I\r");
const QString kObx = QStringLiteral("OBX|1|ST|GLU^Glucose||98||||||F\r");

// The profile's field at that sequence of the segment becomes repeatable with at least minimum
// occurrences; its usage stays (the usage rules would clear the minimum of an optional field).
void atLeast(QvTree& tree, const QString& segment, int sequence, int minimum) {
    TMEField* field = fieldOf(tree, segment, sequence);
    field->SetIgnoreCardinalityRules(true);
    field->SetRepeatable(true);
    field->SetQuantityMin(minimum);
}

QString missingSegment(const QString& path, const QString& names) {
    return QStringLiteral("Missing Segment=Error: ") + path + QStringLiteral(" [") + names +
           QStringLiteral("] - Required SEGMENT not present in captured message");
}

// Separator lines: one before each missing or unexpected segment, and one at the end of every
// matched segment or group step during which findings were added; the steps end in the order of
// the recursive walk, so those come last, innermost first.
std::vector<WalkCase> walkCases() {
    const QString clean = kWalkMsh + kEvn + kPid + kPv1;
    return {
        {"a clean message gives nothing", kStructure, clean, {}, {}},
        {"a required segment absent in the middle is missing", kStructure, kWalkMsh + kPid + kPv1, {},
         {"", missingSegment("EVN", "EVN"), ""}},
        {"a segment the profile does not hold is unexpected", kStructure, kWalkMsh + "ZZZ|1\r" + kEvn + kPid + kPv1, {},
         {"", "Unexpected Segment=Error: EVN [EVN][2] - profile vicinity of UNEXPECTED SEGMENT (ZZZ) encountered in message instance",
          ""}},
        {"empty components past the profile's last one are data unaccounted for", kStructure,
         kWalkMsh + "EVN|A01|20240101120000^S^&\r" + kPid + kPv1, {}, {}},
        {"fields past the profile's are extra", kStructure,
         kWalkMsh + "EVN|A01|20240101120000|||||HOSP|EXTRA\r" + kPid + kPv1, {},
         {"Extra Fields=Error: EVN [EVN][2] - Captured message seg has 1 MORE FIELDS than expected", "", ""}},
        {"a value longer than its field", kStructure,
         QString(kWalkMsh).replace("MSG0001", "MSG000100000000000001") + kEvn + kPid + kPv1, {},
         {"Length=Error: MSH.10 [Message Control ID][1.10] - specified value LENGTH (20) exceeded - \"MSG000100000000000001\" (21)",
          ""}},
        {"a required field present but empty", kStructure, QString(kWalkMsh).replace("MSG0001", "") + kEvn + kPid + kPv1, {},
         {"Required Element=Error: MSH.10 [Message Control ID][1.10] - MISSING required value", ""}},
        // Composite fields count as primitive ones do: MSH-11 and MSH-12 are composite.
        {"a required field cut off by the end of its segment", kStructure,
         "MSH|^~\\&|SEND|FAC|RECV|FAC|20240101120000||ADT^A01^ADT_A01\r" + kEvn + kPid + kPv1, {},
         {"Required Element=Error: MSH.10 [Message Control ID] - Captured Msg missing required element - truncated",
          "Required Element=Error: MSH.11 [Processing ID] - Captured Msg missing required element - truncated",
          "Required Element=Error: MSH.12 [Version ID] - Captured Msg missing required element - truncated", ""}},
        {"a required composite field cut off by the end of its segment", kStructure, kWalkMsh + kEvn + "PID|1\r" + kPv1, {},
         {"Required Element=Error: PID.3 [Patient Identifier List] - Captured Msg missing required element - truncated",
          "Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated", "", "", ""}},
        {"a repeatable field occurring fewer times than its minimum, once", kStructure,
         kWalkMsh + kEvn + QString(kPid).replace("|1||", "|1|A1^^^H^MR|") + kPv1,
         [](QvTree& tree, TMsgStats&) { atLeast(tree, "PID", 2, 2); },
         {"Cardinality=Error: PID.2 [Patient ID][3.2] - Min Cardinality (2) not met (1)", "", "", ""}},
        {"a field below its minimum absent", kStructure, clean,
         [](QvTree& tree, TMsgStats&) {
             atLeast(tree, "PID", 2, 2);   // present and empty
             atLeast(tree, "PID", 10, 1);  // after the segment's last field
         },
         {"Cardinality=Error: PID.2 [Patient ID][3.2] - Min Cardinality (2) not met (0)",
          "Cardinality=Error: PID.10 [Race] - Min Cardinality (1) not met (0)", "", "", ""}},
        {"a code missing from a user table", kStructure, kWalkMsh + kEvn + QString(kPid).replace("|M\r", "|X\r") + kPv1, {},
         {"Unknown Code=Error: PID.8 [Administrative Sex][3.8] - CODE value (X) not an element of table 0001 - Administrative Sex (USER table type)",
          "", "", ""}},
        {"a code missing from an HL7 table", kStructure, QString(kWalkMsh).replace("|P|", "|X|") + kEvn + kPid + kPv1, {},
         {"Unknown HL7 Code=Error: MSH.11.1 [Processing ID.Processing ID][1.11] - HL7 CODE value (X) not an element of HL7 table 0103 - Processing ID",
          ""}},
        {"codes of 0301, 0354 and 0396 accepted without lookup", kStructure,
         QString(kWalkMsh).replace("|FAC|RECV", "|^^L,M,N|RECV").replace("ADT_A01", "ACK_A01") + kEvn + kPid + kPv1 +
             "OBX|1|ST|GLU^Glucose^QZLOCAL||98||||||F\r",
         {}, {}},
        {"a value failing its pattern", kStructure, QString(kWalkMsh).replace("MSG0001", "ABC1") + kEvn + kPid + kPv1,
         [](QvTree& tree, TMsgStats&) { fieldOf(tree, "MSH", 10)->ValueSource().SetVSRegExp("^MSG\\d{4}$"); },
         {"Regex Failure=Error: MSH.10 [Message Control ID][1.10] - captured value: [ABC1] fails to match REGEX: [^MSG\\d{4}$]",
          ""}},
        {"a pattern that does not compile", kStructure, clean,
         [](QvTree& tree, TMsgStats&) { fieldOf(tree, "MSH", 10)->ValueSource().SetVSRegExp("(["); },
         {"Invalid Profile Regex=Warning: MSH.10 [Message Control ID][1.10] - Profile supplied regex: [([] is incompetent and can't be used to evaluate captured value MSG0001",
          ""}},
        {"a non-repeatable field repeated", kStructure, kWalkMsh + kEvn + QString(kPid).replace("|M\r", "|M~F\r") + kPv1, {},
         {"Repeatability=Error: PID.8(1) [Administrative Sex][3.8(1)] - Is not repeatable but has (1) repetitions", "",
          "", ""}},
        {"a field repeated more often than its maximum", kStructure,
         kWalkMsh + kEvn + QString(kPid).replace("12345^^^HOSP^MR", "1^^^H^MR~2^^^H^MR~3^^^H^MR") + kPv1,
         [](QvTree& tree, TMsgStats&) { fieldOf(tree, "PID", 3)->SetQuantity(2); },
         {"Cardinality=Error: PID.3(2) [Patient Identifier List][3.3(2)] - Max Cardinality (2) exceeded (3)", "", "", ""}},
        {"repetitions of a segment's last field are no data beyond the profile", "MSH,EVN,PID,PV1,[PV2]",
         clean + "PV2" + QString(49, u'|') + "Y~N\r", {}, {}},
        {"a segment run longer than its maximum", kStructure, clean + kObx + kObx + kObx,
         [](QvTree& tree, TMsgStats&) { TMsgElement::Of(segmentNode(tree, "OBX"))->SetQuantity(2); },
         {"Max segment cardinality=Error: OBX [OBX][7] - Segment MAX CARDINALITY (OBX) exceeded in message instance",
          "", "", "", "", "", "", ""}},
        {"a required segment after the end of the message", kStructure, kWalkMsh + kEvn + kPid, {},
         {"", missingSegment("PV1", "PV1"), "", "", ""}},
        {"a required group after the end of the message, once", "MSH,PID,{(ORDER)ORC,OBR}", kWalkMsh + kPid, {},
         {"", "Missing or ill-formed required seg group=Error: ORDER [ORDER] - MISSING SegGroup", "", ""}},
        // The group is missing as a whole, never its segments as well.
        {"a required group whose first segment is absent", "MSH,PID,{(ORDER)ORC,[NTE]},[{OBX}]", kWalkMsh + kPid + kObx, {},
         {"Missing or ill-formed required seg group=Error: ORDER [ORDER][3] - MISSING SegGroup", "", "", ""}},
    };
}

TEST_F(ValidationWalkTest, FindingLinesOfSmallMessages) {
    expectFindingLines(walkCases());
}

// The walk's own cases: optional segments passed over, repetitions and the end of the message.
TEST_F(ValidationWalkTest, SegmentWalkEdgeCases) {
    const QString pd1Profile = QStringLiteral("MSH,PID,[PD1],PV1");
    struct Case {
        const char* fault;
        QString structure;
        QString message;
        QStringList expected;
    } cases[] = {
        {"an optional segment absent before a later one", pd1Profile, kWalkMsh + kPid + kPv1, {}},
        {"a required segment absent before a later one", "MSH,PID,PV1", kWalkMsh + kPv1,
         {"", missingSegment("PID", "PID"), ""}},
        {"a segment before the one the profile expects", "MSH,PID", kWalkMsh + "ZZZ|1\r" + kPid,
         {"", "Unexpected Segment=Error: PID [PID][2] - profile vicinity of UNEXPECTED SEGMENT (ZZZ) encountered in message instance",
          ""}},
        {"a non-repeatable segment repeated", "MSH,PID,PV1", kWalkMsh + kPid + kPid + kPv1,
         {"Illegal Repeating Segments=Error: PID [PID][3] - REPEATING SEGMENT(s) (1) not allowed here in captured message",
          "", ""}},
        {"a repeated segment at the end, before a missing one", "MSH,PID,PV1", kWalkMsh + kPid + kPid,
         {"Illegal Repeating Segments=Error: PID [PID][3] - REPEATING SEGMENT(s) (1) not allowed here in captured message",
          "", missingSegment("PV1", "PV1"), "", ""}},
        {"a message that ends before a required segment is not clean", "MSH,PID,PV1", kWalkMsh + kPid,
         {"", missingSegment("PV1", "PV1"), "", ""}},
        {"a segment repeated again after the walk moved on", "MSH,PID,[{NTE}],PV1,[PV2]",
         kWalkMsh + kPid + "NTE|1\r" + kPv1 + "NTE|2\r",
         {"", "Unexpected Segment=Error: PV2 [PV2][5] - profile vicinity of UNEXPECTED SEGMENT (NTE) encountered in message instance",
          "", "", "", ""}},
        // Only optional segments follow PV1, so the second PV1 is not taken for a repetition in
        // place but as one of the segment the walk has passed.
        {"a non-repeatable segment after the walk moved on", "MSH,PID,PV1,[PV2]", kWalkMsh + kPid + kPv1 + kPv1,
         {"Illegal Segment Repetition=Error: PV1 [PV1][4] - Illegal SEGMENT REPETITION (PV1) encountered in message instance",
          "", "", ""}},
        {"a repeating group walked once per occurrence", "MSH,PID,{(ORDER)ORC,[NTE]},[{OBX}]",
         kWalkMsh + kPid + "ORC|NW\r" + "NTE|1\r" + "ORC|NW\r" + "ORC|NW\r" + "NTE|2\r" + kObx, {}},
        {"an optional group absent between required segments", "MSH,PID,[{(ORDER)ORC,[NTE]}],PV1", kWalkMsh + kPid + kPv1, {}},
        // PV1 ends the group's walk untaken: it is PV1's, and the later ORC belongs to nothing.
        {"a segment after a group, then the group's first segment again", "MSH,PID,{(ORDER)ORC,[NTE]},PV1,[PV2]",
         kWalkMsh + kPid + "ORC|NW\r" + kPv1 + "ORC|NW\r",
         {"", "Unexpected Segment=Error: PV2 [PV2][5] - profile vicinity of UNEXPECTED SEGMENT (ORC) encountered in message instance",
          "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        build(c.structure);
        ASSERT_TRUE(parseMessage(c.message));
        EXPECT_EQ(validate(), c.expected);
    }
}

// Groups begun again by any segment that may begin them, at any depth, what an occurrence the
// message has begun requires, runs of repeatable segments, and what the message holds after the
// profile has ended.
std::vector<WalkCase> groupAndRunCases() {
    // OBR and SPM carry their required composite fields, so that only the structure is under test.
    const QString orc = QStringLiteral("ORC|NW\r");
    const QString obr = QStringLiteral("OBR|1|||GLU^Glucose\r");
    const QString nte = QStringLiteral("NTE|1\r");
    const QString spm = QStringLiteral("SPM|1|||BLD\r");
    const QString nk1 = QStringLiteral("NK1|1\r");
    const QString pr1 = QStringLiteral("PR1|1||P1^Appendectomy||20240101\r");
    const QString rol = QStringLiteral("ROL|1|AD|AT^Attending|1234^DOE\r");
    const QString dg1 = QStringLiteral("DG1|1|||||A\r");
    const QString omg =
        structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), QStringLiteral("OMG_O19"));
    const QString result = QStringLiteral("MSH,{(RESULT)[(PATIENT)PID,[NK1]],{(ORDER)[ORC],OBR,[NTE],[CTD]}}");
    auto unexpected = [](const QString& path, const QString& names, int at, const QString& segment) {
        return QStringLiteral("Unexpected Segment=Error: %1 [%2][%3] - profile vicinity of UNEXPECTED SEGMENT (%4) encountered in message instance")
            .arg(path, names, QString::number(at), segment);
    };
    return {
        {"a group begun again by the segment after its optional first one", "MSH,{(ORDER)[ORC],OBR,[{NTE}],[CTD]}",
         kWalkMsh + orc + obr + nte + obr + nte, {}, {}},
        {"a group begun again through its optional leading group", "MSH,{(RESULT)[(PATIENT)PID,[PD1]],OBR,[NTE]},[DSC]",
         kWalkMsh + kPid + obr + nte + obr + kPid + obr, {}, {}},
        {"a required group may begin with any segment that can begin it", "MSH,{(ORDER)[ORC],OBR}", kWalkMsh + obr, {}, {}},
        {"a segment begins the enclosing group again from inside a nested group",
         "MSH,{(ORDER)ORC,OBR,[{(SPECIMEN)SPM,[{OBX}]}]}", kWalkMsh + orc + obr + spm + orc + obr + spm + kObx, {}, {}},
        {"the innermost group a segment can begin is begun again", result,
         kWalkMsh + kPid + obr + nte + orc + obr + kPid + obr, {}, {}},
        {"a segment still to come in the outer occurrence does not begin it again", result,
         kWalkMsh + kPid + orc + obr, {}, {}},
        {"an interrupted occurrence misses what it still required", "MSH,{(ORDER)ORC,[{(SPECIMEN)SPM,[OBX]}],OBR}",
         kWalkMsh + orc + spm + orc + obr, {},
         {"", missingSegment("ORDER.OBR", "OBR"), "", "", "", "", ""}},
        {"an interrupted outer occurrence misses its required group", result, kWalkMsh + kPid + kPid + obr, {},
         {"", "Missing or ill-formed required seg group=Error: RESULT.ORDER [ORDER] - MISSING SegGroup", "", "", "", ""}},
        {"a repeatable segment followed only by optional elements takes its next occurrence",
         "MSH,PID,[{NK1}],[(VISIT)PV1,[PV2]]", kWalkMsh + kPid + nk1 + nk1 + kPv1, {}, {}},
        {"a run of a repeatable segment is still counted against its maximum", "MSH,PID,[{NK1}],[(VISIT)PV1,[PV2]]",
         kWalkMsh + kPid + nk1 + nk1 + nk1 + kPv1,
         [](QvTree& tree, TMsgStats&) { TMsgElement::Of(segmentNode(tree, "NK1"))->SetQuantity(2); },
         {"Max segment cardinality=Error: NK1 [NK1][5] - Segment MAX CARDINALITY (NK1) exceeded in message instance",
          "", "", "", "", ""}},
        {"segments after the end of the profile are unexpected", "MSH,PID", kWalkMsh + kPid + "ZZZ|1\r" + nte, {},
         {"", unexpected("PID", "PID", 3, "ZZZ"), "", unexpected("PID", "PID", 4, "NTE")}},
        {"a segment after a last group is unexpected", "MSH,{(ORDER)ORC,OBR}", kWalkMsh + orc + obr + kPid, {},
         {"", unexpected("ORDER", "ORDER", 4, "PID")}},
        // PD1 begins VISIT without its first segment.
        {"a required segment absent from an optional group the message has begun", "MSH,PID,[(VISIT)PV1,PD1]",
         kWalkMsh + kPid + "PD1\r", {}, {"", missingSegment("VISIT.PV1", "PV1"), "", "", ""}},
        {"a required segment absent from an optional repeating group the message has begun",
         "MSH,PID,[{(G)PR1,ROL}],PV1", kWalkMsh + kPid + pr1 + kPv1, {},
         {"", missingSegment("G.ROL", "ROL"), "", "", "", ""}},
        {"a required group absent from an optional group the message has begun, once",
         "MSH,PID,[(VISIT)PV1,{(STAY)PV2,[NTE]}]", kWalkMsh + kPid + kPv1, {},
         {"", "Missing or ill-formed required seg group=Error: VISIT.STAY [STAY] - MISSING SegGroup", "", "", "", ""}},
        // The later PR1, ROL is the group's second occurrence, which gives nothing.
        {"a non-repeatable segment repeated within one occurrence of a repeating group", "MSH,PID,{PR1,[ROL]},PV1",
         kWalkMsh + kPid + pr1 + rol + rol + pr1 + rol + kPv1, {},
         {"Illegal Repeating Segments=Error: G1R.ROL [ROL][5] - REPEATING SEGMENT(s) (1) not allowed here in captured message",
          "", "", "", "", ""}},
        {"a non-repeatable first segment repeated begins the next occurrence", "MSH,{(G)PR1,ROL}",
         kWalkMsh + pr1 + pr1 + rol, {}, {"", missingSegment("G.ROL", "ROL"), "", "", ""}},
        // ORC could also begin a prior result (ORDER_PRIOR's optional ORC), which cannot hold DG1.
        {"a group's first segment ends a nested group and begins the group again, not a later optional one", omg,
         kWalkMsh + kPid + orc + obr + spm + orc + obr + dg1, {}, {}, QStringLiteral("HL7 2-5-1.mcf")},
        {"a group's first segment after the end of a nested group begins the group again", omg,
         kWalkMsh + kPid + orc + obr + spm + "SAC|1\r" + kObx + orc + obr + dg1, {}, {}, QStringLiteral("HL7 2-5-1.mcf")},
        // SPECIMEN and PRIOR_RESULT stand in OBSERVATION_REQUEST, which does not repeat.
        {"a group's first segment begins the group again from inside a group that does not repeat",
         structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), QStringLiteral("OML_O21")),
         kWalkMsh + kPid + orc + obr + spm + orc + obr + dg1, {}, {}, QStringLiteral("HL7 2-5-1.mcf")},
        {"a required group absent between required segments, once", "MSH,EVN,{(G)PR1,ROL},PV1", kWalkMsh + kPv1, {},
         {"", missingSegment("EVN", "EVN"),
          "Missing or ill-formed required seg group=Error: G [G][2] - MISSING SegGroup", "", ""}},
        {"an absent optional repeating group of a profile kept without consolidation", "MSH,PID,[{(G)PR1,ROL}],PV1",
         kWalkMsh + kPid + kPv1, {}, {}, QStringLiteral("HL7 2-5.mcf"), false},
    };
}

TEST_F(ValidationWalkTest, GroupOccurrencesRunsAndTheEndOfTheProfile) {
    expectFindingLines(groupAndRunCases());
}

// The trace of the segment walk, while the engine context's switch is on.
TEST_F(ValidationWalkTest, SegmentWalkTrace) {
    build(QStringLiteral("MSH,PID,[PD1],PV1"));
    ASSERT_TRUE(parseMessage(kWalkMsh + kPid + kPv1));
    context.TraceSegmentWalk = true;
    QStringList trace;
    QvValidationWalk walk(findings, &header, options);
    walk.Trace = &trace;
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_EQ(trace, QStringList({"\t\t\t\t\t999,MSH<1>,MSH,MSH\tProcessing first field of MSH/MSH",
                                  "9,MSH<1>,MSH,MSH\tProcess Next Profile seg (PID)",
                                  "\t\t\t\t\t999,PID<2>,PID,PID\tProcessing first field of PID/PID",
                                  "9,PID<2>,PID,PID\tProcess Next Profile seg (PD1)",
                                  "6,PD1<3>,PV1,PV1\tPD1<>PV1",
                                  "\t\t\t\t\t999,PV1<4>,PV1,PV1\tProcessing first field of PV1/PV1"}));
    EXPECT_EQ(walk.FurthestNode(), parse.topLevel(2));
    EXPECT_EQ(walk.MetCount(TMsgElement::Of(segmentNode(profile, "PID"))), 1);
    EXPECT_EQ(TMsgElement::Of(segmentNode(profile, "PV1"))->CapTreeNode(), parse.topLevel(2));
}

// Three OBX against a maximum of 2: one finding on the third, whether the walk still stands on
// OBX or has moved past it to a later segment.
TEST_F(ValidationWalkTest, SegmentCardinalityCountsTheMessagesRun) {
    for (const QString& structure : {QStringLiteral("MSH,{OBX}"), QStringLiteral("MSH,{OBX},[NTE]")}) {
        SCOPED_TRACE(structure.toStdString());
        build(structure);
        TMsgElement::Of(segmentNode(profile, "OBX"))->SetQuantity(2);
        ASSERT_TRUE(parseMessage(kWalkMsh + kObx + kObx + kObx));
        const QStringList lines = validate();
        EXPECT_EQ(lines.filter("=Error: ").size(), 1) << lines.join('|').toStdString();
        EXPECT_EQ(lines.value(0),
                  "Max segment cardinality=Error: OBX [OBX][4] - Segment MAX CARDINALITY (OBX) exceeded in message instance");
    }
}

// The walk counts every element it meets, a few hundred of them in a message of a full profile:
// each element met has its count, the run of 300 OBX its 300, an element never met none.
TEST_F(ValidationWalkTest, EveryElementMetKeepsItsCount) {
    build(kStructure);
    QString message = kWalkMsh + kEvn + kPid + kPv1;
    for (int k = 0; k < 300; ++k)
        message += kObx;
    ASSERT_TRUE(parseMessage(message));
    QvValidationWalk walk(findings, &header, options);
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    int met = 0;
    for (QvTreeNode* n = profile.first(); n; n = n->next()) {
        const TMsgElement* e = TMsgElement::Of(n);
        ASSERT_TRUE(e);
        EXPECT_EQ(walk.MetCount(e) > 0, e->CapTreeNode() != nullptr) << e->GetNamePath().toStdString();
        met += walk.MetCount(e) > 0 ? 1 : 0;
    }
    EXPECT_GT(met, 40);
    EXPECT_EQ(walk.MetCount(TMsgElement::Of(segmentNode(profile, "OBX"))), 300);
    EXPECT_EQ(walk.MetCount(fieldOf(profile, "OBX", 5)), 300);
    EXPECT_EQ(walk.MetCount(TMsgElement::Of(segmentNode(profile, "PD1"))), 0);
    EXPECT_EQ(walk.MetCount(nullptr), 0);
}

TEST_F(ValidationWalkTest, ValueChecks) {
    build(kStructure);
    // The null value is present and empty at once: no table lookup, no pattern; its two
    // characters still count against the length.
    fieldOf(profile, "PID", 8)->ValueSource().SetVSRegExp("^[MF]$");
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + QString(kPid).replace("|M\r", "|\"\"\r") + kPv1));
    EXPECT_EQ(validate(), QStringList({"Length=Error: PID.8 [Administrative Sex][3.8] - specified value LENGTH (1) exceeded - \"\"\"\" (2)",
                                       "", "", ""}));

    // A length exceeded; lengthened instead with automatic length, to the next multiple of 5.
    fieldOf(profile, "MSH", 10)->SetLength(10);
    ASSERT_TRUE(parseMessage(QString(kWalkMsh).replace("MSG0001", "ABCDEFGHIJK") + kEvn + kPid + kPv1));
    EXPECT_EQ(validate(), QStringList({"Length=Error: MSH.10 [Message Control ID][1.10] - specified value LENGTH (10) exceeded - \"ABCDEFGHIJK\" (11)", ""}));
    header.RoundOffTo = 5;
    EXPECT_EQ(validate(kWalkInstance | kWalkAdjustLength), QStringList());
    EXPECT_EQ(fieldOf(profile, "MSH", 10)->StoredLength(), 15);

    // A value shorter than the declared minimum.
    fieldOf(profile, "MSH", 10)->SetLengthMin(8);
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + kPv1));
    EXPECT_EQ(validate(), QStringList({"Min Length=Error: MSH.10 [Message Control ID][1.10] - specified MINIMUM value LENGTH (8) insufficient - \"MSG0001\" (7)", ""}));
    fieldOf(profile, "MSH", 10)->SetLengthMin(1);

    // The profile's example of OBX-2 names the data type every OBX must carry.
    fieldOf(profile, "OBX", 2)->ValueSource().SetVSExample("NM");
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + kPv1 + kObx + "OBX|2||GLU^Glucose||98||||||F\r"));
    EXPECT_EQ(validate(), QStringList({"OBX Data Type Discrepancy=Error: OBX.2 [Value Type][5.2] - Message Instance Data type is ST profile specifies NM",
                                       "OBX Data Type Discrepancy=Error: OBX.2 [Value Type][6.2] - Message Instance Data type missing; profile specifies NM",
                                       "", "", "", "", "", ""}));

    // The organisation's own coding-system prefix is accepted like the HL7 ones.
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + kPv1 + "OBX|1|ST|GLU^Glucose^ACMELAB||98||||||F\r"));
    fieldOf(profile, "OBX", 2)->ValueSource().SetVSExample(QString());
    EXPECT_EQ(validate().value(0), "Unknown HL7 Code=Error: OBX.3.3 [Observation Identifier.Name of Coding System][5.3.3] - HL7 CODE value (ACMELAB) not an element of HL7 table 0396 - Coding system");
    findings.clear();
    QvWalkOptions ownPrefix = options;
    ownPrefix.OwnCodePrefix = QStringLiteral("ACME");
    QvValidationWalk walk(findings, &header, ownPrefix);
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_TRUE(findings.isEmpty()) << findings.lines().join('|').toStdString();
}

// A value below a not-supported element is not checked, whichever element up to the top is the
// not-supported one; one elsewhere in the segment silences nothing.
TEST_F(ValidationWalkTest, ValuesBelowANotSupportedElementAreNotChecked) {
    struct Case {
        const char* notSupported;
        std::function<TMsgElement*(QvTree&)> element;
        int lengthFindings;
    };
    const auto segment = [](const char* name) {
        return [name](QvTree& t) { return TMsgElement::Of(segmentNode(t, name)); };
    };
    const auto idNumber = [](QvTree& t) { return TMsgElement::Of(fieldOf(t, "PID", 3)->TreeNode()->firstChild()); };
    const std::vector<Case> cases = {
        {"none", nullptr, 1},
        {"the component", idNumber, 0},
        {"the field", [](QvTree& t) -> TMsgElement* { return fieldOf(t, "PID", 3); }, 0},
        {"the segment", segment("PID"), 0},
        {"the group around the segment", [](QvTree& t) { return TMsgElement::Of(segmentNode(t, "PID")->parent()); }, 0},
        {"another field of the segment", [](QvTree& t) -> TMsgElement* { return fieldOf(t, "PID", 7); }, 1},
        {"another segment", segment("MSH"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notSupported);
        build(QStringLiteral("MSH,{(G)PID,PV1}"));
        idNumber(profile)->SetStoredLength(2);
        if (c.element)
            SetOptionalityDirect(*c.element(profile), meNotUsed);
        for (const QString& message : {kWalkMsh + kPid + kPv1, kWalkMsh + kPid + kPv1 + kPid + kPv1}) {
            ASSERT_TRUE(parseMessage(message));
            const int occurrences = int(message.count(u"PID|"));
            const QStringList lines = validate();
            EXPECT_EQ(lines.filter(QStringLiteral("\"12345\" (5)")).size(), c.lengthFindings * occurrences)
                << lines.join('|').toStdString();
        }
    }
}

// A walk keeps repetition answers on the profile's elements. Called again after a repetition node
// was added to a required field that the message's segment ends before, it no longer reports the
// field missing (a field that repeats is not reported so).
TEST_F(ValidationWalkTest, AWalkCalledAgainSeesRepetitionNodesAddedSince) {
    build(QStringLiteral("MSH,PID,PV1"));
    ASSERT_TRUE(parseMessage(kWalkMsh + kPid + QStringLiteral("PV1|1\r")));
    const QString missing = QStringLiteral("PV1.2 [Patient Class] - Captured Msg missing required element - truncated");
    QvValidationWalk walk(findings, &header, options);
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_EQ(findings.lines().filter(missing).size(), 1) << findings.lines().join('|').toStdString();
    AddRepetitionNode(fieldOf(profile, "PV1", 2)->TreeNode());
    findings.clear();
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_EQ(findings.lines().filter(missing).size(), 0) << findings.lines().join('|').toStdString();
}

// A required component left empty is reported, unless its field repeats: the walk sees the
// field's repetition node once it is added, in the same walk object and in a new one.
TEST_F(ValidationWalkTest, AnEmptyRequiredComponentOfARepeatingFieldIsNotReportedMissing) {
    build(QStringLiteral("MSH,PID,PV1"));
    ASSERT_TRUE(parseMessage(kWalkMsh + QStringLiteral("PID|1||^^^HOSP^MR||DOE^JOHN||19700101|M\r") + kPv1));
    const auto missing = [](const QStringList& lines) {
        return lines.filter(QStringLiteral("PID.3.1 [")).filter(QStringLiteral("MISSING required value")).size();
    };
    QvValidationWalk walk(findings, &header, options);
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_EQ(missing(findings.lines()), 1) << findings.lines().join('|').toStdString();
    AddRepetitionNode(fieldOf(profile, "PID", 3)->TreeNode());
    findings.clear();
    walk.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    EXPECT_EQ(missing(findings.lines()), 0) << findings.lines().join('|').toStdString();
    EXPECT_EQ(missing(validate()), 0) << findings.lines().join('|').toStdString();
}

// Two walks over one profile keep their own counts, also when one goes on binding elements the
// other has bound since.
TEST_F(ValidationWalkTest, TwoWalksOverOneProfileKeepTheirOwnCounts) {
    build(kStructure);
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + kPv1));
    QvValidationWalk first(findings, &header, options);
    QvValidationWalk second(findings, &header, options);
    first.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    second.ValidateSegments(profile.first(), parse.first(), kWalkInstance);
    QvTreeNode* pid = segmentNode(profile, "PID");
    first.ValidateFields(pid->firstChild(), kWalkInstance, 2, parse.topLevel(2)->child(1));
    const TMsgElement* patientId = fieldOf(profile, "PID", 3);
    EXPECT_EQ(first.MetCount(patientId), 2);
    EXPECT_EQ(second.MetCount(patientId), 1);
    EXPECT_EQ(first.MetCount(TMsgElement::Of(pid)), 1);
    EXPECT_EQ(second.MetCount(TMsgElement::Of(pid)), 1);
}

// The walk reads every value; an empty one is read from its record, so the walk makes no node
// text for it (a text once made is kept as long as the parse tree).
TEST_F(ValidationWalkTest, EmptyValuesAreReadWithoutMakingTheirNodeTexts) {
    build(kStructure);
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + kPv1));
    validate();
    int empty = 0;
    int made = 0;
    parse.forEach([&](QvTreeNode* n) {
        const TCapResults* r = TCapResults::Of(n);
        if (!r || r->NodeKind != TCapResults::Kind::Value || !r->DisplayView().isEmpty())
            return;
        ++empty;
        made += n->textPending() ? 0 : 1;
    });
    EXPECT_GT(empty, 3);  // PID-2, PID-4 and the empty components of PID-3
    EXPECT_EQ(made, 0);
}

// A segment's fields past the profile's are counted from the number its last field node with data
// shows: read from the node's record while its text is still to be made, and from the text once
// made, with the same findings. A last field that repeats shows no plain number ("8(1)") and is
// not counted; empty fields at the end of a segment are no data.
TEST_F(ValidationWalkTest, ExtraFieldsAreCountedAlikeBeforeAndAfterTheNodeTextsAreMade) {
    const struct {
        const char* evn;
        bool extra;
    } cases[] = {
        {"EVN|A01|20240101120000|||||HOSP|EXTRA\r", true},
        {"EVN|A01|20240101120000|||||HOSP|||EXTRA\r", true},
        {"EVN|A01|20240101120000|||||HOSP|EXTRA~MORE\r", false},
        {"EVN|A01|20240101120000|||||HOSP\r", false},
        {"EVN|A01|20240101120000|||||HOSP|\r", false},
        {"EVN|A01|20240101120000|||||HOSP||^\r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.evn);
        build(kStructure);
        ASSERT_TRUE(parseMessage(kWalkMsh + QString::fromUtf8(c.evn) + kPid + kPv1));
        const QStringList pending = validate();
        EXPECT_EQ(pending.filter("MORE FIELDS").size(), c.extra ? 1 : 0) << pending.join('|').toStdString();
        build(kStructure);
        ASSERT_TRUE(parseMessage(kWalkMsh + QString::fromUtf8(c.evn) + kPid + kPv1));
        parse.forEach([](QvTreeNode* n) { (void)n->text(); });
        EXPECT_EQ(validate(), pending);
    }
}

// The walk reads values in place: every kind of value node (MSH-1's shown separator, an escaped
// value, one too long to show, an empty one, a composite) reads as value() gives it, and reading
// makes no node text.
TEST_F(ValidationWalkTest, ValuesReadInPlaceAreTheValuesWithoutMakingTexts) {
    const QString longValue(100, u'x');
    ASSERT_TRUE(parseMessage(kWalkMsh + QStringLiteral("NTE|1||A\\T\\B~caf\u00E9||") + longValue + QStringLiteral("^^S&T\r")));
    int values = 0;
    parse.forEach([&](QvTreeNode* n) {
        const bool pending = n->firstChild() && n->firstChild()->textPending();
        const QStringView view = QvInstance::valueView(n);
        EXPECT_EQ(pending, n->firstChild() && n->firstChild()->textPending()) << n->text().toStdString();
        EXPECT_EQ(view.toString(), QvInstance::value(n)) << n->text().toStdString();
        values += view.isEmpty() ? 0 : 1;
    });
    EXPECT_GT(values, 15);
    const QvTreeNode* nte = parse.first()->nextSibling();
    EXPECT_EQ(QvInstance::valueView(nte->child(3)), u"A&B");
    EXPECT_EQ(QvInstance::valueView(nte->child(6)->child(0)), longValue);
    EXPECT_EQ(QvInstance::valueView(parse.first()->child(1)), u"|");
}

TEST_F(ValidationWalkTest, ProfileConsistencyRules) {
    build(QStringLiteral("MSH,[{(G)[NTE],OBX}]"));
    QvTreeNode* group = profile.first()->nextSibling();
    TMsgElement::Of(group)->SetDescription(QString());
    TMsgElement::Of(segmentNode(profile, "OBX"))->SetDescription(QString());
    ASSERT_TRUE(parseMessage(kWalkMsh + kObx));
    QvRepBranchList branches;  // a branch list that would reject everything: never consulted here
    branches.add({QStringLiteral("G"), {QStringLiteral("/nonexistent.xsd")}, {QvNodeRef(group)}});
    findings.clear();
    QvValidationWalk walk(findings, &header, options);
    walk.Branches = &branches;
    walk.ValidateSegments(profile.first(), parse.first(), kWalkConsistency);
    QStringList structural;
    for (const QString& line : findings.lines())
        if (line.startsWith("Missing description") || line.startsWith("Seg Group must") || line.contains("Rep Format"))
            structural << line;
    EXPECT_EQ(structural, QStringList({"Missing description=Error: G [G][2] - Missing SegGroup DESCRIPTION",
                                       "Seg Group must begin with required segment=Error: G [G][2] - ILL-DEFINED SegGroup",
                                       "Missing description=Error: G.OBX [OBX][2] - Missing Segment DESCRIPTION"}));
    EXPECT_EQ(walk.BranchCounters(TMsgElement::Of(group)).notFound, 0);
}

// Rules of the profile's fields, reported with profile consistency.
TEST_F(ValidationWalkTest, ProfileConsistencyFieldRules) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QvStorageRef tables = CreateStorageFile(dir.filePath("tables.qvt"));
    ASSERT_TRUE(tables);
    THL7Table empty;
    empty.TID = QStringLiteral("9000");
    empty.Name = QStringLiteral("Nothing yet");
    empty.TType = ttUSER;
    empty.SaveToStorage(tables, QStringLiteral("9000"));
    build(kStructure);
    header.SetConformanceType(mcStrict);
    fieldOf(profile, "PID", 8)->SetTable("9999");
    fieldOf(profile, "PID", 7)->SetOptionality(meConditional);
    fieldOf(profile, "PV1", 2)->SetTable(QString());
    fieldOf(profile, "PV1", 4)->SetTable("9000");
    ASSERT_TRUE(parseMessage(kWalkMsh + kEvn + kPid + "PV1|1|I||E\r" + kObx));
    const QvStorageRef shipped = header.HL7TableStg;
    header.HL7TableStg = tables;  // only table 9000 is there
    const QStringList lines = validate(kWalkConsistency);
    header.HL7TableStg = shipped;
    for (const char* expected : {
             "Conditional Element=Error: PID.7 [Date/Time of Birth][3.7] - CONDITIONAL elements require predicate documentation",
             "Ambiguos Usage=Error: MSH.3 [Sending Application][1.3] - [O] USAGE not supported for conformance profile",
             "VARIES data type=Error: OBX.5 [Observation Value][5.5] - VARIES data type must be resolved",
             "Element Reference=Warning: MSH.1 [Field Separator][1.1] - Profile Element Missing Reference",
             "Non Existant Table=Error: PID.8 [Administrative Sex][3.8] - Specified TABLE (9999) does not exist in table library (HL7TableFile25.qvt)",
             "Missing Table Ref=Warning: PV1.2 [Patient Class][4.2] - Profile missing table reference for element with IS data type",
         })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(lines.contains("Empty Table=Warning: PV1.4 [Admission Type][4.4] - No tables ELEMENTS defined for table 9000 - Nothing yet, Test message generation and Validation may be adversley affected"))
        << lines.join('\n').toStdString();
    // Lengths are the instance's business: not checked against the profile's own examples.
    EXPECT_TRUE(lines.filter("Length=").isEmpty());
}

// Outside instance validation the profile learns from the message: examples, repetition nodes
// and the fields it lacked.
TEST_F(ValidationWalkTest, CaptureModeExtendsTheProfile) {
    build(kStructure);
    ASSERT_TRUE(parseMessage(kWalkMsh + "EVN|A01|20240101120000|||||HOSP|EXTRA\r" +
                             QString(kPid).replace("12345^^^HOSP^MR", "1^^^H^MR~2^^^H^MR") + kPv1));
    const QStringList lines = validate(kWalkCaptureExamples);
    EXPECT_TRUE(lines.contains("Extra Fields=Error: EVN [EVN][2] - Captured message seg has 1 MORE FIELDS than expected"))
        << lines.join('|').toStdString();
    EXPECT_EQ(fieldOf(profile, "PID", 8)->ValueSource().VSExample(), QStringLiteral("M"));
    const TMEField* extra = fieldOf(profile, "EVN", 8);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Name(), QStringLiteral("field 8"));
    EXPECT_EQ(extra->DataType(), QStringLiteral("ST"));
    EXPECT_EQ(extra->Optionality(), meRequired);
    EXPECT_EQ(extra->ValueSource().VSExample(), QStringLiteral("EXTRA"));
    QvTreeNode* pid3 = fieldOf(profile, "PID", 3)->TreeNode();
    ASSERT_TRUE(TMsgElement::Of(pid3->nextSibling()));
    EXPECT_TRUE(TMsgElement::Of(pid3->nextSibling())->IsRep());
    EXPECT_EQ(TMsgElement::Of(pid3->firstChild())->Name(), TMsgElement::Of(pid3->nextSibling()->firstChild())->Name());
    // Validated again, the message fits what the profile learnt: no field is extra any more.
    EXPECT_FALSE(validate(kWalkCaptureExamples).join('|').contains("Extra Fields"));

    // A CM field takes the whole instance text; with examples required, what carried a value
    // becomes required up to its segment.
    TMEField* cm = fieldOf(profile, "PID", 3);
    cm->SetDataType("CM");
    EXPECT_EQ(fieldOf(profile, "PID", 7)->Optionality(), meOptional);
    const QStringList again = validate(kWalkCaptureExamples | kWalkExamplesRequired);
    EXPECT_TRUE(again.contains("CM Datatype=Warning: PID.3 [Patient Identifier List][3.3] - CM datatype encountered in definition. Unable to verify structural validity. Components treated as single primitive string value."))
        << again.join('|').toStdString();
    EXPECT_EQ(cm->ValueSource().VSExample(), QStringLiteral("1^^^H^MR"));
    EXPECT_TRUE(cm->IsPrimitive());
    EXPECT_EQ(fieldOf(profile, "PID", 7)->Optionality(), meRequired);
}

// RDF defines two columns, RDT carries three values: the third is undefined and gets a field of
// its own; a composite value in a primitive column is too complex.
TEST_F(ValidationWalkTest, RdtColumnsFromTheRdfDefinitions) {
    build(QStringLiteral("MSH,RDF,{RDT}"));
    ASSERT_TRUE(parseMessage(kWalkMsh + "RDF|2|NAME^ST^20~CODE^ST^5\r" + "RDT|DOE^X|AB|extra\r"));
    QStringList columns;
    findings.clear();
    QvValidationWalk walk(findings, &header, options);
    walk.Columns = &columns;
    walk.ValidateSegments(profile.first(), parse.first(), kWalkCaptureExamples);
    EXPECT_EQ(columns, QStringList({"NAME=ST=20", "CODE=ST=5"}));
    QStringList errors;
    for (const QString& line : findings.lines())
        if (!line.isEmpty())
            errors << line;
    // RDT-1 is checked as the profile has it before the columns replace it.
    EXPECT_EQ(errors, QStringList({"Invalid Data Type=Warning: RDT.1 [Column Value][3.1] - Captured value (DOE^X) more complex than specified data type (VARIES) unexpected data will be ignored",
                                   "Value too COMPLEX=Warning: RDT.1 [Column Value][3.1] - Captured Value too COMPLEX for data type",
                                   "UNDEFINED RDT column=Error: RDT.2 [Column Value][3] - Undefined RDT Column in messsage instance"}));
    QStringList names;
    for (QvTreeNode* n = segmentNode(profile, "RDT")->firstChild(); n; n = n->nextSibling())
        names << TMsgElement::Of(n)->Name() + u'/' + TMsgElement::Of(n)->Description() + u'/' +
                     TMsgElement::Of(n)->DataType() + u'/' + QString::number(TMsgElement::Of(n)->StoredLength());
    EXPECT_EQ(names, QStringList({"Column Value/NAME/ST/20", "Column Value/CODE/ST/5", "*Unaccounted for Column value*//CM/0"}));
    EXPECT_EQ(fieldOf(profile, "RDT", 2)->ValueSource().VSExample(), QStringLiteral("AB"));
}

// The query's user parameters from QPD-3 on become fields of their definitions, as many as there
// are definitions.
TEST_F(ValidationWalkTest, QpdParametersFromTheirDefinitions) {
    build(QStringLiteral("MSH,QPD"));
    ASSERT_TRUE(parseMessage(kWalkMsh + "QPD|Q1^Query^HL70471|T1|A|B|C\r"));
    QStringList parameters{"MRN=ST=10", "NAME=ST=5"};
    findings.clear();
    QvValidationWalk walk(findings, &header, options);
    walk.Columns = &parameters;
    walk.ValidateSegments(profile.first(), parse.first(), kWalkCaptureExamples);
    QStringList names;
    for (QvTreeNode* n = segmentNode(profile, "QPD")->firstChild(); n; n = n->nextSibling())
        names << TMsgElement::Of(n)->Name() + u'/' + TMsgElement::Of(n)->Description() + u'/' + TMsgElement::Of(n)->Value();
    EXPECT_EQ(names.mid(2), QStringList({"Parameters/MRN/A", "Parameters/NAME/B"}));
    EXPECT_EQ(findings.lines().filter("=Error: ").filter("QPD"), QStringList()) << findings.lines().join('|').toStdString();
}

// ---- long messages --------------------------------------------------------------------------------

QStringList repeatedLines(const QString& head, const QStringList& unit, int times, const QString& last) {
    QStringList lines{head};
    lines.reserve(1 + unit.size() * times + 1);
    for (int k = 0; k < times; ++k)
        lines << unit;
    lines << last;
    return lines;
}

// Each of these would nest one call per occurrence in a recursive walk; the unexpected segment at
// the end (before the profile's last segment) shows that the walk got there.
TEST_F(ValidationWalkTest, LongMessagesDoNotExhaustTheStack) {
    const QString msh = kWalkMsh.chopped(1);
    const QString obx = kObx.chopped(1);
    struct Case {
        const char* shape;
        QString structure;
        QStringList unit;
        int times;
    } cases[] = {
        {"a repeating segment", "MSH,{OBX},[PV2]", {obx}, 40000},
        {"a repeating group begun again by its first segment", "MSH,{(G)OBR,[NTE]},[PV2]", {"OBR|1"}, 20000},
        {"a repeating group repeated after its end", "MSH,{(G)OBR,OBX},[PV2]", {"OBR|1", obx}, 20000},
        {"nested repeating groups", "MSH,{(ORDER)OBR,{(OBS)OBX,[NTE]}},[PV2]", {"OBR|1", obx, "NTE|1", obx}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        build(c.structure);
        ASSERT_TRUE(parseLines(repeatedLines(msh, c.unit, c.times, "ZZZ|1")));
        const QStringList lines = validate();
        const QStringList errors = lines.filter("=Error: ");
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.last().contains(QStringLiteral("[%1] - profile vicinity of UNEXPECTED SEGMENT (ZZZ)")
                                               .arg(parse.topLevelCount())))
            << errors.last().toStdString();
    }
    // A field of many repetitions in one segment.
    build(kStructure);
    QStringList ids;
    for (int k = 0; k < 100000; ++k)
        ids << QStringLiteral("%1^^^H^MR").arg(k);
    ASSERT_TRUE(parseLines({kWalkMsh.chopped(1), kEvn.chopped(1), "PID|1||" + ids.join('~') + "||DOE^JOHN", kPv1.chopped(1)}));
    fieldOf(profile, "PID", 3)->SetQuantity(5);
    EXPECT_EQ(validate().value(0),
              "Cardinality=Error: PID.3(99999) [Patient Identifier List][3.3(99999)] - Max Cardinality (5) exceeded (100000)");
}

// Trailing empty fields are no extra fields, and the walk tells them empty without making a
// value node below each: a field node and its record each remain (about 190 tree bytes a field
// when the walk looked below every one).
TEST_F(ValidationWalkTest, TrailingEmptyFieldsAreToldEmptyWithoutAValueNodeEach) {
    constexpr int kFields = 100'000;
    build(kStructure);
    ASSERT_TRUE(parseLines({kWalkMsh.chopped(1), kEvn.chopped(1), "PID|1||1||DOE" + QString(kFields, u'|'), kPv1.chopped(1)}));
    const QStringList lines = validate();
    EXPECT_TRUE(lines.filter("MORE FIELDS").isEmpty()) << lines.join('|').toStdString();
    ASSERT_TRUE(parse.arena());
    EXPECT_LE(double(parse.arena()->reserved()) / kFields, 130.0);
}

// Random structures against random messages of their segments: the walk ends, and every line it
// gives is a separator or a finding line.
TEST_F(ValidationWalkTest, RandomStructuresAndMessages) {
    std::mt19937 random(20240101);
    const QStringList names{"PID", "PV1", "NTE", "OBR", "OBX", "ORC", "ZZZ"};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::function<QString(int)> element = [&](int depth) -> QString {
        QString text = names.at(pick(names.size() - 1));
        if (depth < 3 && pick(3) == 0) {
            QStringList inner;
            for (int k = 1 + pick(3); k > 0; --k)
                inner << element(depth + 1);
            text = QStringLiteral("(G%1)").arg(pick(1000)) + inner.join(',');
            return (pick(2) ? QStringLiteral("{") + text + u'}' : QStringLiteral("[{") + text + QStringLiteral("}]"));
        }
        switch (pick(4)) {
        case 0: return u'[' + text + u']';
        case 1: return u'{' + text + u'}';
        case 2: return QStringLiteral("[{") + text + QStringLiteral("}]");
        default: return text;
        }
    };
    for (int round = 0; round < 400; ++round) {
        QStringList parts{"MSH"};
        for (int k = 1 + pick(5); k > 0; --k)
            parts << element(0);
        const QString structure = parts.join(',');
        SCOPED_TRACE(structure.toStdString());
        build(structure);
        QStringList lines{kWalkMsh.chopped(1)};
        for (int k = pick(12); k > 0; --k)
            lines << names.at(pick(names.size())) + QStringLiteral("|1");
        ASSERT_TRUE(parseLines(lines));
        for (const QString& line : validate())
            EXPECT_TRUE(line.isEmpty() || line.contains("=Error: ") || line.contains("=Warning: ")) << line.toStdString();
    }
}

// ---- the whole road: ValidateMessage -------------------------------------------------------------

// The tables' messages, and messages the parser finds fault with, each against two profiles
// built alike: one for the hand chain, one for ValidateMessage.
TEST_F(ValidationWalkTest, ValidateMessageGivesWhatTheParseThenTheWalkGive) {
    struct Input {
        std::string name;
        QString structure;
        QByteArray bytes;
        std::function<void(QvTree&, TMsgStats&)> setup;
        QString library = QStringLiteral("HL7 2-5.mcf");
        bool consolidated = true;
    };
    std::vector<Input> inputs;
    for (const std::vector<WalkCase>& cases : {walkCases(), groupAndRunCases()})
        for (const WalkCase& c : cases)
            inputs.push_back({c.fault, c.structure, c.message.toLatin1(), c.setup, c.library, c.consolidated});
    const QByteArray msh = kWalkMsh.toLatin1();
    const QByteArray rest = (kEvn + kPid + kPv1).toLatin1();
    const QByteArray utf8Msh = "MSH|^~\\&|SEND|FAC|RECV|FAC|20240101120000||ADT^A01^ADT_A01|MSG0001|P|2.5||||||UNICODE UTF-8\r";
    inputs.push_back({"a Latin-1 byte without MSH-18", kStructure, msh + "EVN|A01|2024\xe9\r" + rest.mid(rest.indexOf("PID")), {}});
    inputs.push_back({"UTF-8 named by MSH-18", kStructure, utf8Msh + "EVN|A01|2024\xc3\xa9\r" + rest.mid(rest.indexOf("PID")), {}});
    inputs.push_back({"UTF-8 bytes read as Latin-1", kStructure, msh + "EVN|A01|2024\xc3\xa9\r" + rest.mid(rest.indexOf("PID")), {}});
    inputs.push_back({"an escape sequence left open", kStructure, msh + "EVN|A01|20\\F24\r" + rest.mid(rest.indexOf("PID")), {}});
    inputs.push_back({"an escape character on its own", kStructure, msh + "EVN|A01|20\\Q\\24\r" + rest.mid(rest.indexOf("PID")), {}});
    inputs.push_back({"a byte-order mark and LF line ends", kStructure, "\xef\xbb\xbf" + QByteArray(msh + rest).replace('\r', '\n'), {}});
    inputs.push_back({"a header too short to give its delimiters", kStructure, "MSH|^~\r" + rest, {}});
    inputs.push_back({"delimiters that are not unique", kStructure, "MSH|^^\\&|A\r" + rest, {}});
    inputs.push_back({"no bytes at all", kStructure, QByteArray(), {}});
    QvTree own;
    own.setOwnsData(true);
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        build(in.structure, in.library, nullptr, in.consolidated);
        build(in.structure, in.library, &own, in.consolidated);
        if (in.setup) {
            in.setup(profile, header);
            in.setup(own, header);
        }
        expectValidateMessageGivesTheChainsLines(in.bytes, profile, own);
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// ---- real messages ------------------------------------------------------------------------------

class SampleMessagesTest : public ValidationWalkTest {};

QSet<QString> segmentNames(const QvTree& tree) {
    QSet<QString> names;
    for (QvTreeNode* n = tree.first(); n; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meSeg)
            names.insert(e->Name());
    return names;
}

// The segment each "Unexpected Segment" line names.
QStringList unexpectedSegments(const QStringList& lines) {
    const QString open = QStringLiteral("UNEXPECTED SEGMENT (");
    const QString close = QStringLiteral(") encountered in message instance");
    QStringList names;
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Unexpected Segment="))) {
            const qsizetype from = line.indexOf(open) + open.size();
            names << line.mid(from, line.lastIndexOf(close) - from);
        }
    return names;
}

// Every 2.5.1 sample of the three message structures against a profile of its own structure.
TEST_F(SampleMessagesTest, Every251SampleValidatesAgainstItsStructure) {
    const QString dir = QvTestPaths::samplesDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    // Its second OBR comes without ORC, so it can only begin a prior result, which SPM cannot follow.
    const QHash<QString, QStringList> kMisplaced{{"188_OML_O21_v251.hl7", {"SPM"}}};
    std::map<QString, QvTree> profiles;  // one per structure, validated against again and again
    QHash<QString, QStringList> linesByFile;
    int validated = 0;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*_v251.hl7")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The structure, and so the profile, comes from the header.
        THLMessage head;
        head.InputLines = QvMessageText::split(bytes);
        QString refusal;
        if (!head.ReadHeader(refusal))
            continue;  // refused by the parser, with its finding
        const QString key = head.MT + u'_' + head.ET;
        if (key != u"ORU_R01" && key != u"ORM_O01" && key != u"OML_O21")
            continue;
        QvTree& tree = profiles[key];
        if (tree.isEmpty()) {
            tree.setOwnsData(true);
            build(structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), key), QStringLiteral("HL7 2-5-1.mcf"), &tree);
        }
        const QvValidationResult result = ValidateMessage(bytes, tree, &header, options);
        ASSERT_TRUE(result.HeaderUsable);
        const QStringList lines = result.WalkFindings.lines();
        for (const QString& line : lines)
            ASSERT_TRUE(line.isEmpty() || line.contains("=Error: ") || line.contains("=Warning: ")) << line.toStdString();
        linesByFile.insert(name, lines);
        // A segment the structure holds is unexpected only where the message breaks the structure.
        const QSet<QString> held = segmentNames(tree);
        QStringList misplaced;
        for (const QString& segment : unexpectedSegments(lines))
            if (held.contains(segment))
                misplaced << segment;
        EXPECT_EQ(misplaced, kMisplaced.value(name)) << lines.join('\n').toStdString();
        ++validated;
    }
    EXPECT_GE(validated, 60);
    // A few findings these messages earn.
    const QStringList oru = linesByFile.value("141_ORU_R01_v251.hl7");
    EXPECT_TRUE(oru.contains("Required Element=Error: PATIENT_RESULT.PATIENT.PID.3.1 [PATIENT.PID.Patient Identifier List.ID Number][2.3.1] - MISSING required value"))
        << oru.join('\n').toStdString();
    EXPECT_TRUE(oru.contains("Length=Error: PATIENT_RESULT.ORDER_OBSERVATION.ORC.12.10 [ORDER_OBSERVATION.ORC.Ordering Provider.Name Type Code][4.12.10] - specified value LENGTH (1) exceeded - \"NPI\" (3)"));
    // OBR right after OBR begins another order: ORC may be absent.
    EXPECT_TRUE(oru.filter("Illegal Segment Repetition").isEmpty()) << oru.join('\n').toStdString();
    // ORC after a specimen begins another order; the empty field its segment ends with is no data.
    const QStringList specimens = linesByFile.value("158_ORU_R01_v251.hl7");
    EXPECT_TRUE(specimens.contains("Length=Error: PATIENT_RESULT.ORDER_OBSERVATION.ORC.3.2 [ORDER_OBSERVATION.ORC.Filler Order Number.Namespace ID][34.3.2] - specified value LENGTH (20) exceeded - \"Louisiana Office of Public Health Laboratory\" (44)"));
    EXPECT_TRUE(specimens.filter("ORDER_OBSERVATION.ORC [").filter("MORE FIELDS").isEmpty());
    // The second NK1 is walked as the patient's NK1 too.
    EXPECT_TRUE(linesByFile.value("160_OML_O21_v251.hl7")
                    .contains("Msg Data Unaccounted for in Profile=Warning: PATIENT.NK1.3.6 [NK1.Relationship.Name of Alternate Coding System][4.3.6] - Msg has data UNACCOUNTED for in profile (3.7). Data elements beyond 3.6 will be ignored"));
    // NK1 has no place in ORM_O01.
    EXPECT_EQ(unexpectedSegments(linesByFile.value("162_ORM_O01_v251.hl7")), QStringList({"NK1", "NK1"}));
    const QStringList headerOnly = linesByFile.value("204_ORM_O01_v251.hl7");
    EXPECT_TRUE(headerOnly.contains("Missing or ill-formed required seg group=Error: ORDER [ORDER] - MISSING SegGroup"))
        << headerOnly.join('\n').toStdString();
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

}  // namespace

// Every sample against one ORU_R01 profile per road, whatever its structure: the two profiles
// change alike as the messages pass.
TEST_F(SampleMessagesTest, ValidateMessageGivesWhatTheParseThenTheWalkGiveOnEverySample) {
    const QString dir = QvTestPaths::samplesDir();
    if (dir.isEmpty())
        GTEST_SKIP() << "no sample messages beside " << QvTestPaths::sourceDir().toStdString();
    const QString structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL7251structs.txt"), QStringLiteral("ORU_R01"));
    QvTree own;
    own.setOwnsData(true);
    build(structure, QStringLiteral("HL7 2-5-1.mcf"));
    build(structure, QStringLiteral("HL7 2-5-1.mcf"), &own);
    int compared = 0;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.hl7")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expectValidateMessageGivesTheChainsLines(file.readAll(), profile, own);
        ++compared;
    }
    EXPECT_GE(compared, 80);
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}
