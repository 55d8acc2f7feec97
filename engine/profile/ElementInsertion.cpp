/*
 * Inserts new elements into a profile tree: a segment built from the segment libraries, a field
 * expanded from a data type library, a group wrapped around a run of segments, a field rebuilt
 * with another data type, and replicated or cloned elements. Each insertion builds its subtree in
 * a QvScratchTree and copies it in front of a position node. When there is no following sibling, a
 * QvPlaceholder supplies one and is deleted again. The scratch tree is then handed over, so the
 * copied elements are not freed twice. The tree is then normalised and its links recounted from
 * the first element.
 */
#include "engine/profile/ElementInsertion.h"

#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMEField.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <memory>

namespace {

const QString kDummySegment = QStringLiteral("Dummy Segment");
const QString kDummyField = QStringLiteral("Dummy Field");
const QString kMnemonicCharacters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

void refuse(const QString& text) {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(text);
}

bool isGroupOrSegment(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && (e->Kind() == meGrp || e->Kind() == meSeg);
}

// The last of the repetition nodes that directly follow node (node itself when none follow).
QvTreeNode* lastRepetition(QvTreeNode* node) {
    // Example: for A, A(rep), A(rep), B, starting at A the walk stops before B and returns the
    // second repetition. A sibling without an element also ends the walk.
    while (node->nextSibling()) {
        const TMsgElement* next = TMsgElement::Of(node->nextSibling());
        if (!next || !next->IsRep())
            break;
        node = node->nextSibling();
    }
    return node;
}

// A placeholder node at the end of a sibling list, removed with its element whatever happens.
class QvPlaceholder {
public:
    QvPlaceholder(QvTree& tree, const QString& name) : tree_(tree), name_(name) {}
    // Runs on every return path of the inserting functions, so an early return still deletes the
    // placeholder node and its element.
    ~QvPlaceholder() { remove(); }
    QvPlaceholder(const QvPlaceholder&) = delete;
    QvPlaceholder& operator=(const QvPlaceholder&) = delete;

    QvTreeNode* addSibling(QvTreeNode* of) { return bind(tree_.add(of, name_, make())); }
    QvTreeNode* addChild(QvTreeNode* parent) { return bind(tree_.addChild(parent, name_, make())); }
    void remove() {
        if (QvTreeNode* node = node_.get())
            QvProfileTree::deleteNodeAndElements(tree_, node);
        // Resetting after deletion makes a second remove(), such as the one from the destructor,
        // do nothing.
        node_.reset();
    }

private:
    TMEField* make() {
        auto* e = new TMEField;
        e->SetName(name_);
        return e;
    }
    QvTreeNode* bind(QvTreeNode* node) {
        node_ = QvNodeRef(node);
        return node;
    }

    QvTree& tree_;
    QString name_;
    QvNodeRef node_;
};

// A scratch tree that frees the elements it still holds, unless they were handed over.
class QvScratchTree {
public:
    // While it owns data, clearing the tree frees the elements, so a failed insertion leaves
    // nothing allocated.
    QvScratchTree() { tree.setOwnsData(true); }
    ~QvScratchTree() { tree.clear(); }
    // The elements now belong to the nodes of another tree.
    void handOver() {
        tree.setOwnsData(false);
        // Clearing with ownership off drops only the scratch nodes and leaves the copied-over
        // elements alive.
        tree.clear();
    }
    QvTree tree;
};

// The segment built from the library entry "NTE_1" becomes NTE, its node text keeping the
// brackets in front.
void nameBeforeSuffix(QvTreeNode* built, const QString& mnemonic) {
    TMsgElement* segment = TMsgElement::Of(built);
    if (!segment || !mnemonic.contains(u'_'))
        return;
    // Only the piece before the first underscore counts: "pv2_x" gives "PV2".
    const QString name = mnemonic.section(u'_', 0, 0).toUpper();
    segment->SetName(name);
    const QString text = built->text();
    // Example: with text "[NTE_1" and mnemonic "NTE_1", left(1) keeps "[" and the text becomes
    // "[NTE". Text that does not end with the mnemonic is left alone.
    if (text.endsWith(mnemonic, Qt::CaseInsensitive))
        built->setText(text.left(text.size() - mnemonic.size()) + name);
}

}  // namespace

// ---- segments ---------------------------------------------------------------------------------

bool CheckReferenceNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    if (!node) {
        refuse(QStringLiteral("Select a reference node for insertion in the Message Tree\rOn the main form"));
        return false;
    }
    if (!isGroupOrSegment(node)) {
        refuse(QStringLiteral(
            "Reference node must be a Segment or Seg Group\rSelect a principal Segment node in the message tree."));
        return false;
    }
    if (e->IsRep()) {
        refuse(QStringLiteral("Reference node cannot be a seg repetition\rSelect a principal segment node."));
        return false;
    }
    return true;
}

// Example: 'a' at caret 0 gives 'A'. '1' at caret 0 is refused with a null QChar. '1' at caret 2
// passes. '-' is refused at any position.
QChar QvInsertion::checkSegmentMnemonicKey(QChar key, int caretPosition) {
    if (key == u'\b')
        return key;
    if (!kMnemonicCharacters.contains(key)) {
        refuse(QStringLiteral("Segment mnemonic must be comnposed of alpha and numeric characters only"));
        return {};
    }
    if (caretPosition == 0 && key.isDigit()) {
        refuse(QStringLiteral("First character of segment mnemonic must be alpha"));
        return {};
    }
    return key.toUpper();
}

QvSegmentInserted InsertSegment(const QvSegmentInsertion& insertion) {
    QvSegmentInserted result;
    if (!insertion.tree || !insertion.reference)
        return result;
    QvTree& tree = *insertion.tree;
    QvTreeNode* reference = insertion.reference;
    // Brackets nest with braces outside: optional and repeatable give "{[" + "PV2" + "]}",
    // repeatable alone gives "{PV2}".
    QString opening = insertion.optional ? QStringLiteral("[") : QString();
    QString closing = insertion.optional ? QStringLiteral("]") : QString();
    if (insertion.repeatable) {
        opening.prepend(u'{');
        closing.append(u'}');
    }

    // A library entry with a suffix ("NTE_1", a repetition kept in the library) is built from its
    // own definition and named by the piece before the "_".
    QvScratchTree scratch;
    // A failed build returns the empty result before the target tree is touched; the scratch
    // destructor frees whatever was built.
    if (!BuildTreeFromStructure(insertion.libraries, opening + insertion.mnemonic + closing, scratch.tree))
        return result;
    QvTreeNode* built = scratch.tree.first();
    if (!built)
        return result;
    nameBeforeSuffix(built, insertion.mnemonic);

    QvPlaceholder placeholder(tree, kDummySegment);
    QvTreeNode* position = reference;
    if (insertion.after) {
        TMsgElement* e = TMsgElement::Of(reference);
        // The copy goes in front of position. After a reference with repetitions, it goes in front
        // of the sibling following the last repetition, so the new segment does not split the
        // reference from its repetitions.
        position = e && HasRepetitionNodes(*e) ? lastRepetition(reference)->nextSibling() : reference->nextSibling();
        if (!position)
            position = placeholder.addSibling(reference);
    }

    // Set on the scratch tree before copying, so every copied element already carries the flag and
    // its recomputed cardinality.
    SetIgnoreCardinalityRulesAll(scratch.tree, insertion.ignoreCardinalityRules);
    // Taken before hand-over. Afterwards the element belongs to the target tree's nodes, so it
    // stays usable for the repetition mark below.
    TMsgElement* segment = TMsgElement::Of(built);
    QvTreeNode* copy = CopySubtreeInto(built, tree, position, false);
    // Must follow the copy. Otherwise the scratch destructor would free elements the target tree
    // now holds.
    scratch.handOver();
    // Removed before normalising so the placeholder never takes part in normalisation, the link
    // count or the structure text.
    placeholder.remove();
    NormaliseProfileTree(tree, false);
    if (TMsgElement* first = TMsgElement::Of(tree.first()))
        RecountTreeLinks(*first);
    // Even a failed copy has normalised the tree above; only the result stays empty.
    if (!copy)
        return result;

    tree.setSelected(copy);
    result.node = copy;
    if (insertion.mainTree) {
        const TMsgElement* previous = TMsgElement::Of(copy->prevSibling());
        // Example: inserting PV2 directly after an existing PV2 marks the new one as that
        // segment's repetition.
        if (segment && previous && previous->Name() == segment->Name())
            segment->SetIsRep(true);
        result.structureText = StructureTextFromTree(tree.first());
    }
    return result;
}

QvSegmentInserted InsertSegmentFromLibrary(QvSegmentInsertion insertion, const QString& libraryLine) {
    // Only the libraries are replaced; the other settings of the by-value copy are used as passed.
    insertion.libraries = QStringList{libraryLine};
    return InsertSegment(insertion);
}

// ---- fields -------------------------------------------------------------------------------------

QvTreeNode* InsertField(const QvFieldInsertion& insertion) {
    QvTreeNode* reference = insertion.reference;
    const TMsgElement* referenceElement = TMsgElement::Of(reference);
    if (!reference)
        return nullptr;
    QvTree& tree = *reference->tree();

    // Held by unique_ptr only until every attribute is set; release then passes it to the owning
    // scratch tree.
    auto field = std::make_unique<TMEField>();
    field->SetCompactProfile(referenceElement && referenceElement->CompactProfile());
    field->SetName(insertion.name);
    field->SetKind(meFld);
    field->SetDataType(insertion.dataType);
    // Without a chosen usage the field falls back to meRequired.
    field->SetOptionality(insertion.usageChosen ? insertion.usage : meRequired);
    field->SetIgnoreCardinalityRules(insertion.ignoreCardinalityRules);
    field->ApplyCardinalityRules();
    field->SetInUse(true);
    field->SetRepeatable(insertion.repeatable);
    field->SetQuantity(insertion.quantity);
    field->SetQuantityMin(insertion.quantityMin);
    field->SetLength(insertion.length);
    field->SetTable(insertion.table);
    field->SetReference(insertion.reference_);

    QvScratchTree scratch;
    TMEField* made = field.release();
    QvTreeNode* root = scratch.tree.addChild(nullptr, insertion.name, made);
    // The element points back at its scratch node, as the scratch root of the data type expansion.
    made->SetTreeNode(root);
    // Expands the data type's components as children of root, all still inside the scratch tree.
    LoadDataTypeComponents(insertion.datatypeFile, insertion.dataType, scratch.tree, nullptr, root);

    QvPlaceholder placeholder(tree, kDummyField);
    const bool intoSegment = referenceElement && referenceElement->Kind() == meSeg;
    QvTreeNode* position = reference;
    if (insertion.after) {
        // After a segment the field goes in front of the segment's first child, so it becomes the
        // first field. After a field it goes in front of the next sibling. Without "after" it goes
        // in front of the reference itself.
        position = intoSegment ? reference->firstChild() : reference->nextSibling();
        if (!position)
            position = intoSegment ? placeholder.addChild(reference) : placeholder.addSibling(reference);
    }

    QvTreeNode* copy = CopySubtreeInto(root, tree, position, false);
    scratch.handOver();
    placeholder.remove();
    // ChangeElementDataType sets this and normalises itself once the old node is gone.
    if (!insertion.noRenormalise) {
        NormaliseProfileTree(tree, false);
        if (TMsgElement* first = TMsgElement::Of(tree.first()))
            RecountTreeLinks(*first);
    }
    return copy;
}

QvTreeNode* QvInsertion::addField(QvFieldInsertion insertion, QString* focus) {
    // Returns nullptr so each refusal can be returned directly as the function's result.
    const auto refuseTo = [focus](const QString& text, const char* editor, bool withBeep) {
        if (withBeep)
            QvPrompter::current().beep();
        QvPrompter::current().showMessage(text);
        if (focus)
            *focus = QString::fromLatin1(editor);
        return nullptr;
    };
    // Cleared first, so a successful insertion or an unfocused refusal leaves it empty.
    if (focus)
        focus->clear();
    if (insertion.name.isEmpty())
        return refuseTo(QStringLiteral("Enter a Field Name to add"), "ebFld", false);
    if (insertion.dataType.isEmpty())
        return refuseTo(QStringLiteral("Select a data type for the field to be added"), "cbDT", false);
    if (!insertion.usageChosen)
        return refuseTo(QStringLiteral("Valid Usage required"), "cbOT", true);
    if (!insertion.reference)
        return refuseTo(QStringLiteral("Select a reference node for insertion in the\rMessage Tree on the main form"),
                        "", false);
    const TMsgElement* reference = TMsgElement::Of(insertion.reference);
    if (reference && reference->IsRep())
        return refuseTo(QStringLiteral("Can't use a repetition as a reference node.\rSelect principal field."), "",
                        false);
    // The new field must follow the reference's repetitions, not split them from their principal.
    if (insertion.after)
        insertion.reference = lastRepetition(insertion.reference);
    return InsertField(insertion);
}

bool DataTypeHasSubComponents(const QString& datatypeFile, const QString& dataType) {
    QvScratchTree scratch;
    // Expanded without a root, so the type's components sit at level 0. Any node deeper than that
    // is a component's own component.
    LoadDataTypeComponents(datatypeFile, dataType, scratch.tree, nullptr, nullptr);
    for (QvTreeNode* node = scratch.tree.first(); node; node = node->next())
        if (node->level() > 0)
            return true;
    return false;
}

// ---- groups -------------------------------------------------------------------------------------

QvGroupInserted QvInsertion::addGroup(const QvGroupInsertion& insertion) {
    QvGroupInserted result;
    // Records why the group was refused in the shared result and returns a copy of it.
    const auto refusal = [&result](QvGroupRefusal why, const char* text) {
        refuse(QString::fromUtf8(text));
        result.refusal = why;
        return result;
    };
    QvTreeNode* first = insertion.first;
    QvTreeNode* last = insertion.last;
    if (!first || !last || !insertion.tree)
        return refusal(QvGroupRefusal::Empty, "Select both a starting and an ending segment for the group");
    if (first == last)
        return refusal(QvGroupRefusal::SameNode, "A segment group must contain at least 2 segments");
    // Example: first at level 1, last at level 2 passes. First at level 2, last at level 1 is
    // refused.
    if (last->level() < first->level())
        return refusal(QvGroupRefusal::HigherLevel,
                       "Invalid grouping: cannot enclose a seg at a higher level within a group at a lower level");
    if (!isGroupOrSegment(first) || !isGroupOrSegment(last))
        return refusal(QvGroupRefusal::NotSegments, "Starting and ending group nodes must be segments or seg groups.");
    if (!insertion.optional && !insertion.repeatable)
        return refusal(QvGroupRefusal::NeitherKind, "A segment group must be otional, repeatable or both");

    // Dereferencing is covered by the isGroupOrSegment check above, which needs an element.
    TMsgElement& lastElement = *TMsgElement::Of(last);
    if (lastElement.IsRep() || HasRepetitionNodes(lastElement))
        last = lastRepetition(last);
    QvTree& tree = *insertion.tree;
    result.group =
        WrapInGroup(tree, first, last, insertion.consolidate, insertion.optional, insertion.repeatable);
    if (!result.group) {
        result.refusal = QvGroupRefusal::NotWrapped;
        return result;
    }
    // The group is read back through a QvNodeRef after NormaliseProfileTree, which can rebuild the
    // tree, rather than kept as the raw pointer.
    const QvNodeRef group(result.group);
    NormaliseProfileTree(tree, insertion.consolidate);
    result.group = group.get();
    result.structureText = StructureTextFromTree(tree.first());
    return result;
}

// ---- replacing and replicating fields -----------------------------------------------------------

namespace {

// Each descendant of target below the kind of its parent.
void lowerKinds(QvTreeNode* parent) {
    const TMsgElement* p = TMsgElement::Of(parent);
    for (QvTreeNode* child = parent->firstChild(); child; child = child->nextSibling()) {
        // Only parents below meSub pass a kind on, and the child gets the next kind. Example: a
        // component's children become subcomponents, while children of a subcomponent keep their
        // kind.
        if (TMsgElement* c = TMsgElement::Of(child); c && p && p->Kind() < meSub)
            c->SetKind(TMEType(p->Kind() + 1));
        lowerKinds(child);
    }
}

// Pairs the descendants of two subtrees by position: first children with first children, next
// siblings with next siblings.
void assignDescendants(QvTreeNode* target, QvTreeNode* source) {
    QvTreeNode* t = target->firstChild();
    QvTreeNode* s = source->firstChild();
    // Stops when either child list runs out; further children of the longer list are left as they
    // are.
    for (; t && s; t = t->nextSibling(), s = s->nextSibling()) {
        TMsgElement* te = TMsgElement::Of(t);
        const TMsgElement* se = TMsgElement::Of(s);
        if (te && se) {
            te->Assign(*se);
            // Restores the element's link to its own node after Assign copied attributes from the
            // source.
            te->SetTreeNode(t);
        }
        assignDescendants(t, s);
    }
}

void finishEdit(QvTree& tree, QvTreeNode* node, bool consolidate) {
    // The node is tracked across normalisation, which can restructure the tree, and the tracked
    // node is what gets recounted and selected.
    const QvNodeRef kept(node);
    NormaliseProfileTree(tree, consolidate);
    if (TMsgElement* e = TMsgElement::Of(kept.get()))
        RecountTreeLinks(*e);
    tree.setSelected(kept.get());
}

}  // namespace

QvTreeNode* ChangeElementDataType(QvTreeNode* node, const QString& dataType, QvFieldInsertion values, bool inUse,
                                  bool consolidate) {
    TMsgElement* old = TMsgElement::Of(node);
    if (!old)
        return nullptr;
    QvTree& tree = *node->tree();
    // The data link would be removed here; data links are not kept yet.
    values.reference = node;
    // The new field goes in front of the old node with the same name. The old node is deleted
    // below, so the new one takes its exact place.
    values.after = false;
    values.name = old->Name();
    values.dataType = dataType;
    values.noRenormalise = true;
    QvTreeNode* made = InsertField(values);
    if (!made)
        return nullptr;
    TMsgElement& e = *TMsgElement::Of(made);
    // InsertField always makes an meFld; a component or subcomponent regains its kind here.
    e.SetKind(old->Kind());
    if (made->hasChildren() && (e.Kind() == meComp || e.Kind() == meSub))
        lowerKinds(made);
    auto* newField = dynamic_cast<TMEField*>(&e);
    auto* oldField = dynamic_cast<TMEField*>(old);
    // Only a leaf replacing a leaf keeps the example value; a structured old or new field loses
    // it.
    if (!made->hasChildren() && !node->hasChildren() && newField && oldField)
        newField->ValueSource().SetVSExample(oldField->ValueSource().VSExample());
    e.SetInUse(inUse);
    // Only a paired element compares again: an unpaired one would record every key as "(np)".
    if (old->ComparisonNode())
        e.SetComparisonNode(old->ComparisonNode());
    e.SetCapTreeNode(old->CapTreeNode());
    if (old->CompactCopy()) {
        auto copy = std::make_unique<TMEField>();
        copy->Assign(*old->CompactCopy());
        e.SetCompactCopy(std::move(copy));
    }
    e.SetUsageNote(old->UsageNote());
    e.SetReviewNote(old->ReviewNote());
    e.SetHL7Usage(old->HL7Usage());
    e.SetPredicate(old->Predicate());
    e.SetReference(old->Reference());
    // Deleted only after every attribute above has been read from old.
    QvProfileTree::deleteNodeAndElements(tree, node);
    finishEdit(tree, made, consolidate);
    return made;
}

QvTreeNode* QvInsertion::changeDataType(const QvDataTypeChange& change, QString* focus) {
    QvPrompter& prompter = QvPrompter::current();
    const TMsgElement* e = TMsgElement::Of(change.node);
    if (focus)
        focus->clear();
    if (!e)
        return nullptr;
    // Below field level the change needs the switch, a confirmation, and a type that adds no
    // sub-subcomponents.
    if (e->Kind() != meFld) {
        prompter.beep();
        if (!change.allowComponentChange) {
            refuse(QStringLiteral("Can only change datatype at field level"));
            return nullptr;
        }
        if (!prompter.askYesNo(QStringLiteral("This action may create a non standard data type. Proceed anyway?")))
            return nullptr;
        // A composite type on a subcomponent, or any type whose components have their own, would
        // nest one level too deep.
        if ((change.composite && e->Kind() == meSub) ||
            DataTypeHasSubComponents(change.values.datatypeFile, change.dataType)) {
            refuse(QStringLiteral("Change dissallowed, would introduce sub-sub components to structure"));
            return nullptr;
        }
    }
    // Applies to fields as well as components.
    if (change.compactProfile) {
        refuse(QStringLiteral("Field data types not allowed to vary from library for Compact profiles"));
        return nullptr;
    }
    if (!change.values.usageChosen) {
        refuse(QStringLiteral("Valid Usage required"));
        if (focus)
            *focus = QStringLiteral("cbOT");
        return nullptr;
    }
    if (!prompter.askYesNo(QStringLiteral("Any data linkages to this field or its components will be\rlost in this "
                                          "operation.\r\r                 Continue?")))
        return nullptr;

    // Every target is collected first. Each change deletes its node and renormalises, so walking
    // siblings during the changes would follow freed nodes.
    std::vector<QvNodeRef> nodes{QvNodeRef(change.node)};
    for (QvTreeNode* n = change.node->nextSibling(); n && TMsgElement::Of(n) && TMsgElement::Of(n)->IsRep(); n = n->nextSibling())
        nodes.emplace_back(n);
    QvTreeNode* first = nullptr;
    for (const QvNodeRef& ref : nodes) {
        // A reference lost during an earlier change is skipped.
        QvTreeNode* made = ref.get() ? ChangeElementDataType(ref.get(), change.dataType, change.values,
                                                             change.inUse, change.consolidate)
                                     : nullptr;
        if (!made)
            continue;
        // Example: a field with two repetitions gives three new nodes; the first becomes principal
        // and the next two repetitions.
        TMsgElement::Of(made)->SetIsRep(first != nullptr);
        if (!first)
            first = made;
    }
    if (first)
        first->tree()->setSelected(first);
    return first;
}

QvTreeNode* AddReplicate(QvTreeNode* node, QvFieldInsertion values, bool inUse, bool consolidate) {
    const TMsgElement* original = TMsgElement::Of(node);
    if (!original)
        return nullptr;
    // The data link would be removed here; data links are not kept yet.
    values.reference = node;
    // InsertField places the copy in front of the next sibling, directly after node.
    values.after = true;
    values.name = original->Name();
    values.dataType = original->DataType();
    values.repeatable = false;
    values.quantity = 1;
    // InsertField renormalises here, and finishEdit below normalises once more after the
    // descendants are assigned.
    values.noRenormalise = false;
    QvTreeNode* made = InsertField(values);
    if (!made)
        return nullptr;
    TMsgElement& e = *TMsgElement::Of(made);
    e.SetInUse(inUse);
    e.SetQuantityMin(1);
    e.SetIsRep(true);
    e.SetUsageNote(QString());
    e.SetHL7Usage(QString());
    e.SetPredicate(QString());
    // Paired by position, so each new component takes the attributes of the original's component
    // at the same place.
    assignDescendants(made, node);
    finishEdit(*made->tree(), made, consolidate);
    return made;
}

QvTreeNode* QvInsertion::addRepeat(QvTreeNode* node, const std::function<QvTreeNode*(QvTreeNode*)>& replicateField) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return nullptr;
    if (e->Kind() == meComp || e->Kind() == meSub) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Repetitions are only valid only for Groups, Segs and Fields"));
        return nullptr;
    }
    // A field is replicated by the caller's callback; without one nothing is made.
    if (e->Kind() == meFld)
        return replicateField ? replicateField(node) : nullptr;
    QvTree& tree = *node->tree();
    // Held by QvNodeRef because NormaliseProfileTree can rebuild the nodes.
    const QvNodeRef made(AddRepetitionNode(node));
    NormaliseProfileTree(tree, false);
    if (TMsgElement* rep = TMsgElement::Of(made.get()))
        RecountTreeLinks(*rep);
    HasRepetitionNodes(*e);
    return made.get();
}

QvFieldInsertion QvInsertion::valuesOf(const TMsgElement& e, const QString& datatypeFile, bool ignoreCardinalityRules) {
    // name and dataType are left empty for the caller to fill; usageChosen keeps its default of
    // true.
    QvFieldInsertion values;
    values.usage = e.Optionality();
    values.repeatable = e.Repeatable();
    values.quantity = e.Quantity();
    values.quantityMin = e.QuantityMin();
    values.length = e.StoredLength();
    values.table = e.Table();
    values.reference_ = e.Reference();
    values.datatypeFile = datatypeFile;
    values.ignoreCardinalityRules = ignoreCardinalityRules;
    return values;
}

QvTreeNode* QvInsertion::cloneAfter(QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    // Kinds above meSeg are refused; message, group and segment pass.
    if (!e || e->Kind() > meSeg)
        return nullptr;
    QvTree& tree = *node->tree();
    QvScratchTree scratch;
    // Copied into the scratch tree, so the subtree's elements are new ones owned there until
    // hand-over.
    QvTreeNode* copy = CopySegmentToTree(node, scratch.tree);
    // The copy goes before the next sibling; the last sibling needs a stand-in to go before.
    QvPlaceholder placeholder(tree, QString());
    QvTreeNode* position = node->nextSibling();
    if (!position)
        position = placeholder.addSibling(node);
    QvTreeNode* made = CopySubtreeInto(copy, tree, position, false);
    scratch.handOver();
    placeholder.remove();
    NormaliseProfileTree(tree, false);
    if (TMsgElement* first = TMsgElement::Of(tree.first()))
        RecountTreeLinks(*first);
    return made;
}
