/*
 * Builds a value set: a tree of associations, each tied to a profile element and holding value
 * nodes, which may carry nested associations. open copies the profile into a clone linked to its
 * elements, indexes the repository, copies the stored value relations into a working tree and
 * points the generation options at that tree. close drops those links, optionally copies the work
 * back, and restores the stored tree in the options. Between the two calls, associations are added
 * from clone leaves, nested or unnested, filled with values, deleted, saved or loaded, and
 * relinkElement keeps each element pointing at its first association.
 */
#include "messaging/sending/QvValueSetBuilder.h"

#include "engine/generation/MessageValues.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/library/THL7Table.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"

#include <QFile>

#include <vector>

namespace {

// Image indexes for association nodes and for value nodes in the value-set tree.
constexpr int kAssociationImage = 4;
constexpr int kValueImage = 3;
// Text of two double quotes, offered as a local value beside the no-value text.
const QString kNullValue = QStringLiteral("\"\"");
// The coding-system table: its components keep their own lines.
const QString kCodingSystemTable = QStringLiteral("0396");

// Appends a copy of source and its subtree (texts, data, images) below parent in target.
void copyBranch(const QvTreeNode* source, QvTree& target, QvTreeNode* parent) {
    QvTreeNode* copy = target.addChild(parent, source->text(), source->data());
    copy->setImageIndex(source->imageIndex());
    copy->setSelectedIndex(source->selectedIndex());
    copy->setStateIndex(source->stateIndex());
    // Children are copied depth-first in sibling order, so the copy keeps the source's shape.
    for (const QvTreeNode* c = source->firstChild(); c; c = c->nextSibling())
        copyBranch(c, target, copy);
}

void copyTree(const QvTree& source, QvTree& target) {
    // The target is cleared first, so the copy replaces its contents instead of appending to them.
    target.beginUpdate();
    target.clear();
    for (int i = 0; i < source.topLevelCount(); ++i)
        copyBranch(source.topLevel(i), target, nullptr);
    target.endUpdate();
}

// The nodes with exactly the text at the level, in tree order.
std::vector<QvTreeNode*> nodesAtLevel(const QvTree& tree, const QString& text, int level) {
    std::vector<QvTreeNode*> found;
    // Every node in the tree is checked, so matches in all branches at that depth are returned;
    // level 0 is the top level.
    tree.forEach([&](QvTreeNode* n) {
        if (n->level() == level && n->text() == text)
            found.push_back(n);
    });
    return found;
}

bool hasValue(const QvTreeNode* association, const QString& value) {
    for (const QvTreeNode* v = association->firstChild(); v; v = v->nextSibling())
        if (v->text() == value)
            return true;
    return false;
}

// A new association below value for the element of source, with the no-value text as its value,
// under which source's own nested associations are copied the same way.
void copyNestedStructure(QvTree& tree, const QvTreeNode* source, QvTreeNode* value) {
    // The new association copies the text, element link and state of source, but not its values.
    // It gets only the no-value entry, and only nesting under source's first value is reproduced
    // below it.
    QvTreeNode* association = tree.addChild(value, source->text(), source->data());
    association->setImageIndex(kAssociationImage);
    association->setStateIndex(source->stateIndex());
    QvTreeNode* noValue = tree.addChild(association, kValueSetNoValue);
    noValue->setImageIndex(kValueImage);
    if (const QvTreeNode* first = source->firstChild())
        for (const QvTreeNode* nested = first->firstChild(); nested; nested = nested->nextSibling())
            copyNestedStructure(tree, nested, noValue);
}

bool isCodedElement(const TMsgElement* element) {
    if (!element)
        return false;
    const QString& type = element->DataType();
    // ID and IS types count as coded unless the name contains "coding system" in any case. For
    // example, an ID element named "Coding System" is not coded.
    return (type == u"ID" || type == u"IS") && !element->Name().contains(QStringLiteral("coding system"), Qt::CaseInsensitive);
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened raises QvIoError with the path and the reason, before any tree
    // is touched.
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(QStringLiteral("Unable to read ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

}  // namespace

QvValueSetBuilder::QvValueSetBuilder(const Context& context) : context_(context) {}

// Destruction closes without keeping, so an open builder drops its edits but still restores the
// element links and the options.
QvValueSetBuilder::~QvValueSetBuilder() { close(false); }

void QvValueSetBuilder::open() {
    copyTree(*context_.profileTree, clone_);
    // Clone nodes share their element data with the profile, so each element is pointed at its
    // clone node.
    clone_.forEach([](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node))
            e->SetCloneNode(node);
    });
    IndexValueTree(*context_.repository, repositoryIndex_);
    copyTree(*context_.valueRelations, valueSet_);
    // Links to the profile are made through the first node only, and only when the copied set has
    // nodes.
    if (!valueSet_.isEmpty())
        LinkTreeToProfile(*context_.profileTree, valueSet_.first());
    setImages();
    // Until close, the options refer to the working set rather than the stored relations.
    context_.options->ValueSetTree = &valueSet_;
    open_ = true;
}

void QvValueSetBuilder::close(bool keep) {
    // Closing when not open, including a second close, does nothing.
    if (!open_)
        return;
    open_ = false;
    // Association links into the working tree are dropped before it is copied or cleared.
    valueSet_.forEach([](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node); e && isAssociation(node))
            e->SetValueSetNode(nullptr);
    });
    if (keep)
        copyTree(valueSet_, *context_.valueRelations);
    context_.profileTree->forEach([](QvTreeNode* node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (!e)
            return;
        e->SetCloneNode(nullptr);
        // Clone links are dropped, and each element's tree node is set back to its profile node
        // where it points elsewhere.
        if (e->TreeNode() != node)
            e->SetTreeNode(node);
    });
    if (!context_.valueRelations->isEmpty())
        LinkTreeToProfile(*context_.profileTree, context_.valueRelations->first());
    context_.options->ValueSetTree = context_.valueRelations;
    // The working trees are emptied last, once no element refers to them.
    clone_.clear();
    valueSet_.clear();
}

void QvValueSetBuilder::setImages() {
    valueSet_.forEach([](QvTreeNode* node) {
        node->setImageIndex(isAssociation(node) ? kAssociationImage : kValueImage);
    });
}

QvTreeNode* QvValueSetBuilder::associationOf(QvTreeNode* node) {
    // A value node stands for its parent association; any other node is taken to be the
    // association itself.
    return isValue(node) ? node->parent() : node;
}

QString QvValueSetBuilder::associationText(const TMsgElement& element, const QString& nodeText) {
    // For a segment path P and node text T, the result is P, then " -  " (a space, a dash and two
    // spaces), then T.
    return element.GetSegmentPathRep(QStringLiteral(".")) + QStringLiteral(" -  ") + nodeText;
}

QStringList QvValueSetBuilder::initialLocalValues() { return {kValueSetNoValue, kNullValue}; }

QvTreeNode* QvValueSetBuilder::nodeOfElement(const TMsgElement* element) const {
    // Linear search over the whole working tree. The first association in tree order whose element
    // matches wins, and null is returned when none does.
    QvTreeNode* found = nullptr;
    valueSet_.forEach([&](QvTreeNode* node) {
        if (!found && isAssociation(node) && TMsgElement::Of(node) == element)
            found = node;
    });
    return found;
}

// ---- adding an element, nesting ------------------------------------------------------------------

bool QvValueSetBuilder::canDragFromClone(const QvTreeNode* cloneNode) {
    const TMsgElement* e = TMsgElement::Of(cloneNode);
    // Only elements whose kind comes after meSeg in the enum can be dragged; segments cannot.
    return e && e->Kind() > meSeg;
}

bool QvValueSetBuilder::acceptsCloneNode(const QvTreeNode* cloneNode) const {
    const TMsgElement* e = TMsgElement::Of(cloneNode);
    // Only leaves of this builder's clone are accepted, and only when their element has no
    // association anywhere in the set yet.
    return e && cloneNode->tree() == &clone_ && !cloneNode->hasChildren() && !nodeOfElement(e);
}

QvTreeNode* QvValueSetBuilder::addElement(QvTreeNode* cloneNode) {
    if (!acceptsCloneNode(cloneNode))
        return nullptr;
    TMsgElement* e = TMsgElement::Of(cloneNode);
    QvTreeNode* association = valueSet_.addChild(nullptr, associationText(*e, cloneNode->text()), e);
    association->setImageIndex(kAssociationImage);
    if (IsInRepeatedBranch(*e))
        association->setStateIndex(association->text().contains(u'(') ? 1 : 2);
    // A new association starts with the single no-value entry.
    valueSet_.addChild(association, kValueSetNoValue)->setImageIndex(kValueImage);
    e->SetValueSetNode(association);
    e->SetCloneNode(cloneNode);
    ResetTreeExpansion(valueSet_);
    return association;
}

bool QvValueSetBuilder::acceptsMove(const QvTreeNode* dragged, const QvTreeNode* target) {
    if (!isAssociation(dragged))
        return false;
    // With no target, the move means unnesting, which is allowed only for a nested association
    // (level above 0).
    if (!target)
        return dragged->level() > 0;
    // A target inside the dragged association would go with it.
    return dragged->level() == 0 && isAssociation(target) && target->hasChildren() && target->tree() == dragged->tree() &&
           !target->isDescendantOf(dragged);
}

bool QvValueSetBuilder::moveAssociation(QvTreeNode* dragged, QvTreeNode* target) {
    if (!acceptsMove(dragged, target))
        return false;
    if (target)
        nest(dragged, target);
    else
        unnest(dragged);
    return true;
}

void QvValueSetBuilder::nest(QvTreeNode* dragged, QvTreeNode* target) {
    TMsgElement* element = TMsgElement::Of(dragged);
    const QString text = dragged->text();
    const int state = dragged->stateIndex();
    valueSet_.beginUpdate();
    // Every association with the target's text at the target's level is nested into, not only the
    // target. A copy of the dragged association is added under each of their values. Example: a
    // target with values A and B, plus a twin with the same text holding C, receives three copies.
    for (QvTreeNode* association : nodesAtLevel(valueSet_, target->text(), target->level())) {
        for (QvTreeNode* value = association->firstChild(); value; value = value->nextSibling()) {
            QvTreeNode* copy = valueSet_.addChild(value, text, element);
            copy->setImageIndex(kAssociationImage);
            copy->setStateIndex(state);
            valueSet_.addChild(copy, kValueSetNoValue)->setImageIndex(kValueImage);
        }
    }
    // The original top-level association goes, and the element is relinked to the first remaining
    // copy in tree order.
    valueSet_.remove(dragged);
    relinkElement(element);
    valueSet_.endUpdate();
}

void QvValueSetBuilder::unnest(QvTreeNode* nested) {
    TMsgElement* element = TMsgElement::Of(nested);
    // All nodes that share the nested node's text and level are gathered. The first in tree order
    // is kept and moved to the top level; the rest are removed with their values.
    const std::vector<QvTreeNode*> all = nodesAtLevel(valueSet_, nested->text(), nested->level());
    valueSet_.beginUpdate();
    QvTreeNode* kept = all.front();
    for (size_t i = 1; i < all.size(); ++i)
        valueSet_.remove(all[i]);
    valueSet_.move(kept, nullptr, QvAttach::AddChild);
    relinkElement(element);
    valueSet_.endUpdate();
}

void QvValueSetBuilder::relinkElement(TMsgElement* element) {
    if (!element)
        return;
    QvTreeNode* node = nodeOfElement(element);
    element->SetValueSetNode(node);
    // An element left without any association also loses its clone link.
    if (!node)
        element->SetCloneNode(nullptr);
}

// ---- values ---------------------------------------------------------------------------------------

QString QvValueSetBuilder::valueOfLine(const QString& line, Source source, const TMsgElement* element) {
    // A line reads "left=right". Table lines of coded elements yield the right side; every other
    // case yields the left side. Example: "M=Male" gives "Male" for a coded table element and "M"
    // otherwise; a line without "=" has an empty right side.
    const QStringList sides = line.split(u'=');
    if (source == Source::Table && isCodedElement(element))
        return sides.value(1);
    return sides.value(0);
}

void QvValueSetBuilder::assignValues(QvTreeNode* association, const QStringList& lines, Source source) {
    // Nothing happens unless the node is an association in this builder's working tree.
    if (!isAssociation(association) || association->tree() != &valueSet_)
        return;
    const TMsgElement* element = TMsgElement::Of(association);
    QStringList before;
    // Only texts present before the call are skipped as duplicates.
    for (const QvTreeNode* v = association->firstChild(); v; v = v->nextSibling())
        before << v->text();
    valueSet_.beginUpdate();
    for (const QString& line : lines) {
        const QString text = valueOfLine(line, source, element);
        if (before.contains(text))
            continue;
        // Each new value copies the nesting found under the current first value, so all values of
        // an association carry the same nested associations.
        QvTreeNode* first = association->firstChild();
        QvTreeNode* value = valueSet_.addChild(association, text);
        value->setImageIndex(kValueImage);
        if (first)
            for (const QvTreeNode* nested = first->firstChild(); nested; nested = nested->nextSibling())
                copyNestedStructure(valueSet_, nested, value);
        // The no-value placeholder is dropped once one real value joins it. Example: [no-value]
        // plus "A" makes two children, so [A] remains; later values leave the first child alone.
        if (first && first->text() == kValueSetNoValue && association->childCount() == 2)
            valueSet_.remove(first);
    }
    valueSet_.endUpdate();
}

QStringList QvValueSetBuilder::tableLines(const TMsgElement& element) const {
    std::unique_ptr<THL7Table> table = GetElementTable(element, context_.tables);
    if (!table)
        return {};
    const QvTreeNode* node = element.TreeNode();
    const int index = node ? node->index() : -1;
    // Elements at child position 2 or 4 get only the table's coding-system name, unless their own
    // table is the coding-system table, whose lines are used in full.
    if ((index == 2 || index == 4) && element.Table() != kCodingSystemTable)
        return {table->GetCodingSystemName()};
    return table->ElementLines();
}

QStringList QvValueSetBuilder::repositoryValues(const TMsgElement& element) const {
    QStringList values;
    // The element's name is looked up in the repository index, and the children of the found node
    // are the values. An unknown name gives an empty list.
    if (const QvTreeNode* key = repositoryIndex_.Find(element.Name()))
        for (const QvTreeNode* v = key->firstChild(); v; v = v->nextSibling())
            values << v->text();
    return values;
}

QString QvValueSetBuilder::fieldName(const TMsgElement& element) {
    // Walks up from the element itself to the first field-kind ancestor; returns empty when there
    // is none.
    for (const TMsgElement* e = &element; e; e = e->TreeParent())
        if (e->Kind() == meFld)
            return e->Name();
    return {};
}

void QvValueSetBuilder::addLocalValue(QStringList& lines, QList<int>& selectedRows, const QString& text,
                                      QvTreeNode* selected) {
    // An empty text, or one already in the list, is not added.
    if (!text.isEmpty() && !lines.contains(text))
        lines << text;
    QvTreeNode* association = associationOf(selected);
    // When there is an association, the last line's row is always chosen. Example: lines
    // [no-value, two quotes] with rows {0} and text "X" give rows {0,2} and assign no-value and
    // "X".
    if (association && !lines.isEmpty() && !selectedRows.contains(int(lines.size()) - 1))
        selectedRows << int(lines.size()) - 1;
    if (association && !selectedRows.isEmpty()) {
        QStringList chosen;
        for (int row = 0; row < lines.size(); ++row)
            if (selectedRows.contains(row))
                chosen << lines.at(row);
        assignValues(association, chosen, Source::Local);
    }
    // A trailing empty line is removed after assignment, and the rows are cleared so the next call
    // starts with no selection.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    selectedRows.clear();
}

// ---- editing and deleting --------------------------------------------------------------------------

bool QvValueSetBuilder::leaveValue(QvTreeNode* value) {
    // Only an emptied value node is handled. As the last value it takes the no-value text and
    // stays; otherwise it is removed. Returns true only on removal.
    if (!isValue(value) || !value->text().isEmpty())
        return false;
    if (value->parent()->childCount() == 1) {
        value->setText(kValueSetNoValue);
        return false;
    }
    valueSet_.remove(value);
    return true;
}

bool QvValueSetBuilder::deleteNode(QvTreeNode* node) {
    if (!node)
        return false;
    QvPrompter& prompter = QvPrompter::current();
    if (isValue(node)) {
        // An association always keeps at least one value, so its last value cannot be deleted.
        if (node->parent()->childCount() == 1) {
            prompter.beep();
            prompter.showMessage(QStringLiteral("Can't delete last value node for an element."));
            return false;
        }
        valueSet_.remove(node);
        return true;
    }
    prompter.beep();
    if (!prompter.askYesNo(QStringLiteral("All ") + node->text() + QStringLiteral(" nodes in Value Set will be deleted") +
                           QStringLiteral("\r") + QStringLiteral("\t\t") + QStringLiteral("Continue?")))
        return false;
    TMsgElement* element = TMsgElement::Of(node);
    valueSet_.beginUpdate();
    // Every node with the same text at the same level goes, and the node itself goes last; nesting
    // creates such same-text copies.
    removeAllWithText(node->text(), node->level(), node);
    valueSet_.remove(node);
    relinkElement(element);
    valueSet_.endUpdate();
    return true;
}

void QvValueSetBuilder::removeAllWithText(const QString& text, int level, QvTreeNode* keep) {
    for (QvTreeNode* n : nodesAtLevel(valueSet_, text, level))
        if (n != keep)
            valueSet_.remove(n);
}

// ---- file commands ---------------------------------------------------------------------------------

void QvValueSetBuilder::saveToProfile() { copyTree(valueSet_, *context_.valueRelations); }

void QvValueSetBuilder::saveToFile(const QString& path) const { QvFiles::writeFileAtomically(path, valueSet_.saveOutline()); }

bool QvValueSetBuilder::clearForExternalFile() {
    // An empty set is cleared without asking.
    if (!valueSet_.isEmpty() && !QvPrompter::current().askYesNo(QStringLiteral("Current changes will be lost.  Continue?")))
        return false;
    valueSet_.clear();
    return true;
}

void QvValueSetBuilder::loadFile(const QString& path) {
    // readWholeFile throws before the tree is replaced, so a failed read leaves the current set in
    // place.
    valueSet_.loadOutline(readWholeFile(path));
    if (!valueSet_.isEmpty())
        LinkTreeToProfile(*context_.profileTree, valueSet_.first());
    setImages();
}

void QvValueSetBuilder::loadRepository(const QString& path) {
    // Repository lookups now use the opened file until the next open indexes the context's
    // repository again.
    openedRepository_.loadOutline(readWholeFile(path));
    IndexValueTree(openedRepository_, repositoryIndex_);
}

bool QvValueSetBuilder::clearValueSet() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    if (!prompter.askYesNo(QStringLiteral("This will erase the current valueset. Continue?")))
        return false;
    valueSet_.clear();
    // Clearing also turns the use-value-sets bit off; switchValueSetsOn turns it back on.
    context_.options->Bits &= quint16(~QvGenerationOptions::UseValueSets);
    // The set is empty now, so every profile element loses both its value-set link and its clone
    // link.
    context_.profileTree->forEach([](QvTreeNode* node) {
        if (TMsgElement* e = TMsgElement::Of(node)) {
            e->SetValueSetNode(nullptr);
            e->SetCloneNode(nullptr);
        }
    });
    return true;
}

void QvValueSetBuilder::switchValueSetsOn() { context_.options->Bits |= QvGenerationOptions::UseValueSets; }
