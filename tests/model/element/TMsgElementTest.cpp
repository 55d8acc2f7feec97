/*
 * Table-driven tests of the TMsgElement rules. Usage changes set cardinality and the in-use flag,
 * the cardinality setters keep min, max and repeatable consistent, and some switches turn the
 * rules off. Further tests cover length minimums, lengths raised to the children's sum, trimming,
 * usage lookup, compact copies, a shared compare list and Assign. Most elements are built by
 * reading a key list, so their starting values are stored without any rule running.
 */
#include "model/element/TMsgElement.h"

#include "model/text/QvDelimiterSet.h"
#include "model/element/LinkStatus.h"
#include "model/element/TMEField.h"

#include <gtest/gtest.h>

namespace {

// Min, max and repeatable compared as one value. The defaulted == and the operator<< below let
// EXPECT_EQ compare rows and print mismatches.
struct Cardinality {
    int min;
    int max;
    bool repeatable;
    bool operator==(const Cardinality&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Cardinality& c) {
    return os << "min " << c.min << " max " << c.max << (c.repeatable ? " repeatable" : " single");
}

// Gathers the three values in the order {min, max, repeatable} used by every case table. In the
// case names a max of 0 reads as unbounded on a repeatable element.
Cardinality cardinalityOf(const TMsgElement& e) { return {e.QuantityMin(), e.Quantity(), e.Repeatable()}; }

// An element whose values are stored as given (reading runs no rule) with the rules switched on.
std::unique_ptr<TMEField> element(TMEType kind, TMEOption usage, Cardinality c, bool ignoreRules = false) {
    auto e = std::make_unique<TMEField>();
    // fIgnoreCardinalityRules is always written, because reading without it leaves the rules
    // ignored.
    e->LoadFromList({QStringLiteral("fKind=%1").arg(int(kind)), QStringLiteral("fOptionality=%1").arg(int(usage)),
                     QStringLiteral("fRepeatable=%1").arg(c.repeatable ? 1 : 0),
                     QStringLiteral("fQuantity=%1").arg(c.max), QStringLiteral("fQuantityMin=%1").arg(c.min),
                     QStringLiteral("fIgnoreCardinalityRules=%1").arg(ignoreRules ? 1 : 0)});
    return e;
}

}  // namespace

TEST(ElementRules, UsageChangesApplyTheCardinalityRules) {
    struct Case {
        const char* what;
        Cardinality before;
        TMEOption usage;
        Cardinality after;
        bool inUse;
    } cases[] = {
        {"R on a single element: min at least 1, max 1", {0, 5, false}, meRequired, {1, 1, false}, true},
        {"R keeps a larger minimum", {2, 5, false}, meRequired, {2, 1, false}, true},
        {"R on a repeatable element with max 1: unbounded", {0, 1, true}, meRequired, {1, 0, true}, true},
        {"R on a repeatable element keeps a max above 1", {0, 4, true}, meRequired, {1, 4, true}, true},
        {"RE: min 0", {3, 1, false}, meReqEmpty, {0, 1, false}, true},
        {"NS: nothing left", {1, 4, true}, meNotUsed, {0, 0, false}, false},
        {"B like NS", {1, 4, true}, meBackward, {0, 0, false}, false},
        {"U like NS", {1, 4, true}, meUnknown, {0, 0, false}, false},
        {"W like NS", {1, 4, true}, meWithdrawn, {0, 0, false}, false},
        {"O on a repeatable element with max 1: 2", {1, 1, true}, meOptional, {0, 2, true}, false},
        {"O on a repeatable element with max 0 keeps 0", {1, 0, true}, meOptional, {0, 0, true}, false},
        {"C on a single element with max 0: 1", {0, 0, false}, meConditional, {0, 1, false}, false},
        {"CE clears the minimum", {2, 3, false}, meCondEmpty, {0, 3, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting usage always differs from the target: conditional when the target is O,
        // otherwise O. So every row tests a real change.
        auto e = element(meFld, c.usage == meOptional ? meConditional : meOptional, c.before);
        e->SetOptionality(c.usage);
        EXPECT_EQ(cardinalityOf(*e), c.after);
        EXPECT_EQ(e->InUse(), c.inUse);
        EXPECT_EQ(e->Optionality(), c.usage);
    }
}

TEST(ElementRules, CardinalitySetters) {
    struct Case {
        const char* what;
        TMEType kind;
        TMEOption usage;
        Cardinality before;
        std::function<void(TMsgElement&)> change;
        Cardinality after;
    } cases[] = {
        {"repeatable max 5 given 1 becomes unbounded", meFld, meOptional, {0, 5, true},
         [](TMsgElement& e) { e.SetQuantity(1); }, {0, 0, true}},
        {"negative max becomes 0", meFld, meOptional, {0, 5, false}, [](TMsgElement& e) { e.SetQuantity(-3); }, {0, 0, false}},
        {"NS forces max 0", meFld, meNotUsed, {0, 0, false}, [](TMsgElement& e) { e.SetQuantity(4); }, {0, 0, false}},
        {"a max below the min lowers the min", meFld, meRequired, {3, 5, false},
         [](TMsgElement& e) { e.SetQuantity(2); }, {2, 2, false}},
        {"optional min 3 ends 0 and raises a smaller max", meFld, meOptional, {0, 2, false},
         [](TMsgElement& e) { e.SetQuantityMin(3); }, {0, 3, false}},
        {"optional min 3 leaves an unbounded max", meFld, meOptional, {0, 0, true},
         [](TMsgElement& e) { e.SetQuantityMin(3); }, {0, 0, true}},
        {"required min 0 ends 1", meFld, meRequired, {1, 1, false}, [](TMsgElement& e) { e.SetQuantityMin(0); }, {1, 1, false}},
        {"NS min ends 0", meFld, meNotUsed, {0, 0, false}, [](TMsgElement& e) { e.SetQuantityMin(2); }, {0, 0, false}},
        {"clearing repeatable: max 1, min capped at 1", meFld, meRequired, {3, 0, true},
         [](TMsgElement& e) { e.SetRepeatable(false); }, {1, 1, false}},
        {"setting repeatable: unbounded", meSeg, meOptional, {0, 1, false}, [](TMsgElement& e) { e.SetRepeatable(true); }, {0, 0, true}},
        {"a component never repeats", meComp, meOptional, {0, 3, false}, [](TMsgElement& e) { e.SetRepeatable(true); }, {0, 1, false}},
        {"an NS subcomponent never repeats, max 0", meSub, meNotUsed, {0, 3, false},
         [](TMsgElement& e) { e.SetRepeatable(true); }, {0, 0, false}},
        {"kind component: max 1 and min 1 for R", meFld, meRequired, {0, 5, true},
         [](TMsgElement& e) { e.SetKind(meComp); }, {1, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from stored values, applies one setter, and checks all three values.
        auto e = element(c.kind, c.usage, c.before);
        c.change(*e);
        EXPECT_EQ(cardinalityOf(*e), c.after);
    }
}

TEST(ElementRules, IgnoredRulesStoreOnlyTheClampedValueUntilSwitchedOn) {
    // With rules ignored, only negatives are clamped to 0. Turning the rules on applies the stored
    // R usage at once.
    auto e = element(meFld, meRequired, {0, 5, false}, true);
    e->SetQuantityMin(-2);
    e->SetQuantity(-1);
    EXPECT_EQ(cardinalityOf(*e), (Cardinality{0, 0, false}));
    e->SetIgnoreCardinalityRules(false);  // R: min 1, max 1 at once
    EXPECT_EQ(cardinalityOf(*e), (Cardinality{1, 1, false}));
}

TEST(ElementRules, WithdrawnDataTypeForcesNotSupported) {
    auto e = element(meFld, meOptional, {0, 1, false});
    // The data type is trimmed. A withdrawn type forces Not Supported and keeps later usage
    // changes from taking effect.
    e->SetDataType(QStringLiteral(" - "));
    EXPECT_EQ(e->DataType(), QStringLiteral("-"));
    EXPECT_EQ(e->Optionality(), meNotUsed);
    e->SetOptionality(meRequired);
    EXPECT_EQ(e->Optionality(), meNotUsed);
}

TEST(ElementRules, PredicateAndUsageExtensionFollowTheUsage) {
    auto e = element(meFld, meConditional, {0, 1, false});
    // The predicate is trimmed and survives C and CE. Any change to O clears it, including O set
    // again.
    e->SetPredicate(QStringLiteral("  if PID-8 valued "));
    EXPECT_EQ(e->Predicate(), QStringLiteral("if PID-8 valued"));
    e->SetOptionality(meConditional);  // same usage, conditional: kept
    EXPECT_EQ(e->Predicate(), QStringLiteral("if PID-8 valued"));
    e->SetOptionality(meCondEmpty);
    EXPECT_FALSE(e->Predicate().isEmpty());
    e->SetOptionality(meOptional);
    EXPECT_TRUE(e->Predicate().isEmpty());
    e->SetPredicate(QStringLiteral("x"));
    e->SetOptionality(meOptional);  // the same usage again still clears it
    EXPECT_TRUE(e->Predicate().isEmpty());

    // The extension splits at "=" into code "L" and description "Local". It stays through U and is
    // cleared by O.
    e->SetUsageExtension(QStringLiteral("L=Local"));
    e->SetOptionality(meUnknown);
    EXPECT_EQ(e->UsageExtension(), QStringLiteral("L=Local"));
    EXPECT_EQ(e->GetUsageExtCode(), QStringLiteral("L"));
    EXPECT_EQ(GetUsageExtDescription(*e), QStringLiteral("Local"));
    e->SetOptionality(meOptional);
    EXPECT_TRUE(e->UsageExtension().isEmpty());
}

TEST(ElementRules, InUseFollowsTheUsageGroups) {
    // R and RE keep an element in use whatever SetInUse says. NS keeps it out, and O follows the
    // call.
    for (TMEOption usage : {meRequired, meReqEmpty}) {
        auto e = element(meFld, usage, {0, 1, false});
        e->SetInUse(false);
        EXPECT_TRUE(e->InUse());
    }
    auto ns = element(meFld, meNotUsed, {0, 0, false});
    ns->SetInUse(true);
    EXPECT_FALSE(ns->InUse());
    auto o = element(meFld, meOptional, {0, 1, false});
    o->SetInUse(true);
    EXPECT_TRUE(o->InUse());
}

TEST(ElementRules, LengthMinimumIsCorrectedAgainstTheLength) {
    struct Case {
        int length;
        int storedMin;
        int reads;
    } cases[] = {{0, 5, 0}, {10, 20, 10}, {10, 0, 1}, {10, 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << "/" << c.storedMin);
        TMEField e;
        e.LoadFromList({QStringLiteral("fLength=%1").arg(c.length), QStringLiteral("fLengthMin=%1").arg(c.storedMin)});
        EXPECT_EQ(e.LengthMin(), c.reads);
    }
    TMEField e;
    e.SetLength(10);
    e.SetLengthMin(0);
    EXPECT_EQ(e.LengthMin(), 1);
    e.SetLengthMin(30);
    EXPECT_EQ(e.LengthMin(), 10);
}

// A field with two components of 10 and 9: raised, its length reads as their sum; the rule given
// to a call is used whatever the program's settings say (none are installed here, which raises).
TEST(ElementRules, LengthsRaisedToTheChildrensSumOnlyWhenTheRuleSaysSo) {
    QvTree tree;
    // The tree deletes the elements allocated with new below.
    tree.setOwnsData(true);
    auto* field = new TMEField;
    field->SetKind(meFld);
    QvTreeNode* node = tree.addChild(nullptr, QStringLiteral("PID.5"), field);
    field->SetTreeNode(node);
    for (int length : {10, 9}) {
        auto* component = new TMEField;
        component->SetKind(meComp);
        component->SetStoredLength(length);
        component->SetTreeNode(tree.addChild(node, QStringLiteral("PID.5.x"), component));
    }
    field->SetStoredLength(12);
    // With raising off the stored 12 is used. With raising on, the children's lengths are summed:
    // 10 + 9 = 19.
    EXPECT_EQ(field->Length(false), 12);
    EXPECT_EQ(field->LengthMin(false), 1);
    EXPECT_EQ(field->Length(true), 19);
    EXPECT_EQ(field->Length(), 19);  // no settings: raised
    field->SetLength(4, false);
    EXPECT_EQ(field->StoredLength(), 4);
    // Raised, the given 4 is replaced by the children's sum of 19.
    field->SetLength(4, true);
    EXPECT_EQ(field->StoredLength(), 19);
}

TEST(ElementRules, TextSettersTrimAndKeepOneValue) {
    TMEField e;
    e.SetName(QStringLiteral("\t PID \r\n"));
    e.SetDescription(QStringLiteral(" Patient identification "));
    EXPECT_EQ(e.Name(), QStringLiteral("PID"));
    EXPECT_EQ(e.Description(), QStringLiteral("Patient identification"));
    EXPECT_EQ(e.LongName(), e.Description());
    // Code lookup ignores case and falls back to O. Name lookup needs the exact name and falls
    // back to R.
    EXPECT_EQ(UsageFromCode(QStringLiteral("re")), meReqEmpty);
    EXPECT_EQ(UsageFromCode(QStringLiteral("zz")), meOptional);
    EXPECT_EQ(UsageFromName(QStringLiteral("Not Supported")), meNotUsed);
    EXPECT_EQ(UsageFromName(QStringLiteral("not supported")), meRequired);  // exact names only
}

TEST(CompactCopy, FirstChangeCopiesThePreviousStateThenFollowsChanges) {
    auto e = element(meFld, meOptional, {0, 1, false});
    e->SetName(QStringLiteral("PID.3"));
    // Turning the compact profile on creates no copy yet.
    e->SetCompactProfile(true);
    EXPECT_EQ(e->CompactCopy(), nullptr);
    e->SetDescription(QStringLiteral("Patient ID"));
    // The first change creates the copy. It holds the name set earlier and the new description.
    TMEField* copy = e->CompactCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), QStringLiteral("PID.3"));
    EXPECT_EQ(copy->Description(), QStringLiteral("Patient ID"));
    e->SetTable(QStringLiteral("0203"));
    e->SetQuantity(3);
    e->ValueSource().SetVSExample(QStringLiteral("12345"));
    // Later changes, including one to the value source, reach the same copy.
    EXPECT_EQ(e->CompactCopy(), copy);  // the same copy
    EXPECT_EQ(copy->Table(), QStringLiteral("0203"));
    EXPECT_EQ(copy->Quantity(), 3);
    EXPECT_EQ(copy->ValueSource().VSExample(), QStringLiteral("12345"));
    // A setter that changes nothing records nothing.
    copy->SetUsageNote(QStringLiteral("edited in the copy"));
    e->SetTable(QStringLiteral("0203"));
    EXPECT_EQ(copy->UsageNote(), QStringLiteral("edited in the copy"));
}

TEST(CompactCopy, ElementsOutsideACompactProfileRecordNothing) {
    TMEField e;
    e.SetName(QStringLiteral("X"));
    e.SetQuantity(4);
    EXPECT_EQ(e.CompactCopy(), nullptr);
}

// The element only points at a list the caller owns. Destroying it after a compact copy was made
// must leave that list intact.
TEST(ElementOwnership, ASharedCompareListIsNeverFreedByTheElement) {
    QStringList shared{QStringLiteral("Usage"), QStringLiteral("Length")};
    {
        auto e = std::make_unique<TMEField>();
        e->ShareCompareList(&shared);
        e->DifferenceList() << QStringLiteral("fLength=5");
        e->SetCompactProfile(true);
        e->SetName(QStringLiteral("made a copy"));
        EXPECT_EQ(&e->CompareList(), &shared);
    }
    EXPECT_EQ(shared.size(), 2);  // still alive and whole (the sanitizer build checks the rest)
}

TEST(ElementAssign, CopiesAttributesButNotTheListedWorkingState) {
    TMEField source;
    source.SetName(QStringLiteral("OBX"));
    source.SetExcelRow(7);
    // Excel row, stub flag and charset are working state that Assign leaves at the target's
    // defaults. Name, difference list, example and ValueIsNull are copied.
    source.SetStubSeg(true);
    source.DifferenceList() << QStringLiteral("fName=OBR");
    source.ValueSource().SetVSExample(QStringLiteral("ex"));
    source.ValueSource().VSCharset = QStringLiteral("UNICODE UTF-8");
    source.ValueIsNull = true;
    TMEField copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Name(), QStringLiteral("OBX"));
    EXPECT_EQ(copy.ExcelRow(), -1);
    EXPECT_FALSE(copy.StubSeg());
    EXPECT_EQ(copy.DifferenceList(), source.DifferenceList());
    EXPECT_EQ(copy.ValueSource().VSExample(), QStringLiteral("ex"));
    EXPECT_TRUE(copy.ValueSource().VSCharset.isEmpty());
    EXPECT_TRUE(copy.ValueIsNull);
    TMsgElement plain;
    // Assigned onto a plain TMsgElement, the copy reports no linked value source.
    plain.Assign(source);
    EXPECT_FALSE(plain.Linked());
}
