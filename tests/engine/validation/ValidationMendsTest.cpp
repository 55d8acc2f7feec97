// Small messages, each once giving a wrong result a user would act on, validated through
// ValidateMessage against profiles built from structure texts and the shipped 2.5 libraries, with
// the program's settings installed (rows so marked also without): one table of ER7 messages with the exact finding lines each
// gives, one of XML messages that must not load.

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "model/element/TMEField.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvSettingsScope.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using QvTestPaths::kLib;

const QByteArray kMsh = "MSH|^~\\&|SEND|FAC|RECV|FAC|20240101120000||ADT^A01^ADT_A01|MSG0001|P|2.5";
const QByteArray kPv1 = "PV1|1|I\r";
const QByteArray kWalkMsh = "MSH|^~\\&|A|F|R|RF|20240101||ADT^A01^ADT_A01|C1|P|2.5";

// "José Müller" in UTF-8.
const QByteArray kPatientJoseMuller = "PID|1||12345^^^HOSP^MR||M\xc3\xbcller^Jos\xc3\xa9||19700101|M\r";

// A PID that conforms, with patientId as PID-2.
QByteArray pid(const QByteArray& patientId) { return "PID|1|" + patientId + "|12345^^^HOSP^MR||DOE^JOHN||19700101|M\r"; }

// The profile's element at that path below the segment ("2.1": field 2, component 1).
TMEField* elementAt(QvTree& tree, const QString& segment, const QString& path) {
    QvTreeNode* node = nullptr;
    for (QvTreeNode* n = tree.first(); n && !node; n = n->next())
        if (const TMsgElement* e = TMsgElement::Of(n); e && e->Kind() == meSeg && e->Name() == segment)
            node = n;
    for (const QString& step : path.split(u'.')) {
        QvTreeNode* child = node ? node->firstChild() : nullptr;
        while (child && TMsgElement::Of(child)->Sequence() != step.toInt())
            child = child->nextSibling();
        node = child;
    }
    return node ? dynamic_cast<TMEField*>(TMsgElement::Of(node)) : nullptr;
}

// A pattern on the values at paths below the segment; a finding line of it shows the value as the
// parser read it.
std::function<void(QvTree&)> pattern(const QString& segment, const QStringList& paths, const QString& regex) {
    return [=](QvTree& tree) {
        for (const QString& path : paths)
            elementAt(tree, segment, path)->ValueSource().SetVSRegExp(regex);
    };
}

struct MendCase {
    const char* fault;
    QString structure;  // a structure text, or "=KEY" for the line KEY of the shipped 2.5 list
    QByteArray message;
    std::function<void(QvTree&)> setup;
    QStringList expected;  // the parse findings, then the walk's
    // Also run without a settings object installed, giving the same lines.
    bool alsoWithoutSettings = false;
};

class ValidationMendsTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QvTree profile;

    void SetUp() override {
        settings.LibDir = kLib;
        settings.DatatypeFile = kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
        profile.setOwnsData(true);
    }
    void build(QString structure) {
        profile.clear();
        if (structure.startsWith(u'='))
            structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), structure.mid(1));
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, true);
    }
    QStringList validate(const QByteArray& message) {
        return ValidateMessage(message, profile, &header, walkOptions()).Findings().lines();
    }
};

std::vector<MendCase> er7Cases() {
    const QString adt = QStringLiteral("MSH,PID,PV1");
    const auto namePatterns = pattern("PID", {"5.1.1", "5.2"}, "^\\w+$");
    return {
        // The pattern shows the value as read: an illegal sequence stays in it.
        {"a comma between escape characters taken for an escape sequence", adt,
         kMsh + "\r" + pid("12\\,\\34") + kPv1, pattern("PID", {"2.1"}, "^\\d+$"),
         {"PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 8(context= 12\\,\\",
          "PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 10(context= \\,\\34",
          "Regex Failure=Error: PID.2.1 [Patient ID.ID Number][2.2] - captured value: [12\\,\\34] fails to match "
          "REGEX: [^\\d+$]",
          "", ""}},
        {"a comma inside a character code taken for a digit", adt, kMsh + "\r" + pid("\\C0,A1\\") + kPv1,
         pattern("PID", {"2.1"}, "^\\d*$"),
         {"PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 6(context= 1|\\C0",
          "PARSE=Error: Illegal Escape Sequence(\\) detected in PID at offset 12(context= A1\\|1",
          "Regex Failure=Error: PID.2.1 [Patient ID.ID Number][2.2] - captured value: [\\C0,A1\\] fails to match "
          "REGEX: [^\\d*$]",
          "", ""}},
        // Accented letters of a name are legal characters and word characters of the patterns.
        {"accented letters of a UTF-8 message taken for illegal characters", adt,
         kMsh + "||||||UNICODE UTF-8\r" + kPatientJoseMuller + kPv1, namePatterns, {}},
        {"a message without MSH-18 is read as Latin-1 byte by byte", adt, kMsh + "\r" + kPatientJoseMuller + kPv1,
         namePatterns,
         {"PARSE=Error: Illegal Character(\u00c3,#195) detected in PIDat offset 25(context= |M\u00c3\u00bcl",
          "PARSE=Error: Illegal Character(\u00bc,#188) detected in PIDat offset 26(context= M\u00c3\u00bcll",
          "PARSE=Error: Illegal Character(\u00c3,#195) detected in PIDat offset 35(context= os\u00c3\u00a9|",
          "PARSE=Error: Illegal Character(\u00a9,#169) detected in PIDat offset 36(context= s\u00c3\u00a9||",
          "Regex Failure=Error: PID.5.1.1 [Patient Name.Family Name.Surname][2.5.1] - captured value: "
          "[M\u00c3\u00bcller] fails to match REGEX: [^\\w+$]",
          "Regex Failure=Error: PID.5.2 [Patient Name.Given Name][2.5.2] - captured value: [Jos\u00c3\u00a9] fails to "
          "match REGEX: [^\\w+$]",
          "", ""}},
        {"an unnamed repeating optional group reads as one group in finding paths", "MSH,PID,[{PR1,[ROL]}],PV1",
         kWalkMsh + "\rPID|1|12345|M\rPR1|1\rPV1|1|I\r", {},
         {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated",
          "Required Element=Error: G1O.PR1.3 [PR1.Procedure Code] - Captured Msg missing required element - truncated",
          "Required Element=Error: G1O.PR1.5 [PR1.Procedure Date/Time] - Captured Msg missing required element - truncated",
          "", "", "", ""},
         true},
        {"a required composite field present but empty at the segment's end", "MSH,OBR", kWalkMsh + "\rOBR|1|||\r", {},
         {"Required Element=Error: OBR.4 [Universal Service Identifier][2.4] - MISSING required value", "", ""}},
        {"a required composite field present but empty in the middle", "MSH,PID", kWalkMsh + "\rPID|1||12345||||M\r", {},
         {"Required Element=Error: PID.5 [Patient Name][2.5] - MISSING required value", "", ""}},
        // CX.1 is required as well: the field is reported, not its first component.
        {"a required composite field whose first part is required, present but empty", "MSH,PID",
         kWalkMsh + "\rPID|1||||Doe\r", {},
         {"Required Element=Error: PID.3 [Patient Identifier List][2.3] - MISSING required value", "", ""}},
        {"a required composite field cut off by the segment's end", "MSH,PID", kWalkMsh + "\rPID|1||12345\r", {},
         {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated", "", ""}},
        {"an unexpected segment before a required group that is present", "MSH,PID,{PR1,[ROL]},PV1",
         kWalkMsh + "\rPID|1|12345|M\rZZZ|1\rPR1|1\rPV1|1|I\r", {},
         {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated", "",
          "Unexpected Segment=Error: G1R.PR1 [PR1][3] - profile vicinity of UNEXPECTED SEGMENT (ZZZ) encountered in "
          "message instance",
          "Required Element=Error: G1R.PR1.3 [PR1.Procedure Code] - Captured Msg missing required element - truncated",
          "Required Element=Error: G1R.PR1.5 [PR1.Procedure Date/Time] - Captured Msg missing required element - "
          "truncated",
          "", "", "", ""}},
        // A later version's CON before the notes' group, as real document messages have it.
        {"an unexpected segment before the shipped MDM_T02's required OBXNTE group", "=MDM_T02",
         kWalkMsh + "\rEVN|T02|20240101\rPID|1||12345||Doe^John\rPV1|1|I\rTXA|1|CN|TX|||||||||DOC1|||||AU\rCON|1\r"
                    "OBX|1|TX|NOTE^Note||text||||||F\r",
         {},
         {"", "Unexpected Segment=Error: OBXNTE.OBX [OBX][6] - profile vicinity of UNEXPECTED SEGMENT (CON) "
              "encountered in message instance",
          "", "", "", "", "", "", ""}},
        {"a shipped structure names its timing group TIMING", "=OML_O21",
         kWalkMsh + "\rPID|1||12345||Doe^John\rORC|NW\rTQ1|12345\r", {},
         {"Length=Error: ORDER.TIMING.TQ1.1 [TIMING.TQ1.Set ID - TQ1][4.1] - specified value LENGTH (4) exceeded - "
          "\"12345\" (5)",
          "", "", "", "", "", ""}},
    };
}

TEST_F(ValidationMendsTest, FindingLinesOfEr7Messages) {
    for (const MendCase& c : er7Cases()) {
        SCOPED_TRACE(c.fault);
        build(c.structure);
        if (c.setup)
            c.setup(profile);
        EXPECT_EQ(validate(c.message), c.expected);
        if (c.alsoWithoutSettings) {
            SCOPED_TRACE("without settings");
            const QvSettingsScope none(nullptr);
            EXPECT_EQ(validate(c.message), c.expected);
        }
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// An XML ADT^A01 with body between its header and its end.
QByteArray xmlMessage(const QByteArray& body, const QByteArray& doctype = {}) {
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2><MSH.9><MSG.1>ADT</MSG.1><MSG.2>A01</MSG.2></MSH.9>"
           "<MSH.10>C1</MSH.10><MSH.11><PT.1>P</PT.1></MSH.11><MSH.12><VID.1>2.5</VID.1></MSH.12></MSH>" +
           body + "</ADT_A01>";
}

QByteArray billionLaughs() {
    QByteArray doctype = "<!DOCTYPE ADT_A01 [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        doctype += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) +
                   "\">";
    return xmlMessage("<PID><PID.5 name=\"&l9;\">x</PID.5></PID>", doctype + "]>\n");
}

// One finding says why an XML message did not load; a value as large as an MLLP frame loads.
TEST_F(ValidationMendsTest, XmlMessagesThatDoNotLoadSayWhy) {
    const QByteArray nested = QByteArray("<Z>").repeated(100'000) + QByteArray("</Z>").repeated(100'000);
    // Nearly the MLLP frame cap (kMllpMaxFrameSize): past libxml2's default limits.
    const QByteArray base64 = QByteArray(16 * 1024 * 1024 - 1024, 'A');
    struct Case {
        const char* fault;
        QByteArray message;
        QStringList expected;
        bool usable;
    } cases[] = {
        {"a document that is not well formed", "<?xml version=\"1.0\"?>\n<ADT_A01><MSH>",
         {"Initialization=Error: XML message refused: Premature end of data in tag MSH line 2 (line 2, column 15)"}, false},
        {"entities that expand without end", billionLaughs(),
         {"Initialization=Error: XML message refused: Entities expand beyond 10000000 characters at entity 'l2' (line 3, "
          "column 218)"},
         false},
        {"elements nested 100,000 deep", xmlMessage("<PID>" + nested + "</PID>"),
         {"Initialization=Error: XML message refused: Elements nested deeper than 256 (line 2, column 965)"}, false},
        {"a base64 value as large as an MLLP frame refused",
         xmlMessage("<OBX><OBX.1>1</OBX.1><OBX.2>ED</OBX.2><OBX.5><ED.5>" + base64 + "</ED.5></OBX.5></OBX>"), {},
         true},
    };
    build(QStringLiteral("MSH,[{OBX}]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QvValidationResult result = ValidateMessage(c.message, profile, &header, walkOptions());
        EXPECT_EQ(result.HeaderUsable, c.usable);
        EXPECT_EQ(result.ParseFindings.lines(), c.expected);
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

}  // namespace
