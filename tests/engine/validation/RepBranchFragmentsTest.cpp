// The instance fragments of repetition branch checks: segments, fields and group repetitions of
// parsed ER7 messages written as the XML the branch schemas describe.

#include "engine/validation/RepBranchFragments.h"

#include "engine/generation/TRuleXML.h"
#include "engine/validation/QvEngineContext.h"
#include "platform/xml/QvXml.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/ParsedMessage.h"
#include "tests/engine/QvTestProfile.h"

#include <gtest/gtest.h>

namespace {

// Tests that SegmentInstanceXml, FieldInstanceXml and GroupInstanceXml turn nodes of a parsed ER7
// message into XML lines that start with XmlDeclarationLine(), and that each result parses as one
// document. Segment and field fragments nest every field as name.component.subcomponent elements,
// escape '<' as &lt; and name a repetition after its field, while group fragments write segments
// as empty elements inside their groups. Every message here starts with this MSH header and its \r
// terminator.
const QString kFragmentMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5\r");

// Each field written as its component ".1" and subcomponent ".1.1", as the schemas wrap leaves.
QStringList leafField(const QString& name, const QString& value) {
    // For example, leafField("PID.1", "1") gives <PID.1>, <PID.1.1>, <PID.1.1.1>1</PID.1.1.1>,
    // </PID.1.1>, </PID.1>.
    return {"<" + name + ">", "<" + name + ".1>", "<" + name + ".1.1>" + value + "</" + name + ".1.1>",
            "</" + name + ".1>", "</" + name + ">"};
}

void expectWellFormed(const QStringList& lines) {
    QvXml::Document document;
    // The lines are joined with newlines so the parser reads them as a single document, and the
    // parse error's reason is printed on failure.
    EXPECT_TRUE(document.loadXml(lines.join(u'\n'))) << document.parseError().reason.toStdString();
}

class RepBranchFragmentsTest : public ::testing::Test, protected QvEngineFixture {};

}  // namespace

TEST_F(RepBranchFragmentsTest, SegmentFragmentWrapsLeavesAndKeepsFullValues) {
    // Field 5 is longer than a node shows (80 characters): its fragment carries the value itself.
    const QString longValue(81, u'x');
    // In "A<1^B&C~R2", ^ splits components, & splits subcomponents and ~ starts a repetition, so
    // PID.3 holds A<1 and B with C, followed by the repetition R2.
    ParsedMessage m(kFragmentMsh + "PID|1||A<1^B&C~R2||" + longValue + "\r");
    ASSERT_TRUE(m.ok);
    QStringList expected{XmlDeclarationLine(), "<PID>"};
    expected << leafField("PID.1", "1");
    expected << "<PID.3>" << "<PID.3.1>" << "<PID.3.1.1>A&lt;1</PID.3.1.1>" << "</PID.3.1>"
             << "<PID.3.2>" << "<PID.3.2.1>B</PID.3.2.1>" << "<PID.3.2.2>C</PID.3.2.2>" << "</PID.3.2>" << "</PID.3>";
    // The repetition 3(1) is named as its field.
    expected << leafField("PID.3", "R2");
    expected << leafField("PID.5", longValue);
    expected << "</PID>";
    // Top-level node 1 is the PID that follows the MSH at node 0.
    const QStringList fragment = SegmentInstanceXml(m.tree.topLevel(1));
    EXPECT_EQ(fragment, expected);
    expectWellFormed(fragment);
}

TEST_F(RepBranchFragmentsTest, FieldFragmentsOfEachShape) {
    ParsedMessage m(kFragmentMsh + "PID|1||A1^B&C~R2~^X\r");
    ASSERT_TRUE(m.ok);
    const QvTreeNode* pid = m.tree.topLevel(1);
    struct Case {
        const char* name;
        QString node;
        QStringList lines;
    };
    // "^X" leaves the first component empty, so only PID.3.2 is written for that repetition.
    const Case cases[] = {
        {"components and subcomponents", "3",
         {"<PID.3>", "<PID.3.1>", "<PID.3.1.1>A1</PID.3.1.1>", "</PID.3.1>", "<PID.3.2>", "<PID.3.2.1>B</PID.3.2.1>",
          "<PID.3.2.2>C</PID.3.2.2>", "</PID.3.2>", "</PID.3>"}},
        {"a repetition with one value", "3(1)", leafField("PID.3", "R2")},
        {"a repetition whose first component is empty", "3(2)",
         {"<PID.3>", "<PID.3.2>", "<PID.3.2.1>X</PID.3.2.1>", "</PID.3.2>", "</PID.3>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QvTreeNode* field = nullptr;
        // Fields are matched by their node text, in which repetitions appear as 3(1) and 3(2).
        for (const QvTreeNode* n = pid->firstChild(); n; n = n->nextSibling())
            if (n->text() == c.node)
                field = n;
        ASSERT_NE(field, nullptr);
        const QStringList fragment = FieldInstanceXml(field);
        EXPECT_EQ(fragment, QStringList{XmlDeclarationLine()} + c.lines);
        expectWellFormed(fragment);
    }
}

TEST_F(RepBranchFragmentsTest, GroupFragmentOfTheFirstOccurrenceEndsBeforeTheNext) {
    QvTestProfile profile;
    // ORDER holds ORC, OBR and an OBSERVATION group of OBX and NTE, and finish() is called once
    // the structure is complete, before the message is parsed.
    QvTreeNode* order = profile.group("ORDER", meRequired);
    profile.segment("ORC", meRequired, order);
    profile.segment("OBR", meRequired, order);
    QvTreeNode* observation = profile.group("OBSERVATION", meOptional, order);
    profile.segment("OBX", meRequired, observation);
    profile.segment("NTE", meOptional, observation);
    profile.finish();
    // Top-level positions: MSH 0, PID 1, ORC 2, OBR 3, OBX 4, NTE 5, OBX 6, ORC 7, OBR 8.
    ParsedMessage m(kFragmentMsh + "PID|1\rORC|1\rOBR|1\rOBX|1\rNTE|1\rOBX|2\rORC|2\rOBR|2\r");
    ASSERT_TRUE(m.ok);
    // The fragment starts at the first ORC (node 2) and must stop before the ORC at node 7, which
    // begins the next occurrence.
    const QStringList fragment = GroupInstanceXml(order, m.tree.topLevel(2));
    EXPECT_EQ(fragment, QStringList({XmlDeclarationLine(), "<ORDER>", "<ORC/>", "<OBR/>", "<OBSERVATION>", "<OBX/>",
                                     "<NTE/>", "</OBSERVATION>", "</ORDER>"}));
    expectWellFormed(fragment);
    // The second occurrence alone, and the scratch tree left empty.
    EXPECT_EQ(GroupInstanceXml(order, m.tree.topLevel(7)),
              QStringList({XmlDeclarationLine(), "<ORDER>", "<ORC/>", "<OBR/>", "</ORDER>"}));
    // Building the fragments must leave the context's ScratchTree empty.
    EXPECT_TRUE(context.ScratchTree.isEmpty());
}
