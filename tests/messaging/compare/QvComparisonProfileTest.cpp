// The comparison profile: loading a second profile beside the open one, the pairing walk, the
// panel texts and the coded elements list, over the fixtures A (ADT_A01) and B (ADT_A03).
#include "messaging/compare/QvCodedElements.h"
#include "messaging/compare/QvComparisonPanels.h"
#include "messaging/compare/QvComparisonProfile.h"
#include "tests/messaging/compare/CompareFixture.h"

#include <QRegularExpression>

namespace {

// Gives the dotted path of the node paired with e, or "-" when ComparisonNode leads to no element,
// so that unpaired nodes still give a line in the image.
QString pairedPath(const TMsgElement& e) {
    const TMsgElement* other = TMsgElement::Of(e.ComparisonNode());
    return other ? other->GetPathRep(QStringLiteral(".")) : QStringLiteral("-");
}

// Each node of the open tree with its paired node and its difference list.
QStringList pairingImage(const QvTree& tree) {
    QStringList lines;
    // forEach visits the nodes in the tree's own order. Each line is indented with one tab per
    // level, so the golden file keeps the tree's shape. For example, a level-2 node with no pair
    // and no differences reads as two tabs, its text, then " -> - []".
    tree.forEach([&lines](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        lines << QString(node->level(), u'\t') + node->text() + QStringLiteral(" -> ") + pairedPath(*e) +
                     QStringLiteral(" [") + e->DifferenceList().join(QStringLiteral("; ")) + u']';
    });
    return lines;
}

// True when at least one line matches pattern anywhere in it; anchoring is left to the pattern. An
// empty list gives false.
bool anyLine(const QStringList& lines, const QRegularExpression& pattern) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return pattern.match(l).hasMatch(); });
}

// A tree of top-level segments named by names, as a profile tree holds them.
void buildSegments(QvTree& tree, const QStringList& names) {
    // The fields made with new below are handed to the tree, and the test deletes none of them.
    tree.setOwnsData(true);
    // root stays null, so each name becomes a top-level sibling in list order, which is the only
    // shape the segment-pairing cases need.
    QvTreeNode* root = nullptr;
    for (const QString& name : names) {
        auto* segment = new TMEField;
        segment->SetKind(meSeg);
        segment->SetName(name);
        // The element is given the node that addChild returned for it, so the element and its node
        // each refer to the other.
        segment->SetTreeNode(tree.addChild(root, name, segment));
    }
}

// Adds two things to the shared fixture: loading B followed by the pairing walk, and path lookup
// into the open profile A.
class ComparisonTest : public CompareFixture {
protected:
    // ASSERT_TRUE returns only from this helper, so a test calling loadB keeps running after a
    // failed load. attributes starts empty, so PairProfileTrees fills it from the settings' comma
    // list, with empty items skipped.
    void loadB() {
        ASSERT_TRUE(comparison->load(pathB, *document));
        QStringList attributes;
        PairProfileTrees(document->MsgTree, comparison->tree(), attributes, settings.FieldCompareParams.split(u',', Qt::SkipEmptyParts));
    }
    // Looks up an element of the open profile A by dotted path, such as "PID.8".
    TMsgElement& a(const QString& path) { return at(*document, path); }
};

}  // namespace

TEST(PairProfileTreesTest, SegmentsPairByNameWithACursor) {
    struct Case {
        const char* fault;
        QStringList msg, comp;
        QString expected;  // each open segment "=" the name it paired with, "-" for none
    };
    // In the third case, MSH pairs with MSH. OBX is found at index 2 and the cursor moves past it,
    // so the earlier AL1 at index 1 is no longer searched and AL1 stays unpaired. In the fourth
    // case, the second OBX searches from index 1, skips NTE and takes index 2.
    const Case cases[] = {
        {"names compared with case", {"MSH", "PID"}, {"MSH", "pid"}, "MSH=MSH,PID=pid"},
        {"an absent segment moves the cursor", {"MSH", "ZZZ", "PID"}, {"MSH", "PID"}, "MSH=MSH,ZZZ=-,PID=PID"},
        {"the cursor not moved past a found segment", {"MSH", "OBX", "AL1"}, {"MSH", "AL1", "OBX"},
         "MSH=MSH,OBX=OBX,AL1=-"},
        {"a second segment of a name takes the next one", {"OBX", "OBX"}, {"OBX", "NTE", "OBX"}, "OBX=OBX,OBX=OBX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree msg, comp;
        buildSegments(msg, c.msg);
        buildSegments(comp, c.comp);
        QStringList attributes;
        // No compare keys are passed, because these cases test only which node pairs with which.
        PairProfileTrees(msg, comp, attributes, {});
        QStringList image;
        // Only the top level is walked, by following sibling links from msg.first(); buildSegments
        // makes no deeper nodes.
        for (QvTreeNode* n = msg.first(); n; n = n->nextSibling()) {
            // ComparisonNode gives a tree node and Of turns it back into an element; when the
            // segment is unpaired there is no element, and "-" is written.
            const TMsgElement* other = TMsgElement::Of(TMsgElement::Of(n)->ComparisonNode());
            image << n->text() + u'=' + (other ? other->Name() : QStringLiteral("-"));
        }
        EXPECT_EQ(image.join(u','), c.expected);
        // Only the duplicate-name case also checks node identity, because names alone cannot tell
        // the two OBX nodes of comp apart.
        if (QString(c.fault).contains("second")) {
            // The second OBX pairs with the comparison's second OBX, not its first.
            EXPECT_EQ(TMsgElement::Of(msg.first()->nextSibling())->ComparisonNode(), comp.first()->nextSibling()->nextSibling());
        }
    }
}

TEST(PairProfileTreesTest, CompareListsComeFromTheWindowTheSettingsOrTheDefaults) {
    QvTree msg, comp;
    buildSegments(msg, {"PID"});
    buildSegments(comp, {"PID"});
    QStringList attributes;
    // With attributes empty and the window's keys given, attributes becomes those keys, and the
    // element's CompareList is set to the same list.
    PairProfileTrees(msg, comp, attributes, {"fName", "fTable"});
    EXPECT_EQ(attributes, QStringList({"fName", "fTable"}));
    EXPECT_EQ(TMsgElement::Of(msg.first())->CompareList(), attributes);
    QStringList none;
    // With neither list given, the defaults are used: kDefaultCompareKeys split at commas.
    PairProfileTrees(msg, comp, none, {});
    EXPECT_EQ(none, kDefaultCompareKeys.split(u','));
    QStringList own{"fDatatype"};
    // A non-empty list passed in is kept in preference to the window's keys: fDatatype stays and
    // fName is ignored.
    PairProfileTrees(msg, comp, own, {"fName"});
    EXPECT_EQ(TMsgElement::Of(msg.first())->CompareList(), QStringList{"fDatatype"});
}

TEST_F(ComparisonTest, EveryNodePairsAsTheGoldenFileSays) {
    saveFixtures();
    loadB();
    // The whole pairing image, with each node's pair and difference list, is checked against
    // pairing.txt.
    expectGolden("pairing.txt", pairingImage(document->MsgTree));
    // The lower-case "pv1" of B pairs with A's PV1.
    EXPECT_EQ(TMsgElement::Of(a("PV1").ComparisonNode())->Name(), "pv1");
    // UB1 and UB2 are not in B; PDA after them still pairs.
    EXPECT_EQ(a("UB1").ComparisonNode(), nullptr);
    EXPECT_NE(a("PDA").ComparisonNode(), nullptr);
}

TEST_F(ComparisonTest, LoadingBLeavesTheOpenProfileAsItWas) {
    saveFixtures();
    // A ignores the cardinality rules, so a repetition step of B's header acting on A's tree would
    // change A's repetitions.
    const QStringList before = treeImage(document->MsgTree);
    // The spec name is taken before the load so that the check after it can show the open header
    // was not replaced.
    const QString name = document->CurrentHeader()->SpecName;
    ASSERT_TRUE(comparison->load(pathB, *document));
    EXPECT_EQ(treeImage(document->MsgTree), before);
    EXPECT_EQ(document->CurrentHeader()->SpecName, name);
    // The load fills a separate header for B, points it at the comparison's tree and records B's
    // file. A's header is linked to it through ComparisonSpec.
    EXPECT_EQ(document->ComparisonHeader()->SpecName, "Partner A03");
    EXPECT_EQ(document->ComparisonHeader()->MsgTree, &comparison->tree());
    EXPECT_EQ(document->CurrentHeader()->ComparisonSpec, document->ComparisonHeader());
    EXPECT_EQ(document->ComparisonHeader()->ProfileFile, pathB);
    EXPECT_FALSE(comparison->tree().isEmpty());
    // After the load, the active library list holds exactly one entry.
    EXPECT_EQ(libraries.activeLibraryList().size(), 1);
}

TEST_F(ComparisonTest, AFileThatIsNoCompoundFileGivesTheStorageMessage) {
    saveFixtures();
    const QString text = plainFile();
    // The prompter is cleared so that the check sees exactly the one message the failed load
    // gives.
    prompter.clear();
    EXPECT_FALSE(comparison->load(text, *document));
    // A failed load leaves the comparison tree empty.
    EXPECT_TRUE(comparison->tree().isEmpty());
    EXPECT_EQ(prompter.messages(), QStringList{text + " is not a structured storage file."});
}

TEST_F(ComparisonTest, PanelTextsForAttributesOfPairedNodes) {
    saveFixtures();
    loadB();
    struct Row {
        int attribute;
        const char* path;
        QvDifferencePanels expected;
    };
    // same is the default-constructed panel set. different is the set for a differing attribute,
    // with the "Value" label and B's value.
    const QvDifferencePanels same;
    const QvDifferencePanels different{kVerdictDifferent, true, "Value", "", true};
    // Builds the expected set for a differing attribute showing B's value. An empty value also
    // drops the "Value" label, as in the rows for PID.8's and PID.3's tables, which B leaves
    // empty.
    const auto diff = [&](const QString& value) {
        QvDifferencePanels p = different;
        p.value = value;
        if (value.isEmpty())
            p.label.clear();
        return p;
    };
    // PID.19's expected length is read from B's own node rather than written in. UB1, which has no
    // pair, gives the not-present verdict with no label or value. The attribute number 99, outside
    // the named ones, reads as same.
    const Row rows[] = {
        {caName, "PV1", diff("pv1")},
        {caName, "PID", same},
        {caUsage, "PID.8", diff("Optional")},
        {caTable, "PID.8", diff("")},
        {caTable, "PID.3", diff("")},
        {caDataType, "PID.10", diff("CWE")},
        {caLength, "PID.19", diff(QString::number(TMsgElement::Of(FindNodeByPath(comparison->tree(), "PID.19"))->Length()))},
        {caInUse, "PID.8", same},
        {caQuantity, "PID.8", same},
        {caRepeatable, "UB1", {kVerdictNotPresent, true, "", "", false}},
        {caInUse, "UB1", {kVerdictNotPresent, true, "", "", false}},
        {99, "PID.8", same},
    };
    for (const Row& r : rows) {
        // The trace names both the path and the attribute number, so a failing row can be told
        // apart from the others.
        SCOPED_TRACE(std::string(r.path) + " attribute " + std::to_string(r.attribute));
        EXPECT_EQ(QvComparisonPanels::elementDifference(r.attribute, a(r.path)), r.expected);
    }
}

TEST_F(ComparisonTest, EditorMarksFollowTheAutoCompareRules) {
    saveFixtures();
    loadB();
    // With the second argument false, PV1 is marked only on its name: exactly one flag is set.
    const QvEditorMarks off = QvComparisonPanels::editorMarks(a("PV1"), false);
    EXPECT_TRUE(off.different[caName]);
    EXPECT_EQ(std::count(off.different.begin(), off.different.end(), true), 1);
    EXPECT_EQ(QvComparisonPanels::editorMarks(a("PID"), false).verdict, kVerdictSame);
    // UB1 has no pair, so with the second argument true every one of the kCompareEditorCount
    // editors is flagged, and the verdict is Different.
    const QvEditorMarks unpaired = QvComparisonPanels::editorMarks(a("UB1"), true);
    EXPECT_EQ(std::count(unpaired.different.begin(), unpaired.different.end(), true), kCompareEditorCount);
    EXPECT_EQ(unpaired.verdict, kVerdictDifferent);
    const QvEditorMarks usage = QvComparisonPanels::editorMarks(a("PID.8"), true);
    EXPECT_TRUE(usage.different[caUsage]);
    EXPECT_FALSE(usage.different[caName]);
    // PID-8 is primitive on both sides and its table was removed in B: a table is flagged only
    // for fields that are not primitive.
    EXPECT_FALSE(usage.different[caTable]);
    const QvEditorMarks composite = QvComparisonPanels::editorMarks(a("PID.3"), true);
    EXPECT_TRUE(composite.different[caTable]);
    EXPECT_TRUE(QvComparisonPanels::editorMarks(a("PID.10"), true).different[caDataType]);
    // PID with the second argument true gives an empty verdict, unlike the kVerdictSame it gives
    // with false.
    EXPECT_TRUE(QvComparisonPanels::editorMarks(a("PID"), true).verdict.isEmpty());
}

TEST_F(ComparisonTest, HeaderPanelsAndFixedTexts) {
    saveFixtures();
    ASSERT_TRUE(comparison->load(pathB, *document));
    const TMsgStats& b = *document->ComparisonHeader();
    // For a match the value passed, "x", is not shown: the verdict is Same, both flags are false
    // and the label and value are empty.
    EXPECT_EQ(QvComparisonPanels::headerDifference(true, "x"), (QvDifferencePanels{kVerdictSame, false, "", "", false}));
    EXPECT_EQ(QvComparisonPanels::headerDifference(false, *QvComparisonPanels::headerValue(b, "ebET")),
              (QvDifferencePanels{kVerdictDifferent, true, "Value", "A03", true}));
    // For a difference with an empty value, the label is emptied as well as the value.
    EXPECT_EQ(QvComparisonPanels::headerDifference(false, ""), (QvDifferencePanels{kVerdictDifferent, true, "", "", true}));
    EXPECT_EQ(*QvComparisonPanels::headerValue(b, "ebSpecname"), "Partner A03");
    // ebName has no header value, so headerValue gives an empty result, which tests as false.
    EXPECT_FALSE(QvComparisonPanels::headerValue(b, "ebName"));
    // The spec panel reads "Spec: ", then B's spec name, a dash and ADT/A03.
    EXPECT_EQ(QvComparisonPanels::specPanelText(b), "Spec: Partner A03-ADT/A03");
    // The reconciling text names B first and then A's spec name together with its message type.
    EXPECT_EQ(QvComparisonPanels::reconcilingPanelText(b, *document->CurrentHeader()),
              "Reconciling Partner A03 to Ours A01-ADT/A01");
}

TEST(QueryBoxComparisonTest, AgreementAndStatusNames) {
    // For each status, agrees is true for only one box state: unchecked for mQNon, checked for mQ
    // and for mQResp.
    const struct {
        TMsgQueryStatus status;
        bool checked;
        bool agrees;
        const char* name;
    } rows[] = {
        {mQNon, false, true, "Event"},    {mQNon, true, false, "Event"},    {mQ, true, true, "Query"},
        {mQ, false, false, "Query"},      {mQResp, true, true, "Response"}, {mQResp, false, false, "Response"},
    };
    for (const auto& r : rows) {
        TMsgStats comparison;
        comparison.QueryStatus = r.status;
        // Each failure is labelled with the status times two plus the checkbox state.
        SCOPED_TRACE(int(r.status) * 2 + int(r.checked));
        EXPECT_EQ(QvComparisonPanels::queryBoxAgrees(r.checked, comparison), r.agrees);
        EXPECT_EQ(QvComparisonPanels::queryStatusName(r.status), r.name);
    }
    // Status code 3 has its own name. Code 4 is outside the named ones and gives an empty string.
    EXPECT_EQ(QvComparisonPanels::queryStatusName(3), "Non Query");
    EXPECT_EQ(QvComparisonPanels::queryStatusName(4), "");
}

TEST_F(ComparisonTest, DifferenceListRefusals) {
    saveFixtures();
    loadB();
    // The pairing used the default keys, but the settings name none.
    EXPECT_EQ(QvComparisonPanels::differenceListRefusal({}, a("PID.8")), kNoAttributesSelected);
    const QStringList keys = kDefaultCompareKeys.split(u',');
    // With keys named and PID.8 differing, there is no refusal, so the result is an empty string.
    EXPECT_EQ(QvComparisonPanels::differenceListRefusal(keys, a("PID.8")), QString());
    // MSH has no differences, so it is refused with kNoDifferencesDetected.
    EXPECT_EQ(QvComparisonPanels::differenceListRefusal(keys, a("MSH")), kNoDifferencesDetected);
    expectGolden("difflist-PID.8.txt", a("PID.8").DifferenceList());
}

TEST_F(ComparisonTest, CodedElementsOfBothProfiles) {
    saveFixtures();
    loadB();
    QvCodedElements coded;
    // Passing B's tree collects both profiles; passing null, as done further down, collects A
    // alone.
    coded.collect(document->MsgTree, &comparison->tree());
    const QStringList lines = coded.textLines(true, "Ours A01", "Partner A03");
    expectGolden("coded-compared.txt", lines);
    // Lines are tab-separated. PID.10 shows both datatypes as CE/CWE. The PID.8 line ends with
    // table 0001 and a slash with nothing after it, since B's table is empty. ZQV.1 is listed with
    // the C prefix.
    EXPECT_TRUE(anyLine(lines, QRegularExpression("^S \\d+\tPID\\.10\t.*\tCE/CWE\t")));
    EXPECT_TRUE(anyLine(lines, QRegularExpression("^S \\d+\tPID\\.8\t.*\tIS\t0001/$")));
    EXPECT_TRUE(anyLine(lines, QRegularExpression("^C \\d+\tZQV\\.1\t")));
    // The last line reports the in-use total and the listed total from the same collector.
    EXPECT_EQ(lines.last(), "[tot in use: " + QString::number(coded.inUseCount()) + " tot ce/id: " +
                                QString::number(coded.listedCount()) + "]");
    QvCodedElements alone;
    alone.collect(document->MsgTree, nullptr);
    expectGolden("coded-primary.txt", alone.textLines(false, "Ours A01", ""));
}

TEST(CodedElementsTest, WhatIsListedAndCounted) {
    struct Case {
        const char* fault;
        const char* name;
        const char* dataType;
        const char* table;
        TMEOption usage;
        bool listed;
    };
    const Case cases[] = {
        {"set id without table or coded type", "Set ID - PID", "SI", "", meOptional, false},
        {"set id with a table", "Set ID - PID", "SI", "0001", meOptional, true},
        {"set id with a coded type", "Set ID - PID", "ID", "", meOptional, true},
        {"identifier by name", "Patient ID (Internal)", "ST", "", meOptional, true},
        {"name ID alone", "id", "ST", "", meOptional, true},
        {"ID at the end of a name is no identifier", "Patient ID", "ST", "", meOptional, false},
        {"coded type CNE", "Code", "CNE", "", meOptional, true},
        {"not supported", "Code", "CWE", "0001", meNotUsed, false},
        {"withdrawn", "Code", "CWE", "0001", meWithdrawn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTree tree;
        tree.setOwnsData(true);
        auto* segment = new TMEField;
        segment->SetKind(meSeg);
        segment->SetName("PID");
        QvTreeNode* seg = tree.addChild(nullptr, "PID", segment);
        segment->SetTreeNode(seg);
        auto* field = new TMEField;
        field->SetKind(meFld);
        field->SetName(c.name);
        field->SetDataType(c.dataType);
        field->SetTable(c.table);
        SetOptionalityDirect(*field, c.usage);
        field->SetTreeNode(tree.addChild(seg, c.name, field));
        QvCodedElements coded;
        coded.collect(tree, nullptr);
        EXPECT_EQ(coded.entries().size(), c.listed ? 1u : 0u);
        // The segment counts as in use with its default usage. So an optional field gives a total
        // of 2, while an unused or withdrawn one leaves 1.
        EXPECT_EQ(coded.inUseCount(), c.usage == meOptional ? 2 : 1);
    }
}

TEST(CodedElementsTest, ANotSupportedGroupHidesItsDescendants) {
    QvTree tree;
    tree.setOwnsData(true);
    const auto add = [&tree](QvTreeNode* parent, TMEType kind, const QString& name, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        // Every field gets CWE and so would be listed on its own; groups and segments get no
        // datatype.
        e->SetDataType(kind == meFld ? "CWE" : "");
        SetOptionalityDirect(*e, usage);
        QvTreeNode* node = tree.addChild(parent, name, e);
        e->SetTreeNode(node);
        return node;
    };
    // MSG holds GRP, which is not used and holds OBX with its Code field, and PID with its Code
    // field. Only PID's Code is listed. The in-use count is 3: MSG, PID and PID's Code. GRP and
    // everything under it are left out.
    QvTreeNode* root = add(nullptr, meMsg, "MSG", meRequired);
    QvTreeNode* group = add(root, meGrp, "GRP", meNotUsed);
    add(add(group, meSeg, "OBX", meRequired), meFld, "Code", meRequired);
    add(add(root, meSeg, "PID", meRequired), meFld, "Code", meRequired);
    QvCodedElements coded;
    coded.collect(tree, nullptr);
    ASSERT_EQ(coded.entries().size(), 1u);
    // The listed field's path ends in its position 0 rather than its name.
    EXPECT_EQ(coded.entries().front().path, "MSG.PID.0");
    EXPECT_EQ(coded.inUseCount(), 3);
    EXPECT_EQ(coded.listedCount(), 1);
}
