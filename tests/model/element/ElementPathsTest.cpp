/*
 * Builds small profile trees with ProfileTree and checks the queries built on element positions.
 * These include dotted paths with and without repetition marks and their inverse lookups,
 * repetition numbers and principals, and which leaves must hold a value. Other tests cover group
 * summaries, generated group names, named note properties, length sums and error locations, along
 * with name-value pairs, usage lists and table lookup for coded fields. In add, the arguments
 * after the kind are the usage, the position, a repetition flag, a flag passed true for leaves
 * and, in the length tests, a length. Each test builds its own tree; the user usage list is
 * global, and its test frees it again.
 */
#include "model/element/ElementPaths.h"

#include "model/element/ModelRecords.h"
#include "model/library/THL7Table.h"
#include "model/element/TMEField.h"
#include "model/element/QvTreeSettings.h"
#include "model/element/UsageList.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "tests/TreeTestSupport.h"
#include "tests/model/element/ProfileTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ADT_A01 > PROCEDURE > PR1 (repeated once), whose field 3 repeats twice, with two components.
struct SampleProfile : ProfileTree {
    // One pointer per node: f3r1 and f3r2 repeat f3, and pr1r repeats pr1 and holds its own field
    // f3b.
    TMEField *msg, *grp, *pr1, *f3, *c31, *c32, *f3r1, *c3r1, *f3r2, *c3r2, *pr1r, *f3b;
    explicit SampleProfile(bool withMessage = true) {
        // Without a message node the PROCEDURE group becomes the top of the tree.
        msg = withMessage ? add(nullptr, "ADT_A01", meMsg) : nullptr;
        grp = add(msg ? node(msg) : nullptr, "PROCEDURE", meGrp);
        pr1 = add(node(grp), "PR1", meSeg, meRequired);
        f3 = add(node(pr1), "PR1.3", meFld, meRequired, 3);
        c31 = add(node(f3), "PR1.3.1", meComp, meRequired, 1, false, true);
        c32 = add(node(f3), "PR1.3.2", meComp, meOptional, 2, false, true);
        // A repetition is added as a later sibling of its principal under the same parent, not
        // beneath the principal.
        f3r1 = add(node(pr1), "PR1.3", meFld, meRequired, 3, true);
        c3r1 = add(node(f3r1), "PR1.3.1", meComp, meOptional, 1, false, true);
        f3r2 = add(node(pr1), "PR1.3", meFld, meRequired, 3, true);
        c3r2 = add(node(f3r2), "PR1.3.1", meComp, meOptional, 1, false, true);
        pr1r = add(node(grp), "PR1", meSeg, meOptional, 0, true);
        f3b = add(node(pr1r), "PR1.3", meFld, meOptional, 3);
    }
};

}  // namespace

TEST(ElementPaths, PathsOfEveryKindWithRepetitions) {
    SampleProfile p;
    struct Case {
        TMEField* element;
        const char* path;
        const char* pathRep;
        const char* segmentPathRep;
    } cases[] = {
        {p.msg, "ADT_A01", "ADT_A01", "ADT_A01"},
        {p.grp, "ADT_A01.PROCEDURE", "ADT_A01.PROCEDURE", "PROCEDURE"},
        {p.pr1, "ADT_A01.PROCEDURE.PR1", "ADT_A01.PROCEDURE.PR1", "PR1"},
        {p.f3, "ADT_A01.PROCEDURE.PR1.3", "ADT_A01.PROCEDURE.PR1.3", "PR1.3"},
        {p.c31, "ADT_A01.PROCEDURE.PR1.3.1", "ADT_A01.PROCEDURE.PR1.3.1", "PR1.3.1"},
        {p.f3r1, "ADT_A01.PROCEDURE.PR1.3", "ADT_A01.PROCEDURE.PR1.3(1)", "PR1.3(1)"},
        {p.c3r2, "ADT_A01.PROCEDURE.PR1.3.1", "ADT_A01.PROCEDURE.PR1.3(2).1", "PR1.3(2).1"},
        {p.f3b, "ADT_A01.PROCEDURE.PR1.3", "ADT_A01.PROCEDURE.PR1(1).3", "PR1(1).3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathRep);
        // GetPath ignores repetitions, so f3, f3r1 and f3b share one path.
        EXPECT_EQ(c.element->GetPath(QStringLiteral("."), false), QString::fromLatin1(c.path));
        // GetPathRep puts a repetition's number after its own name: c3r2 gives PR1.3(2).1, and
        // f3b, a field of the PR1 repetition, gives PR1(1).3.
        EXPECT_EQ(c.element->GetPathRep(QStringLiteral(".")), QString::fromLatin1(c.pathRep));
        // Segment paths begin at the nearest segment; the message and the group give just their
        // own name.
        EXPECT_EQ(c.element->GetSegmentPathRep(QStringLiteral(".")), QString::fromLatin1(c.segmentPathRep));
        // The inverse query finds the node again.
        EXPECT_EQ(FindNodeByRepPath(*p.msg, QString::fromLatin1(c.pathRep)), c.element->TreeNode());
    }
    // With "/", fields and components appear by position, here 3 and 1.
    EXPECT_EQ(p.c31->GetPath(QStringLiteral("/"), false), QStringLiteral("ADT_A01/PROCEDURE/PR1/3/1"));
    // The name path joins each node's full name, so PR1 appears three times.
    EXPECT_EQ(p.c31->GetNamePath(), QStringLiteral("ADT_A01.PROCEDURE.PR1.PR1.3.PR1.3.1"));
    TMEField detached;
    // An element outside any tree gives a fixed text instead of a path.
    EXPECT_EQ(detached.GetPath(QStringLiteral("."), true), QStringLiteral("nil node"));
}

TEST(ElementPaths, TreesWithoutAMessageNodeStartAtTheTopGroup) {
    SampleProfile p(false);
    // The path starts at the group because no message lies above it.
    EXPECT_EQ(p.c32->GetPathRep(QStringLiteral(".")), QStringLiteral("PROCEDURE.PR1.3.2"));
    EXPECT_EQ(FindNodeByRepPath(*p.grp, QStringLiteral("PROCEDURE.PR1.3(2).1")), p.c3r2->TreeNode());
    // Positions follow the segment name: PR1.3.2 is field 3, component 2; PR1.9 names no field and
    // gives nullptr.
    EXPECT_EQ(FindNodeByPosition(*p.grp, QStringLiteral("PR1.3.2")), p.c32->TreeNode());
    // Walks up from the component to the ancestor named PR1.
    EXPECT_EQ(FindSegmentNode(*p.c32, QStringLiteral("PR1")), p.pr1->TreeNode());
    EXPECT_EQ(FindNodeByPosition(*p.grp, QStringLiteral("PR1.9")), nullptr);
}

TEST(ElementPaths, RepetitionQueries) {
    SampleProfile p;
    EXPECT_FALSE(p.f3->Repeatable());
    // True because f3 is followed by two repetitions.
    EXPECT_TRUE(HasRepetitionNodes(*p.f3));
    EXPECT_TRUE(p.f3->Repeatable());  // made repeatable by the question
    // A repetition node has no repetitions of its own, and neither does a component.
    EXPECT_FALSE(HasRepetitionNodes(*p.f3r1));
    EXPECT_FALSE(HasRepetitionNodes(*p.c31));
    // pr1 is followed by its repetition pr1r.
    EXPECT_TRUE(HasRepetitionNodes(*p.pr1));
    EXPECT_EQ(GetRepetitionNumber(*p.f3), 0);
    EXPECT_EQ(GetRepetitionNumber(*p.f3r1), 1);
    EXPECT_EQ(GetRepetitionNumber(*p.f3r2), 2);
    // A repetition leads back to the element it repeats; f3 is its own principal.
    EXPECT_EQ(GetPrincipalElement(*p.f3r2), p.f3);
    EXPECT_EQ(GetPrincipalElement(*p.f3), p.f3);
    // f3b neither repeats nor has repetitions, so it has no principal.
    EXPECT_EQ(GetPrincipalElement(*p.f3b), nullptr);
    // True for components of a repeating field, under the principal or under a repetition; f3b
    // itself has no repetitions.
    EXPECT_TRUE(FieldRepeats(*p.c3r1));
    EXPECT_TRUE(FieldRepeats(*p.c31));
    EXPECT_FALSE(FieldRepeats(*p.f3b));
    // c3r2 lies under the repetition f3r2.
    EXPECT_TRUE(IsInRepeatedBranch(*p.c3r2));
    EXPECT_FALSE(IsInRepeatedBranch(*p.pr1r));  // segments and above never
    // With no captured node the path carries no repetition mark.
    EXPECT_EQ(CaptureNodePath(*p.c31, QStringLiteral("."), nullptr), QStringLiteral("ADT_A01.PROCEDURE.PR1.3.1"));
    QvTree capture;
    QvTreeNode* captured = capture.addChild(nullptr, QStringLiteral("3(2)"));
    // The captured node's text 3(2) supplies the repetition mark for field 3.
    EXPECT_EQ(CaptureNodePath(*p.c31, QStringLiteral("."), captured), QStringLiteral("ADT_A01.PROCEDURE.PR1.3(2).1"));
}

TEST(ElementPaths, BranchValueAndGroupQuestions) {
    ProfileTree t;
    TMEField* grp = t.add(nullptr, "ORDER", meGrp);
    TMEField* orc = t.add(t.node(grp), "ORC", meSeg, meRequired);
    TMEField* grp2 = t.add(t.node(grp), "TIMING", meGrp);
    t.add(t.node(grp2), "TQ1", meSeg);
    TMEField* nsSeg = t.add(t.node(grp), "NTE", meSeg, meNotUsed);
    TMEField* underNs = t.add(t.node(nsSeg), "NTE.1", meFld, meRequired, 1, false, true);
    TMEField* rField = t.add(t.node(orc), "ORC.1", meFld, meRequired, 1);
    TMEField* rComp = t.add(t.node(rField), "ORC.1.1", meComp, meRequired, 1, false, true);
    TMEField* oField = t.add(t.node(orc), "ORC.2", meFld, meOptional, 2);
    TMEField* oComp = t.add(t.node(oField), "ORC.2.1", meComp, meRequired, 1, false, true);
    TMEField* cField = t.add(t.node(orc), "ORC.3", meFld, meConditional, 3);
    TMEField* cComp = t.add(t.node(cField), "ORC.3.1", meComp, meRequired, 1, false, true);
    TMEField* cOther = t.add(t.node(cField), "ORC.3.2", meComp, meConditional, 2, false, true);

    // Below a not-used segment the branch counts as not supported.
    EXPECT_TRUE(underNs->BranchIsNS());
    EXPECT_FALSE(rComp->BranchIsNS());
    // A required component needs a value when its field is required too.
    EXPECT_TRUE(RequiresValue(*rComp));
    // Inside an optional field it does not.
    EXPECT_FALSE(RequiresValue(*oComp));
    // Inside a conditional field it does only once another element of that field holds a value, as
    // the next lines show.
    EXPECT_FALSE(RequiresValue(*cComp));
    cOther->ValueSource().SetVSExample(QStringLiteral("x"));  // another valued element in the C field
    EXPECT_TRUE(RequiresValue(*cComp));
    // ParentSeg walks up to the nearest segment; a group has none.
    EXPECT_EQ(rComp->ParentSeg(), orc);
    EXPECT_EQ(grp->ParentSeg(), nullptr);
    // Direct children in order, each followed by a comma, with a subgroup shown as -sg-.
    EXPECT_EQ(grp->GroupCharacter(), QStringLiteral("ORC,-sg-,NTE,"));
    // The deep form opens a subgroup with <, lists its children and closes it with > and its name.
    EXPECT_EQ(grp->GroupCharacterDeep(), QStringLiteral("ORC,<TQ1,>TIMING,NTE,"));
    // A segment's character is just its name, with no trailing comma.
    EXPECT_EQ(orc->GroupCharacter(), QStringLiteral("ORC"));
}

TEST(ElementPaths, RequiresValueOnAnInstanceTree) {
    ProfileTree t;
    TMEField* seg = t.add(nullptr, "OBX", meSeg);
    TMEField* cField = t.add(t.node(seg), "OBX.5", meFld, meConditional, 5);
    TMEField* comp = t.add(t.node(cField), "OBX.5.1", meComp, meRequired, 1, false, true);
    QvTree instance;
    QvTreeNode* field = instance.addChild(nullptr, QStringLiteral("5"));
    QvTreeNode* first = instance.addChild(field, QStringLiteral("5.1"));
    QvTreeNode* second = instance.addChild(field, QStringLiteral("5.2"));
    EXPECT_FALSE(RequiresValueInTree(*comp, first));  // no sibling holds anything yet
    // Giving the second instance a child makes that sibling hold something, so the first now needs
    // a value.
    instance.addChild(second, QStringLiteral("value"));
    EXPECT_TRUE(RequiresValueInTree(*comp, first));
    EXPECT_FALSE(RequiresValueInTree(*comp, second));  // no next sibling
}

TEST(ElementPaths, GeneratedGroups) {
    TMEField group;
    group.SetKind(meGrp);
    // The pattern decides: one character, "g", digits and the usage letter, at the end.
    for (const auto& [description, generated] :
         {std::pair{"x.g12R", true}, {"ag3O", true}, {"G3x", false}, {"g12R", false}, {"order", false}, {"", false}}) {
        SCOPED_TRACE(description);
        group.SetDescription(QString::fromLatin1(description));
        EXPECT_EQ(IsGeneratedGroup(group), generated);
    }
}

TEST(ElementPaths, NamedStringPropertiesAndNoteLines) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    TMEField e;
    e.SetDesignNote(QvText::commaText({QStringLiteral("first line"), QStringLiteral("second, line")}));
    // The name is looked up as a string property; OtherNote is none.
    EXPECT_TRUE(HasStringProperty(e, QStringLiteral("DesignNote")));
    EXPECT_FALSE(HasStringProperty(e, QStringLiteral("OtherNote")));
    e.SetRegex(QString());
    EXPECT_FALSE(HasStringProperty(e, QStringLiteral("Regex")));  // "" is an empty pattern
    QStringList lines{QStringLiteral("old")};
    // The name is matched case-insensitively and the note's comma text is split back into lines,
    // replacing the old content; "second, line" stays whole.
    GetNoteLines(e, QStringLiteral("designnote"), lines);
    EXPECT_EQ(lines, QStringList({"first line", "second, line"}));
    // An unknown name leaves lines as they were, then beeps and shows a message naming it with
    // Note appended.
    GetNoteLines(e, QStringLiteral("Nonsense"), lines);
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(prompter.events(), QStringList({"beep", "message: Unable to retreive NonsenseNote"}));
}

TEST(ElementLengths, ChildSumsAreCheckedOrRaised) {
    ProfileTree t;
    QvTreeSettings::setAutoAdjustLengths(t.tree, false);  // lengths read as stored
    TMEField* seg = t.add(nullptr, "PID", meSeg);
    // PID.5 stores length 12, below its children's sum.
    TMEField* field = t.add(t.node(seg), "PID.5", meFld, meOptional, 5, false, false, 12);
    t.add(t.node(field), "PID.5.1", meComp, meOptional, 1, false, true, 10);
    t.add(t.node(field), "PID.5.2", meComp, meOptional, 2, false, true, 9);
    t.add(t.node(field), "PID.5.3", meComp, meNotUsed, 3, false, true, 50);  // adds nothing, no separator

    // Sum 10 + 9 + one separator = 20, above 12, gives one finding; false reports without touching
    // the stored length.
    auto check = CheckLengths(*field, false, 10);
    EXPECT_EQ(check->SupportedLengthSum, 20);
    // The not-used component is still counted.
    EXPECT_EQ(check->ElementCount, 3);
    ASSERT_EQ(check->Findings.size(), 1u);
    EXPECT_EQ(check->Findings[0].first, QStringLiteral("Specified Length=CHILD LENGTH SUM [20] exceeds maximum specified [12]"));
    EXPECT_EQ(check->Findings[0].second.get(), field->TreeNode());
    EXPECT_EQ(field->StoredLength(), 12);

    // With true the stored length is raised, here to 30.
    CheckLengths(*field, true, 10);
    EXPECT_EQ(field->StoredLength(), 30);
}

TEST(ElementLengths, ExamplesLongerThanTheLengthAreFound) {
    ProfileTree t;
    QvTreeSettings::setAutoAdjustLengths(t.tree, false);
    TMEField* seg = t.add(nullptr, "PID", meSeg, meRequired);
    // Stored length 1, while the example below has four characters.
    TMEField* field = t.add(t.node(seg), "PID.8", meFld, meRequired, 8, false, true, 1);
    field->ValueSource().SetVSExample(QStringLiteral("MALE"));
    // Stats over the whole tree: one primitive, in use, whose example exceeds its length.
    auto stats = GetTreeStats(t.tree, false, 0);
    ASSERT_TRUE(stats);
    ASSERT_EQ(stats->Findings.size(), 1u);
    EXPECT_EQ(stats->Findings[0].first, QStringLiteral("Values Length=Example VALUE LENGTH(s) [4] exceeds maximum specified [1]"));
    EXPECT_EQ(stats->PrimitiveCount, 1);
    EXPECT_EQ(stats->InUsePrimitiveCount, 1);
    // Raising sets the length to the example's length, 4.
    GetTreeStats(t.tree, true, 0);
    EXPECT_EQ(field->StoredLength(), 4);
    QvTree empty;
    // An empty tree gives no stats at all.
    EXPECT_FALSE(GetTreeStats(empty, false, 0));
}

TEST(ModelRecords, ErrorLocationOfRepeatedFieldsAndParts) {
    SampleProfile p;
    struct Case {
        TMEField* element;
        const char* path;
        const char* segment;
        const char* sequence;
        const char* field;
        const char* repetition;
        const char* component;
    } cases[] = {
        {p.c31, "ADT_A01.PROCEDURE.PR1.3.1 [PR1.3.1][2]", "PR1", "2", "3", "", "1"},
        {p.f3r1, "x[a][ 3 ]", "PR1", "3", "3", "1", ""},
        {p.c3r2, "no position", "PR1", "0", "3", "2", "1"},
        {p.pr1, "x][0]", "PR1", "0", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The segment sequence is read from the last bracketed number of the path text, spaces
        // trimmed, and is 0 when there is none; segment, field, repetition and component come from
        // the element, with an empty repetition for a principal.
        THL7ERRID id(QString::fromLatin1(c.path), c.element);
        EXPECT_EQ(id.SegmentID, QString::fromLatin1(c.segment));
        EXPECT_EQ(id.SegmentSequence, QString::fromLatin1(c.sequence));
        EXPECT_EQ(id.FieldPosition, QString::fromLatin1(c.field));
        EXPECT_EQ(id.FieldRepetition, QString::fromLatin1(c.repetition));
        EXPECT_EQ(id.ComponentNumber, QString::fromLatin1(c.component));
        EXPECT_TRUE(id.SubComponentNumber.isEmpty());
    }
    // A group has no segment at or above it, so the segment ID stays empty.
    THL7ERRID group(QStringLiteral("x"), p.grp);
    EXPECT_TRUE(group.SegmentID.isEmpty());
}

TEST(ModelRecords, NameValuePairs) {
    TNameValuePair pair;
    // The name ends at the first '=' and the value at the next, giving a and b.
    pair.SetText(QStringLiteral("a=b=c"));
    EXPECT_EQ(pair.Name, QStringLiteral("a"));
    EXPECT_EQ(pair.Value, QStringLiteral("b"));
    // Without '=' the whole text is the name.
    pair.SetText(QStringLiteral("plain"));
    EXPECT_EQ(pair.Name, QStringLiteral("plain"));
    EXPECT_TRUE(pair.Value.isEmpty());
    pair = TNameValuePair(QStringLiteral("k"), QStringLiteral("v"));
    // An empty separator gives the same text as GetText.
    EXPECT_EQ(pair.GetTextSep(QString()), pair.GetText());
    EXPECT_EQ(pair.GetTextSep(QStringLiteral(": ")), QStringLiteral("k: v"));
    QStringList values{QStringLiteral("first")};
    // Values are appended after the existing content in pair order.
    TNameValuePair::AddValues({pair, TNameValuePair(QStringLiteral("x"), QStringLiteral("y"))}, values);
    EXPECT_EQ(values, QStringList({"first", "v", "y"}));
}

TEST(UsageLists, KindsOfferTheirUsages) {
    QvUsageList list;
    // Each call replaces the list with the usages the kind offers; kind 1 gives these five, so the
    // entry at index 3 is RE.
    FillUsageList(1, list);
    QStringList names;
    for (const QvUsageListEntry& entry : list)
        names << entry.Text;
    EXPECT_EQ(names, QStringList({"Required", "Conditional", "Not Supported", "Required or Empty", "Conditional or Empty"}));
    EXPECT_EQ(list[3].Object->Code, QStringLiteral("RE"));
    FillUsageList(4, list);
    // Kind 4 offers nine.
    EXPECT_EQ(list.size(), 9u);
    // The user list is global; kind 3 then offers only its entry.
    QvUsage::userList().push_back(
        {QStringLiteral("Local"), std::make_unique<TUsageListElement>(meUnknown, "L", "Local")});
    FillUsageList(3, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Object->Code, QStringLiteral("L"));
    // Frees the global list so later tests start without it.
    FreeUserUsageList();
    EXPECT_TRUE(QvUsage::userList().empty());
}

TEST(UsageLists, RequiredUsageRisesFromValuedLeaves) {
    ProfileTree t;
    TMEField* seg = t.add(nullptr, "PID", meSeg);
    TMEField* field = t.add(t.node(seg), "PID.3", meFld, meOptional, 3);
    TMEField* comp = t.add(t.node(field), "PID.3.1", meComp, meOptional, 1, false, true);
    TMEField* empty = t.add(t.node(field), "PID.3.2", meComp, meOptional, 2, false, true);
    comp->ValueSource().SetVSExample(QStringLiteral("123"));
    // Starting at the top node, the valued component becomes required and so do its field and
    // segment; the empty sibling stays optional.
    PropagateRequiredUsage(t.tree.first());
    EXPECT_EQ(comp->Optionality(), meRequired);
    EXPECT_EQ(empty->Optionality(), meOptional);
    EXPECT_EQ(field->Optionality(), meRequired);
    EXPECT_EQ(seg->Optionality(), meRequired);
}

TEST(ElementTables, CodedFieldsBorrowTheirComponentsTables) {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    // Declared after dir, so the storage is released before the directory is removed.
    QvStorageRef library = CreateStorageFile(dir.filePath(QStringLiteral("tables.qvt")));
    // Named tables saved by id; 0999, used below, is not among them.
    for (const char* id : {"0001", "0002", "0396", "0005"}) {
        THL7Table table;
        table.TID = QString::fromLatin1(id);
        table.Name = QStringLiteral("table ") + table.TID;
        table.SaveToStorage(library, table.TID);
    }
    ProfileTree t;
    TMEField* seg = t.add(nullptr, "OBX", meSeg);
    TMEField* ce = t.add(t.node(seg), "OBX.3", meFld, meOptional, 3);
    ce->SetDataType(QStringLiteral("CE"));
    std::vector<TMEField*> comps;
    for (int i = 1; i <= 6; ++i)
        comps.push_back(t.add(t.node(ce), QStringLiteral("OBX.3.%1").arg(i), meComp, meOptional, i, false, true));
    comps[0]->SetTable(QStringLiteral("0001"));
    comps[2]->SetTable(QStringLiteral("0396"));
    comps[3]->SetTable(QStringLiteral("2"));  // normalised when loaded
    comps[5]->SetTable(QStringLiteral("0396"));
    // Each triplet takes its first component's table: component 3 gets 0001 instead of its own
    // 0396, and components 4 to 6 get 0002 from component 4's "2".
    const char* expected[] = {"0001", "0001", "0001", "0002", "0002", "0002"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        auto table = GetElementTable(*comps[size_t(i)], library);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->TID, QString::fromLatin1(expected[i]));
    }
    // With component 1 empty, component 3 falls back to its own 0396.
    comps[0]->SetTable(QString());  // nothing else applies: the coding system keeps 0396
    EXPECT_EQ(GetElementTable(*comps[2], library)->TID, QStringLiteral("0396"));
    ce->SetTable(QStringLiteral("0005"));  // the field's own table comes first
    EXPECT_EQ(GetElementTable(*comps[1], library)->TID, QStringLiteral("0005"));
    // A segment gives no table.
    EXPECT_FALSE(GetElementTable(*seg, library));
    comps[1]->SetTable(QStringLiteral("0999"));  // not in the library
    // A table id missing from the library gives none.
    EXPECT_FALSE(GetElementTable(*comps[1], library));
}
