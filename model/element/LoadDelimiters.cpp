/*
 * Resets the current delimiters to their defaults. When the profile tree starts with an MSH, BHS
 * or FHS segment whose first two fields carry example values of the right sizes, it then takes the
 * separators from those examples; in every other case the defaults stay.
 */
#include "model/text/QvDelimiterSet.h"

#include "model/element/TMEField.h"

namespace {

// absoluteIndex counts nodes across the whole tree; a node that is not a field gives an empty
// example, which then fails the size check below.
QString exampleAt(const QvTree& tree, int absoluteIndex) {
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(tree.nodeAt(absoluteIndex)));
    return field ? field->ValueSource().VSExample() : QString();
}

}  // namespace

void LoadDelimitersFromProfile(const QvTree& tree) {
    QvDelimiterSet& d = CurrentDelimiters();
    d = QvDelimiterSet::defaults();
    const QvTreeNode* first = tree.first();
    // An empty tree, or a first node without an element, keeps the defaults just set.
    if (!first || !TMsgElement::Of(first))
        return;
    const QString& text = first->text();
    if (text != u"MSH" && text != u"BHS" && text != u"FHS")
        return;
    const QString f1 = exampleAt(tree, 1), f2 = exampleAt(tree, 2);
    if (f1.size() != 1 || f2.size() != 4)
        return;
    d.fieldSep = f1;
    d.componentSep = f2.at(0);
    d.repetitionSep = f2.at(1);
    d.escapeChar = f2.at(2);
    d.subcomponentSep = f2.at(3);
}
