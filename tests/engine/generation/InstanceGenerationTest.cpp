// Random message instances on small hand-made profiles: which groups, segments and fields an
// instance keeps, how often repeatable elements occur, value-set links while an instance lives,
// and the value repository trees filled from examples and merged.

#include "engine/generation/InstanceGeneration.h"

#include "tests/engine/QvTestProfile.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/generation/MessageValues.h"
#include "engine/generation/TRuleProduction.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The instance in preorder, one entry a node: one blank per level, the node text, "*" for a
// repetition node.
QStringList shape(const QvTree& tree) {
    // Walks the tree in preorder. For example, a segment AAA with a field Id gives "AAA", " Id",
    // and a repetition of Id gives " Id*".
    QStringList out;
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        out << QString(node->level(), u' ') + node->text() + (e && e->IsRep() ? QStringLiteral("*") : QString());
    });
    return out;
}

// How often a node of that text occurs directly below parent (the top level when null).
int occurrences(const QvTree& tree, const QvTreeNode* parent, const QString& text) {
    // Only direct children are counted, and repetition nodes carry the same text, so the first
    // occurrence and its repetitions are all counted.
    int n = 0;
    for (QvTreeNode* c = parent ? parent->firstChild() : tree.first(); c; c = c->nextSibling())
        n += c->text() == text;
    return n;
}

QvTreeNode* childNamed(const QvTree& tree, const QvTreeNode* parent, const QString& text) {
    for (QvTreeNode* c = parent ? parent->firstChild() : tree.first(); c; c = c->nextSibling())
        if (c->text() == text)
            return c;
    return nullptr;
}

class InstanceGenerationTest : public ::testing::Test {
protected:
    // The delimiter set is shared state; resetting it keeps one test's changes out of the next.
    void SetUp() override { CurrentDelimiters() = QvDelimiterSet::defaults(); }
    // Freeing the instance gives profile elements that were bound to its nodes back their own
    // nodes (see ValueSetLinksFollowTheInstanceUntilItIsFreed).
    void TearDown() override { FreeGenerationTree(instance); }

    // In these tests, odds of 100 leave every optional element out and odds of 0 keep every one.
    void setOdds(int odds) { QvText::setValue(options.Values, QvGenerationOptions::kNoValueOdds, QString::number(odds)); }
    void setMaximum(int maximum) {
        QvText::setValue(options.Values, QvGenerationOptions::kRepetitionMaximum, QString::number(maximum));
    }
    // A fresh generator of that seed for each instance.
    void generate(quint32 seed) {
        // A new generator for each call makes the same seed give the same instance (see
        // AFixedSeedGivesTheSameInstance).
        QvRandom random(seed);
        GenerateInstanceTree(p.tree, instance, options, random);
    }

    QvEngineContext context;
    // Declared after context so it is built after it and destroyed before it; the same order holds
    // for prompter and prompterScope.
    QvEngineContextScope scope{context};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvTestProfile p;
    QvTree instance;
    QvGenerationOptions options;
};

TEST_F(InstanceGenerationTest, AnOptionalGroupFollowsTheOdds) {
    QvTreeNode* aaa = p.segment(QStringLiteral("AAA"));
    p.child(aaa, QStringLiteral("Id"));
    QvTreeNode* group = p.group(QStringLiteral("G"), meOptional);
    p.child(p.segment(QStringLiteral("BBB"), meRequired, group), QStringLiteral("Id"));
    p.finish();
    for (quint32 seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        setOdds(100);
        generate(seed);
        EXPECT_EQ(shape(instance), (QStringList{"AAA", " Id"}));
        setOdds(0);
        generate(seed);
        EXPECT_EQ(shape(instance), (QStringList{"AAA", " Id", "[", " BBB", "  Id"}));
    }
    // With the default odds of 50 both happen.
    QSet<int> sizes;
    // Puts back the default options, whose no-value odds are 50.
    options.Values = QvGenerationOptions::DefaultValues();
    for (quint32 seed = 0; seed < 40; ++seed) {
        generate(seed);
        sizes << instance.count();
    }
    // 2 is AAA and Id alone; 5 adds the group node "[", BBB and its Id.
    EXPECT_EQ(sizes, (QSet<int>{2, 5}));
}

// The optional first segment is not drawn; the group stays with its other segments.
TEST_F(InstanceGenerationTest, AGroupWhoseOptionalFirstSegmentIsNotDrawnKeepsTheOthers) {
    // A required group, shown as "{"; with odds 100 the optional BBB is never drawn, but the
    // required CCC keeps the group.
    QvTreeNode* group = p.group(QStringLiteral("G"));
    p.child(p.segment(QStringLiteral("BBB"), meOptional, group), QStringLiteral("Id"));
    p.child(p.segment(QStringLiteral("CCC"), meRequired, group), QStringLiteral("Id"));
    p.finish();
    setOdds(100);
    generate(1);
    EXPECT_EQ(shape(instance), (QStringList{"{", " CCC", "  Id"}));
}

TEST_F(InstanceGenerationTest, NotSupportedFieldsAreCopiedNotSupportedSegmentsAreNot) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    p.child(zzz, QStringLiteral("Used"), QStringLiteral("ST"), meRequired);
    p.child(zzz, QStringLiteral("Withdrawn"), QStringLiteral("ST"), meNotUsed);
    p.child(p.segment(QStringLiteral("NNN"), meNotUsed), QStringLiteral("Id"));
    p.child(p.segment(QStringLiteral("BBB"), meBackward), QStringLiteral("Id"));
    p.finish();
    // Even with odds 0, the not-used segment NNN and the backward segment BBB are left out, while
    // the not-used field is copied.
    setOdds(0);
    generate(3);
    EXPECT_EQ(shape(instance), (QStringList{"ZZZ", " Used", " Withdrawn"}));
    // The copies are new elements with the profile's attributes, bound to the instance's nodes.
    QvTreeNode* withdrawn = instance.first()->child(1);
    const TMsgElement* copy = TMsgElement::Of(withdrawn);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, TMsgElement::Of(p.tree.first()->child(1)));
    EXPECT_EQ(copy->Optionality(), meNotUsed);
    EXPECT_EQ(copy->TreeNode(), withdrawn);
    // The copy points back to the profile node it was cloned from.
    EXPECT_EQ(copy->CloneNode(), p.tree.first()->child(1));
}

TEST_F(InstanceGenerationTest, ARepeatableFieldWithMinimumTwoOccursAtLeastTwice) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* ids = p.child(zzz, QStringLiteral("Ids"), QStringLiteral("CX"), meRequired);
    p.child(ids, QStringLiteral("Number"));
    p.child(zzz, QStringLiteral("After"));
    p.finish();
    TMEField& field = QvTestProfile::field(ids);
    field.SetRepeatable(true);
    field.SetQuantityMin(2);
    ASSERT_EQ(field.QuantityMin(), 2);
    QSet<int> counts;
    for (quint32 seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        generate(seed);
        const int n = occurrences(instance, instance.first(), QStringLiteral("Ids"));
        counts << n;
        ASSERT_GE(n, 2);
        // Draws of two or more occurrences across 40 seeds must cover every count from 2 to 6.
        ASSERT_LE(n, 6);  // the default Repetition Maximum
        QStringList expected{"ZZZ", " Ids", "  Number"};
        // Each occurrence after the first is a repetition node with its own Number child, placed
        // before the next field.
        for (int k = 1; k < n; ++k)
            expected << " Ids*" << "  Number";
        expected << " After";
        EXPECT_EQ(shape(instance), expected);
    }
    EXPECT_EQ(counts, (QSet<int>{2, 3, 4, 5, 6}));
}

TEST_F(InstanceGenerationTest, RepetitionsFollowQuantityAndRepetitionMaximum) {
    QvTreeNode* seg = p.segment(QStringLiteral("RRR"), meOptional);
    p.child(seg, QStringLiteral("Id"));
    p.finish();
    TMsgElement& e = *TMsgElement::Of(seg);
    e.SetRepeatable(true);
    // With odds 0 the optional segment is always present, so only the number of repetitions
    // varies.
    e.SetQuantity(3);
    setOdds(0);
    const auto counts = [&] {
        QSet<int> seen;
        for (quint32 seed = 0; seed < 60; ++seed) {
            generate(seed);
            seen << occurrences(instance, nullptr, seg->text());  // "[RRR": optional
            // Further occurrences are repetition nodes with their own children.
            for (QvTreeNode* n = instance.first()->nextSibling(); n; n = n->nextSibling()) {
                EXPECT_TRUE(TMsgElement::Of(n)->IsRep());
                EXPECT_EQ(n->childCount(), 1);
            }
        }
        return seen;
    };
    // The draws 0, 1, 2 and 3 give 1, 1, 2 and 3 occurrences.
    EXPECT_EQ(counts(), (QSet<int>{1, 2, 3}));
    // A Quantity above the Repetition Maximum does not raise it; 0 means no limit of its own.
    setMaximum(2);
    EXPECT_EQ(counts(), (QSet<int>{1, 2}));
    // A Quantity of 0 sets no limit of its own, so the Repetition Maximum of 4 gives 1 to 4
    // occurrences.
    e.SetQuantity(0);
    setMaximum(4);
    EXPECT_EQ(counts(), (QSet<int>{1, 2, 3, 4}));
}

TEST_F(InstanceGenerationTest, RepetitionNodesOfTheProfileAreCopiedNotDrawn) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* first = p.child(zzz, QStringLiteral("Ids"), QStringLiteral("ST"), meRequired);
    QvTreeNode* second = p.child(zzz, QStringLiteral("Ids"), QStringLiteral("ST"), meRequired);
    p.finish();
    QvTestProfile::field(first).SetRepeatable(true);
    // The second Ids is already a repetition node in the profile. Across all seeds the shape stays
    // fixed: that node is copied once, and the repeatable first Ids gets no drawn repetitions.
    QvTestProfile::field(second).SetIsRep(true);
    for (quint32 seed = 0; seed < 20; ++seed) {
        generate(seed);
        EXPECT_EQ(shape(instance), (QStringList{"ZZZ", " Ids", " Ids*"}));
    }
}

TEST_F(InstanceGenerationTest, AFixedSeedGivesTheSameInstance) {
    QvTreeNode* group = p.group(QStringLiteral("G"), meOptional);
    QvTreeNode* seg = p.segment(QStringLiteral("RRR"), meOptional, group);
    QvTreeNode* field = p.child(seg, QStringLiteral("Ids"), QStringLiteral("ST"), meOptional);
    p.child(p.segment(QStringLiteral("SSS"), meOptional, group), QStringLiteral("Id"));
    p.finish();
    // Repeatable group, segment and field, each optional, give the seeds many shapes to tell
    // apart.
    TMsgElement::Of(group)->SetRepeatable(true);
    TMsgElement::Of(seg)->SetRepeatable(true);
    QvTestProfile::field(field).SetRepeatable(true);
    QSet<QStringList> shapes;
    for (quint32 seed = 0; seed < 10; ++seed) {
        generate(seed);
        const QStringList once = shape(instance);
        generate(seed);
        EXPECT_EQ(shape(instance), once);
        shapes << once;
    }
    // More than three distinct shapes over 10 seeds shows the seed changes the result, while the
    // repeat above shows a seed fixes it.
    EXPECT_GT(shapes.size(), 3);
}

TEST_F(InstanceGenerationTest, ValueSetLinksFollowTheInstanceUntilItIsFreed) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* colour = p.child(zzz, QStringLiteral("Colour"));
    QvTreeNode* shade = p.child(zzz, QStringLiteral("Shade"));
    p.finish();
    QvTree sets;
    // The value set: Colour takes "red", and under "red" Shade takes "dark".
    QvTreeNode* colourSet = sets.addChild(nullptr, QStringLiteral("ZZZ.1 - Colour"));
    QvTreeNode* red = sets.addChild(colourSet, QStringLiteral("red"));
    sets.addChild(sets.addChild(red, QStringLiteral("ZZZ.2 - Shade")), QStringLiteral("dark"));
    // Binds each value-set key node to the profile element of the same path; the assertion below
    // checks Colour.
    LinkTreeToProfile(p.tree, colourSet);
    TMsgElement* colourElement = TMsgElement::Of(colour);
    TMsgElement* shadeElement = TMsgElement::Of(shade);
    ASSERT_EQ(TMsgElement::Of(colourSet), colourElement);

    generate(1);
    QvTreeNode* generatedColour = instance.first()->child(0);
    // While the instance lives, the profile's elements point at the instance's nodes and parents.
    EXPECT_EQ(colourElement->TreeNode(), generatedColour);
    EXPECT_EQ(colourElement->Parent(), TMsgElement::Of(instance.first()));
    EXPECT_EQ(shadeElement->TreeNode(), instance.first()->child(1));
    FreeGenerationTree(instance);
    EXPECT_TRUE(instance.isEmpty());
    // After freeing, each element is bound again to its profile node and parent.
    EXPECT_EQ(colourElement->TreeNode(), colour);
    EXPECT_EQ(colourElement->Parent(), TMsgElement::Of(zzz));
    EXPECT_EQ(shadeElement->TreeNode(), shade);

    // A whole message: the value sets fill the instance, and the profile gets its nodes back.
    QvTree repository;
    repository.addChild(nullptr, QStringLiteral("unused key"));  // a build needs a repository with nodes
    QvValueIndex index;
    IndexValueTree(repository, index);
    // Only the value-set bit is set, so the values come from sets rather than the repository.
    options.Bits = QvGenerationOptions::UseValueSets;
    options.ValueSetTree = &sets;
    TRuleER7 production;
    TMsgStats header;
    QvRandom random(5);
    // Colour draws "red" and Shade draws "dark" from the set under "red"; generateTestMessage then
    // frees the instance itself, which the checks below confirm.
    EXPECT_EQ(
        QvGeneration::generateTestMessage(p.tree, instance, repository, index, options, production, &header, random),
        QStringLiteral("ZZZ|red|dark\r"));
    EXPECT_TRUE(instance.isEmpty());
    EXPECT_EQ(colourElement->TreeNode(), colour);
    EXPECT_EQ(shadeElement->TreeNode(), shade);
}

TEST_F(InstanceGenerationTest, FreeingATreeWithoutElementsClearsIt) {
    // These nodes carry no message elements; freeing still empties the tree.
    instance.addChild(instance.addChild(nullptr, QStringLiteral("loaded")), QStringLiteral("outline"));
    FreeGenerationTree(instance);
    EXPECT_TRUE(instance.isEmpty());
    // An empty profile leaves an empty instance.
    generate(1);
    EXPECT_TRUE(instance.isEmpty());
}

// ---- value repository trees ---------------------------------------------------------------------

TEST_F(InstanceGenerationTest, InstanceValuesAreCollectedOncePerKeyWithoutRegardToCase) {
    QvTreeNode* zzz = p.segment(QStringLiteral("ZZZ"));
    QvTreeNode* code = p.child(zzz, QStringLiteral("Code"));
    QvTreeNode* name = p.child(zzz, QStringLiteral("Name"));
    p.child(zzz, QStringLiteral("Other"));  // no example: nothing collected
    QvTreeNode* coded = p.child(zzz, QStringLiteral("Kind"), QStringLiteral("CE"));
    QvTreeNode* identifier = p.child(coded, QStringLiteral("Identifier"), QStringLiteral("ST"));
    p.finish();
    QvTestProfile::example(code, QStringLiteral("A1"));
    // The leading blanks are trimmed, and the collected value reads "Smith".
    QvTestProfile::example(name, QStringLiteral("  Smith"));
    QvTestProfile::example(identifier, QStringLiteral("X"));

    QvTree values;
    QvValueIndex index;
    // An existing key with "a1": the example "A1" matches it regardless of case and is not added
    // again.
    QvTreeNode* existing = values.addChild(nullptr, QStringLiteral("Code"));
    values.addChild(existing, QStringLiteral("a1"));
    index.Add(QStringLiteral("Code"), existing);
    CollectInstanceValues(p.tree, values, index);
    CollectInstanceValues(p.tree, values, index);  // a second time adds nothing

    // A component's key joins its parent's name and its own with "_"; the keys are kept in sorted
    // order.
    EXPECT_EQ(values.outlineLines(),
              (QStringList{"Code", "\ta1", "Kind_Identifier", "\tX", "Name", "\tSmith"}));
    EXPECT_EQ(index.Count(), 3);
    QvTreeNode* nameKey = index.Find(QStringLiteral("Name"));
    ASSERT_NE(nameKey, nullptr);
    EXPECT_EQ(nameKey->text(), QStringLiteral("Name"));
    // A key node shows image 0 and selected image 1; its values show 2 for both.
    EXPECT_EQ(nameKey->imageIndex(), 0);
    EXPECT_EQ(nameKey->selectedIndex(), 1);
    EXPECT_EQ(nameKey->firstChild()->imageIndex(), 2);
    EXPECT_EQ(nameKey->firstChild()->selectedIndex(), 2);
    EXPECT_EQ(index.Find(QStringLiteral("Kind_Identifier")), childNamed(values, nullptr, QStringLiteral("Kind_Identifier")));
}

TEST_F(InstanceGenerationTest, MergingAddsMissingKeysAndValuesAndEmptiesTheSource) {
    QvTree target, source;
    target.loadOutlineLines({"Code", "\ta", "\tb", "Name", "\tx"});
    source.loadOutlineLines({"Code", "\tb", "\tc", "\tC", "\tc", "New", "\t2", "\t1"});
    QvValueIndex index;
    // Target values a and b stay; from the source, b is already present, the second "c" is a
    // duplicate, and "C" is added beside "c" because values compare with case.
    MergeValueTrees(target, source, index);
    // Values compare with case: "C" joins "c" (the two sort as equals, in either order).
    const QStringList lines = target.outlineLines();
    // Code with a, b, c and C, then Name with x, then New with its values sorted to 1 and 2, makes
    // 10 lines.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"Code", "\ta", "\tb"}));
    EXPECT_EQ(QSet<QString>(lines.begin() + 3, lines.begin() + 5), (QSet<QString>{"\tc", "\tC"}));
    EXPECT_EQ(lines.mid(5), (QStringList{"Name", "\tx", "New", "\t1", "\t2"}));
    EXPECT_TRUE(source.isEmpty());
    ASSERT_EQ(index.Count(), 3);
    // The index lists keys in the target's order, so "New", the third top-level node, is Key(2).
    EXPECT_EQ(index.Key(2), QStringLiteral("New"));
    EXPECT_EQ(index.Find(QStringLiteral("New")), target.topLevel(2));
    EXPECT_EQ(target.topLevel(2)->firstChild()->imageIndex(), 2);
}

}  // namespace
