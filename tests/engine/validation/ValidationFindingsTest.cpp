/*
 * Checks how validation findings are formatted, kept and regrouped, and how a field repetition
 * picks its branch by schema. FormatFinding writes a line of the form "Category=Severity: path
 * [names][instance ref] - text" into a QvFindingList. For each finding with a profile node, the
 * list also keeps a pair of node references, and a reference reads null once its node is removed.
 * ArrangeFindings and CollectRepFormatFindings copy those lines into a second list. TraceStep and
 * the repetition-branch matchers read the engine context installed by QvEngineContextScope, which
 * gates trace lines and debug renderings.
 */
#include "engine/validation/ValidationFindings.h"

#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationStats.h"
#include "engine/validation/QvWalkOptions.h"
#include "model/element/TMEField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// G1R > PV1 > PV1.3 > PV1.3.1, without a message node, as structure texts build profiles.
struct Profile {
    // Members initialise in declaration order, so tree and owned must stay above group, segment,
    // field and component, whose initialisers call add.
    QvTree tree;
    std::vector<std::unique_ptr<TMsgElement>> owned;
    // Binds node and element both ways: the node holds the element's pointer and the element holds
    // its node. Owned then keeps the element alive for the tree's lifetime.
    TMEField* add(QvTreeNode* parent, const QString& name, TMEType kind, int seq = 0) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(seq);
        QvTreeNode* node = tree.addChild(parent, name, e.get());
        e->SetTreeNode(node);
        owned.push_back(std::move(e));
        // The element was made as a TMEField, so the cast back from the owning list is exact.
        return static_cast<TMEField*>(owned.back().get());
    }
    TMEField* group = add(nullptr, "G1R", meGrp);
    TMEField* segment = add(group->TreeNode(), "PV1", meSeg);
    TMEField* field = add(segment->TreeNode(), "PV1.3", meFld, 3);
    TMEField* component = add(field->TreeNode(), "PV1.3.1", meComp, 1);
};

// An instance tree: MSH, then PV1 with field 3 repeated once.
struct Instance {
    QvTree tree;
    QvTreeNode* msh = tree.addChild(nullptr, QStringLiteral("MSH"));
    QvTreeNode* pv1 = tree.addChild(nullptr, QStringLiteral("PV1"));
    QvTreeNode* f3 = tree.addChild(pv1, QStringLiteral("3"));
    // The name "3(1)" marks the first repeat of field 3, which appears in instance refs as
    // "2.3(1)".
    QvTreeNode* f3rep = tree.addChild(pv1, QStringLiteral("3(1)"));
    QvTreeNode* c1 = tree.addChild(f3rep, QStringLiteral("3(1).1"));
};

}  // namespace

// Without an instance node the bracketed instance ref is left out. A true flag gives Error and
// false gives Warning.
TEST(Findings, LinesForSegmentFieldAndComponent) {
    Profile p;
    Instance i;
    QvFindingList list;
    FormatFinding(list, p.segment->TreeNode(), nullptr, QStringLiteral("Required SEGMENT not present in captured message"),
                  QStringLiteral("Missing Segment"), true);
    FormatFinding(list, p.field->TreeNode(), i.f3rep, QStringLiteral("Too long"), QStringLiteral("Length"), true);
    FormatFinding(list, p.component->TreeNode(), i.c1, QStringLiteral("Unknown"), QStringLiteral("Unknown Code"), false);
    // With no profile node the line is only the text. It reads Error although the flag is false,
    // and no pair is stored, so pair(3) is null.
    FormatFinding(list, nullptr, i.pv1, QStringLiteral("No profile"), QStringLiteral("Unexpected Segment"), false);
    EXPECT_EQ(list.lines(),
              QStringList({"Missing Segment=Error: G1R.PV1 [PV1] - Required SEGMENT not present in captured message",
                           "Length=Error: G1R.PV1.3(1) [PV1.PV1.3][2.3(1)] - Too long",
                           "Unknown Code=Warning: G1R.PV1.3(1).1 [PV1.PV1.3.PV1.3.1][2.3(1).1] - Unknown",
                           "Unexpected Segment=Error: No profile"}));
    ASSERT_NE(list.pair(1), nullptr);
    EXPECT_EQ(list.pair(1)->InstanceNode.get(), i.f3rep);
    EXPECT_EQ(list.pair(3), nullptr);
    // PV1 is the second root of the instance tree, so its ref is "[2]". A null node gives an empty
    // string.
    EXPECT_EQ(GetInstanceNodeRef(i.pv1), QStringLiteral("[2]"));
    EXPECT_EQ(GetInstanceNodeRef(nullptr), QString());
}

// Lines are written into a per-thread buffer, or a string of their own when a long value is
// quoted: a long line between short ones leaves both right. A pair refers to the node the finding
// names, also where that node's element is bound to another node.
TEST(Findings, LongLinesAndTheNodeOfEachPair) {
    Profile p;
    Instance i;
    QvTreeNode* stray = p.tree.addChild(p.segment->TreeNode(), QStringLiteral("PV1.3"), p.field);  // p.field's own node is another
    const QString value(20000, u'x');
    QvFindingList list;
    FormatFinding(list, p.field->TreeNode(), i.f3, QStringLiteral("short"), QStringLiteral("Length"), true);
    FormatFinding(list, p.field->TreeNode(), i.f3, {u"value \"", value, u"\" (", 20000, u')'}, QStringLiteral("Length"), true);
    FormatFinding(list, stray, i.f3, QStringLiteral("again"), QStringLiteral("Length"), false);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.line(0), QStringLiteral("Length=Error: G1R.PV1.3 [PV1.PV1.3][2.3] - short"));
    EXPECT_EQ(list.line(1), QStringLiteral("Length=Error: G1R.PV1.3 [PV1.PV1.3][2.3] - value \"") + value + QStringLiteral("\" (20000)"));
    EXPECT_EQ(list.line(2), QStringLiteral("Length=Warning: G1R.PV1.3 [PV1.PV1.3][2.3] - again"));
    EXPECT_EQ(list.pair(0)->ProfileNode.get(), p.field->TreeNode());
    EXPECT_EQ(list.pair(2)->ProfileNode.get(), stray);
    // Removing stray nulls only the reference held by pair 2. Pair 0 still names the field's own
    // node.
    p.tree.remove(stray);
    EXPECT_EQ(list.pair(2)->ProfileNode.get(), nullptr);
    EXPECT_EQ(list.pair(0)->ProfileNode.get(), p.field->TreeNode());
}

TEST(Findings, DeletedNodesLeaveTheListUsable) {
    QvFindingList list;
    {
        Profile p;
        Instance i;
        FormatFinding(list, p.field->TreeNode(), i.f3, QStringLiteral("x"), QStringLiteral("Length"), true);
        // Removing the segment takes its subtree with it, the field's node included, before both
        // trees are destroyed.
        p.tree.remove(p.segment->TreeNode());
    }  // both trees gone
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.pair(0)->ProfileNode.get(), nullptr);
    EXPECT_EQ(list.pair(0)->InstanceNode.get(), nullptr);
    QvFindingList arranged;
    // Arranging still works on the text alone. The one line becomes three: an empty separator, the
    // "Length" heading and the line.
    ArrangeFindings(true, list, arranged);
    EXPECT_EQ(arranged.size(), 3);
}

TEST(Findings, ArrangeSortsAndGroupsByCategory) {
    QvFindingList source;
    for (const char* line : {"Length=Error: b", "", "Cardinality=Error: a", "length=Warning: a", "Note=plain text", "Cardinality=error: c"})
        source.add(QString::fromLatin1(line));
    QvFindingList copy;
    // Without grouping, the lines are copied unchanged and in order.
    ArrangeFindings(false, source, copy);
    EXPECT_EQ(copy.lines(), source.lines());
    QvFindingList grouped;
    // Groups are sorted by category, so Cardinality comes before Length although Length appeared
    // first. Categories match without regard to case, so "length" joins "Length". Each group
    // starts with an empty line and its heading.
    ArrangeFindings(true, source, grouped);
    EXPECT_EQ(grouped.lines(), QStringList({"", "Cardinality", "Cardinality=Error: a", "Cardinality=error: c", "",
                                            "Length", "Length=Error: b", "length=Warning: a"}));
    QvFindingList standard;
    source.add(QStringLiteral("Illegal Seg Rep Format=Error: x"));
    // Only the "Illegal Seg Rep Format" line is taken, and it gains a "STANDARD " prefix.
    CollectRepFormatFindings(source, standard);
    EXPECT_EQ(standard.lines(), QStringList{QStringLiteral("STANDARD Illegal Seg Rep Format=Error: x")});
}

TEST(Findings, TraceLinesOnlyWithTheSwitch) {
    Profile p;
    Instance i;
    QvEngineContext context;
    QvEngineContextScope scope(context);
    QStringList trace;
    TraceStep(trace, 3, p.segment->TreeNode(), i.pv1, QStringLiteral("matched"), i.msh);
    EXPECT_TRUE(trace.isEmpty());
    context.TraceSegmentWalk = true;
    TraceStep(trace, 3, p.segment->TreeNode(), i.pv1, QStringLiteral("matched"), i.msh);
    TraceStep(trace, 999, nullptr, nullptr, QStringLiteral("end"), nullptr);
    // Each line holds the step number, the profile path with its sequence in angle brackets, the
    // instance node name and the last node name, then a tab and the message. A null profile node
    // reads "NA<-1>" and null nodes read "nil". The 999 step is indented by five tabs.
    EXPECT_EQ(trace, QStringList({"3,G1R.PV1<0>,PV1,MSH\tmatched", "\t\t\t\t\t999,NA<-1>,nil,nil\tend"}));
    EXPECT_TRUE(QvFindings::navLogCaption(QvFindings::navLogPath(QString())).startsWith(QStringLiteral("NavigateSegTree Log (")));
    EXPECT_TRUE(QvFindings::navLogPath(QString()).endsWith(QStringLiteral("/NavLog.txt")));
    // The log path is the given folder plus "/NavLog.txt". An empty folder still gives a path
    // ending in that name.
    EXPECT_EQ(QvFindings::navLogPath(QStringLiteral("/home/q")), QStringLiteral("/home/q/NavLog.txt"));
}

namespace {

// The schema accepts a PV1.3 element holding exactly one string child named by component, so each
// branch accepts only its own component.
QString writeSchema(const QTemporaryDir& dir, const QString& name, const QString& component) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                           "<xsd:element name=\"PV1.3\"><xsd:complexType><xsd:sequence>"
                           "<xsd:element name=\"%1\" type=\"xsd:string\"/>"
                           "</xsd:sequence></xsd:complexType></xsd:element></xsd:schema>")
                .arg(component)
                .toUtf8());
    return path;
}

}  // namespace

TEST(RepetitionBranches, FirstAcceptingSchemaSelectsItsBranch) {
    QTemporaryDir dir;
    Profile p;
    Profile q;  // three branch nodes to select from
    // The list pairs each schema with the node at the same index. b2 and b3 both accept PV1.3.2,
    // so the first one that accepts decides.
    QvRepBranch branch{QStringLiteral("G1R.PV1.3"),
                       {writeSchema(dir, "b1.xsd", "PV1.3.1"), writeSchema(dir, "b2.xsd", "PV1.3.2"),
                        writeSchema(dir, "b3.xsd", "PV1.3.2")},
                       {QvNodeRef(p.field->TreeNode()), QvNodeRef(q.field->TreeNode()), QvNodeRef(q.component->TreeNode())}};
    QString report;
    const QStringList second{"<PV1.3>", "<PV1.3.2>x</PV1.3.2>", "</PV1.3>"};
    EXPECT_EQ(QvFindings::matchRenderedRepBranch(branch, second, report), q.field->TreeNode());
    // Selecting a branch adds one to that node's BranchSelections.
    EXPECT_EQ(q.field->BranchSelections, 1);
    EXPECT_TRUE(report.startsWith(QStringLiteral("\x01\x03pat#1 - ")));
    EXPECT_EQ(report.count(QStringLiteral("pat#")), 1);

    const QStringList none{"<PV1.3>", "<PV1.3.9>x</PV1.3.9>", "</PV1.3>"};
    EXPECT_EQ(QvFindings::matchRenderedRepBranch(branch, none, report), nullptr);
    // The count is 3, not 4 added to the earlier entry, so each call replaces the report. Every
    // one of the three schemas leaves an entry.
    EXPECT_EQ(report.count(QStringLiteral("\x01\x03pat#")), 3);
    EXPECT_TRUE(report.endsWith(u';'));

    QvRepBranchList list;
    EXPECT_EQ(MatchFieldRepBranch(QStringLiteral("G1R.PV1.3"), list, nullptr, report, QvWalkOptions()), nullptr);  // no branches
    // An empty branch list still clears the report left by the last call.
    EXPECT_TRUE(report.isEmpty());
}

TEST(RepetitionBranches, SchemaFailuresBecomeReasons) {
    QTemporaryDir dir;
    QString reason;
    EXPECT_FALSE(ValidateXmlAgainstSchema({"<a/>"}, dir.filePath(QStringLiteral("missing.xsd")), reason));
    // A schema file that cannot be read gives a reason starting with "[[".
    EXPECT_TRUE(reason.startsWith(QStringLiteral("[[")));
    const QString schema = writeSchema(dir, "s.xsd", "PV1.3.1");
    EXPECT_FALSE(ValidateXmlAgainstSchema({"<PV1.3>", "<oops>"}, schema, reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(ValidateXmlAgainstSchema({"<PV1.3>", "<Other/>", "</PV1.3>"}, schema, reason));
    // A child the schema does not allow is named at the end of the reason, in brackets.
    EXPECT_TRUE(reason.endsWith(QStringLiteral("[<Other/>]"))) << reason.toStdString();
    EXPECT_TRUE(ValidateXmlAgainstSchema({"<PV1.3>", "<PV1.3.1>v</PV1.3.1>", "</PV1.3>"}, schema, reason));
    // Success leaves the reason empty, clearing the one from the previous call.
    EXPECT_TRUE(reason.isEmpty());
}

// With the engine context's debug switch, each rendering checked is kept in the options' folder,
// in a folder named by the session's count of validated messages; without the switch or the
// folder, nothing is written.
TEST(RepetitionBranches, DebugRenderingsGoToTheOptionsFolderUnderTheSessionsCount) {
    QTemporaryDir dir;
    QvEngineContext context;
    QvEngineContextScope scope(context);
    Instance i;
    QvRepBranchList list;
    // The schema file does not exist, so the check fails, yet the rendering is still written.
    list.add({QStringLiteral("G1R.PV1.3"), {dir.filePath(QStringLiteral("missing.xsd"))}, {}});
    QvValidationStats stats;
    stats.CountValidated();
    stats.CountValidated();
    QvWalkOptions options;
    options.DebugFolder = dir.filePath(QStringLiteral("debug"));
    options.Stats = &stats;
    QString report;
    // Two counted messages give the folder Msg000000002. The file name joins the key and the
    // instance node's absolute index.
    const QString rendering = options.DebugFolder + QStringLiteral("/Msg000000002/afldxml-G1R.PV1.3-%1.xml")
                                                        .arg(i.f3->absoluteIndex());
    MatchFieldRepBranch(QStringLiteral("G1R.PV1.3"), list, i.f3, report, options);
    EXPECT_FALSE(QFileInfo::exists(rendering));  // the switch is off
    context.RepValidDebug = true;
    MatchFieldRepBranch(QStringLiteral("G1R.PV1.3"), list, i.f3, report, QvWalkOptions());
    EXPECT_FALSE(QFileInfo::exists(rendering));  // no folder
    MatchFieldRepBranch(QStringLiteral("G1R.PV1.3"), list, i.f3, report, options);
    EXPECT_TRUE(QFileInfo::exists(rendering)) << rendering.toStdString();
}

// A rendering's name is built from the element's path: reduced to safe characters, as the branch
// schemas' debug copies are, and kept inside the message's folder.
TEST(RepetitionBranches, DebugRenderingsAreNamedFromSafeCharacters) {
    // The second case keeps a "%2" in the key, which the name's own .arg calls would otherwise
    // fill.
    QTemporaryDir dir;
    QvEngineContext context;
    QvEngineContextScope scope(context);
    context.RepValidDebug = true;
    Instance i;
    QvWalkOptions options;
    options.DebugFolder = dir.filePath(QStringLiteral("debug"));
    struct Case {
        const char* fault;
        QString key, name;
    };
    for (const Case& c : {Case{"blanks, colons and backslashes kept", "G 1:R\\PV1.3", "G_1_R_PV1.3"},
                          Case{"a placeholder of the name's own numbers", "G%2R.PV1.3", "G_2R.PV1.3"}}) {
        SCOPED_TRACE(c.fault);
        QvRepBranchList list;
        list.add({c.key, {dir.filePath(QStringLiteral("missing.xsd"))}, {}});
        QString report;
        MatchFieldRepBranch(c.key, list, i.f3, report, options);
        // No stats are set in the options, so the folder's count is zero.
        const QString folder = options.DebugFolder + QStringLiteral("/Msg000000000");
        const QString name = QStringLiteral("afldxml-%1-%2.xml").arg(c.name).arg(i.f3->absoluteIndex());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name});
        // Only the debug folder exists at the top level, so nothing is written outside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"debug"});
        // Clearing the folder lets the next case see only its own file.
        QDir(folder).removeRecursively();
    }
}
