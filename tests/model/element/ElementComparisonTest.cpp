/*
 * Pairs profile elements built in separate ProfileTree instances and checks the differences each
 * element records about its partner. An entry is the stored key without its first letter,
 * lower-cased, then the other element's value, or "(np)" when there is no partner or its value is
 * empty. With a partner, the value entries follow the element's compare list, while structural
 * entries appear anyway. SetComparisonTree pairs a whole subtree under one shared compare list.
 * TMsgStats compares profile headers in the same way but keeps the leading "f" in its keys.
 */
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvText.h"
#include "tests/model/element/ProfileTree.h"

#include <gtest/gtest.h>

namespace {

// A segment with fields 1..count at the top of tree.
TMEField* segment(ProfileTree& tree, const QString& name, int count) {
    TMEField* seg = tree.add(nullptr, name, meSeg, meRequired);
    for (int i = 1; i <= count; ++i)
        tree.add(seg->TreeNode(), name + u'.' + QString::number(i), meFld, meOptional, i);
    return seg;
}

// Cuts each "key=value" property line at its first '=' to collect the stored keys of e.
QStringList allKeys(TMsgElement& e) {
    QStringList lines, keys;
    e.GetPropertyList(lines);
    for (const QString& line : lines)
        keys << line.section(u'=', 0, 0);
    return keys;
}

}  // namespace

TEST(ElementComparison, RecordsTheOtherElementsDifferingValues) {
    // Each fault names the wrong behaviour its case would expose, so the trace of a failing case
    // reads as that fault.
    struct Case {
        const char* fault;
        QString keys;  // the compare list as comma text
        std::function<void(TMEField&, TMEField&)> setUp;
        TMEType kind;
        // The partner's "key=value" entries in recorded order; empty means no difference.
        QStringList expected;
    } cases[] = {
        {"an identical element records a difference", kDefaultCompareKeys, [](TMEField&, TMEField&) {}, meFld, {}},
        {"a usage is recorded as its ordinal, not its code", kDefaultCompareKeys,
         [](TMEField&, TMEField& o) { SetOptionalityDirect(o, meReqEmpty); }, meFld, {"optionality=RE"}},
        {"a kind is recorded as its ordinal, not its text", "fKind,fName",
         [](TMEField&, TMEField& o) { o.SetKind(meComp); }, meFld, {"kind=Component"}},
        {"an empty value of the other is not shown as (np)", "fDataType",
         [](TMEField& e, TMEField&) { e.SetDataType("ST"); }, meFld, {"datatype=(np)"}},
        {"a component's quantities are compared", kDefaultCompareKeys,
         [](TMEField& e, TMEField& o) { e.SetQuantity(3); o.SetQuantity(5); o.SetQuantityMin(1); }, meComp, {}},
        {"a field's quantities are not compared", kDefaultCompareKeys,
         [](TMEField& e, TMEField& o) { e.StoreIgnoreCardinalityRules(true); o.StoreIgnoreCardinalityRules(true);
             // With cardinality rules ignored on both sides, a field's differing quantity shows as
             // the partner's value 5; the component case above records nothing even with differing
             // quantities and a minimum.
             e.SetQuantity(3); o.SetQuantity(5); }, meFld, {"quantity=5"}},
        {"keys outside the list are compared", "fName",
         [](TMEField&, TMEField& o) { o.SetDescription("other"); o.SetName("X"); }, meFld, {"name=X"}},
        {"an empty list compares every key", "",
         [](TMEField&, TMEField& o) { o.SetName("X"); o.SetDataType("NM"); }, meFld, {}},
        {"a value source key is missed on a primitive field", "fVSType,fVSDataSetType",
         [](TMEField& e, TMEField& o) {
             e.SetIsPrimitive(true); o.SetIsPrimitive(true);
             // Both sides set a data set type, and the partner's differing value is shown by its
             // name, DSTTable.
             e.ValueSource().VSDataSetType = vsDSTConstant; o.ValueSource().VSDataSetType = vsDSTTable;
             o.ValueSource().VSType = vsConstant; },
         meFld, {"vstype=Constant", "vsdatasettype=DSTTable"}},
        {"the data set type without a name shows nothing", "fVSDataSetType",
         [](TMEField& e, TMEField& o) {
             // Only the own side changes; the partner's untouched data set type is shown as None,
             // not as (np).
             e.SetIsPrimitive(true); o.SetIsPrimitive(true); e.ValueSource().VSDataSetType = vsDSTConstant; },
         meFld, {"vsdatasettype=None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Fresh trees for each case, so nothing recorded by one case leaks into the next.
        ProfileTree own, other;
        TMEField* e = own.add(nullptr, "PID.3", c.kind, meRequired, 3);
        TMEField* o = other.add(nullptr, "PID.3", c.kind, meRequired, 3);
        c.setUp(*e, *o);
        // An empty comma text gives an empty list, which in the cases here records no value
        // differences.
        e->OwnCompareList() = QvText::fromCommaText(c.keys);
        e->SetComparisonNode(o->TreeNode());
        EXPECT_EQ(e->DifferenceList(), c.expected);
        // In every case here Differences() is true exactly when the list is non-empty.
        EXPECT_EQ(e->Differences(), !c.expected.isEmpty());
    }
}

TEST(ElementComparison, WithoutANodeEveryStoredKeyIsNotPresent) {
    ProfileTree own, other;
    TMEField* e = own.add(nullptr, "PID.3", meFld, meOptional, 3);
    e->SetIsPrimitive(true);  // the value-source keys belong to the stored keys too
    // The one-key list does not narrow the result: with no paired node every stored key is
    // reported.
    e->OwnCompareList() = {QStringLiteral("fName")};
    e->ClearComparison();
    QStringList expected;
    for (const QString& key : allKeys(*e))
        expected << key.mid(1).toLower() + QStringLiteral("=(np)");
    EXPECT_TRUE(expected.contains("vsexample=(np)"));
    EXPECT_EQ(e->DifferenceList(), expected);
    EXPECT_TRUE(e->Differences());
}

TEST(ElementComparison, StructuralEntriesNameTheExtraChildren) {
    ProfileTree own, other;
    TMEField* four = segment(own, "PID", 4);
    TMEField* six = segment(other, "PID", 6);
    four->SetComparisonNode(six->TreeNode());  // an empty list still records the structure
    // The partner's extra children, positions 5 and 6, are named as a range.
    EXPECT_EQ(four->DifferenceList(),
              QStringList{"structure=Unexpected additional structure in comparison element [5,6]"});

    // PV1 gets no children, so any children on the other side count as complexity, here positions
    // 1 to 2.
    TMEField* leaf = own.add(nullptr, "PV1", meSeg, meRequired, 0);
    TMEField* parent = segment(other, "PV1", 2);
    leaf->SetComparisonNode(parent->TreeNode());
    EXPECT_EQ(leaf->DifferenceList(),
              QStringList{"complexity=comparison element more complex than expected [1,2]"});

    TMEField* fewer = segment(other, "NK1", 2);
    four->SetComparisonNode(fewer->TreeNode());  // fewer children on the other side is no entry
    EXPECT_EQ(four->DifferenceList(), QStringList());
}

TEST(ElementComparison, GetDifferenceReadsARecordedEntry) {
    ProfileTree own, other;
    TMEField* e = own.add(nullptr, "PID.3", meFld, meRequired, 3);
    TMEField* o = other.add(nullptr, "PID.3", meFld, meOptional, 3);
    e->OwnCompareList() = QvText::fromCommaText(kDefaultCompareKeys);
    e->SetComparisonNode(o->TreeNode());
    QString text = "stale";
    // Keys are passed without the leading letter; the value read is the partner's usage code O.
    EXPECT_TRUE(e->GetDifference("optionality", text));
    EXPECT_EQ(text, "O");
    // A key with no recorded entry returns false and empties text instead of leaving the stale
    // value.
    EXPECT_FALSE(e->GetDifference("name", text));
    EXPECT_EQ(text, "");
}

// Own side: PID with field 3 repeated once (a repetition node after it); other side: no repetition.
TEST(ElementComparison, SetComparisonTreeStaysOnTheNodeForARepetitionOnOneSide) {
    ProfileTree own, other;
    TMEField* pid = own.add(nullptr, "PID", meSeg, meRequired, 0);
    TMEField* f3 = own.add(pid->TreeNode(), "PID.3", meFld, meRequired, 3);
    // The trailing true adds a repetition of PID.3 as the next sibling under PID.
    TMEField* f3rep = own.add(pid->TreeNode(), "PID.3", meFld, meRequired, 3, true);
    TMEField* f4 = own.add(pid->TreeNode(), "PID.4", meFld, meOptional, 4);
    TMEField* pv1 = own.add(nullptr, "PV1", meSeg, meRequired, 0);

    TMEField* oPid = other.add(nullptr, "PID", meSeg, meRequired, 0);
    TMEField* o3 = other.add(oPid->TreeNode(), "PID.3", meFld, meRequired, 3);
    TMEField* o4 = other.add(oPid->TreeNode(), "PID.4", meFld, meOptional, 4);
    TMEField* oPv1 = other.add(nullptr, "PV1", meSeg, meRequired, 0);
    // The other side's PV1 repetition and NK1 have no counterpart on the own side.
    TMEField* oPv1rep = other.add(nullptr, "PV1", meSeg, meRequired, 0, true);
    TMEField* oNk1 = other.add(nullptr, "NK1", meSeg, meRequired, 0);

    pid->OwnCompareList() = QvText::fromCommaText(kDefaultCompareKeys);
    SetComparisonTree(*pid, oPid->TreeNode());
    EXPECT_EQ(f3->ComparisonNode(), o3->TreeNode());
    // The principal field and its repetition both pair with the other side's single PID.3.
    EXPECT_EQ(f3rep->ComparisonNode(), o3->TreeNode());
    EXPECT_EQ(f4->ComparisonNode(), o4->TreeNode());
    EXPECT_EQ(pv1->ComparisonNode(), oPv1->TreeNode());  // the other's PV1 repetition is skipped
    // Same address: descendants use the top element's list rather than a copy.
    EXPECT_EQ(&f4->CompareList(), &pid->CompareList());
    EXPECT_EQ(&pv1->CompareList(), &pid->CompareList());
    EXPECT_EQ(f4->DifferenceList(), QStringList());
    (void)oPv1rep;
    (void)oNk1;
}

TEST(ElementComparison, SetComparisonTreeWithoutANodeLeavesEveryElementUnpaired) {
    ProfileTree own, other;
    TMEField* pid = segment(own, "PID", 2);
    SetComparisonTree(*pid, nullptr);
    own.tree.forEach([](QvTreeNode* node) {
        SCOPED_TRACE(node->text().toStdString());
        EXPECT_TRUE(TMsgElement::Of(node)->Differences());
        // Without a partner node every element, the segment and both fields, reports its keys as
        // (np).
        EXPECT_TRUE(TMsgElement::Of(node)->DifferenceList().contains("name=(np)"));
    });
}

TEST(HeaderComparison, RecordsTheOtherHeadersTexts) {
    TMsgStats own, other;
    // Equal identifiers keep the identifier out of the list; the next test shows what empty ones
    // cause.
    own.QVNProfileID = other.QVNProfileID = QStringLiteral("1A2B");
    own.AcceptAck = AckAL;
    other.AcceptAck = AckNE;
    other.Role = mrReceiver;
    // mcStrict is shown by its text, Implementable.
    other.SetConformanceType(mcStrict);
    other.OrgName = QStringLiteral("Other");
    own.EventDesc = QStringLiteral("Admit");
    own.SetComparisonSpec(&other);
    // Header entries keep the "f" in their keys and come in a fixed order, not the order in which
    // the values were set.
    EXPECT_EQ(own.DifferenceList, QStringList({"fOrgName=Other", "fEventDesc=(np)", "fConformanceType=Implementable",
                                               "fAccAck=NE", "fRole=Receiver"}));
    EXPECT_TRUE(own.Differences());

    other.OrgName.clear();
    other.AcceptAck = AckAL;
    other.Role = mrSender;
    other.SetConformanceType(mcHL7);
    own.EventDesc.clear();
    // CompareWithSpec reads both headers again after the edits; every value now matches, mcHL7
    // included, which equals own's untouched conformance type.
    own.CompareWithSpec();
    EXPECT_EQ(own.DifferenceList, QStringList());
    EXPECT_FALSE(own.Differences());
}

TEST(HeaderComparison, HeadersWithoutIdentifiersGetOneAndDiffer) {
    TMsgStats own, other;
    own.QVNProfileID.clear();
    other.QVNProfileID.clear();
    own.SetComparisonSpec(&other);
    EXPECT_FALSE(own.QVNProfileID.isEmpty());
    EXPECT_FALSE(other.QVNProfileID.isEmpty());
    // Both empty identifiers are filled with different values, so the identifier is the single
    // difference.
    EXPECT_EQ(own.DifferenceList, QStringList{"fQVNProfileID=" + other.QVNProfileID});

    // With no other header every header key is reported as (np), 45 in all.
    own.SetComparisonSpec(nullptr);
    EXPECT_TRUE(own.DifferenceList.contains("fAccAck=(np)"));
    EXPECT_EQ(own.DifferenceList.size(), 45);
}

TEST(HeaderComparison, RefreshComparisonComparesEveryElementAgain) {
    ProfileTree ownTree, otherTree;
    TMEField* pid = segment(ownTree, "PID", 2);
    TMEField* oPid = segment(otherTree, "PID", 2);
    TMsgStats own, other;
    own.QVNProfileID = other.QVNProfileID = QStringLiteral("1A2B");
    // MsgTree links the header to the element tree so RefreshComparison can reach every element.
    own.MsgTree = &ownTree.tree;
    pid->OwnCompareList() = QvText::fromCommaText(kDefaultCompareKeys);
    SetComparisonTree(*pid, oPid->TreeNode());
    own.SetComparisonSpec(&other);
    // child(1) is the second field, PID.2.
    TMEField* field2 = static_cast<TMEField*>(TMsgElement::Of(pid->TreeNode()->child(1)));
    EXPECT_FALSE(field2->Differences());

    field2->SetDataType(QStringLiteral("CX"));
    other.MsgType = QStringLiteral("ADT");
    // The refresh compares the header and every paired element again: the own datatype CX against
    // an empty one, and the other header's new message type.
    own.RefreshComparison();
    EXPECT_EQ(field2->DifferenceList(), QStringList{"datatype=(np)"});
    EXPECT_TRUE(field2->Differences());
    EXPECT_EQ(own.DifferenceList, QStringList{"fMsgType=ADT"});

    // Clearing resets the Differences() flags of the header and its elements, but field2 keeps its
    // recorded list.
    own.ClearDifferences();
    EXPECT_FALSE(own.Differences());
    EXPECT_FALSE(field2->Differences());
    EXPECT_EQ(field2->DifferenceList(), QStringList{"datatype=(np)"});
}
