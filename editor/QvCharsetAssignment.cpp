/*
 * Keeps MSH-18 and its repetitions in step with the character sets assigned to text elements.
 * assign collects the existing MSH-18 examples and seeds "ASCII" when there are none. It then
 * stores the chosen set on the element and appends a repetition for a set not yet listed. Next it
 * scans the text leaves, clearing assignments equal to the default and gathering the sets still in
 * use. Finally it deletes the repetitions no leaf uses. The first collected value is the default
 * and is never deleted.
 */
#include "editor/QvCharsetAssignment.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "model/element/TMEField.h"

#include <QSet>

namespace QvCharsetAssignment {

namespace {

struct Collected {
    QString value;
    QvNodeRef node;
};

TMEField* fieldAt(const QvTreeNode* node) { return dynamic_cast<TMEField*>(TMsgElement::Of(node)); }

// The non-empty examples of MSH-18 and of the repetition nodes that follow it, in order.
std::vector<Collected> collect(QvTreeNode* msh18) {
    std::vector<Collected> values;
    // The walk stops at the first sibling that is not a field repetition, so only the unbroken run
    // after MSH-18 counts. Repetitions with an empty example are passed over and not collected.
    for (QvTreeNode* n = msh18; n; n = n->nextSibling()) {
        TMEField* f = fieldAt(n);
        if (!f || (n != msh18 && !f->IsRep()))
            break;
        if (!f->ValueSource().VSExample().isEmpty())
            values.push_back({f->ValueSource().VSExample(), QvNodeRef(n)});
    }
    return values;
}

bool contains(const std::vector<Collected>& values, const QString& value) {
    return std::any_of(values.begin(), values.end(), [&](const Collected& c) { return c.value == value; });
}

void setValue(TMEField& f, const QString& example, int length) {
    f.ValueSource().SetVSExample(example);
    // A listed set becomes required, with the name's length as its length: "ASCII" gets 5.
    SetOptionalityDirect(f, meRequired);
    f.SetLength(length);
}

}  // namespace

bool isTextType(const QString& dataType) {
    // The surrounding commas force a whole-name match: "ST" finds ",ST,", but "S" finds nothing.
    return !dataType.isEmpty() && QStringLiteral(",FT,ST,TX,").contains(u',' + dataType + u',');
}

bool assign(QvTree& tree, TMEField& element, QString chosen, const QvFieldInsertion& values, bool inUse,
            bool consolidate) {
    QvTreeNode* msh18 = FindNodeByPath(tree, QStringLiteral("MSH.18"));
    TMEField* first = fieldAt(msh18);
    if (!first || first->Kind() != meFld)
        return false;
    std::vector<Collected> collected = collect(msh18);
    // Choosing the default set counts as clearing, so the element keeps no set of its own.
    if (!collected.empty() && chosen == collected.front().value)
        chosen.clear();
    if (collected.empty()) {
        setValue(*first, QStringLiteral("ASCII"), 5);
        collected.push_back({QStringLiteral("ASCII"), QvNodeRef(msh18)});
    }
    element.ValueSource().VSCharset = chosen;
    // A new repetition goes after the last consecutive repetition, so the default stays first.
    if (!chosen.isEmpty() && !contains(collected, chosen)) {
        QvTreeNode* last = msh18;
        while (last->nextSibling() && fieldAt(last->nextSibling()) && fieldAt(last->nextSibling())->IsRep())
            last = last->nextSibling();
        QvTreeNode* made = AddReplicate(last, values, inUse, consolidate);
        if (TMEField* f = fieldAt(made)) {
            setValue(*f, chosen, int(chosen.size()));
            collected.push_back({chosen, QvNodeRef(made)});
        }
    }
    const QString defaultSet = collected.front().value;
    QSet<QString> inUseSets;
    for (QvTreeNode* n = tree.first(); n; n = n->next()) {
        TMEField* f = fieldAt(n);
        // The element just assigned is included in this scan, since its set was stored above.
        if (!f || n->firstChild() || !isTextType(f->DataType()) || f->ValueSource().VSCharset.isEmpty())
            continue;
        if (f->ValueSource().VSCharset == defaultSet)
            f->ValueSource().VSCharset.clear();
        else
            inUseSets.insert(f->ValueSource().VSCharset);
    }
    // The loop starts at 1, so the default is kept even if unused. A repetition repeating the
    // default's value is removed as a duplicate.
    for (size_t i = 1; i < collected.size(); ++i) {
        const Collected& c = collected[i];
        if (c.node && (!inUseSets.contains(c.value) || c.value == defaultSet))
            QvProfileTree::deleteNodeAndElements(tree, c.node.get());
    }
    return true;
}

}  // namespace QvCharsetAssignment
