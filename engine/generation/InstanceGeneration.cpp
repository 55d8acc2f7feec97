/*
 * Builds a random instance of a profile tree, hands it to the message build and frees it
 * afterwards, and keeps the key/value repository trees. QvInstanceBuilder walks the profile
 * depth-first. It keeps or drops each element by a draw, inserts further occurrences after a kept
 * repeatable element, and records nodes whose elements carry value-set links. Those links are
 * moved onto the instance only after the whole copy exists. FreeGenerationTree moves them back and
 * deletes the copied elements, and generateTestMessage relies on QvInstanceGuard to call it. In
 * the repository trees each root is a key and its children are its values.
 */
#include "engine/generation/InstanceGeneration.h"

#include "engine/generation/MessageValues.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "platform/QvText.h"
#include "platform/QvTree.h"
#include "platform/QvTreeUpdateScope.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Image indices for the repository tree: a key shows 0 normally and 1 when selected, and a value
// shows 2 in both states.
constexpr int kKeyImage = 0;
constexpr int kKeySelectedImage = 1;
constexpr int kInstanceValueImage = 2;

// A real number in [0, 1) in steps of 2^-30: the odds compare 100 * r with a whole number, so
// "greater than 50" holds for just under half of the draws, as with a real draw.
double unitDraw(QvRandom& random) {
    // For odds 50, r must exceed 0.5, which holds for draws 2^29+1 through 2^30-1: that is 2^29-1
    // of the 2^30 steps.
    constexpr int kSteps = 1 << 30;
    return random.Below(kSteps) / double(kSteps);
}

class QvInstanceBuilder {
public:
    // The two option values are read once, so the whole build uses the same ones. tree and random
    // are held by reference and must outlive the builder.
    QvInstanceBuilder(QvTree& tree, const QvGenerationOptions& options, QvRandom& random)
        : tree_(tree), odds_(options.NoValueOdds()), repetitionMaximum_(options.RepetitionMaximum()),
          random_(random) {}

    // Copies profileNode and its following siblings below anchor (null: the top level).
    void copyNodes(QvTreeNode* profileNode, QvTreeNode* anchor);
    // Points each linked value-set element at the instance node last made from its element.
    void linkValueSets() const;

private:
    bool keep(const TMsgElement& e, bool repetitionTest);
    QvTreeNode* addCopy(QvTreeNode* anchor, QvTreeNode* after, const QString& text, const TMsgElement& source,
                        QvTreeNode* profileNode);
    void addRepetitions(QvTreeNode* generated, QvTreeNode* profileNode, const TMsgElement& p);

    QvTree& tree_;
    const int odds_;
    const int repetitionMaximum_;
    QvRandom& random_;
    // Nodes whose element's value-set link follows them, in the order they were made. The links
    // are moved once the copy is complete: the profile elements must keep their own nodes while
    // repetition nodes are looked up.
    std::vector<QvTreeNode*> linkedNodes_;
};

// Decides whether one profile element is copied, or repeated when repetitionTest is set. In the
// first pass fields, components and subcomponents always pass, since their kinds sort at or after
// meFld. Any other element is checked for a not-supported usage first, then required, then drawn.
bool QvInstanceBuilder::keep(const TMsgElement& e, bool repetitionTest) {
    if (!repetitionTest && e.Kind() >= meFld)
        return true;
    if (QvUsage::isNotSupported(e.Optionality()))
        return false;
    if (e.Optionality() == meRequired)
        return true;
    // Strictly greater, so odds 0 drops only a draw of exactly 0. Since 100 * r stays below 100,
    // odds 100 drops every optional element.
    return 100.0 * unitDraw(random_) > odds_;
}

QvTreeNode* QvInstanceBuilder::addCopy(QvTreeNode* anchor, QvTreeNode* after, const QString& text,
                                       const TMsgElement& source, QvTreeNode* profileNode) {
    // The new element belongs to the instance tree until FreeGenerationTree deletes it. Its
    // CloneNode lets that function find the profile node again.
    auto* copy = new TMEField;
    copy->Assign(source);
    copy->SetCloneNode(profileNode);
    // With after set, the copy becomes after's next sibling, so further occurrences follow the
    // previous one in order. Otherwise it is appended as the last child of anchor.
    QvTreeNode* node = after ? tree_.insertAfter(after, text, copy) : tree_.addChild(anchor, text, copy);
    // The copy's TreeNode is its instance node, not the profile node it came from.
    copy->SetTreeNode(node);
    return node;
}

void QvInstanceBuilder::copyNodes(QvTreeNode* profileNode, QvTreeNode* anchor) {
    for (QvTreeNode* p = profileNode; p; p = p->nextSibling()) {
        TMsgElement* e = TMsgElement::Of(p);
        // A node without an element is skipped together with its whole subtree.
        if (!e || !keep(*e, false))
            continue;
        QvTreeNode* node = addCopy(anchor, nullptr, p->text(), *e, p);
        if (e->ValueSetNode())
            linkedNodes_.push_back(node);
        // The first occurrence's subtree is finished before any repetitions are added.
        copyNodes(p->firstChild(), node);
        // The second keep call applies the draw to fields as well. Profiles that already carry
        // repetition nodes get no random ones.
        if (e->Repeatable() && keep(*e, true) && !HasRepetitionNodes(*e))
            addRepetitions(node, p, *e);
    }
}

void QvInstanceBuilder::addRepetitions(QvTreeNode* generated, QvTreeNode* profileNode, const TMsgElement& p) {
    // Worked example with a repetition maximum of 5: Quantity 3 gives 3, Quantity 0 means no limit
    // and gives 5, and Quantity 8 also gives 5.
    int maximum = repetitionMaximum_;
    if (p.Quantity() != 0 && p.Quantity() <= maximum)
        maximum = p.Quantity();
    // With a draw of 3 and QuantityMin 1, count is 3, so the loop adds two nodes. A count of 0 or
    // 1 adds none, because the first occurrence already exists.
    const int count = std::max(random_.Below(maximum + 1), p.QuantityMin());
    // Each further occurrence is copied from the instance copy just made rather than from the
    // profile element.
    const TMsgElement& first = *TMsgElement::Of(generated);
    QvTreeNode* previous = generated;
    for (int k = 1; k < count; ++k) {
        QvTreeNode* node = addCopy(nullptr, previous, profileNode->text(), first, profileNode);
        if (first.Kind() <= meFld)
            TMsgElement::Of(node)->SetIsRep(true);
        // Children are drawn anew for each occurrence, so optional parts can differ between
        // repetitions.
        copyNodes(profileNode->firstChild(), node);
        previous = node;
    }
}

// Walks the recorded nodes in creation order. When several nodes link to the same element, the
// later one overwrites the earlier. Nodes whose ValueSetNode has no element are skipped.
void QvInstanceBuilder::linkValueSets() const {
    for (QvTreeNode* node : linkedNodes_)
        if (TMsgElement* linked = TMsgElement::Of(TMsgElement::Of(node)->ValueSetNode()))
            linked->SetTreeNode(node);
}

// Frees the instance left in a tree however a message build ends.
class QvInstanceGuard {
public:
    explicit QvInstanceGuard(QvTree& tree) : tree_(tree) {}
    ~QvInstanceGuard() { FreeGenerationTree(tree_); }
    QvInstanceGuard(const QvInstanceGuard&) = delete;
    // Copying is deleted so the same instance is never freed twice by two guards.
    QvInstanceGuard& operator=(const QvInstanceGuard&) = delete;

private:
    QvTree& tree_;
};

bool hasValueWithoutCase(const QvTreeNode* key, const QString& value) {
    for (const QvTreeNode* v = key->firstChild(); v; v = v->nextSibling())
        if (v->text().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

void GenerateInstanceTree(const QvTree& profileTree, QvTree& instanceTree, const QvGenerationOptions& options,
                          QvRandom& random) {
    // Freeing first puts the value-set links back on the profile before a new instance replaces
    // them.
    FreeGenerationTree(instanceTree);
    if (profileTree.isEmpty())
        return;
    random.Seed();
    QvTreeUpdateScope update(instanceTree);  // ended however the build ends
    QvInstanceBuilder builder(instanceTree, options, random);
    builder.copyNodes(profileTree.first(), nullptr);
    // Linking has to follow the completed copy, because copyNodes still needs the profile
    // elements' own nodes.
    builder.linkValueSets();
}

void FreeGenerationTree(QvTree& instanceTree) {
    if (instanceTree.isEmpty())
        return;
    // next() visits every node of the tree, children included.
    for (QvTreeNode* node = instanceTree.first(); node; node = node->next()) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            continue;
        TMsgElement* linked = TMsgElement::Of(e->ValueSetNode());
        QvTreeNode* profileNode = e->CloneNode();
        // The link is moved back only when it currently points somewhere other than the recorded
        // profile node.
        if (linked && profileNode && linked->TreeNode() != profileNode)
            linked->SetTreeNode(profileNode);
        // The data is cleared before deletion, so the node never holds a freed pointer while the
        // walk continues.
        node->setData(nullptr);
        delete e;
    }
    instanceTree.clear();
}

QString QvGeneration::generateTestMessage(const QvTree& profileTree, QvTree& instanceTree, const QvTree& repository,
                                          const QvValueIndex& index, const QvGenerationOptions& options,
                                          TRuleProduction& production, const TMsgStats* header, QvRandom& random) {
    GenerateInstanceTree(profileTree, instanceTree, options, random);
    // The guard is created after generation, so the instance stays alive through BuildEr7Message
    // and is freed on return or on an exception.
    QvInstanceGuard guard(instanceTree);
    return BuildEr7Message(instanceTree, repository, index, options, production, header, random);
}

void CollectInstanceValues(const QvTree& tree, QvTree& values, QvValueIndex& index) {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const auto* leaf = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
        // The dynamic_cast rejects elements that are not TMEField. Only childless leaves with an
        // example contribute a value.
        if (!leaf || node->hasChildren() || leaf->ValueSource().FullExample().isEmpty())
            continue;
        const QString key = ValueKeyOfNode(node);
        if (key.isEmpty())
            continue;
        // Compared as it would be stored: an example with leading blanks is the same value. The
        // whole value, not the placeholder of one over 80 characters.
        const QString value = QvText::trimLeft(leaf->ValueSource().FullExample());
        QvTreeNode* keyNode = index.Find(key);
        // A key created here is added to the index immediately, so a later leaf with the same key
        // reuses it within the same pass.
        if (!keyNode) {
            keyNode = values.addChild(nullptr, key);
            keyNode->setImageIndex(kKeyImage);
            keyNode->setSelectedIndex(kKeySelectedImage);
            index.Add(key, keyNode);
        } else if (hasValueWithoutCase(keyNode, value)) {
            continue;
        }
        QvTreeNode* valueNode = values.addChild(keyNode, value);
        valueNode->setImageIndex(kInstanceValueImage);
        valueNode->setSelectedIndex(kInstanceValueImage);
    }
    // Sorting happens once, after all additions.
    values.sortChildren(nullptr, true);
    index.Sort();
}

void MergeValueTrees(QvTree& target, QvTree& source, QvValueIndex& index) {
    // When target holds several keys with the same text, only the first one receives merged
    // values.
    QHash<QString, QvTreeNode*> keys;
    for (int i = 0; i < target.topLevelCount(); ++i)
        if (QvTreeNode* key = target.topLevel(i); !keys.contains(key->text()))
            keys.insert(key->text(), key);  // the first key of a text takes the values
    target.beginUpdate();
    for (int i = 0; i < source.topLevelCount(); ++i) {
        const QvTreeNode* sourceKey = source.topLevel(i);
        // For an unknown text, operator[] inserts a null entry, and the node assigned to it is
        // stored in the hash. A source key whose text appears again therefore merges into the same
        // target key.
        QvTreeNode*& targetKey = keys[sourceKey->text()];
        if (!targetKey)
            targetKey = target.addChild(nullptr, sourceKey->text());
        // The set compares values with exact case. Inserting each added value also removes
        // duplicates within one source key.
        QSet<QString> present;
        for (const QvTreeNode* v = targetKey->firstChild(); v; v = v->nextSibling())
            present.insert(v->text());
        for (const QvTreeNode* v = sourceKey->firstChild(); v; v = v->nextSibling()) {
            if (present.contains(v->text()))
                continue;
            present.insert(v->text());
            target.addChild(targetKey, v->text());
        }
    }
    target.endUpdate();
    source.clear();
    // New key nodes are not in the index yet, so the index is rebuilt from target.
    IndexValueTree(target, index);
}
