/*
 * Tests the structure grammar, which turns structure text such as "MSH,[PD1],{NTE}" into a message
 * tree and writes a tree back to text. SetUp writes two segment libraries into a temporary
 * directory through makeLibrary, and each test then calls build, which replaces the fixture's tree
 * with one read from the library list. Checks cover node texts, element kinds, generated group
 * names, optionality, repetition, sequences and the messages caught by the recording prompter.
 * Later tests cover NormaliseStructureText, the StructureTextFromTree writer, text-to-tree-to-text
 * round trips and progress steps.
 */
#include "engine/profile/StructureGrammar.h"

#include "engine/profile/QvProfileTree.h"
#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <vector>

namespace {

// Expected prompter messages: the part before "\r" is the heading, and the offending text follows
// it; kUnrecognised is joined to the word in the case tables.
const QString kMismatch = QStringLiteral("Mismatched expression delimeter detected:\r");
const QString kInvalid = QStringLiteral("Invalid Message");
const QString kUnrecognised = QStringLiteral("Unrecognized abstract message element: \r");

// A field with no components is written as primitive, and each listed component becomes a child
// element right after it.
struct FieldDef {
    QString name;
    QString dataType;
    int length;
    QStringList components;
};

struct SegmentDef {
    QString name;
    QString description;
    std::vector<FieldDef> fields;
};

// Writes one element as the next numbered stream and advances the counter, which is passed by
// reference so that a segment, its fields and their components share one counter. Every element is
// stored as required.
void writeElement(const QvStorageRef& storage, int& stream, TMEType kind, const QString& name, int sequence,
                  const QString& dataType, int length, bool primitive, const QString& description = {}) {
    TMEField e;
    e.SetKind(kind);
    e.SetName(name);
    e.SetSequence(sequence);
    e.SetDataType(dataType);
    e.SetLength(length);
    e.SetDescription(description);
    e.SetIsPrimitive(primitive);
    SetOptionalityDirect(e, meRequired);
    WriteObjectStream(storage, &e, QString::number(stream++));
}

// A segment library in the writer's layout: a sub-storage per segment, streams "0", "1", ... in
// preorder. Returns the library list entry.
QString makeLibrary(const QString& path, const std::vector<SegmentDef>& segments) {
    // Each segment goes into its own sub-storage named after the segment, so a lookup by name can
    // open just that part.
    QvStorageRef root = CreateStorageFile(path);
    for (const SegmentDef& segment : segments) {
        QvStorageRef sub = CreateSubStorage(root, segment.name);
        int stream = 0;
        // The segment takes stream "0" with sequence 0 and no data type; its fields follow from
        // "1".
        writeElement(sub, stream, meSeg, segment.name, 0, QString(), 0, false, segment.description);
        int sequence = 0;
        for (const FieldDef& field : segment.fields) {
            writeElement(sub, stream, meFld, field.name, ++sequence, field.dataType, field.length,
                         field.components.isEmpty());
            // Component positions restart at 1 for each field; their streams come right after
            // their field's stream, which gives preorder.
            int position = 0;
            for (const QString& component : field.components)
                writeElement(sub, stream, meComp, component, ++position, QStringLiteral("ST"), 10, true);
        }
    }
    // The entry is the path followed by '=' with nothing after it, the same form the test with the
    // missing library builds by hand.
    return path + u'=';
}

// Records progress steps as events too.
class QvProgressPrompter : public QvRecordingPrompter {
public:
    // Each step is recorded as "position/max", for example "2/5", so a test can compare the whole
    // sequence.
    void setProgress(int position, int max) override { steps.append(QStringLiteral("%1/%2").arg(position).arg(max)); }
    QStringList steps;
};

class StructureGrammarTest : public ::testing::Test {
protected:
    // Both libraries hold a PID, with different descriptions and fields, so a test can tell which
    // library a segment came from.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree.setOwnsData(true);
        // PID has 4 fields of 2 components: 13 streams, so "10" .. "12" must come after "9".
        const std::vector<FieldDef> pidFields = {
            {"Set ID", "SI", 4, {}},
            {"Patient ID", "CX", 20, {"ID", "Check Digit"}},
            {"Patient Identifier List", "CX", 250, {"ID", "Check Digit"}},
            {"Patient Name", "XPN", 250, {"Family Name", "Given Name"}},
            {QString("Mother") + QChar(0x2019) + "s Maiden Name", "XPN", 250, {"Family Name", "Given Name"}},
        };
        libraries << makeLibrary(dir.filePath("a.mcf"),
                                 {{"MSH", "Message Header", {{"Field Separator", "ST", 1, {}}, {"Encoding Characters", "ST", 4, {}}}},
                                  {"EVN", "Event Type", {{"Event Type Code", "ID", 3, {}}}},
                                  {"PID", "Patient Identification", pidFields},
                                  {"PD1", "Additional Demographics", {{"Living Dependency", "IS", 2, {}}}},
                                  {"NTE", "Notes and Comments", {{"Set ID", "SI", 4, {}}, {"Comment", "FT", 65536, {}}}},
                                  {"OBR", "Observation Request", {{"Set ID", "SI", 4, {}}}},
                                  {"OBX", "Observation", {{"Set ID", "SI", 4, {}}}},
                                  {"ORC", "Common Order", {{"Order Control", "ID", 2, {}}}}});
        // The second library's PV1 has an acute accent in a field name, to check that it is read
        // back as a plain apostrophe.
        libraries << makeLibrary(dir.filePath("b.mcf"),
                                 {{"PID", "from the second library", {{"Set ID", "SI", 4, {}}}},
                                  {"PV1", "Patient Visit", {{"Set ID", "SI", 4, {}}, {QString("Visit") + QChar(0x00B4) + "s Number", "CX", 20, {}}}}});
    }

    // Each call replaces the fixture's tree; the result is false only for texts the grammar
    // rejects outright.
    bool build(const QString& text) { return BuildTreeFromStructure(libraries, text, tree); }
    TMsgElement* element(QvTreeNode* node) { return TMsgElement::Of(node); }
    // Only the top-level nodes are listed; children of groups are left out.
    QStringList rootTexts() const {
        QStringList texts;
        for (QvTreeNode* n = tree.first(); n; n = n->nextSibling())
            texts << n->text();
        return texts;
    }
    QString rewritten() { return StructureTextFromTree(tree.first()); }

    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Declared after the prompter, so the scope is built after it and destroyed before it;
    // messages reach the recording prompter for the whole test.
    QvPrompterScope scope{&prompter};
    QStringList libraries;
    QvTree tree;
};

// Node texts carry the usage prefixes: "[" for optional, "{" for repeating and "{[" for both,
// while a group without a description shows its prefix alone.
TEST_F(StructureGrammarTest, PurposeExampleBuildsSegmentsGroupsAndStubs) {
    ASSERT_TRUE(build("MSH,EVN,PID,[PD1],{[NTE]},[{(INSURANCE)IN1,IN2}]"));
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
    // "[{(INSURANCE)IN1,IN2}]" gives a root "[" holding the described group "{(INSURANCE)", so the
    // outer optional bracket becomes a group of its own.
    EXPECT_EQ(rootTexts(), QStringList({"MSH", "EVN", "PID", "[PD1", "{[NTE", "["}));

    QvTreeNode* optionalGroup = tree.topLevel(5);
    TMsgElement* g1 = element(optionalGroup);
    ASSERT_TRUE(g1);
    EXPECT_EQ(g1->Kind(), meGrp);
    // A generated name is "G", the group's number, then "O" for optional or "R" for repeating.
    EXPECT_EQ(g1->Name(), "G1O");
    EXPECT_EQ(g1->Description(), "G1O");
    EXPECT_EQ(g1->Optionality(), meOptional);
    EXPECT_FALSE(g1->Repeatable());
    EXPECT_FALSE(g1->IsPrimitive());
    EXPECT_TRUE(g1->InUse());
    EXPECT_EQ(g1->Sequence(), 1);  // the first top-level group: segments are not counted
    EXPECT_EQ(g1->ParentKind(), meMsg);

    ASSERT_EQ(optionalGroup->childCount(), 1);
    QvTreeNode* insuranceNode = optionalGroup->firstChild();
    TMsgElement* insurance = element(insuranceNode);
    EXPECT_EQ(insuranceNode->text(), "{(INSURANCE)");
    EXPECT_EQ(insurance->Name(), "INSURANCE");
    EXPECT_EQ(insurance->Description(), "INSURANCE");
    EXPECT_TRUE(insurance->Repeatable());
    EXPECT_EQ(insurance->Optionality(), meRequired);
    EXPECT_EQ(insurance->Parent(), g1);
    EXPECT_EQ(insurance->ParentKind(), meGrp);
    EXPECT_EQ(insurance->Sequence(), 1);

    const QStringList segmentTexts = {"MSH", "EVN", "PID", "[PD1", "{[NTE", "IN1", "IN2"};
    int sequence = 0;
    // next() walks the whole tree in preorder, which reaches IN1 and IN2 inside the groups.
    // Segments are numbered 1 to 7 across the message whatever their nesting.
    for (QvTreeNode* n = tree.first(); n; n = n->next()) {
        TMsgElement* e = element(n);
        ASSERT_TRUE(e) << n->text().toStdString();
        if (e->Kind() != meSeg)
            continue;
        SCOPED_TRACE(n->text().toStdString());
        EXPECT_EQ(n->text(), segmentTexts.at(sequence));
        EXPECT_EQ(e->Sequence(), ++sequence);
    }
    EXPECT_EQ(sequence, 7);

    TMsgElement* pd1 = element(tree.topLevel(3));
    EXPECT_EQ(pd1->Optionality(), meOptional);
    EXPECT_FALSE(pd1->Repeatable());
    // SegLib holds the library's file name without its directory.
    EXPECT_EQ(pd1->SegLib(), "a.mcf");
    EXPECT_FALSE(pd1->StubSeg());
    TMsgElement* nte = element(tree.topLevel(4));
    EXPECT_EQ(nte->Optionality(), meOptional);
    EXPECT_TRUE(nte->Repeatable());
    TMsgElement* pid = element(tree.topLevel(2));
    EXPECT_EQ(pid->Optionality(), meRequired);
    EXPECT_EQ(pid->Description(), "Patient Identification");  // the first library holding PID wins
}

TEST_F(StructureGrammarTest, LibrarySegmentKeepsFieldsAndComponentsInStreamOrder) {
    ASSERT_TRUE(build("PID"));
    QvTreeNode* pid = tree.first();
    ASSERT_EQ(pid->childCount(), 5);
    EXPECT_EQ(pid->child(4)->text(), "Mother's Maiden Name");  // typographic apostrophe made plain
    QvTreeNode* names = pid->child(3);
    ASSERT_EQ(names->childCount(), 2);
    EXPECT_EQ(names->child(1)->text(), "Given Name");
    EXPECT_EQ(element(names->child(1))->Kind(), meComp);
    EXPECT_EQ(element(names->child(1))->Parent(), element(names));
    EXPECT_EQ(element(names)->Parent(), element(pid));
    // 14 nodes: PID, its 5 fields, and 2 components for each of the 4 composite fields (1 + 5 +
    // 8).
    EXPECT_EQ(tree.count(), 14);

    // PV1 exists only in the second library; its acute accent is also turned into a plain
    // apostrophe.
    ASSERT_TRUE(build("PV1"));
    EXPECT_EQ(tree.first()->child(1)->text(), "Visit's Number");
}

// ZZ1 is in neither library, so it becomes a stub segment. "[{ZZ1}]" collapses into the single
// node "{[ZZ1", which takes sequence 2 after MSH.
TEST_F(StructureGrammarTest, UnknownSegmentBecomesStubWithSetId) {
    ASSERT_TRUE(build("MSH,[{ZZ1}]"));
    QvTreeNode* stubNode = tree.topLevel(1);
    ASSERT_TRUE(stubNode);
    EXPECT_EQ(stubNode->text(), "{[ZZ1");
    auto* stub = element(stubNode);
    EXPECT_EQ(stub->Kind(), meSeg);
    EXPECT_EQ(stub->Name(), "ZZ1");
    EXPECT_TRUE(stub->StubSeg());
    EXPECT_TRUE(stub->InUse());
    EXPECT_EQ(stub->Optionality(), meOptional);
    EXPECT_TRUE(stub->Repeatable());
    EXPECT_EQ(stub->Sequence(), 2);
    ASSERT_EQ(stubNode->childCount(), 1);
    // The stub's one field is built in code rather than read from a library: an optional "SI"
    // field of length 4 that is not in use.
    auto* setId = dynamic_cast<TMEField*>(element(stubNode->firstChild()));
    ASSERT_TRUE(setId);
    EXPECT_EQ(stubNode->firstChild()->text(), "Set ID");
    EXPECT_EQ(setId->Name(), "Set ID");
    EXPECT_EQ(setId->DataType(), "SI");
    EXPECT_EQ(setId->Optionality(), meOptional);
    EXPECT_EQ(setId->StoredLength(), 4);
    EXPECT_EQ(setId->Sequence(), 1);
    EXPECT_TRUE(setId->IsPrimitive());
    EXPECT_FALSE(setId->Repeatable());
    EXPECT_EQ(setId->ParentKind(), meSeg);
    EXPECT_EQ(setId->Kind(), meFld);
    EXPECT_FALSE(setId->InUse());
}

// The list order is missing, b, a. PID is found first in b, PV1 only in b, and EVN only in a,
// which shows that the later library is still searched.
TEST_F(StructureGrammarTest, SegmentsComeFromTheFirstLibraryOfTheList) {
    const QString missing = dir.filePath("missing.mcf");
    libraries = QStringList{missing + "=", libraries.at(1), libraries.at(0)};
    ASSERT_TRUE(build("PID,PV1,EVN"));
    EXPECT_EQ(element(tree.topLevel(0))->Description(), "from the second library");
    EXPECT_EQ(element(tree.topLevel(0))->SegLib(), "b.mcf");
    EXPECT_EQ(element(tree.topLevel(2))->SegLib(), "a.mcf");
    // The library that cannot be opened is reported once for the build, not once per segment.
    EXPECT_EQ(prompter.messages(), QStringList({missing + " is not a structured storage file."}));
}

TEST_F(StructureGrammarTest, EquivalentSpellingsGiveTheSameTree) {
    ASSERT_TRUE(build("MSH,PID"));
    const QStringList expected = tree.outlineLines();
    // Case, runs of spaces, tabs and CRLF all separate segments just as a comma does, so every
    // spelling matches the outline of "MSH,PID".
    for (const QString text : {"MSH PID", "msh,pid", " MSH   PID ", "MSH\tPID", "MSH\r\nPID"}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(build(text));
        EXPECT_EQ(tree.outlineLines(), expected);
    }
    EXPECT_TRUE(prompter.events().isEmpty());
}

// A group that holds one segment and has no description is folded into that segment's node, and
// its usage prefixes are combined. "+", "-" and "*" mean repeating, optional and both. An empty
// description "()" does not keep the group.
TEST_F(StructureGrammarTest, SingleSegmentGroupsCollapse) {
    struct Case {
        const char* fault;
        QString text;
        QStringList roots;
    };
    const std::vector<Case> cases = {
        {"repeating segment", "MSH {PID}", {"MSH", "{PID"}},
        {"optional repeating, optional outside", "[{NTE}]", {"{[NTE"}},
        {"optional repeating, repeating outside", "{[NTE]}", {"{[NTE"}},
        {"optional segment", "[PD1]", {"[PD1"}},
        {"typed repeating prefix", "+NTE", {"{NTE"}},
        {"typed optional prefix", "-PD1", {"[PD1"}},
        {"typed optional repeating prefix", "*NTE", {"{[NTE"}},
        {"typed prefix inside brackets", "[+NTE]", {"{[NTE"}},
        {"doubled repeating brackets", "{{PID}}", {"{PID"}},
        {"doubled optional brackets", "[[PID]]", {"[PID"}},
        {"nested single segment", "[{[NTE]}]", {"{[NTE"}},
        {"empty description", "{()PID}", {"{PID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(build(c.text));
        EXPECT_EQ(rootTexts(), c.roots);
        // After collapsing, no group node is left among the roots.
        for (QvTreeNode* n = tree.first(); n; n = n->nextSibling())
            EXPECT_EQ(element(n)->Kind(), meSeg);
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// "{[NTE]}" collapses and takes no number, so {OBR,OBX} becomes G1R and [ORC,...] becomes G2O.
// Numbering then continues into the nesting, so {OBX,NTE} becomes G3R.
TEST_F(StructureGrammarTest, GroupNumbersSkipCollapsedGroups) {
    ASSERT_TRUE(build("MSH,{[NTE]},{OBR,OBX},[ORC,{OBX,NTE}]"));
    EXPECT_EQ(rootTexts(), QStringList({"MSH", "{[NTE", "{", "["}));
    EXPECT_EQ(element(tree.topLevel(2))->Name(), "G1R");
    EXPECT_EQ(element(tree.topLevel(2))->Sequence(), 1);
    TMsgElement* g2 = element(tree.topLevel(3));
    EXPECT_EQ(g2->Name(), "G2O");
    EXPECT_EQ(g2->Sequence(), 2);
    // child(1) is the inner group; child(0) is ORC.
    TMsgElement* g3 = element(tree.topLevel(3)->child(1));
    EXPECT_EQ(g3->Name(), "G3R");
    // A nested group's description is the dotted path of the group names above it followed by its
    // own name.
    EXPECT_EQ(g3->Description(), "G2O.G3R");
    EXPECT_EQ(g3->Sequence(), 2);  // its position among the elements of its group
}

TEST_F(StructureGrammarTest, DescribedGroups) {
    ASSERT_TRUE(build("{(ORDER)ORC,OBR}"));
    EXPECT_EQ(tree.first()->text(), "{(ORDER)");
    EXPECT_EQ(element(tree.first())->Name(), "ORDER");
    EXPECT_EQ(element(tree.first())->Description(), "ORDER");

    ASSERT_TRUE(build("{(ORDER)ORC}"));  // a description keeps a one-segment group
    EXPECT_EQ(tree.first()->text(), "{(ORDER)");
    ASSERT_EQ(tree.first()->childCount(), 1);
    EXPECT_EQ(tree.first()->firstChild()->text(), "ORC");

    // The description is upper-cased and its space becomes a comma: "Patient Visit" gives
    // "PATIENT,VISIT".
    ASSERT_TRUE(build("[(Patient Visit) PV1, NTE]"));
    EXPECT_EQ(element(tree.first())->Name(), "PATIENT,VISIT");
    EXPECT_EQ(tree.first()->text(), "[(PATIENT,VISIT)");
    EXPECT_TRUE(prompter.events().isEmpty());
}

// Each case gives the text, the expected return of build, the prompter messages and the roots left
// afterwards.
TEST_F(StructureGrammarTest, MalformedTextsReportAndNeverCrash) {
    struct Case {
        const char* fault;
        QString text;
        bool result;
        QStringList messages;
        QStringList roots;
    };
    // 70 brackets on each side. Reading stops when the depth passes 64, at the 65th "[", and the
    // message echoes those first 65 characters.
    const QString deep = QString(70, u'[') + "PID" + QString(70, u']');
    // Positions count from 1 and point at the closing bracket: in "MSH,{}" the "}" is character 6,
    // and in "MSH,[{}]" it is character 7. An unrecognised word returns true and keeps what came
    // before it; when nothing precedes it, "Invalid Message" follows and no roots remain. A
    // doubled comma ends the reading silently, and a trailing comma is ignored.
    const std::vector<Case> cases = {
        {"unclosed brace", "MSH,{PID", false, {kMismatch + "MSH,{PID", kInvalid}, {}},
        {"unopened brace", "MSH,PID}", false, {kMismatch + "MSH,PID}", kInvalid}, {}},
        {"crossed brackets", "MSH,{PID]", false, {kMismatch + "MSH,{PID]", kInvalid}, {}},
        {"empty text", "", false, {kInvalid}, {}},
        {"blank text", "   ", false, {kInvalid}, {}},
        {"empty repeating group", "MSH,{}", false, {"Segment group without any element at position 6:\rMSH,{}"}, {}},
        {"empty optional group", "MSH,[],PID", false, {"Segment group without any element at position 6:\rMSH,[]"}, {}},
        {"nested empty group", "MSH,[{}]", false, {"Segment group without any element at position 7:\rMSH,[{}"}, {}},
        {"description without closing", "MSH,{(ORDER ORC}", false, {kMismatch + "MSH,{(ORDER ORC}", kInvalid}, {}},
        {"description open at the end", "MSH,{(ORDER}", false, {kMismatch + "MSH,{(ORDER}", kInvalid}, {}},
        {"parenthesis never closed", "MSH,(ORDER", false, {kMismatch + "MSH,(ORDER", kInvalid}, {}},
        {"closing parenthesis alone", "MSH,ORDER)", false, {kMismatch + "MSH,ORDER)", kInvalid}, {}},
        {"word beginning with a digit", "MSH,1AB,PID", true, {kUnrecognised + "     \"1AB\""}, {"MSH"}},
        {"unknown character in a word", "MSH,P#D,PID", true, {kUnrecognised + "     \"P#D\""}, {"MSH"}},
        {"typed dot", "MSH.PID,EVN", true, {kUnrecognised + "     \"MSH.PID\"", kInvalid}, {}},
        {"prefix without name", "MSH,-,PID", true, {kUnrecognised + "     \"-\""}, {"MSH"}},
        {"description out of place", "MSH,(X)PID", true, {kUnrecognised + "     \"(X)\""}, {"MSH"}},
        {"doubled comma ends the reading", "MSH,,PID", true, {}, {"MSH"}},
        {"trailing comma", "MSH,PID,", true, {}, {"MSH", "PID"}},
        {"unknown element inside a group", "MSH,{PID,#X},PV1", true,
         {kUnrecognised + "#X", kUnrecognised + "     \"}\""}, {"MSH", "{"}},
        {"only an unknown element", "#", true, {kUnrecognised + "     \"#\"", kInvalid}, {}},
        {"groups nested too deeply", deep, false,
         {"Segment groups nested deeper than 64 levels at position 65:\r" + QString(65, u'[')}, {}},
    };
    // The messages are cleared and a one-segment tree is built first, so an empty roots list shows
    // that the failing text cleared the earlier tree instead of leaving it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        ASSERT_TRUE(build("MSH"));  // a tree to be replaced
        EXPECT_EQ(build(c.text), c.result);
        EXPECT_EQ(prompter.messages(), c.messages);
        EXPECT_EQ(rootTexts(), c.roots);
    }
}

// The group keeps PID, which was read before "#X". The group still takes its generated name, and
// nothing after the group is read.
TEST_F(StructureGrammarTest, UnknownElementInsideGroupKeepsWhatWasRead) {
    ASSERT_TRUE(build("MSH,{PID,#X},PV1"));
    QvTreeNode* group = tree.topLevel(1);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->firstChild()->text(), "PID");
    EXPECT_EQ(element(group)->Name(), "G1R");
}

TEST_F(StructureGrammarTest, NormaliseStructureText) {
    // Words are upper-cased and joined by commas, with no comma before an opening bracket or
    // directly after a word's bracket group: "evn  [pd1]" gives "EVN[PD1]". A closing brace
    // followed by a word does get one.
    EXPECT_EQ(NormaliseStructureText("msh evn  [pd1] {nte} pv1", true), "MSH,EVN[PD1]{NTE},PV1");
    EXPECT_EQ(NormaliseStructureText("MSH {PID}", true), "MSH{PID}");
    EXPECT_EQ(NormaliseStructureText("[{(Patient Visit) PV1}]", true), "[{(PATIENT,VISIT)PV1}]");
    // Mismatched brackets give an empty string. With the second argument true nothing is reported;
    // with false only the mismatch message is shown, not "Invalid Message".
    EXPECT_EQ(NormaliseStructureText("MSH,{PID", true), "");
    EXPECT_EQ(NormaliseStructureText("MSH,[PID}", true), "");
    EXPECT_TRUE(prompter.events().isEmpty());
    EXPECT_EQ(NormaliseStructureText("MSH,[PID}", false), "");
    EXPECT_EQ(prompter.messages(), QStringList({kMismatch + "MSH,[PID}"}));
}

TEST_F(StructureGrammarTest, WriterNotation) {
    // The writer reorders "[{NTE}]" as "{[NTE]}". It writes a group that has lost its description
    // with its generated name, and stores that name back as the description.
    ASSERT_TRUE(build("MSH,[PD1],[{NTE}],[PID,PV1]"));
    TMsgElement* group = element(tree.topLevel(3));
    group->SetDescription(QString());
    EXPECT_EQ(rewritten(), "MSH,[PD1],{[NTE]},[(G1O)PID,PV1]");
    EXPECT_EQ(group->Description(), "G1O");  // set by the writer

    // A required group that does not repeat is written with braces.
    group->SetOptionality(meRequired);
    EXPECT_EQ(rewritten(), "MSH,[PD1],{[NTE]},{(G1O)PID,PV1}");
    // A null root writes an empty string.
    EXPECT_EQ(StructureTextFromTree(nullptr), "");
}

TEST_F(StructureGrammarTest, WriterSkipsRepetitionNodes) {
    ASSERT_TRUE(build("MSH,[PID,PV1],[PD1]"));
    EXPECT_EQ(rewritten(), "MSH,[(G1O)PID,PV1][PD1]");  // no comma follows a group
    AddRepetitionNode(tree.topLevel(2));                 // a repeated segment writes nothing
    EXPECT_EQ(rewritten(), "MSH,[(G1O)PID,PV1][PD1]");
    AddRepetitionNode(tree.topLevel(1));                 // a repeated group writes a comma
    EXPECT_EQ(rewritten(), "MSH,[(G1O)PID,PV1],[PD1]");
}

// Each text is built and written, and that written text is built and written again; the second
// writing must equal the first and keep the same segment names. The "ORDER.G2O" case shows that a
// described group still uses up number 1 and lends its name to the path.
TEST_F(StructureGrammarTest, TextTreeTextIsAFixedPoint) {
    struct Case {
        QString text;
        QString written;
    };
    const std::vector<Case> cases = {
        {"MSH,EVN,PID,[PD1],{[NTE]},[{(INSURANCE)IN1,IN2}]", "MSH,EVN,PID,[PD1],{[NTE]},[(G1O){(INSURANCE)IN1,IN2}]"},
        {"msh pid [{nte}]", "MSH,PID,{[NTE]}"},
        {"MSH,{[NTE]}", "MSH,{[NTE]}"},
        {"MSH,{OBR,OBX}", "MSH,{(G1R)OBR,OBX}"},
        {"MSH,[ORC,{OBR,[{OBX,NTE}]}]",
         "MSH,[(G1O)ORC,{(G1O.G2R)OBR,[(G1O.G2R.G3O){(G1O.G2R.G3O.G4R)OBX,NTE}]}]"},
        {"MSH,{(ORDER)ORC,[{(OBSERVATION)OBX,[NTE]}]}", "MSH,{(ORDER)ORC,[(ORDER.G2O){(OBSERVATION)OBX,[NTE]}]}"},
        {"MSH,[(Patient Visit)PV1,PV2]", "MSH,[(PATIENT,VISIT)PV1,PV2]"},
        {"+ZZ1,*ZZ2,-ZZ3", "{ZZ1},{[ZZ2]},[ZZ3]"},
    };
    // Collects the names of all segment elements in the order forEach visits them.
    const auto segmentNames = [&] {
        QStringList names;
        tree.forEach([&](QvTreeNode* n) {
            if (element(n)->Kind() == meSeg)
                names << element(n)->Name();
        });
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(build(c.text));
        const QString first = rewritten();
        EXPECT_EQ(first, c.written);
        const QStringList segments = segmentNames();
        ASSERT_TRUE(build(first));
        EXPECT_EQ(rewritten(), first);
        EXPECT_EQ(segmentNames(), segments);
        // Normalising the tree changes node texts, not the structure written from it.
        NormaliseProfileTree(tree, false);
        EXPECT_EQ(rewritten(), first);
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

// The text written from a tree reads back to that tree: the same segments and groups with the
// same usage and repetition. Repetition nodes are not written, so they are left out of the
// comparison; groups are compared without their names, which come back as their descriptions.
TEST_F(StructureGrammarTest, WrittenTextReadsBackToTheSameTree) {
    struct Case {
        const char* fault;
        QString text;
        std::vector<std::vector<int>> repeated;  // child positions from the roots; one repetition each
        std::function<void(QvTree&)> change = {};  // an edit of the tree before it is written
    };
    // One group both optional and repeating, as a registry import makes it.
    const auto repeating = [](QvTree& t) { TMsgElement::Of(t.topLevel(1))->SetRepeatable(true); };
    const std::vector<Case> cases = {
        {"a group repeated twice ends the reading early", "MSH,[PID,PV1],[PD1]", {{1}, {1}}},
        {"a nested group repeated twice ends its group early", "MSH,{ORC,[OBR,OBX],NTE},PD1", {{1, 1}, {1, 1}}},
        {"an optional repeating group reads back as two groups", "MSH,[(PATIENT)PID,PV1],PD1", {}, repeating},
    };
    // Leaves out any node that is, or lies under, a repetition node. Other group and segment nodes
    // become lines indented by level, such as "\tPID R", with "group" in place of a group's name.
    const auto image = [&] {
        QStringList lines;
        tree.forEach([&](QvTreeNode* n) {
            for (QvTreeNode* p = n; p; p = p->parent())
                if (element(p)->IsRep())
                    return;
            const TMsgElement* e = element(n);
            if (e->Kind() == meGrp || e->Kind() == meSeg)
                lines << QString(n->level(), u'\t') + (e->Kind() == meGrp ? QStringLiteral("group") : e->Name()) +
                             (e->Optionality() == meRequired ? " R" : " O") + (e->Repeatable() ? " repeating" : "");
        });
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(build(c.text));
        NormaliseProfileTree(tree, false);
        if (c.change)
            c.change(tree);
        // A path's first index picks a root and the rest pick children below it. Each path adds
        // one repetition node, so a path listed twice repeats that node twice.
        for (const std::vector<int>& path : c.repeated) {
            QvTreeNode* node = tree.topLevel(path.front());
            for (size_t i = 1; i < path.size(); ++i)
                node = node->child(path[i]);
            AddRepetitionNode(node);
        }
        // Normalised again after the edits, so the image before writing and the image after
        // reading are taken from trees in the same state.
        NormaliseProfileTree(tree, false);
        const QStringList before = image();
        const QString written = rewritten();
        ASSERT_TRUE(build(written));
        NormaliseProfileTree(tree, false);
        EXPECT_EQ(image(), before) << written.toStdString();
    }
    EXPECT_TRUE(prompter.events().isEmpty()) << prompter.events().join('|').toStdString();
}

TEST_F(StructureGrammarTest, ProgressCountsSegments) {
    // The inner scope sends this build's prompts to progress. Passing true as the last argument of
    // BuildTreeFromStructure turns on the steps, which run 0/5 to 4/5 and end with "0/0".
    QvProgressPrompter progress;
    QvPrompterScope inner(&progress);
    ASSERT_TRUE(BuildTreeFromStructure(libraries, "MSH,[{NTE}],{OBR,OBX}", tree, true));
    // Outline: MSH, {[NTE, the group and its two segments.
    EXPECT_EQ(progress.steps, QStringList({"0/5", "1/5", "2/5", "3/5", "4/5", "0/0"}));
}

}  // namespace
