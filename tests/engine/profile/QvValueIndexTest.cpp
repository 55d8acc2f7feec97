// Node lookup by path, element path, text and level; the tree helpers; the value repository
// filters and index.

#include "engine/profile/QvValueIndex.h"

#include "tests/engine/QvTestProfile.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/generation/TRuleXML.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/xml/QvXml.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own engine context, a recording prompter and a fresh test profile p. The
// scope members install the context and the prompter for the fixture's lifetime.
class NodeLookupTest : public ::testing::Test {
protected:
    // The delimiter set is reached through a reference to shared state. Resetting it to the
    // defaults before each test keeps results independent of whatever an earlier test left in it.
    void SetUp() override { CurrentDelimiters() = QvDelimiterSet::defaults(); }

    // Members are built in declaration order, so each object exists before the scope that installs
    // it. They are destroyed in reverse order, so each scope ends before its object goes.
    QvEngineContext context;
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTestProfile p;
};

// Only the exact text "1" reads as true. "Y", "true", the empty text and " 1" with a leading space
// all read as false.
TEST_F(NodeLookupTest, StoredTextsOfBooleansAndSmallTextTests) {
    EXPECT_EQ(BoolToBitText(true), QStringLiteral("1"));
    EXPECT_EQ(BoolToBitText(false), QStringLiteral("0"));
    EXPECT_EQ(BoolToYesNoLetter(true), QStringLiteral("Y"));
    EXPECT_EQ(BoolToYesNoLetter(false), QStringLiteral("N"));
    EXPECT_TRUE(BitTextToBool(QStringLiteral("1")));
    for (const char* text : {"0", "", "Y", "true", " 1"})
        EXPECT_FALSE(BitTextToBool(QString::fromLatin1(text))) << text;

    // With no dot the whole text is returned. With the dot first, the result is empty.
    EXPECT_EQ(TextBeforeDot(QStringLiteral("PID.3.1")), QStringLiteral("PID"));
    EXPECT_EQ(TextBeforeDot(QStringLiteral("PID")), QStringLiteral("PID"));
    EXPECT_EQ(TextBeforeDot(QStringLiteral(".3")), QString());

    // Texts of several characters pass only as runs found in the alphabet's text, as "XYZ" and
    // "89" are. The empty text and punctuation fail.
    for (const char* text : {"a", "Z", "7", "XYZ", "89"})
        EXPECT_TRUE(IsAlphaNumeric(QString::fromLatin1(text))) << text;
    for (const char* text : {"", "-", "_", "ZA", "a b"})  // "ZA" is no part of the alphabet's text
        EXPECT_FALSE(IsAlphaNumeric(QString::fromLatin1(text))) << text;

    // One QvRegex serves every match. The argument order differs: RegexMatch takes pattern then
    // text, while TextMatchesRegex takes text then pattern.
    QvRegex regex;
    EXPECT_TRUE(RegexMatch(regex, QStringLiteral("^\\d{3}$"), QStringLiteral("123")));
    EXPECT_FALSE(RegexMatch(regex, QStringLiteral("^\\d{3}$"), QStringLiteral("1234")));
    EXPECT_TRUE(TextMatchesRegex(regex, QStringLiteral("abc"), QStringLiteral("b")));
    // A pattern that does not compile gives false rather than an error.
    EXPECT_FALSE(TextMatchesRegex(regex, QStringLiteral("abc"), QStringLiteral("(")));  // does not compile
}

// MSH with 18 fields; PID with field 3 (two components, the second with two subcomponents) but
// no field 5; a segment after it that has a field 5.
class FindNodeByPathTest : public NodeLookupTest {
protected:
    // Segments are roots and p.child appends below the given parent, optionally with a data type.
    // p.finish() runs once all nodes exist, and is run again later whenever nodes are added.
    void SetUp() override {
        NodeLookupTest::SetUp();
        QvTreeNode* msh = p.segment(QStringLiteral("MSH"));
        for (int i = 1; i <= 18; ++i)
            p.child(msh, QStringLiteral("Field %1").arg(i));
        pid = p.segment(QStringLiteral("PID"));
        p.child(pid, QStringLiteral("Set ID"));
        p.child(pid, QStringLiteral("Patient ID"));
        pid3 = p.child(pid, QStringLiteral("Patient Identifier List"), QStringLiteral("CX"));
        c1 = p.child(pid3, QStringLiteral("ID Number"));
        c2 = p.child(pid3, QStringLiteral("Assigning Authority"), QStringLiteral("HD"));
        s1 = p.child(c2, QStringLiteral("Namespace ID"));
        s2 = p.child(c2, QStringLiteral("Universal ID"));
        // zzz5 is overwritten on each pass and ends as the fifth child, "Z 5".
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        for (int i = 1; i <= 5; ++i)
            zzz5 = p.child(zzz, QStringLiteral("Z %1").arg(i));
        p.finish();
    }
    QvTreeNode* pid = nullptr;
    QvTreeNode* pid3 = nullptr;
    QvTreeNode* c1 = nullptr;
    QvTreeNode* c2 = nullptr;
    QvTreeNode* s1 = nullptr;
    QvTreeNode* s2 = nullptr;
    QvTreeNode* zzz5 = nullptr;
};

// A path is a segment name, an optional bracketed repetition, then 1-based field, component and
// subcomponent numbers counted only within that segment. A number out of range gives null. A piece
// that is no number stops the walk at the node reached so far.
TEST_F(FindNodeByPathTest, PathsCountComponentsFromOneWithinTheirSegment) {
    QvTreeNode* none = nullptr;
    const std::vector<std::pair<const char*, QvTreeNode*>> cases = {
        {"MSH.18", p.tree.first()->child(17)},
        {"PID", pid},
        {"PID[2]", pid},  // the repetition is read, not used
        {"PID[2].3", pid3},
        {"PID.3", pid3},
        {"PID.3.1", c1},   // components count from 1
        {"PID.3.2", c2},
        {"PID.3.2.1", s1},
        {"PID.3.2.2", s2},
        {"PID.3.0", none},
        {"PID.3.3", none},
        {"PID.3.2.3", none},
        {"PID.5", none},  // PID has no field 5; the one of the next segment does not count
        {"PID.x", pid},   // a piece that is no number ends the walk
        {"PID.3.x", pid3},
        {"ZZZ.5", zzz5},
        {"XYZ.1", none},
        {"", none},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FindNodeByPath(p.tree, QString::fromLatin1(path)), expected);
    }
    // A tree without nodes gives null for any path.
    QvTree empty;
    EXPECT_EQ(FindNodeByPath(empty, QStringLiteral("MSH.1")), nullptr);
}

// After AddRepetitionNode, p.finish() runs again before the new copy is looked up, with the
// repetition written in parentheses as "PID.3(1)".
TEST_F(FindNodeByPathTest, ElementPathsTextsAndLevels) {
    EXPECT_EQ(FindNodeByElementPath(QStringLiteral("PID.3.2.1"), p.tree), s1);
    EXPECT_EQ(FindNodeByElementPath(QStringLiteral("PID"), p.tree), pid);
    EXPECT_EQ(FindNodeByElementPath(QStringLiteral("PID.9"), p.tree), nullptr);
    QvTreeNode* rep = AddRepetitionNode(pid3);
    p.finish();
    EXPECT_EQ(FindNodeByElementPath(QStringLiteral("PID.3(1)"), p.tree), rep);
    QvTree empty;
    EXPECT_EQ(FindNodeByElementPath(QStringLiteral("PID"), empty), nullptr);

    // The text compares without case, and a null start node searches from the first node.
    EXPECT_EQ(FindNodeByText(p.tree, QStringLiteral("namespace id"), nullptr, false), s1);
    // From the start node on, the start node included.
    QvTreeNode* repNamespace = rep->child(1)->child(0);
    // Starting at s2, the search passes the original Namespace ID and finds the repetition's copy,
    // which lies later in tree order: its second component's first subcomponent.
    EXPECT_EQ(FindNodeByText(p.tree, QStringLiteral("Namespace ID"), s2, false), repNamespace);
    EXPECT_EQ(FindNodeByText(p.tree, QStringLiteral("Namespace ID"), s1, false), s1);
    EXPECT_EQ(FindNodeByText(p.tree, QStringLiteral("nothing"), nullptr, false), nullptr);
    // Passing true expands the nodes above the match: c2 and pid3 are collapsed before Universal
    // ID is found and expanded after.
    EXPECT_FALSE(c2->isExpanded());
    FindNodeByText(p.tree, QStringLiteral("Universal ID"), nullptr, true);
    EXPECT_TRUE(c2->isExpanded());
    EXPECT_TRUE(pid3->isExpanded());

    // The text must match exactly, at a depth where segment is 0, field 1, component 2 and
    // subcomponent 3. Starting from s1 skips s1 itself and returns the repetition's node, and no
    // subcomponent text sits at depth 2.
    EXPECT_EQ(FindNextNodeAtLevel(QStringLiteral("Namespace ID"), 3, p.tree.first()), s1);
    EXPECT_EQ(FindNextNodeAtLevel(QStringLiteral("Namespace ID"), 3, s1), repNamespace);
    EXPECT_EQ(FindNextNodeAtLevel(QStringLiteral("Namespace ID"), 2, p.tree.first()), nullptr);
    EXPECT_EQ(FindNextNodeAtLevel(QStringLiteral("namespace id"), 3, p.tree.first()), nullptr);  // exact text
    // The backward search keeps the same rules, and nothing earlier than s1 matches.
    EXPECT_EQ(FindPrevNodeAtLevel(QStringLiteral("Namespace ID"), 3, repNamespace), s1);
    EXPECT_EQ(FindPrevNodeAtLevel(QStringLiteral("Namespace ID"), 3, s1), nullptr);
    // With its data cleared, s1 is skipped by the backward search; its element is put back
    // afterwards.
    QvNodeData* element = s1->data();
    s1->setData(nullptr);  // a node without data is passed over
    EXPECT_EQ(FindPrevNodeAtLevel(QStringLiteral("Namespace ID"), 3, repNamespace), nullptr);
    s1->setData(element);
}

// CopySegmentToTree copies a segment with its whole subtree into another tree and puts the copy
// ahead of the roots already there. Each copied node gets an element of its own.
TEST_F(FindNodeByPathTest, CopySegmentMakesBoundCopiesAsFirstRoot) {
    QvTree target;
    target.setOwnsData(true);
    target.addChild(nullptr, QStringLiteral("existing"));
    QvTreeNode* copy = CopySegmentToTree(pid, target);
    ASSERT_EQ(target.first(), copy);
    EXPECT_EQ(copy->text(), pid->text());
    // The count is the copied PID, the existing root, PID's three fields, pid3's two components
    // and c2's two subcomponents: 1 + 1 + 3 + 2 + 2 = 9.
    EXPECT_EQ(target.count(), 1 + 1 + 3 + 2 + 2);
    QvTreeNode* copiedS2 = copy->child(2)->child(1)->child(1);
    ASSERT_TRUE(copiedS2);
    const TMsgElement* e = TMsgElement::Of(copiedS2);
    // The copied subcomponent's element is a separate object that points back to the copied node.
    // Its path, PID.3.2.2, is rebuilt from the copy.
    EXPECT_NE(e, TMsgElement::Of(s2));
    EXPECT_EQ(e->Name(), QStringLiteral("Universal ID"));
    EXPECT_EQ(e->TreeNode(), copiedS2);
    EXPECT_EQ(e->GetPath(QStringLiteral("."), false), QStringLiteral("PID.3.2.2"));
    // A null segment copies nothing and returns null.
    EXPECT_EQ(CopySegmentToTree(nullptr, target), nullptr);
}

// The title line and the blank line are dropped. The result starts with MSH, and each segment line
// adds a comma and its name. Group markers are appended without a comma: "[{(NAME)" at a begin and
// "}]" at an end. So an empty listing gives "MSH" alone.
TEST_F(NodeLookupTest, StructureFromAListing) {
    const QStringList listing = {QStringLiteral("ADT_A01 structure"), QStringLiteral("MSH"),
                                 QStringLiteral("[{\t--- INSURANCE begin"), QStringLiteral(" IN1\tInsurance"),
                                 QStringLiteral("}]\t--- INSURANCE end"), QString()};
    EXPECT_EQ(StructureFromListing(listing), QStringLiteral("MSH,MSH[{(INSURANCE),IN1}]"));
    EXPECT_EQ(StructureFromListing({}), QStringLiteral("MSH"));
}

// The nodes below "#document" are written as tab-indented XML lines after the declaration. A node
// whose child is text becomes one line with its content escaped, as "a<b" becomes "a&lt;b".
TEST_F(NodeLookupTest, XmlTextOfATree) {
    QvTree tree;
    QvTreeNode* doc = tree.addChild(nullptr, QStringLiteral("#document"));
    QvTreeNode* pid = tree.addChild(doc, QStringLiteral("PID"));
    QvTreeNode* pid3 = tree.addChild(pid, QStringLiteral("PID.3"));
    tree.addChild(tree.addChild(pid3, QStringLiteral("CX.1")), QStringLiteral("a<b"));
    QvTreeNode* cx4 = tree.addChild(pid3, QStringLiteral("CX.4"));
    tree.addChild(tree.addChild(cx4, QStringLiteral("HD.1")), QStringLiteral("X"));
    QvTreeNode* pid8 = tree.addChild(pid, QStringLiteral("PID.8"));
    tree.addChild(pid8, QStringLiteral("M"));
    // PID.8 holds "M" then "ignored", and only "M" appears in the output.
    tree.addChild(pid8, QStringLiteral("ignored"));  // a text ends the list of its siblings
    // "old" is in the list beforehand but absent from the expected lines, so the lines are
    // replaced, not appended.
    QStringList lines{QStringLiteral("old")};
    XmlTextFromTree(tree, lines);
    const QStringList expected = {
        XmlDeclarationLine(),
        QStringLiteral("<PID>"),
        QStringLiteral("\t<PID.3>"),
        QStringLiteral("\t\t<CX.1>a&lt;b</CX.1>"),
        QStringLiteral("\t\t<CX.4>"),
        QStringLiteral("\t\t\t<HD.1>X</HD.1>"),
        QStringLiteral("\t\t</CX.4>"),
        QStringLiteral("\t</PID.3>"),
        QStringLiteral("\t<PID.8>M</PID.8>"),
        QStringLiteral("</PID>"),
    };
    EXPECT_EQ(lines, expected);
    QvXml::Document document;
    // The joined lines must load as an XML document, which holds only if escaping and closing tags
    // line up.
    EXPECT_TRUE(document.loadXml(lines.join(u'\n')));
}

// A value element goes below the node when the node's parent has data type QIP. It goes after the
// node, as the last sibling, when the grandparent has QIP. Otherwise nothing is added. New
// elements are named by their position: value2, then value3.
TEST_F(NodeLookupTest, QueryParameterValuesGoBelowOrAfter) {
    QvTreeNode* qpd = p.segment(QStringLiteral("QPD"));
    QvTreeNode* qip = p.child(qpd, QStringLiteral("Parameters"), QStringLiteral("QIP"));
    QvTreeNode* name = p.child(qip, QStringLiteral("Segment field name"));
    QvTreeNode* values = p.child(qip, QStringLiteral("Values"));
    QvTreeNode* v1 = p.child(values, QStringLiteral("value1"));
    QvTreeNode* other = p.child(qpd, QStringLiteral("Other"), QStringLiteral("CE"));
    QvTreeNode* otherChild = p.child(other, QStringLiteral("Identifier"));
    p.finish();

    AddQipValueElement(values);  // parent QIP: a last child
    ASSERT_EQ(values->childCount(), 2);
    const TMsgElement* added = TMsgElement::Of(values->child(1));
    EXPECT_EQ(added->Name(), QStringLiteral("value2"));
    EXPECT_EQ(added->DataType(), QStringLiteral("ST"));
    EXPECT_EQ(added->Length(), 199);
    EXPECT_EQ(added->Optionality(), meRequired);
    EXPECT_EQ(added->Kind(), meSub);

    AddQipValueElement(v1);  // grandparent QIP: a last sibling
    ASSERT_EQ(values->childCount(), 3);
    EXPECT_EQ(TMsgElement::Of(values->child(2))->Name(), QStringLiteral("value3"));

    // otherChild sits under a CE field and qpd under no QIP, so both add nothing; the single new
    // node is the one below name.
    const int before = p.tree.count();
    AddQipValueElement(otherChild);
    AddQipValueElement(name);  // parent is QIP but the node is no list: still added below it
    EXPECT_EQ(p.tree.count(), before + 1);
    EXPECT_EQ(name->childCount(), 1);
    AddQipValueElement(qpd);
    EXPECT_EQ(p.tree.count(), before + 1);
}

// Each value-set node's text before " - " is read as an element path of the profile. The node is
// bound to that element, and the element points back to it. Image and state indices are then set,
// and a path held by a value's child is linked as well.
TEST_F(NodeLookupTest, ValueSetTreesLinkToTheProfile) {
    QvTreeNode* pid = p.segment(QStringLiteral("PID"));
    QvTreeNode* pid1 = p.child(pid, QStringLiteral("Identifiers"), QStringLiteral("CX"));
    QvTreeNode* c1 = p.child(pid1, QStringLiteral("ID Number"));
    QvTreeNode* pid2 = p.child(pid, QStringLiteral("Name"));
    p.finish();
    // The repetition is added after the first finish and finish runs again, so PID.1(1).1 exists
    // when the sets are linked.
    AddRepetitionNode(pid1);
    p.finish();

    QvTree sets;
    QvTreeNode* n1 = sets.addChild(nullptr, QStringLiteral("PID.1.1 - ID Number"));
    QvTreeNode* value = sets.addChild(n1, QStringLiteral("12345"));
    QvTreeNode* nested = sets.addChild(value, QStringLiteral("PID.2 - Name"));
    QvTreeNode* rep = sets.addChild(nullptr, QStringLiteral("PID.1(1).1 - ID Number"));
    QvTreeNode* unknown = sets.addChild(nullptr, QStringLiteral("PID.9 - Unknown"));
    sets.addChild(unknown, QStringLiteral("x"));
    LinkTreeToProfile(p.tree, n1);

    EXPECT_EQ(TMsgElement::Of(n1), TMsgElement::Of(c1));
    // A linked path node takes image 4 and its value image 3. State 2 marks a path inside a
    // repeated branch, 1 a repetition's own path and -1 neither, as for nested.
    EXPECT_EQ(n1->imageIndex(), 4);
    EXPECT_EQ(n1->stateIndex(), 2);  // in a repeated branch
    EXPECT_EQ(TMsgElement::Of(c1)->ValueSetNode(), n1);
    EXPECT_EQ(value->imageIndex(), 3);
    EXPECT_EQ(TMsgElement::Of(nested), TMsgElement::Of(pid2));
    EXPECT_EQ(nested->stateIndex(), -1);
    EXPECT_EQ(rep->stateIndex(), 1);  // a repetition's own path
    // PID.9 matches no element, so its node keeps no data and its value gets image -1 instead of
    // 3.
    EXPECT_EQ(unknown->data(), nullptr);
    EXPECT_EQ(unknown->firstChild()->imageIndex(), -1);
}

// ---- value repository ---------------------------------------------------------------------------

class ValueRepositoryTest : public NodeLookupTest {
protected:
    // ZZZ: Code (length 3, table 0001), Name (value pattern of letters), Other.
    void SetUp() override {
        // Code gets length 3 and table 0001, Name gets a letters-only pattern, and Other gets
        // nothing. In the outline, a tab marks a value under the key above. Name gets Doe, "" and
        // R2D2, Code gets F and LONG, Other gets no values, and Stray, which matches no profile
        // field, gets x.
        NodeLookupTest::SetUp();
        QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
        QvTreeNode* code = p.child(zzz, QStringLiteral("Code"), QStringLiteral("ID"));
        QvTreeNode* name = p.child(zzz, QStringLiteral("Name"));
        p.child(zzz, QStringLiteral("Other"));
        p.finish();
        QvTestProfile::field(code).SetLength(3);
        QvTestProfile::field(code).SetTable(QStringLiteral("0001"));
        QvTestProfile::field(name).SetLength(20);
        QvTestProfile::field(name).ValueSource().SetVSRegExpDirect(QStringLiteral("^[A-Za-z]*$"));
        load({QStringLiteral("Name"), QStringLiteral("\tDoe"), QStringLiteral("\t\"\""), QStringLiteral("\tR2D2"),
              QStringLiteral("Code"), QStringLiteral("\tF"), QStringLiteral("\tLONG"), QStringLiteral("Other"),
              QStringLiteral("Stray"), QStringLiteral("\tx")});
    }
    // The outline is loaded into the value tree and IndexValueTree rebuilds the index from it.
    void load(const QStringList& outline) {
        values.loadOutlineLines(outline);
        IndexValueTree(values, index);
    }
    // The report starts with a stale line that never appears in the result, so the filter clears
    // the report before filling it. Every line must carry a node.
    QStringList reportOf(quint32 bits) {
        std::vector<QvFilterReportLine> report{{QStringLiteral("stale"), QvNodeRef()}};
        FilterValueRepository(p.tree, values, index, bits, &report);
        QStringList lines;
        for (const QvFilterReportLine& line : report) {
            lines << line.text;
            EXPECT_TRUE(line.node) << line.text.toStdString();
        }
        return lines;
    }

    QvTree values;
    QvValueIndex index;
};

TEST_F(ValueRepositoryTest, IndexingSetsImagesSortsAndIndexes) {
    // Four keys, sorted so Code comes first and Stray last; the tree's roots are sorted the same
    // way.
    ASSERT_EQ(index.Count(), 4);
    EXPECT_EQ(index.Key(0), QStringLiteral("Code"));
    EXPECT_EQ(index.Key(3), QStringLiteral("Stray"));
    QvTreeNode* name = index.Find(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    // Key nodes show image 0 and selected image 1, values image 2, and a key with no values, such
    // as Other, image 10.
    EXPECT_EQ(name->imageIndex(), 0);
    EXPECT_EQ(name->selectedIndex(), 1);
    EXPECT_EQ(name->firstChild()->imageIndex(), 2);
    // The quoted empty value sorts ahead of Doe and R2D2.
    EXPECT_EQ(name->firstChild()->text(), QStringLiteral("\"\""));  // values sorted too
    EXPECT_EQ(index.Find(QStringLiteral("Other"))->imageIndex(), 10);
    EXPECT_EQ(index.Find(QStringLiteral("name")), nullptr);  // keys keep their case
    EXPECT_EQ(values.first()->text(), QStringLiteral("Code"));
}

TEST_F(ValueRepositoryTest, ReportModeListsOffencesAndDeletesNothing) {
    const int count = values.count();
    // Each line is check name, key and value joined by "=". Only the quoted "" is reported, since
    // no value is empty here.
    EXPECT_EQ(reportOf(vfQuotes | vfEmpty), QStringList{QStringLiteral("Qoutes=Name=\"\"")});
    // The letters-only pattern rejects both the quote marks and the digits of R2D2.
    EXPECT_EQ(reportOf(vfRegex), (QStringList{QStringLiteral("Regex=Name=\"\""), QStringLiteral("Regex=Name=R2D2")}));
    // Only LONG is longer than Code's length of 3.
    EXPECT_EQ(reportOf(vfLength), QStringList{QStringLiteral("Length=Code=LONG")});
    EXPECT_EQ(reportOf(vfTable), (QStringList{QStringLiteral("Table=Code=F"), QStringLiteral("Table=Code=LONG")}));
    // For a key with no values or no profile field, the key's own name fills the value position.
    EXPECT_EQ(reportOf(vfNoValues), QStringList{QStringLiteral("No Values=Other=Other")});
    EXPECT_EQ(reportOf(vfNoRefInProfile), QStringList{QStringLiteral("No Ref in Profile=Stray=Stray")});
    // Report mode leaves both the tree and the index unchanged.
    EXPECT_EQ(values.count(), count);
    EXPECT_EQ(index.Count(), 4);
}

TEST_F(ValueRepositoryTest, EmptyValuesAreReported) {
    load({QStringLiteral("Name"), QStringLiteral("\tDoe"), QStringLiteral("Other")});
    // An empty value is added under Name after loading, and only the Empty check reports it.
    values.addChild(index.Find(QStringLiteral("Name")), QString());
    EXPECT_EQ(reportOf(vfQuotes | vfEmpty), QStringList{QStringLiteral("Empty=Name=")});
}

TEST_F(ValueRepositoryTest, DeleteModeRemovesOffendersAndIndexesAgain) {
    // With a null report, offenders are deleted: R2D2 and "" fail the pattern, LONG is too long,
    // Other has no values and Stray has no profile field. Code with F and Name with Doe remain,
    // and the index is rebuilt to two keys.
    FilterValueRepository(p.tree, values, index, vfRegex | vfLength | vfNoValues | vfNoRefInProfile, nullptr);
    EXPECT_EQ(values.outlineLines(), (QStringList{QStringLiteral("Code"), QStringLiteral("\tF"),
                                                  QStringLiteral("Name"), QStringLiteral("\tDoe")}));
    ASSERT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Find(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("Stray")), nullptr);
    EXPECT_TRUE(index.Find(QStringLiteral("Code")));
}

// An empty profile tree or an empty value tree makes the filter do nothing: no report lines, and
// the index keeps its four keys.
TEST_F(ValueRepositoryTest, NothingHappensWithoutBothTrees) {
    QvTree empty;
    std::vector<QvFilterReportLine> report;
    FilterValueRepository(empty, values, index, 0x7F, &report);
    EXPECT_TRUE(report.empty());
    FilterValueRepository(p.tree, empty, index, 0x7F, nullptr);
    EXPECT_EQ(index.Count(), 4);
}

// Lines go under the key of the selected node, here a value whose parent is Name. "  Roe" is
// trimmed and added. Doe, blank lines and the second Roe are skipped, so Name grows from three
// values to four.
TEST_F(ValueRepositoryTest, PastedLinesBecomeNewValuesOfTheSelectedKey) {
    QvTreeNode* name = index.Find(QStringLiteral("Name"));
    values.setSelected(name->firstChild());
    QvValueTrees::addValueLines(values, {QStringLiteral("  Roe"), QStringLiteral("Doe"), QString(),
                                         QStringLiteral("   "), QStringLiteral("Roe")});
    ASSERT_EQ(name->childCount(), 4);
    EXPECT_EQ(name->lastChild()->text(), QStringLiteral("Roe"));
    EXPECT_EQ(name->lastChild()->imageIndex(), 2);
    // With nothing selected, pasted lines are dropped.
    values.setSelected(nullptr);
    QvValueTrees::addValueLines(values, {QStringLiteral("lost")});
    EXPECT_EQ(name->childCount(), 4);
}

TEST_F(ValueRepositoryTest, ResetExpansionShowsOneLevel) {
    // Even roots are expanded and odd ones collapsed, so the reset has both states to undo.
    for (int i = 0; i < values.topLevelCount(); ++i)
        values.topLevel(i)->setExpanded(i % 2 == 0, true);
    ResetTreeExpansion(values);
    for (int i = 0; i < values.topLevelCount(); ++i)
        EXPECT_TRUE(values.topLevel(i)->isExpanded());
    EXPECT_FALSE(values.isUpdating());
}

}  // namespace
