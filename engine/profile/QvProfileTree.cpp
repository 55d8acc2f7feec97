/*
 * Edits and normalises a profile tree whose nodes carry message elements. NormaliseProfileTree
 * walks every node in pre-order and gives each one an element, a text (brackets for groups and
 * optional or repeating segments), a sequence number, a parent element and a kind taken from its
 * parent; it can then consolidate groups. The editing functions (delete, move, wrap, copy, clone,
 * add a repetition) change the structure, and most of them renormalise afterwards. Repetition
 * nodes directly follow their principal node, and they move and are deleted with it. Node removal
 * frees the elements unless the tree owns them, and frees each shared element only once.
 */
#include "engine/profile/QvProfileTree.h"

#include "engine/profile/EngineHelpers.h"
#include "engine/validation/QvFindingList.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ElementPaths.h"
#include "model/text/QvDelimiterSet.h"
#include "model/element/TMEField.h"
#include "model/element/QvTreeSettings.h"
#include "model/element/TMsgElement.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "platform/QvTree.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Asked by deleteGroup with Yes/No/Cancel: Yes deletes the group with its children, No keeps the
// children in the group's parent, Cancel does nothing.
const QString kAskDeleteGroup =
    QStringLiteral("Delete entire segment group?\r[Respond NO to retain child segments or segment groups]");
// Shown when removing one of a parent's two children would leave a group with a single element.
const QString kOneElementLeft = QStringLiteral(
    "Can't leave seg group with only one element.\rDelete then entire seg group, or the grouping, and delete "
    "individual elements");
const QString kLastField = QStringLiteral("Can't delete last field in segment - delete segment");
const QString kPastPrincipal = QStringLiteral("Can't move repetition beyond principal element");
const QString kPastSequence = QStringLiteral("Can't move repetition beyond replication sequence");
const QString kDelimiterCategory = QStringLiteral("Delimiter in Value");
// The state image index given to repetition nodes; -1 clears it on every other node.
constexpr int kRepetitionStateImage = 3;

// A node without an element is not a repetition.
bool isRepNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->IsRep();
}

// A node without an element counts as a message node, so tests for a group or for segment level
// and below fail for it.
TMEType kindOf(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e ? e->Kind() : meMsg;
}

// Beeps, then shows the text through the calling thread's prompter.
void refuse(const QString& text) {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(text);
}

// The repetition nodes that directly follow node.
std::vector<QvTreeNode*> repetitionsAfter(QvTreeNode* node) {
    // Stops at the first sibling that is not a repetition, so the result is empty when the next
    // sibling is a principal or there is none.
    std::vector<QvTreeNode*> run;
    for (QvTreeNode* n = node->nextSibling(); n && isRepNode(n); n = n->nextSibling())
        run.push_back(n);
    return run;
}

// Moves the nodes, in order, directly after anchor.
void moveRunAfter(QvTree& tree, const std::vector<QvTreeNode*>& run, QvTreeNode* anchor) {
    // Each moved node becomes the anchor for the next, which keeps the run's order: moving a, b
    // after x gives x, a, b.
    for (QvTreeNode* n : run) {
        tree.move(n, anchor, QvAttach::InsertAfter);
        anchor = n;
    }
}

// Picks the letter O over R at the end of a generated group name.
bool isUsageLetterO(TMEOption usage) {
    return usage == meOptional || usage == meConditional || usage == meReqEmpty || usage == meCondEmpty;
}

// A group's node text: its brackets, then its description in parentheses when it has one.
bool isGroupText(const QString& text) {
    // Only the text before the first "(" must be a bracket set; once a "(" is there, the text must
    // end with ")". So "{[(Procedure)" is group text, while "[PID" and "{(abc" are not.
    const qsizetype open = text.indexOf(u'(');
    const QStringView brackets = QStringView(text).left(open < 0 ? text.size() : open);
    const bool bracketsOnly = brackets == u"{" || brackets == u"[" || brackets == u"{[" || brackets == u"[{";
    return bracketsOnly && (open < 0 || text.endsWith(u')'));
}

// The brackets followed by the description, as the structure text opens the group: groups of the
// same brackets (the optional repeating PROCEDURE and INSURANCE groups of a message) are told apart
// in the tree. A node text is one line of the stored outline, so line breaks become blanks.
QString describedGroupText(const QString& brackets, const TMsgElement& e) {
    // For example, brackets "{[" with the description "Insurance" give "{[(Insurance)"; with no
    // description the result is just "{[".
    QString description = e.Description();
    if (description.isEmpty())
        return brackets;
    description.replace(u'\r', u' ').replace(u'\n', u' ');
    return brackets + u'(' + description + u')';
}

// Optional and repeating gives "{[", repeating or required gives "{", and only optional
// non-repeating gives "[".
QString groupText(const TMsgElement& e) {
    const bool optional = e.Optionality() != meRequired;
    if (e.Repeatable() && optional)
        return describedGroupText(QStringLiteral("{["), e);
    if (e.Repeatable() || !optional)
        return describedGroupText(QStringLiteral("{"), e);
    return describedGroupText(QStringLiteral("["), e);
}

// A required, non-repeating segment shows its bare name; for example, an optional repeating PID
// shows "{[PID".
QString segmentText(const TMsgElement& e) {
    const bool optional = e.Optionality() != meRequired;
    if (e.Repeatable() && optional)
        return QStringLiteral("{[") + e.Name();
    if (e.Repeatable())
        return u'{' + e.Name();
    return optional ? u'[' + e.Name() : e.Name();
}

// The walk of NormaliseProfileTree. Groups and segments are numbered within their parent node
// (the top level counting as one parent), which is what the numbering levels of the walk amount to
// in a tree whose groups all have children, and stays right for an empty group.
class QvTreeNormaliser {
public:
    // State for one walk: autoTable_ says whether tables are pushed down to leaves.
    explicit QvTreeNormaliser(bool autoTable) : autoTable_(autoTable) {}
    void visit(QvTreeNode* node);

private:
    void setText(QvTreeNode* node, TMsgElement& e);
    void number(QvTreeNode* node, TMsgElement& e);
    void setParentAndKind(QvTreeNode* node, TMsgElement& e);

    // The last sequence given under each parent node; top-level nodes share the null key.
    std::map<const QvTreeNode*, int> counters_;
    // Numbers the fields of the segment visited last. A segment is visited before its fields in
    // pre-order, and visiting it resets this counter.
    int fieldCounter_ = 0;
    // Counts groups over the whole walk, for generated group names.
    int groupCount_ = 0;
    bool autoTable_;
};

// Text and number follow the kind the element has on arrival; setParentAndKind then settles the
// kind. Because a group's text was just set to brackets, isGroupText keeps that node a group.
void QvTreeNormaliser::visit(QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e) {
        // A node without an element gets a new field element, and its kind is then decided from
        // its parent.
        e = new TMEField;
        node->setData(e);
    }
    setText(node, *e);
    number(node, *e);
    e->SetIsPrimitive(!node->hasChildren());
    setParentAndKind(node, *e);
    e->SetTreeNode(node);
    if (e->Kind() == meGrp) {
        ++groupCount_;
        // For example, the third group visited, unnamed and optional, is named "G3O".
        if (e->Name().isEmpty())
            e->SetName(u'G' + QString::number(groupCount_) + (isUsageLetterO(e->Optionality()) ? u'O' : u'R'));
        node->setExpanded(true);
    }
    // Applies from field level down, to nodes with children whose element names a table.
    if (autoTable_ && e->Kind() >= meFld && !e->IsPrimitive() && !e->Table().isEmpty())
        PropagateTableToLeaf(e->Table(), node);
    // Overrides the state image setText gave a repetition segment, so the image always matches
    // IsRep.
    node->setStateIndex(e->IsRep() ? kRepetitionStateImage : -1);
}

void QvTreeNormaliser::setText(QvTreeNode* node, TMsgElement& e) {
    // A repetition group or segment copies the previous sibling's sequence, so it shares the
    // number of its principal (or of the repetition before it). number() leaves repetitions at
    // these levels alone.
    const TMsgElement* previous = TMsgElement::Of(node->prevSibling());
    switch (e.Kind()) {
    case meFld:
    case meComp:
    case meSub:
        node->setText(e.Name());
        break;
    case meGrp:
        if (e.IsRep()) {
            node->setText(describedGroupText(QStringLiteral("["), e));
            if (previous)
                e.SetSequence(previous->Sequence());
        } else {
            node->setText(groupText(e));
        }
        break;
    case meSeg:
        if (e.IsRep()) {
            // A repetition segment never shows "{": it may be optional, but the repetition itself
            // does not repeat.
            node->setText(e.Optionality() != meRequired ? u'[' + e.Name() : e.Name());
            node->setStateIndex(kRepetitionStateImage);
            if (previous)
                e.SetSequence(previous->Sequence());
        } else {
            node->setText(segmentText(e));
        }
        break;
    default:
        break;  // a message node keeps its text
    }
}

// For example, top-level MSH and PID get 1 and 2. The fields of PID get 1, 2, 3, and a repetition
// field after field 2 gets 2 as well, because the counter is not advanced for it. Components and
// subcomponents are numbered by their position under the parent, starting at 1.
void QvTreeNormaliser::number(QvTreeNode* node, TMsgElement& e) {
    switch (e.Kind()) {
    case meGrp:
    case meSeg:
        if (!e.IsRep())
            e.SetSequence(++counters_[node->parent()]);
        if (e.Kind() == meSeg)
            fieldCounter_ = 0;
        break;
    case meFld:
        if (!e.IsRep()) {
            e.SetSequence(++fieldCounter_);
        } else {
            e.SetSequence(fieldCounter_);
            e.SetIsRep(true);
        }
        break;
    case meComp:
    case meSub:
        e.SetSequence(node->index() + 1);
        break;
    default:
        break;
    }
}

// A root's parent is cleared and its kind left as it is. Every other node takes its parent's
// element: in the pre-order walk the parent was visited first, so it has one.
void QvTreeNormaliser::setParentAndKind(QvTreeNode* node, TMsgElement& e) {
    QvTreeNode* parentNode = node->parent();
    if (!parentNode) {
        e.SetParent(nullptr);  // a root has no parent element, whatever it had before a move
        return;
    }
    TMsgElement* parent = TMsgElement::Of(parentNode);
    e.SetParent(parent);
    e.SetParentKind(quint8(parent->Kind()));
    // Group text wins. Otherwise the kind is one level below the parent's and capped at
    // subcomponent, so a child of a field becomes a component and a child of a subcomponent stays
    // a subcomponent.
    if (isGroupText(node->text()))
        e.SetKind(meGrp);
    else if (parent->Kind() == meMsg)
        e.SetKind(meSeg);  // below a message node come segments, not groups
    else
        e.SetKind(TMEType(std::min(int(parent->Kind()) + 1, int(meSub))));
}

// Merges a group whose only child is a group of another usage: the inner node takes the outer
// node's place and element. Returns the merged node.
QvTreeNode* mergeGroups(QvTree& tree, QvTreeNode* outerNode, QvTreeNode* innerNode) {
    // For example, an optional "[" group whose only child is a required "{" group becomes one "{["
    // group. The inner node moves to the outer node's place and takes the outer element. The outer
    // node's data is cleared before it is removed, so the removal cannot take the outer element
    // with it. The children are then re-pointed at the outer element.
    TMsgElement* outer = TMsgElement::Of(outerNode);
    TMsgElement* inner = TMsgElement::Of(innerNode);
    const QString innerDescription = inner->Description();
    // Our rule: an inner group without a description has nothing to give the merged group.
    const bool takeDescription = !innerDescription.isEmpty() && !IsGeneratedGroup(*inner);
    tree.move(innerNode, outerNode, QvAttach::Insert);
    outerNode->setData(nullptr);
    innerNode->setData(outer);
    tree.remove(outerNode);
    delete inner;
    outer->SetOptionality(meOptional);
    outer->SetRepeatable(true);
    if (takeDescription) {
        outer->SetDescription(innerDescription);
        outer->SetName(innerDescription);
    }
    innerNode->setText(groupText(*outer));
    outer->SetTreeNode(innerNode);
    for (QvTreeNode* child = innerNode->firstChild(); child; child = child->nextSibling())
        if (TMsgElement* c = TMsgElement::Of(child))
            c->SetParent(outer);
    return innerNode;
}

// Deletes node and, unless it is itself a repetition, the repetition nodes that follow it.
void deleteWithRepetitions(QvTree& tree, QvTreeNode* node) {
    // Deleting a principal also deletes its repetitions; deleting a repetition removes only that
    // node.
    std::vector<QvTreeNode*> victims{node};
    if (!isRepNode(node)) {
        const std::vector<QvTreeNode*> run = repetitionsAfter(node);
        victims.insert(victims.end(), run.begin(), run.end());
    }
    for (QvTreeNode* n : victims)
        QvProfileTree::deleteNodeAndElements(tree, n);
}

// An empty group goes without a question. On Yes, a group that is one of two children is refused;
// otherwise it is deleted, and any ancestor groups left empty are deleted up the tree. On No, its
// children move into its parent and only the group node is deleted.
void deleteGroup(QvTree& tree, QvTreeNode* node) {
    QvTreeNode* parent = node->parent();
    if (!node->hasChildren()) {
        QvProfileTree::deleteNodeAndElements(tree, node);
        return;
    }
    const QvPrompter::Answer answer = QvPrompter::current().messageDialog(
        kAskDeleteGroup, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNoCancel);
    if (answer == QvPrompter::Answer::Yes) {
        if (parent && parent->childCount() == 2) {
            refuse(kOneElementLeft);
            return;
        }
        QvProfileTree::deleteNodeAndElements(tree, node);
        while (parent && kindOf(parent) == meGrp && !parent->hasChildren()) {
            QvTreeNode* up = parent->parent();
            QvProfileTree::deleteNodeAndElements(tree, parent);
            parent = up;
        }
    } else if (answer == QvPrompter::Answer::No) {
        while (QvTreeNode* child = node->firstChild())
            tree.move(child, parent, QvAttach::AddChild);
        QvProfileTree::deleteNodeAndElements(tree, node);
    }
}

// Each refusal is checked before anything is deleted: a segment that is one of two children, and a
// segment's last field.
void deleteElement(QvTree& tree, QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    QvTreeNode* parent = node->parent();
    const TMEType kind = e ? e->Kind() : meMsg;
    if (kind == meGrp) {
        deleteGroup(tree, node);
        return;
    }
    if (kind == meSeg && parent && parent->childCount() == 2) {
        refuse(kOneElementLeft);
        return;
    }
    if (kind == meFld && parent && parent->childCount() == 1) {
        refuse(kLastField);
        return;
    }
    TMsgElement* segment = TMsgElement::Of(parent);
    // When the segment has repetition nodes, the field at the same child index is also deleted
    // from each repetition. For example, deleting PID's third child deletes the third child of
    // every PID repetition. The index is taken before the deletion.
    const bool inRepeatedSegment = kind == meFld && segment && HasRepetitionNodes(*segment);
    const int position = node->index();
    deleteWithRepetitions(tree, node);
    if (!inRepeatedSegment)
        return;
    for (QvTreeNode* rep : repetitionsAfter(parent))
        if (QvTreeNode* field = rep->child(position))
            deleteWithRepetitions(tree, field);
}

// A repetition cannot pass a principal that has repetitions. A principal with repetitions carries
// them along: in A, B, B', B'', moving B up gives B, B', B'', A.
void moveUp(QvTree& tree, QvTreeNode* node) {
    QvTreeNode* previous = node->prevSibling();
    if (!previous)
        return;
    TMsgElement* e = TMsgElement::Of(node);
    TMsgElement* before = TMsgElement::Of(previous);
    if (e && e->IsRep() && before && HasRepetitionNodes(*before)) {
        refuse(kPastPrincipal);
        return;
    }
    const std::vector<QvTreeNode*> run = e && HasRepetitionNodes(*e) ? repetitionsAfter(node) : std::vector<QvTreeNode*>{};
    tree.move(node, previous, QvAttach::Insert);
    moveRunAfter(tree, run, node);
}

// A node without repetitions swaps with its next sibling, but a repetition may only pass another
// repetition. A principal with repetitions moves as one run, directly after the node that follows
// the run.
void moveDown(QvTree& tree, QvTreeNode* node) {
    TMsgElement* e = TMsgElement::Of(node);
    if (!e || !HasRepetitionNodes(*e)) {
        QvTreeNode* next = node->nextSibling();
        if (!next)
            return;
        if (e && e->IsRep() && !isRepNode(next)) {
            refuse(kPastSequence);
            return;
        }
        tree.move(node, next, QvAttach::InsertAfter);
        return;
    }
    std::vector<QvTreeNode*> run{node};
    const std::vector<QvTreeNode*> reps = repetitionsAfter(node);
    run.insert(run.end(), reps.begin(), reps.end());
    QvTreeNode* following = run.back()->nextSibling();
    if (!following)
        return;
    moveRunAfter(tree, run, following);
}

// Kinds follow the levels of segments and below; groups sit at any depth. Our rule: a group that
// moves stays a group when its new parent is a group or the top level, and nothing at the top level
// is above a segment, so that a root keeps a kind its text can show.
bool staysGroup(const TMsgElement* e, const QvTreeNode* newParent) {
    return e->Kind() == meGrp && (!newParent || kindOf(newParent) == meGrp);
}

// The node becomes a child of its grandparent, or a root when there is none. It moves one kind up,
// never above a message node, and never above a segment at the top level. A field-level or deeper
// node left without children becomes primitive.
void moveOut(QvTree& tree, QvTreeNode* node) {
    QvTreeNode* parent = node->parent();
    if (!parent)
        return;
    TMsgElement* e = TMsgElement::Of(node);
    QvTreeNode* grandparent = parent->parent();
    if (e && !staysGroup(e, grandparent))
        e->SetKind(TMEType(std::max(int(e->Kind()) - 1, int(grandparent ? meMsg : meSeg))));
    tree.move(node, grandparent, QvAttach::AddChild);
    if (e && !node->hasChildren() && e->Kind() >= meFld)
        e->SetIsPrimitive(true);
}

// The node becomes a child of its previous sibling. A segment or group without children is
// replaced by a field copy of data type String, because nothing above field level may sit inside
// another segment. The kind then moves one level down, capped at subcomponent, except for a group
// with children that stays a group.
void moveIn(QvTree& tree, QvTreeNode* node) {
    QvTreeNode* previous = node->prevSibling();
    if (!previous)
        return;
    TMsgElement* e = TMsgElement::Of(node);
    const bool keepGroup = e && node->hasChildren() && staysGroup(e, previous);
    if (e && (e->Kind() == meSeg || e->Kind() == meGrp) && !node->hasChildren()) {
        auto* field = new TMEField;
        field->Assign(*e);
        field->SetDataType(QStringLiteral("String"));
        node->setData(field);
        delete e;
        e = field;
    }
    if (e && !keepGroup)
        e->SetKind(TMEType(std::min(int(e->Kind()) + 1, int(meSub))));
    tree.move(node, previous, QvAttach::AddChild);
}

// An in-use group element; the caller binds it to its node.
TMsgElement* newGroup(bool repeating, TMEOption usage) {
    auto* group = new TMsgElement;
    group->SetKind(meGrp);
    group->SetOptionality(usage);
    group->SetRepeatable(repeating);
    group->SetInUse(true);
    return group;
}

// Puts a new group node before the first node of the run and moves the run into it.
QvTreeNode* wrapRun(QvTree& tree, const std::vector<QvTreeNode*>& run, const QString& text, TMsgElement* group) {
    QvTreeNode* node = tree.insertBefore(run.front(), text, group);
    group->SetTreeNode(node);
    for (QvTreeNode* n : run)
        tree.move(n, node, QvAttach::AddChild);
    return node;
}

// Binds a shared element to its new node in the copy.
void bindCopy(QvTreeNode* copy) {
    TMsgElement* e = TMsgElement::Of(copy);
    if (!e)
        return;
    e->SetTreeNode(copy);
    e->SetSequence(copy->index() + 1);
    if (TMsgElement* parent = TMsgElement::Of(copy->parent())) {
        e->SetParent(parent);
        e->SetParentKind(quint8(parent->Kind()));
    }
}

// Copies the subtree of source (already copied as copy), then source's earlier siblings, each
// before the copy of its later sibling; children are copied from the last one.
void copyRun(QvTreeNode* source, QvTreeNode* copy, QvTree& target) {
    for (;;) {
        bindCopy(copy);
        if (QvTreeNode* child = source->lastChild())
            copyRun(child, target.addChild(copy, child->text(), child->data()), target);
        source = source->prevSibling();
        if (!source)
            return;
        copy = target.insertBefore(copy, source->text(), source->data());
    }
}

// The first two fields of these header segments hold the delimiters themselves, so their examples
// are not checked.
bool isHeaderSegmentText(const QString& text) { return text == u"MSH" || text == u"BHS" || text == u"FHS"; }

// One regex per thread, reused between calls.
bool isEscapedExample(const QString& value) {
    thread_local QvRegex regex;
    return QvDelimiters::isEscapedHl7Text(value, regex);
}

// Only field elements without children are checked, and an overflow example wins over the plain
// one. Empty values and escaped text pass, and so does a set with an empty delimiter (fewer than
// five characters). Every delimiter character found adds its own finding, so "a^b^c" gives two.
void checkLeafExample(QvFindingList& findings, QvTreeNode* node) {
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    if (!field)
        return;
    const TValueSource& vs = field->ValueSource();
    const QString value = vs.VSOflowExample.isEmpty() ? vs.VSExample() : vs.VSOflowExample;
    if (value.isEmpty())
        return;
    const QvTreeNode* parent = node->parent();
    if (parent && isHeaderSegmentText(parent->text()) && (field->Sequence() == 1 || field->Sequence() == 2))
        return;
    if (isEscapedExample(value))
        return;
    const QvDelimiterSet& d = CurrentDelimiters();
    const QString delimiters = d.fieldSep + d.componentSep + d.repetitionSep + d.escapeChar + d.subcomponentSep;
    if (delimiters.size() < 5)
        return;
    for (const QChar c : value) {
        const qsizetype which = delimiters.indexOf(c);
        if (which < 0)
            continue;
        QString text;
        if (which == 0)
            text = QStringLiteral("FIELD SEPARATOR in proposed example value (will throw field positioning off in "
                                  "error report)");
        else if (which == 3)
            text = QStringLiteral("ESCAPE CHR (") + c + QStringLiteral(") in proposed example value");
        else
            text = QStringLiteral("ENCODING CHR (") + c + QStringLiteral(") in proposed example value");
        FormatFinding(findings, node, nullptr, text, kDelimiterCategory, true);
    }
}

// Copies can share elements, so duplicates are removed first and each element is deleted once.
void freeData(std::vector<QvNodeData*>& data) {
    std::sort(data.begin(), data.end());
    data.erase(std::unique(data.begin(), data.end()), data.end());
    for (QvNodeData* d : data)
        delete d;
}

}  // namespace

// ---- normalisation -----------------------------------------------------------------------------

void NormaliseProfileTree(QvTree& tree, bool consolidate) {
    // An exception in one node stops the walk: it shows that node's absolute index and text,
    // leaves the later nodes as they were, and skips the consolidation.
    QvTreeNormaliser normaliser(QvTreeSettings::autoTableAssign(tree));
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        try {
            normaliser.visit(node);
        } catch (const std::exception&) {
            QvPrompter::current().showMessage(QString::number(node->absoluteIndex()) + QStringLiteral(" - ") +
                                              node->text());
            return;
        }
    }
    if (consolidate)
        ConsolidateSegGroups(tree);
}

// Passes each field's and component's length back through SetLength; every other kind is left
// alone.
void RecomputeLengths(QvTree& tree) {
    tree.forEach([](QvTreeNode* node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (e && (e->Kind() == meFld || e->Kind() == meComp))
            e->SetLength(e->Length());
    });
}

// First pass: groups below segment level are gathered, skipping their subtrees so that nested ones
// are not gathered twice, and then deleted with their contents. Second pass: a group whose only
// child is a group of different usage is merged with it.
void ConsolidateSegGroups(QvTree& tree) {
    std::vector<QvTreeNode*> belowSegments;
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        if (kindOf(node) == meGrp && node->parent() && kindOf(node->parent()) >= meSeg) {
            belowSegments.push_back(node);
            node = node->lastDescendant();
        }
    }
    for (QvTreeNode* node : belowSegments)
        QvProfileTree::deleteNodeAndElements(tree, node);

    for (QvTreeNode* node = tree.first(); node;) {
        QvTreeNode* only = node->childCount() == 1 ? node->firstChild() : nullptr;
        const TMsgElement* outer = TMsgElement::Of(node);
        const TMsgElement* inner = TMsgElement::Of(only);
        if (outer && inner && outer->Kind() == meGrp && inner->Kind() == meGrp &&
            outer->Optionality() != inner->Optionality()) {
            node = mergeGroups(tree, node, only);
            continue;  // the merged group may merge again with its new only child
        }
        node = node->next();
    }
}

// ---- editing -----------------------------------------------------------------------------------

QString DeleteSelectedElement(QvTree& tree) {
    if (QvTreeNode* node = tree.selected())
        deleteElement(tree, node);
    NormaliseProfileTree(tree, false);
    return tree.first() ? StructureTextFromTree(tree.first()) : QString();
}

// The tree is renormalised even after a refused or empty move.
void MoveElement(QvTreeNode* node, QvMoveDirection direction) {
    if (!node)
        return;
    QvTree& tree = *node->tree();
    switch (direction) {
    case QvMoveDirection::Up:
        moveUp(tree, node);
        break;
    case QvMoveDirection::Down:
        moveDown(tree, node);
        break;
    case QvMoveDirection::Out:
        moveOut(tree, node);
        break;
    case QvMoveDirection::In:
        moveIn(tree, node);
        break;
    }
    NormaliseProfileTree(tree, false);
}

// Returns null for missing ends, ends from another tree or with different parents, ends in reverse
// order, or neither flag. Repeating wraps the run in a required "{" group, and optional then wraps
// the result in a "[" group. With consolidation, those two differ in usage and merge into "{[".
QvTreeNode* WrapInGroup(QvTree& tree, QvTreeNode* first, QvTreeNode* last, bool consolidate, bool optional,
                        bool repeating) {
    if (!first || !last || first->tree() != &tree || first->parent() != last->parent() ||
        first->index() > last->index() || (!optional && !repeating))
        return nullptr;
    // Groups hold segments and groups: a group below a segment would be deleted with what it
    // wraps by the next consolidation.
    if (first->parent() && kindOf(first->parent()) >= meSeg)
        return nullptr;
    std::vector<QvTreeNode*> run;
    // Same parent and ordered indexes mean the sibling walk reaches last.
    for (QvTreeNode* n = first; n; n = n->nextSibling()) {
        run.push_back(n);
        if (n == last)
            break;
    }
    QvNodeRef repeatingNode, optionalNode;
    if (repeating) {
        repeatingNode = QvNodeRef(wrapRun(tree, run, QStringLiteral("{"), newGroup(true, meRequired)));
        run = {repeatingNode.get()};
    }
    if (optional)
        optionalNode = QvNodeRef(wrapRun(tree, run, QStringLiteral("["), newGroup(false, meOptional)));
    NormaliseProfileTree(tree, consolidate);
    // The last group made; merged by the consolidation, it lives on in the node of the inner one.
    QvTreeNode* made = optionalNode ? optionalNode.get() : repeatingNode.get();
    // The group's description becomes its name path, and the text is rebuilt to show it.
    if (TMsgElement* group = TMsgElement::Of(made)) {
        group->SetDescription(group->GetNamePath());
        made->setText(groupText(*group));  // the node shows the description it now has
    }
    return made;
}

// With placed true, position is already the copy of node. Otherwise the copy goes before position,
// or becomes a top-level node when position is null. Copies share elements with their sources.
// Returns null when there is no node or none was made.
QvTreeNode* CopySubtreeInto(QvTreeNode* node, QvTree& target, QvTreeNode* position, bool placed) {
    if (!node)
        return nullptr;
    QvTreeNode* copy = position;
    if (!placed)
        copy = position ? target.insertBefore(position, node->text(), node->data())
                        : target.addChild(nullptr, node->text(), node->data());
    if (!copy)
        return nullptr;
    copyRun(node, copy, target);
    return copy;
}

// The links are recounted from the element of the target's first node.
void InsertSubtree(QvTreeNode* node, QvTree& target, QvTreeNode* position) {
    CopySubtreeInto(node, target, position, false);
    NormaliseProfileTree(target, false);
    if (TMsgElement* first = TMsgElement::Of(target.first()))
        RecountTreeLinks(*first);
}

// Always makes a field element, whatever kind element is, and leaves it without a node for the
// caller to bind.
std::unique_ptr<TMEField> CloneElement(const TMsgElement& element) {
    auto clone = std::make_unique<TMEField>();
    clone->Assign(element);
    clone->SetTreeNode(nullptr);
    return clone;
}

// Clones first and its later siblings, with their subtrees, as new children of parent, and copies
// their elements. The whole clone is refused, before anything is made, when parent lies inside any
// source. Nodes without elements get none.
void CloneSubtree(QvTreeNode* parent, QvTreeNode* first) {
    if (!parent || !first)
        return;
    std::vector<QvTreeNode*> sources;
    for (QvTreeNode* n = first; n; n = n->nextSibling()) {
        if (parent->isDescendantOf(n))
            return;  // a clone inside its own source would never end
        sources.push_back(n);
    }
    QvTree& tree = *parent->tree();
    for (QvTreeNode* source : sources) {
        const TMsgElement* e = TMsgElement::Of(source);
        TMEField* clone = e ? CloneElement(*e).release() : nullptr;
        QvTreeNode* node = tree.addChild(parent, source->text(), clone);
        if (clone)
            clone->SetTreeNode(node);
        CloneSubtree(node, source->firstChild());
    }
}

// Inserts a clone of node, with its subtree, directly after node, so a new repetition comes before
// any earlier ones. The clone is marked as a repetition and not repeatable. Returns null when node
// has no element.
QvTreeNode* AddRepetitionNode(QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return nullptr;
    std::unique_ptr<TMEField> clone = CloneElement(*e);
    clone->SetRepeatable(false);
    TMEField* rep = clone.get();
    QvTreeNode* repNode = node->tree()->insertAfter(node, node->text(), clone.release());
    rep->SetTreeNode(repNode);
    rep->SetIsRep(true);
    CloneSubtree(repNode, node->firstChild());
    return repNode;
}

// The node forgets its element before the element is deleted, so it never points at a freed one.
void FreeNodeElement(QvTreeNode* node) {
    if (!node)
        return;
    QvNodeData* data = node->data();
    node->setData(nullptr);
    delete data;
}

// When the tree owns its data, removing the node frees it. Otherwise the subtree's elements are
// gathered over the pre-order range ending at the node after its last descendant, and freed only
// after the nodes are gone.
void QvProfileTree::deleteNodeAndElements(QvTree& tree, QvTreeNode* node) {
    if (!node)
        return;
    if (tree.ownsData()) {
        tree.remove(node);
        return;
    }
    std::vector<QvNodeData*> data;
    const QvTreeNode* end = node->lastDescendant()->next();
    for (QvTreeNode* n = node; n && n != end; n = n->next())
        if (n->data())
            data.push_back(n->data());
    tree.remove(node);
    freeData(data);
}

// Same rule as deleteNodeAndElements, over the whole tree.
void QvProfileTree::clear(QvTree& tree) {
    if (tree.ownsData()) {
        tree.clear();
        return;
    }
    std::vector<QvNodeData*> data;
    tree.forEach([&data](QvTreeNode* n) {
        if (n->data())
            data.push_back(n->data());
    });
    tree.clear();
    freeData(data);
}

// ---- example values ----------------------------------------------------------------------------

void CheckExampleDelimiters(QvFindingList& findings, QvTreeNode* node) {
    for (QvTreeNode* n = node; n; n = n->nextSibling()) {
        if (n->hasChildren())
            CheckExampleDelimiters(findings, n->firstChild());
        else
            checkLeafExample(findings, n);
    }
}
