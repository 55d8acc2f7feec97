// Branch schemas of repeated segments, fields and groups: the files the builders write and share,
// the fixed values they enforce, and the instance fragments they accept, through libxml2; the
// branch nodes a profile's validations register from instead of looking at every node.

#include "engine/validation/TRuleXSDValid.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationResult.h"
#include "engine/validation/RepBranchFragments.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/TMsgElement.h"
#include "model/library/THL7Table.h"
#include "model/program/StartupServices.h"
#include "platform/QvFiles.h"
#include "platform/xml/QvXml.h"
#include "tests/QvEngineFixture.h"
#include "tests/engine/ParsedMessage.h"
#include "tests/engine/QvTestProfile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every message in this file begins with this 2.5 ORU^R01 header, which is why the segment after
// it is always reached as topLevel(1) and the header as topLevel(0) is never looked at.
const QString kXsdMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5\r");

// Fixture for the branch schema tests: each test gets its own temporary directory as project
// folder, so schema files of one test never meet another's, and a record callback that notes every
// path the builders report, in the order reported.
class BranchSchemaTest : public ::testing::Test, protected QvEngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        files.projectDir = dir.path() + u'/';
        files.record = [this](const QString& path) { recorded << path; };
    }
    // Compiles one schema file in a cache of its own, so no earlier compile can be reused; a
    // failure is recorded with libxml2's error text but does not stop the test, and the result is
    // returned for callers that must stop on it.
    bool compiles(const QString& path) {
        QvXml::SchemaCache cache;
        QString error;
        const bool ok = cache.add(path, error);
        EXPECT_TRUE(ok) << path.toStdString() << ": " << error.toStdString();
        return ok;
    }

    QTemporaryDir dir;
    QvBranchFiles files;
    // Paths handed to files.record, in call order; a file shared by identical branches appears
    // once.
    QStringList recorded;
    QvTestProfile profile;
};

}  // namespace

// Three OBX branches told apart by their fixed OBX-3 codes A, B and C; the segment builder must
// write one file per branch and match each parsed OBX to the branch whose schema accepts it.
TEST_F(BranchSchemaTest, EachOccurrenceSelectsItsBranchAndAnUnknownOneNone) {
    profile.segment("MSH");
    QvTreeNode* first = profile.obx("A", false);
    QvTreeNode* second = profile.obx("B", true);
    QvTreeNode* third = profile.obx("C", true);
    profile.finish();
    QvRepBranchList branches;
    BuildSegmentBranchSchemas(profile.tree, branches, files);
    // The branch list is keyed by the path of the first branch node; the other branches are found
    // through that entry.
    const QString key = TMsgElement::Of(first)->GetPath(".", false);
    const QvRepBranch* branch = branches.find(key);
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->schemaFiles.size(), 3);
    // The record callback saw exactly the branch's files and in branch order, so nothing else was
    // written.
    EXPECT_EQ(recorded, branch->schemaFiles);
    for (const QString& path : branch->schemaFiles) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("xsd")) << path.toStdString();
        compiles(path);
    }
    // Codes B, A, C and then D: the fourth matches no fixed code.
    ParsedMessage m(kXsdMsh + "OBX|1|ST|B^Second\rOBX|2|ST|A^First\rOBX|3|ST|C\rOBX|4|ST|D^None\r");
    ASSERT_TRUE(m.ok);
    QString report;
    // The same report string collects across all four calls, and the final count of three patterns
    // shows that only the unmatched D added to it, one pattern for each of the three schemas
    // tried.
    EXPECT_EQ(MatchSegRepBranch(key, branches, m.tree.topLevel(1), report, walkOptions()), second);
    EXPECT_EQ(MatchSegRepBranch(key, branches, m.tree.topLevel(2), report, walkOptions()), first);
    EXPECT_EQ(MatchSegRepBranch(key, branches, m.tree.topLevel(3), report, walkOptions()), third);
    EXPECT_EQ(MatchSegRepBranch(key, branches, m.tree.topLevel(4), report, walkOptions()), nullptr);
    EXPECT_EQ(report.count("pat#"), 3) << report.toStdString();
    // Only the first OBX carried code B, so the second branch was selected once.
    EXPECT_EQ(TMsgElement::Of(second)->BranchSelections, 1);
    // Matched or not, every OBX occurrence must render as a well-formed XML fragment.
    for (int i = 1; i <= 4; ++i) {
        QvXml::Document fragment;
        EXPECT_TRUE(fragment.loadXml(SegmentInstanceXml(m.tree.topLevel(i)).join('\n')));
    }
}

// Two branches with the same fixed code A give one schema text, so only two files are written for
// three branch nodes and the duplicate is left out of branchNodes.
TEST_F(BranchSchemaTest, TwoIdenticalBranchesShareOneFile) {
    QvTreeNode* first = profile.obx("A", false);
    QvTreeNode* second = profile.obx("A", true);
    QvTreeNode* other = profile.obx("B", true);
    profile.finish();
    // Counts left from an earlier build: the builder starts them again.
    for (QvTreeNode* node : {first, second, other})
        TMsgElement::Of(node)->BranchUseCount = 5;
    QvRepBranchList branches;
    BuildSegmentBranchSchemas(profile.tree, branches, files);
    const QvRepBranch* branch = branches.find(TMsgElement::Of(first)->GetPath(".", false));
    ASSERT_NE(branch, nullptr);
    // Two files, not three: A once and B once.
    EXPECT_EQ(branch->schemaFiles.size(), 2);
    ASSERT_EQ(branch->branchNodes.size(), 2u);
    EXPECT_EQ(branch->branchNodes.front().get(), first);
    EXPECT_EQ(branch->branchNodes.back().get(), other);
    EXPECT_EQ(recorded.size(), 2);
    // The second's representative is the first's element; each new text represents itself.
    EXPECT_EQ(TMsgElement::Of(first)->BranchRepresentative.get(), first);
    EXPECT_EQ(TMsgElement::Of(second)->BranchRepresentative.get(), first);
    EXPECT_EQ(TMsgElement::Of(other)->BranchRepresentative.get(), other);
    // The build resets the use counts set to 5 above on every branch node that represents itself.
    EXPECT_EQ(TMsgElement::Of(first)->BranchUseCount, 0);
    EXPECT_EQ(TMsgElement::Of(other)->BranchUseCount, 0);
}

// A fixed value becomes an enumeration of that one value only for a required leaf; an optional one
// keeps the fixed type without any enumeration, and both schemas must compile.
TEST_F(BranchSchemaTest, AFixedValueIsOneEnumerationOnlyWhenRequired) {
    for (TMEOption usage : {meRequired, meOptional}) {
        SCOPED_TRACE(int(usage));
        QvTestProfile p;
        QvTreeNode* pid = p.segment("PID");
        // Three fields before it make the Acknowledgment PID-4, which is why the type name below
        // begins with PID.4.
        for (int i = 1; i <= 3; ++i)
            p.child(pid, QString("Field %1").arg(i));
        QvTreeNode* ack = p.child(pid, "Acknowledgment", "ID", usage);
        p.finish();
        QvTestProfile::field(ack).ValueSource().SetVSFixedValueDirect(true);
        QvTestProfile::example(ack, "AL");
        const QString schema = FieldBranchSchemaText(ack);
        EXPECT_TRUE(schema.contains("<xsd:simpleType name=\"PID.4.1.1_fx\">")) << schema.toStdString();
        EXPECT_EQ(schema.count("<xsd:enumeration"), usage == meRequired ? 1 : 0);
        if (usage == meRequired) {
            EXPECT_TRUE(schema.contains("<xsd:enumeration value=\"AL\"/>"));
        }
        // The file name carries the usage number, so the two passes of the loop write two separate
        // schemas.
        const QString path = dir.filePath(QString("pid4-%1.xsd").arg(int(usage)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(schema.toUtf8());
        file.close();
        compiles(path);
    }
}

// A leaf with a table whose usage bears a value takes the table's codes, in the table's order,
// when the shared tables hold the table and it is not marked NoLookup; otherwise any string.
TEST_F(BranchSchemaTest, ATableLeafTakesTheTableCodesWhenItsUsageBearsAValue) {
    // A table store holding 0001 and 0002, each with the codes F, M and O&U; only 0002 is marked
    // NoLookup, and 0099 is left out on purpose for the missing-table case.
    const QString path = dir.filePath("tables.qvt");
    {
        // The writing handle lives only in this block, so its commit is done before the file is
        // opened again for reading.
        QvStorageRef library = CreateStorageFile(path);
        for (const auto& [id, noLookup] : {std::pair{"0001", false}, std::pair{"0002", true}}) {
            THL7Table table;
            table.TID = id;
            table.NoLookup = noLookup;
            for (const char* code : {"F", "M", "O&U"})
                table.AddElement(QStringLiteral("description of ") + code + u'=' + code, nullptr);
            table.SaveToStorage(library, table.TID);
        }
        library->commit();
    }
    const QvStorageRef tables = OpenStorageFile(path);
    ASSERT_TRUE(tables);
    // The fault text names the wrong outcome each case guards against; it serves as trace and,
    // with spaces made underscores, as the schema file name.
    struct Case {
        const char* fault;
        TMEOption usage;
        QString table;
        bool enumerated;
    };
    // Only a value-bearing usage (required or conditional-empty) with the looked-up table 0001
    // expects the three codes; optional usage, a NoLookup table and a table absent from the store
    // all expect any string.
    for (const Case& c : {Case{"required leaf left without its codes", meRequired, "0001", true},
                          Case{"conditional-empty leaf left without its codes", meCondEmpty, "0001", true},
                          Case{"optional leaf held to the codes", meOptional, "0001", false},
                          Case{"NoLookup table enforced", meRequired, "0002", false},
                          Case{"missing table enforced", meRequired, "0099", false}}) {
        SCOPED_TRACE(c.fault);
        QvTestProfile p;
        QvTreeNode* pid = p.segment("PID");
        // A Set ID before Sex makes Sex PID-2, as the type names below and the field lookup by "2"
        // expect.
        p.child(pid, "Set ID");
        QvTreeNode* sex = p.child(pid, "Sex", "IS", c.usage);
        p.finish();
        QvTestProfile::field(sex).SetTable(c.table);
        const QString schema = FieldBranchSchemaText(sex, tables);
        const QString base = c.enumerated ? "PID.2.1.1_tbl-" + c.table : QString("PID.2.1.1_any");
        EXPECT_TRUE(schema.contains("<xsd:simpleType name=\"" + base + "\">")) << schema.toStdString();
        EXPECT_EQ(schema.count("<xsd:enumeration"), c.enumerated ? 3 : 0);
        if (c.enumerated) {
            // The codes in table order, each on its own line with three spaces of indent and CRLF
            // line ends, and the ampersand of O&U escaped as &amp;.
            EXPECT_TRUE(schema.contains("   <xsd:enumeration value=\"F\"/>\r\n   <xsd:enumeration value=\"M\"/>\r\n"
                                        "   <xsd:enumeration value=\"O&amp;U\"/>\r\n"));
        }
        const QString file = dir.filePath(QString("sex-%1.xsd").arg(c.fault).replace(' ', '_'));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(schema.toUtf8());
        out.close();
        ASSERT_TRUE(compiles(file));
        // Two PIDs: X is not one of the table's codes, M is. X is rejected exactly when the codes
        // are enumerated; M must pass in every case.
        ParsedMessage m(kXsdMsh + "PID|1|X\rPID|1|M\r");
        ASSERT_TRUE(m.ok);
        QString reason;
        EXPECT_EQ(ValidateXmlAgainstSchema(FieldInstanceXml(ParsedMessage::find(m.tree.topLevel(1), "2")), file, reason),
                  !c.enumerated);
        EXPECT_TRUE(ValidateXmlAgainstSchema(FieldInstanceXml(ParsedMessage::find(m.tree.topLevel(2), "2")), file, reason))
            << reason.toStdString();
    }
}

// Only NS leaves a member out of a group branch; a backward-compatible segment keeps its place.
TEST_F(BranchSchemaTest, AGroupBranchLeavesOutOnlyNotSupportedMembers) {
    // ORC required, OBR backward-compatible and NTE not supported: of the three only NTE may be
    // missing from the group's schema.
    QvTreeNode* order = profile.group("ORDER", meRequired);
    profile.segment("ORC", meRequired, order);
    profile.segment("OBR", meBackward, order);
    profile.segment("NTE", meNotUsed, order);
    profile.finish();
    const QString schema = GroupBranchSchemaText(order);
    EXPECT_TRUE(schema.contains("<xsd:element ref=\"OBR\"")) << schema.toStdString();
    EXPECT_FALSE(schema.contains("<xsd:element ref=\"NTE\"")) << schema.toStdString();
}

// Two PID-3 branches: the principal, fixed to MRN, and its repetition, marked IsRep and fixed to
// SSN.
TEST_F(BranchSchemaTest, FieldBranchesSelectTheirRepetition) {
    QvTreeNode* pid = profile.segment("PID");
    profile.child(pid, "Set ID");
    profile.child(pid, "Patient ID");
    QvTreeNode* principal = profile.child(pid, "Identifier", "CX");
    profile.fixTo(profile.child(principal, "ID", "ST", meRequired), "MRN");
    QvTreeNode* repetition = profile.child(pid, "Identifier", "CX");
    QvTestProfile::field(repetition).SetIsRep(true);
    profile.fixTo(profile.child(repetition, "ID", "ST", meRequired), "SSN");
    profile.finish();
    QvRepBranchList branches;
    BuildSegmentBranchSchemas(profile.tree, branches, files);
    const QString key = TMsgElement::Of(principal)->GetPath(".", false);
    const QvRepBranch* branch = branches.find(key);
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->schemaFiles.size(), 2);
    for (const QString& path : branch->schemaFiles) {
        // Field branch files are named with fldxsd, segment and group branch files with xsd.
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("fldxsd")) << path.toStdString();
        compiles(path);
    }
    // Occurrences 3, 3(1) and 3(2) hold SSN, MRN and OTHER, so the repetition, the principal and
    // no branch are expected in that order.
    ParsedMessage m(kXsdMsh + "PID|1||SSN~MRN~OTHER\r");
    ASSERT_TRUE(m.ok);
    const QvTreeNode* segment = m.tree.topLevel(1);
    // find returns a const node while the match functions take a non-const one.
    const auto occurrence = [&](const char* text) { return const_cast<QvTreeNode*>(ParsedMessage::find(segment, text)); };
    QString report;
    EXPECT_EQ(MatchFieldRepBranch(key, branches, occurrence("3"), report, walkOptions()), repetition);
    EXPECT_EQ(MatchFieldRepBranch(key, branches, occurrence("3(1)"), report, walkOptions()), principal);
    EXPECT_EQ(MatchFieldRepBranch(key, branches, occurrence("3(2)"), report, walkOptions()), nullptr);
    // Only the unmatched OTHER adds to the report: one pattern for each of the two schemas.
    EXPECT_EQ(report.count("pat#"), 2);
}

// The second ORDER is a repetition with no segments; it still gets a file of its own, second in
// the list, after the branch that holds ORC and OBR.
TEST_F(BranchSchemaTest, AGroupBranchWithoutASegmentIsASecondFileInBranchOrder) {
    QvTreeNode* order = profile.group("ORDER", meRequired);
    profile.segment("ORC", meRequired, order);
    profile.segment("OBR", meOptional, order);
    QvTreeNode* empty = profile.group("ORDER", meOptional);
    TMsgElement::Of(empty)->SetIsRep(true);
    profile.finish();
    QvRepBranchList branches;
    BuildGroupBranchSchemas(profile.tree, branches, files);
    const QvRepBranch* branch = branches.find(TMsgElement::Of(order)->GetPath(".", false));
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->schemaFiles.size(), 2);
    ASSERT_EQ(branch->branchNodes.size(), 2u);
    EXPECT_EQ(branch->branchNodes[0].get(), order);
    EXPECT_EQ(branch->branchNodes[1].get(), empty);
    for (const QString& path : branch->schemaFiles)
        compiles(path);
    ParsedMessage m(kXsdMsh + "ORC|1\rOBR|1\r");
    ASSERT_TRUE(m.ok);
    QString report;
    // ORC then OBR fits the first branch, so the group repetition starting at the message's first
    // segment selects order.
    EXPECT_EQ(MatchGroupRepBranch(TMsgElement::Of(order)->GetPath(".", false), branches, order, report,
                                  m.tree.topLevel(1), walkOptions()),
              order);
}

// Branch paths made into debug file names: slashes, backslashes, colons and spaces become
// underscores, brackets and dots stay, and a bare .. or an empty path becomes one underscore; for
// example ../../etc/x gives .._.._etc_x.
TEST(BranchSchemaNames, DebugCopiesAreNamedFromSafeCharacters) {
    struct Case {
        QString path, name;
    };
    for (const Case& c : {Case{"ORU_R01.OBX(1)", "ORU_R01.OBX(1)"}, Case{"../../etc/x", ".._.._etc_x"},
                          Case{"..", "_"}, Case{"a\\b:c d", "a_b_c_d"}, Case{"", "_"}}) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(QvBranchSchemas::safeFileName(c.path), c.name);
        // Whatever the path, the name cannot reach into another folder.
        EXPECT_FALSE(QvBranchSchemas::safeFileName(c.path).contains('/'));
    }
}

TEST_F(BranchSchemaTest, ABranchThatCannotBeWrittenIsSkippedAndLogged) {
    QvTreeNode* first = profile.obx("A", false);
    profile.obx("B", true);
    profile.finish();
    // A projects "folder" that is a file: no schema file can be made in it.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    files.projectDir = dir.filePath("blocker/");
    // The debug log is written to the current folder, so the test moves into the temporary one to
    // read it from there and moves back afterwards.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    StartDebugLog("test");
    QvDebugLog::setEnabled(true);
    QvRepBranchList branches;
    EXPECT_NO_THROW(BuildSegmentBranchSchemas(profile.tree, branches, files));
    QvDebugLog::setEnabled(false);
    QDir::setCurrent(previous);
    // A branch whose files cannot all be written is left out of the list, so the walk has no entry
    // to match against.
    EXPECT_EQ(branches.find(TMsgElement::Of(first)->GetPath(".", false)), nullptr);
    const QStringList log = QvFiles::readTextLines(dir.filePath("QVNDebugLog.log"));
    const QString path = TMsgElement::Of(first)->GetPath(".", false);
    // Two log lines under the first node's path, one for each of the two branches whose schema was
    // not built.
    EXPECT_EQ(log.filter("Branch schema of " + path + " not built: ").size(), 2) << log.join('\n').toStdString();
}

// The walk checks every repetition against each branch's file: compiled once, until branch
// schemas are built again. The file changed behind the check's back shows which copy is used.
TEST_F(BranchSchemaTest, EachSchemaIsCompiledOnceUntilTheNextBuild) {
    // One schema file per branch, A and B; the OBX with code A must pass the first file.
    QvTreeNode* first = profile.obx("A", false);
    profile.obx("B", true);
    profile.finish();
    QvRepBranchList branches;
    BuildSegmentBranchSchemas(profile.tree, branches, files);
    const QvRepBranch* branch = branches.find(TMsgElement::Of(first)->GetPath(".", false));
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->schemaFiles.size(), 2);
    ParsedMessage m(kXsdMsh + "OBX|1|ST|A^Text\r");
    ASSERT_TRUE(m.ok);
    const QStringList fragment = SegmentInstanceXml(m.tree.topLevel(1));
    QString reason;
    ASSERT_TRUE(ValidateXmlAgainstSchema(fragment, branch->schemaFiles.at(0), reason)) << reason.toStdString();
    // The first file now holds the second branch's schema, which rejects the fragment.
    QFile::remove(branch->schemaFiles.at(0));
    ASSERT_TRUE(QFile::copy(branch->schemaFiles.at(1), branch->schemaFiles.at(0)));
    // The file on disk now rejects A, yet the check still passes, so the compile kept in
    // context.BranchSchemas is what is used, one entry for the one file checked.
    EXPECT_TRUE(ValidateXmlAgainstSchema(fragment, branch->schemaFiles.at(0), reason));
    EXPECT_EQ(context.BranchSchemas.size(), 1u);
    QvRepBranchList again;
    // Building the schemas again empties the compile cache, so the next check compiles the file as
    // it stands and rejects the fragment.
    BuildSegmentBranchSchemas(profile.tree, again, files);
    EXPECT_TRUE(context.BranchSchemas.empty());
    EXPECT_FALSE(ValidateXmlAgainstSchema(fragment, branch->schemaFiles.at(0), reason));
}

// ---- the branch nodes -------------------------------------------------------------------------------

namespace {

// Repetitions of a field, a segment and a group, beside fields, segments and a group that do not
// repeat. The Identifier's principal is not marked repeatable: only its repetition says so.
void branchingProfile(QvTestProfile& p) {
    // The node layout is fixed: PID children are Set ID, Patient ID, Identifier, its repetition
    // and Patient Name, so Patient Name is child 4 and is PID-4 in the tests below.
    p.messageHeader();
    QvTreeNode* pid = p.segment("PID");
    p.child(pid, "Set ID");
    p.child(pid, "Patient ID");
    QvTreeNode* principal = p.child(pid, "Identifier", "CX", meRequired);
    p.fixTo(p.child(principal, "ID", "ST", meRequired), "MRN");
    QvTreeNode* repetition = p.child(pid, "Identifier", "CX");
    QvTestProfile::field(repetition).SetIsRep(true);
    p.fixTo(p.child(repetition, "ID", "ST", meRequired), "SSN");
    p.child(pid, "Patient Name", "ST", meRequired);
    p.obx("A", false);
    p.obx("B", true);
    QvTreeNode* order = p.group("ORDER", meRequired);
    p.segment("ORC", meRequired, order);
    p.segment("OBR", meOptional, order);
    QvTreeNode* again = p.group("ORDER", meOptional);
    TMsgElement::Of(again)->SetIsRep(true);
    p.segment("ORC", meRequired, again);
    p.finish();
}

// The first message fills every branch; the second matches neither PID-3 branch nor either OBX and
// has two ORC-led orders; the third repeats PID-3 three times and repeats code A.
const QStringList kBranchingMessages{
    kXsdMsh + "PID|1||SSN~MRN||DOE\rOBX|1|ST|B^Second\rOBX|2|ST|A^First\rORC|1\rOBR|1\r",
    kXsdMsh + "PID|1||OTHER||DOE\rOBX|1|ST|C\rORC|1\rORC|2\r",
    kXsdMsh + "PID|1||MRN~SSN~X\rOBX|1|ST|A\rOBX|2|ST|A\rOBX|3|ST|B\r",
};

// The node's place in its tree's preorder; -1 for none.
int preorderIndex(const QvTree& tree, const QvTreeNode* node) {
    // A linear scan over the preorder; a null node skips the loop and gives -1.
    for (int i = 0; node && i < tree.count(); ++i)
        if (tree.nodeAt(i) == node)
            return i;
    return -1;
}

// What registration leaves on each element, node by node: its representative's place and use count.
QStringList registrationState(const QvTree& tree) {
    // One line per node holding an element: its preorder place, its representative's place, its
    // use count and whether it repeats, so two identical trees can be compared line by line.
    QStringList state;
    for (int i = 0; i < tree.count(); ++i)
        if (const TMsgElement* e = TMsgElement::Of(tree.nodeAt(i)))
            state << QStringLiteral("%1 %2 %3 %4")
                         .arg(i)
                         .arg(preorderIndex(tree, e->BranchRepresentative.get()))
                         .arg(e->BranchUseCount)
                         .arg(e->Repeatable());
    return state;
}

// A schema file's kind: its name up to the unique part.
QStringList prefixes(const QStringList& paths) {
    // Only the kind is kept, since the unique part of a file name differs between two builds.
    QStringList kinds;
    for (const QString& path : paths)
        kinds << (QFileInfo(path).fileName().startsWith("fldxsd") ? QStringLiteral("fldxsd") : QStringLiteral("xsd"));
    return kinds;
}

// Each branch as its key, its file count and the preorder places of its branch nodes, which
// compares lists built on two separate copies of one profile.
QStringList branchKeys(const QvRepBranchList& branches, const QvTree& tree) {
    QStringList keys;
    for (const QvRepBranch& branch : branches.entries()) {
        QStringList nodes;
        for (const QvNodeRef& node : branch.branchNodes)
            nodes << QString::number(preorderIndex(tree, node.get()));
        keys << branch.key + u' ' + QString::number(branch.schemaFiles.size()) + u' ' + nodes.join(u',');
    }
    return keys;
}

// Two copies of one profile, one validated by looking at every node, one from its branch nodes.
class BranchNodesTest : public BranchSchemaTest {
protected:
    // Both copies write schemas into the same project folder but record into separate lists; only
    // the listed copy is given the branch nodes, so the plain copy must look at every node.
    void SetUp() override {
        BranchSchemaTest::SetUp();
        branchingProfile(plain);
        branchingProfile(listed);
        plainSteps.BranchSchemas = listedSteps.BranchSchemas = true;
        plainSteps.BranchFiles = listedSteps.BranchFiles = files;
        plainSteps.BranchFiles.record = [this](const QString& path) { plainFiles << path; };
        listedSteps.BranchFiles.record = [this](const QString& path) { listedFiles << path; };
        listedSteps.BranchNodes = &nodes;
    }
    // Each copy validates the message; both must come to the same findings and registrations.
    void validateBoth(const QString& message, const QvWalkOptions& options) {
        // No header is passed; both copies walk the same bytes with the same options.
        const QvValidationResult a = ValidateMessage(message.toLatin1(), plain.tree, nullptr, options, plainSteps);
        const QvValidationResult b = ValidateMessage(message.toLatin1(), listed.tree, nullptr, options, listedSteps);
        ASSERT_TRUE(a.HeaderUsable);
        EXPECT_EQ(b.WalkFindings.lines(), a.WalkFindings.lines());
        EXPECT_EQ(prefixes(listedFiles), prefixes(plainFiles));
        EXPECT_EQ(registrationState(listed.tree), registrationState(plain.tree));
    }

    QvTestProfile plain, listed;
    QvBranchNodes nodes;
    QvValidationSteps plainSteps, listedSteps;
    QStringList plainFiles, listedFiles;
};

}  // namespace

// The segment and group builders run on one copy, the branch nodes on an identical copy; keys,
// file kinds and registration state must come out the same, three keys in all: PID-3, OBX and
// ORDER.
TEST_F(BranchSchemaTest, BranchNodesRegisterWhatTheBuildersRegisterInTheirOrder) {
    QvTestProfile other;
    branchingProfile(profile);
    branchingProfile(other);
    QvRepBranchList built;
    BuildSegmentBranchSchemas(profile.tree, built, files);
    BuildGroupBranchSchemas(profile.tree, built, files);
    // The builders' files are kept aside and the list emptied, so the node-based build's files are
    // compared on their own.
    const QStringList builtFiles = recorded;
    recorded.clear();
    QvBranchNodes nodes;
    EXPECT_FALSE(nodes.built());
    nodes.build(other.tree);
    ASSERT_TRUE(nodes.built());
    // PID-3 and its repetition, both OBX, both ORDER groups: 6 of the tree's nodes.
    EXPECT_EQ(nodes.entries().size(), 6u);
    QvRepBranchList listed;
    BuildBranchSchemas(nodes, listed, files);
    EXPECT_EQ(branchKeys(listed, other.tree), branchKeys(built, profile.tree));
    EXPECT_EQ(branchKeys(listed, other.tree).size(), 3);
    EXPECT_EQ(prefixes(recorded), prefixes(builtFiles));
    EXPECT_EQ(registrationState(other.tree), registrationState(profile.tree));
    // Invalidating empties the entries and leaves the nodes to be found again on the next build.
    nodes.invalidate();
    EXPECT_FALSE(nodes.built());
    EXPECT_TRUE(nodes.entries().empty());
}

TEST_F(BranchNodesTest, ValidatingFromTheBranchNodesFindsAndRegistersAsTheFullLookDoes) {
    for (const QString& message : kBranchingMessages) {
        SCOPED_TRACE(message.toStdString());
        validateBoth(message, walkOptions());
    }
    EXPECT_TRUE(nodes.built());
    // Six branches a message, each schema of its own.
    EXPECT_EQ(plainFiles.size(), 3 * 6);
}

// A repetition of Patient ID is added to both copies after a first validation; the listed copy
// sees it only because its nodes are invalidated.
TEST_F(BranchNodesTest, ARepetitionAddedToTheProfileIsRegisteredOnceTheNodesAreInvalidated) {
    validateBoth(kBranchingMessages.at(0), walkOptions());
    const auto patientId = [](QvTestProfile& p) { return p.tree.topLevel(1)->child(1); };
    AddRepetitionNode(patientId(plain));
    AddRepetitionNode(patientId(listed));
    nodes.invalidate();
    plainFiles.clear();
    listedFiles.clear();
    validateBoth(kBranchingMessages.at(0), walkOptions());
    // The repetition is the principal's clone: one schema, one more file.
    QvTreeNode* principal = patientId(listed);
    EXPECT_EQ(TMsgElement::Of(principal)->BranchRepresentative.get(), principal);
    EXPECT_EQ(TMsgElement::Of(principal->nextSibling())->BranchRepresentative.get(), principal);
    // Six files as before plus one for the new Patient ID branch, since the clone shares its
    // principal's schema.
    EXPECT_EQ(listedFiles.size(), 6 + 1);
}

// A walk that captures examples adds a repetition node for a field the message repeats: the
// nodes found before it are found again for the next message.
TEST_F(BranchNodesTest, AWalkThatAddsRepetitionNodesLeavesTheNodesToBeFoundAgain) {
    QvWalkOptions options = walkOptions();
    // Capturing examples lets the walk add a repetition node when the message repeats a field.
    options.Flags = kWalkInstance | kWalkCaptureExamples;
    // PID-4 is repeated, DOE then ROE, so the walk adds a repetition of Patient Name.
    const QString repeatedName = kXsdMsh + "PID|1||MRN|DOE~ROE\r";
    validateBoth(repeatedName, options);
    const auto name = [](QvTestProfile& p) { return p.tree.topLevel(1)->child(4); };  // PID-4
    const TMsgElement* added = TMsgElement::Of(name(listed)->nextSibling());
    ASSERT_TRUE(added && added->IsRep()) << "the walk added a repetition";
    // The walk that added the node also invalidated the branch nodes, so the next validation finds
    // them again.
    EXPECT_FALSE(nodes.built());
    validateBoth(repeatedName, options);
    // After the second walk Patient Name, now with a repetition, is registered and represents
    // itself.
    EXPECT_EQ(TMsgElement::Of(name(listed))->BranchRepresentative.get(), name(listed));
}
