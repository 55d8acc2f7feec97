// Small ER7 messages against profiles built from structure texts with the shipped 2.5 library, each
// row named by a wrong finding list it once gave: the exact lines of ValidateMessage. Rows run with
// a settings object installed, as in the program; those marked run without one as well and give
// the same lines.

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvValidationResult.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvEngineFixture.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using QvTestPaths::kLib;

const QByteArray kMsh = "MSH|^~\\&|A|F|R|RF|20240101||ADT^A01^ADT_A01|C1|P|2.5";

struct MendCase {
    const char* name;
    const char* structure;  // a structure text, or "=KEY" for the line KEY of the shipped 2.5 list
    QByteArray message;     // after the MSH; segments end with CR
    QStringList expected;
    bool alsoWithoutSettings = false;
};

const MendCase kCases[] = {
    {"an unnamed repeating optional group reads as one group in finding paths",
     "MSH,PID,[{PR1,[ROL]}],PV1",
     "PID|1|12345|M\rPR1|1\rPV1|1|I\r",
     {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated",
      "Required Element=Error: G1O.PR1.3 [PR1.Procedure Code] - Captured Msg missing required element - truncated",
      "Required Element=Error: G1O.PR1.5 [PR1.Procedure Date/Time] - Captured Msg missing required element - truncated",
      "", "", "", ""},
     true},
    {"a required composite field present but empty at the segment's end", "MSH,OBR", "OBR|1|||\r",
     {"Required Element=Error: OBR.4 [Universal Service Identifier][2.4] - MISSING required value", "", ""}},
    {"a required composite field present but empty in the middle", "MSH,PID", "PID|1||12345||||M\r",
     {"Required Element=Error: PID.5 [Patient Name][2.5] - MISSING required value", "", ""}},
    // CX.1 is required as well: the field is reported, not its first component.
    {"a required composite field whose first part is required, present but empty", "MSH,PID", "PID|1||||Doe\r",
     {"Required Element=Error: PID.3 [Patient Identifier List][2.3] - MISSING required value", "", ""}},
    {"a required composite field cut off by the segment's end", "MSH,PID", "PID|1||12345\r",
     {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated", "", ""}},
    {"an unexpected segment before a required group that is present",
     "MSH,PID,{PR1,[ROL]},PV1",
     "PID|1|12345|M\rZZZ|1\rPR1|1\rPV1|1|I\r",
     {"Required Element=Error: PID.5 [Patient Name] - Captured Msg missing required element - truncated", "",
      "Unexpected Segment=Error: G1R.PR1 [PR1][3] - profile vicinity of UNEXPECTED SEGMENT (ZZZ) encountered in message "
      "instance",
      "Required Element=Error: G1R.PR1.3 [PR1.Procedure Code] - Captured Msg missing required element - truncated",
      "Required Element=Error: G1R.PR1.5 [PR1.Procedure Date/Time] - Captured Msg missing required element - truncated",
      "", "", "", ""}},
    // A later version's CON before the notes' group, as real document messages have it.
    {"an unexpected segment before the shipped MDM_T02's required OBXNTE group", "=MDM_T02",
     "EVN|T02|20240101\rPID|1||12345||Doe^John\rPV1|1|I\rTXA|1|CN|TX|||||||||DOC1|||||AU\rCON|1\r"
     "OBX|1|TX|NOTE^Note||text||||||F\r",
     {"", "Unexpected Segment=Error: OBXNTE.OBX [OBX][6] - profile vicinity of UNEXPECTED SEGMENT (CON) encountered in "
      "message instance",
      "", "", "", "", "", "", ""}},
    {"a shipped structure names its timing group TIMING", "=OML_O21", "PID|1||12345||Doe^John\rORC|NW\rTQ1|12345\r",
     {"Length=Error: ORDER.TIMING.TQ1.1 [TIMING.TQ1.Set ID - TQ1][4.1] - specified value LENGTH (4) exceeded - \"12345\" (5)",
      "", "", "", "", "", ""}},
};

class ValidationMendsTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        settings.LibDir = kLib;
        settings.HL7Table = QStringLiteral("HL7TableFile25.qvt");
        settings.DatatypeFile = kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
        ASSERT_TRUE(openTables(kLib + QStringLiteral("HL7TableFile25.qvt")));
    }

    // The finding lines of the message against a profile of the structure, built and walked with
    // the settings installed or not.
    QStringList findingLines(const MendCase& c, bool installed) {
        std::optional<QvSettingsScope> none;
        if (!installed)
            none.emplace(nullptr);
        QString structure = QString::fromLatin1(c.structure);
        if (structure.startsWith(u'='))
            structure = structureFromList(kLib + QStringLiteral("MsgStructs/HL725structs.txt"), structure.mid(1));
        QvTree profile;
        profile.setOwnsData(true);
        if (structure.isEmpty() || !BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5.mcf=")}, structure, profile)) {
            ADD_FAILURE() << "cannot build " << c.structure;
            return {};
        }
        NormaliseProfileTree(profile, true);
        const QvValidationResult result = ValidateMessage(kMsh + '\r' + c.message, profile, &header, walkOptions());
        return result.Findings().lines();
    }
};

TEST_F(ValidationMendsTest, EachRowGivesExactlyItsFindingLines) {
    for (const MendCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findingLines(c, true), c.expected);
        if (c.alsoWithoutSettings) {
            SCOPED_TRACE("without settings");
            EXPECT_EQ(findingLines(c, false), c.expected);
        }
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

}  // namespace
