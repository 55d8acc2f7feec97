// Comparing an element with its partner in a comparison profile's tree.

#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"

namespace {

// Marks a property that is missing on the comparison side.
const QString kNotPresent = QStringLiteral("(np)");

// Drops the key's first character and lowercases the rest, so "fKind" becomes "kind".
QString entryName(const QString& key) { return key.mid(1).toLower(); }

// Stored ordinals shown as the texts an analyst reads.
QString displayValue(const QString& key, const QString& value) {
    // Keys are matched case-insensitively. A value that does not parse as an integer is returned
    // unchanged.
    const auto is = [&key](const char16_t* name) { return key.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
    bool ok = false;
    const int ordinal = value.toInt(&ok);
    if (!ok)
        return value;
    if (is(u"fOptionality"))
        return ordinal >= 0 && ordinal < kMEOptionCount ? QvUsage::code(TMEOption(ordinal)) : value;
    if (is(u"fKind"))
        return ordinal >= 0 && ordinal < kMETypeCount ? QvElement::typeText(TMEType(ordinal)) : value;
    if (is(u"fVSType"))
        return QvValueSource::typeText(TValueSourceType(ordinal));
    if (is(u"fVSDataSetType"))
        return QvValueSource::dataSetTypeText(TVSDSType(ordinal));
    return value;
}

// Joins the texts of the children from index `from` onward with commas.
QString childTexts(const QvTreeNode* node, int from) {
    QStringList texts;
    for (int i = from; i < node->childCount(); ++i)
        texts << node->child(i)->text();
    return texts.join(u',');
}

// The comparison side of the next sibling: a repetition on this side moves on only to a
// repetition on the other side; anything else moves to the next node that is no repetition.
QvTreeNode* nextComparisonNode(QvTreeNode* node, bool siblingIsRep) {
    // If there is no comparison node, the sibling gets none either.
    if (!node)
        return nullptr;
    QvTreeNode* next = node->nextSibling();
    if (siblingIsRep) {
        const TMsgElement* other = TMsgElement::Of(next);
        // When the other side's next sibling is not a repetition, the node stays the same, so
        // every repetition on this side is compared with that one partner.
        return other && other->IsRep() ? next : node;
    }
    // Skips the other side's remaining repetitions so that a non-repeating sibling meets the next
    // non-repeating node.
    while (next && TMsgElement::Of(next) && TMsgElement::Of(next)->IsRep())
        next = next->nextSibling();
    return next;
}

}  // namespace

void TMsgElement::SetComparisonNode(QvTreeNode* node) {
    FComparisonNode = QvNodeRef(node);
    // Compare rebuilds the list, and the differences flag follows from whether that list is empty.
    Compare();
    FDifferences = !FDifferenceList.isEmpty();
}

void TMsgElement::Compare() {
    // The list is cleared first so that comparing again does not pile up old entries.
    FDifferenceList.clear();
    QStringList own;
    GetPropertyList(own);
    QvTreeNode* otherNode = ComparisonNode();
    TMsgElement* other = Of(otherNode);
    // With no partner, every own property is listed as "(np)", before any filtering by the compare
    // list.
    if (!other) {
        for (const QString& line : std::as_const(own))
            FDifferenceList << entryName(GetNamePart(line)) + u'=' + kNotPresent;
        return;
    }
    const QvTreeNode* ownNode = TreeNode();
    const int ownChildren = ownNode ? ownNode->childCount() : 0;
    // Only extra children on the comparison side are reported; fewer children produce no entry.
    if (otherNode->childCount() > ownChildren) {
        if (ownChildren == 0)
            FDifferenceList << QStringLiteral("complexity=comparison element more complex than expected [")
                                   + childTexts(otherNode, 0) + u']';
        else
            FDifferenceList << QStringLiteral("structure=Unexpected additional structure in comparison element [")
                                   + childTexts(otherNode, ownChildren) + u']';
    }
    // The filter applies even to an empty list: then only the structural entries remain.
    const QStringList& keys = CompareList();
    own.removeIf([&keys](const QString& line) { return !keys.contains(GetNamePart(line), Qt::CaseInsensitive); });
    // Components and subcomponents leave their quantity keys out of the comparison.
    if (FKind == meComp || FKind == meSub)
        own.removeIf([](const QString& line) {
            const QString key = GetNamePart(line);
            return key.compare(u"fQuantity", Qt::CaseInsensitive) == 0
                   || key.compare(u"fQuantityMin", Qt::CaseInsensitive) == 0;
        });
    QStringList theirs;
    other->GetPropertyList(theirs);
    const QvText::QvNameValueIndex index(theirs);
    for (const QString& line : std::as_const(own)) {
        const QString key = GetNamePart(line);
        const QString value = index.value(key);
        // Equal values are skipped. This includes a key missing from their list when the own value
        // is also empty; otherwise a missing value is shown as "(np)".
        if (value == GetValuePart(line))
            continue;
        FDifferenceList << entryName(key) + u'=' + (value.isEmpty() ? kNotPresent : displayValue(key, value));
    }
}

// The name must match an entry's name part exactly, and those names are the lowercased entry names
// such as "kind".
bool TMsgElement::GetDifference(const QString& name, QString& text) const {
    for (const QString& entry : FDifferenceList)
        if (GetNamePart(entry) == name) {
            text = GetValuePart(entry);
            return true;
        }
    text.clear();
    return false;
}

void SetComparisonTree(TMsgElement& element, QvTreeNode* node) {
    // A walk along the siblings, recursing only into children, so a long segment list stays flat.
    TMsgElement* current = &element;
    // The root's compare list is handed down by pointer, so the whole tree filters by the same
    // keys.
    const QStringList* keys = &element.CompareList();
    while (current) {
        current->SetComparisonNode(node);
        QvTreeNode* own = current->TreeNode();
        if (!own)
            return;
        if (TMsgElement* child = TMsgElement::Of(own->firstChild())) {
            child->ShareCompareList(keys);
            // A child starts at the partner's first child, or at null when there is no partner.
            SetComparisonTree(*child, node ? node->firstChild() : nullptr);
        }
        TMsgElement* sibling = TMsgElement::Of(own->nextSibling());
        if (!sibling)
            return;
        // The comparison node moves forward before the sibling is handled, so each sibling is
        // paired with the node that comes after its predecessor's partner.
        node = nextComparisonNode(node, sibling->IsRep());
        sibling->ShareCompareList(keys);
        current = sibling;
    }
}
