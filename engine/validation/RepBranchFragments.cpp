/*
 * Turns one repetition of a parsed group, segment or field into a list of XML lines, named so they
 * match the branch schemas. Segments and fields are written by a recursive walk of the parse tree
 * (writeLevel), which reads values from the parse records. For a group, the profile's groups and
 * segments are first copied into the calling thread's scratch tree as an outline. The instance
 * segments are then matched in order against that outline, and writeFlagged writes only the
 * matched nodes and their ancestors. The scratch tree is cleared before use, and a guard clears it
 * again on every exit.
 */
#include "engine/validation/RepBranchFragments.h"

#include "engine/generation/TRuleXML.h"
#include "engine/validation/QvEngineContext.h"
#include "model/element/ModelRecords.h"
#include "model/element/TMsgElement.h"
#include "model/text/TextRoutines.h"
#include "platform/QvTree.h"

#include <unordered_set>

namespace {

// A parse-tree value as the parser read it: the record's value, never the display text, which
// shows a marker instead of a long value. Nodes without a record read as their text.
QString valueOf(const QvTreeNode* node) {
    const TCapResults* record = TCapResults::Of(node);
    return record ? record->Value() : node->text();
}

// "3(2)" gives "3", "3(1).2" gives "3.2".
QString withoutRepetition(const QString& text) {
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')', open);
    // Only the first bracket pair is removed. Text that lacks either bracket is returned
    // unchanged.
    return open < 0 || close < 0 ? text : text.left(open) + text.mid(close + 1);
}

// Only the value is escaped. The element name is written as given.
QString tagged(const QString& name, const QString& value) {
    return u'<' + name + u'>' + EscapeXmlText(value) + QStringLiteral("</") + name + u'>';
}

// The rule for a node and its following siblings below prefix. inField: the siblings are the
// children of one field occurrence, and a bare value is that field's own (FieldInstanceXml).
void writeLevel(const QvTreeNode* node, const QString& prefix, const QString& field, QStringList& out) {
    // Each sibling is handled by one of these cases: a bare value, a container whose children are
    // written inside its tag, or a node whose first child carries its value.
    for (; node; node = node->nextSibling()) {
        const QvTreeNode* first = node->firstChild();
        // A node without children is a bare value. It is written only inside a field occurrence,
        // as that field's component 1 and subcomponent 1.1. For example, prefix PID, field 3 and
        // value X give <PID.3.1><PID.3.1.1>X</PID.3.1.1></PID.3.1>. In a segment walk it is
        // skipped.
        if (!first) {
            if (!field.isEmpty()) {
                const QString name = prefix + u'.' + field;
                out << u'<' + name + QStringLiteral(".1>") << tagged(name + QStringLiteral(".1.1"), valueOf(node))
                    << QStringLiteral("</") + name + QStringLiteral(".1>");
            }
            continue;
        }
        const QString name = prefix + u'.' + withoutRepetition(node->text());
        // The first child has children of its own, so this node's children are written inside its
        // tag. The recursion keeps the same prefix and passes no field, so bare values further
        // down write nothing.
        if (first->hasChildren()) {
            const qsizetype at = out.size();
            out << u'<' + name + u'>';
            writeLevel(first, prefix, QString(), out);
            // Nothing was written inside, so the lone opening tag is taken back and no empty
            // element is left behind.
            if (out.size() == at + 1)
                out.removeLast();
            else
                out << QStringLiteral("</") + name + u'>';
            continue;
        }
        // Otherwise the node stands as a leaf whose value is its first child's. An empty value
        // writes nothing at all.
        const QString v = valueOf(first);
        if (v.isEmpty())
            continue;
        const bool single = node->childCount() == 1;
        // A lone value at tree level 1 is wrapped as .1 and .1.1, the same shape primitiveWrapper
        // gives a leaf field. At level 2 it is wrapped as .1. Several children, or deeper levels,
        // give one plain element. For example, node 3 at level 1 with value X under PID gives
        // <PID.3><PID.3.1><PID.3.1.1>X</PID.3.1.1></PID.3.1></PID.3>.
        if (single && node->level() == 1) {
            out << u'<' + name + u'>' << u'<' + name + QStringLiteral(".1>") << tagged(name + QStringLiteral(".1.1"), v)
                << QStringLiteral("</") + name + QStringLiteral(".1>") << QStringLiteral("</") + name + u'>';
        } else if (single && node->level() == 2) {
            out << u'<' + name + u'>' << tagged(name + QStringLiteral(".1"), v) << QStringLiteral("</") + name + u'>';
        } else {
            out << tagged(name, v);
        }
    }
}

// The field's number without its repetition: from the parse record, else from the node's text.
QString fieldNumberOf(const QvTreeNode* field) {
    // For example, a node reading "3(2)" without a record number gives "3".
    const TCapResults* record = TCapResults::Of(field);
    if (record && !record->FieldNumber().isEmpty())
        return record->FieldNumber();
    return field->text().section(u'(', 0, 0);
}

// Copies only the group and segment children, recursively, below parent; a null parent puts them
// at the top of scratch. Each copy is tied to its profile element, which it does not own.
void copyOutline(QvTree& scratch, const QvTreeNode* profile, QvTreeNode* parent) {
    for (const QvTreeNode* child = profile->firstChild(); child; child = child->nextSibling()) {
        TMsgElement* element = TMsgElement::Of(child);
        if (!element || (element->Kind() != meGrp && element->Kind() != meSeg))
            continue;
        QvTreeNode* copy = scratch.addChild(parent, element->Name(), element);
        copyOutline(scratch, child, copy);
    }
}

// Only flagged nodes are written, in tree order. A flagged node with children is written as an
// open and close tag around its flagged children. A flagged leaf becomes an empty element.
void writeFlagged(const QvTreeNode* node, const std::unordered_set<const QvTreeNode*>& flagged, QStringList& out) {
    for (; node; node = node->nextSibling()) {
        if (!flagged.count(node))
            continue;
        if (node->hasChildren()) {
            out << u'<' + node->text() + u'>';
            writeFlagged(node->firstChild(), flagged, out);
            out << QStringLiteral("</") + node->text() + u'>';
        } else {
            out << u'<' + node->text() + QStringLiteral("/>");
        }
    }
}

// Clears the scratch tree on every way out: its nodes point at profile elements it does not own.
struct ScratchGuard {
    QvTree& tree;
    ~ScratchGuard() { tree.clear(); }
};

}  // namespace

QStringList GroupInstanceXml(const QvTreeNode* profileGroup, const QvTreeNode* firstSegment) {
    const TMsgElement* group = TMsgElement::Of(profileGroup);
    if (!group)
        return {};
    // The scratch tree belongs to the calling thread's engine context. It is emptied here before
    // the outline is copied, as well as by the guard on exit.
    QvTree& scratch = QvEngine::context().ScratchTree;
    scratch.clear();
    ScratchGuard guard{scratch};
    copyOutline(scratch, profileGroup, nullptr);
    std::unordered_set<const QvTreeNode*> flagged;
    // The match position only moves forward, past the last match, so matches keep the instance
    // order. For example, instance ORC, OBR, OBR against outline ORC, OBR, NTE matches ORC and
    // OBR. The second OBR finds nothing after the first match, so matching stops there.
    const QvTreeNode* position = scratch.first();
    for (const QvTreeNode* segment = firstSegment; segment && position; segment = segment->nextSibling()) {
        if (segment != firstSegment && segment->text() == firstSegment->text())
            break;
        const QvTreeNode* found = position;
        while (found && found->text() != segment->text())
            found = found->next();
        if (!found)
            break;
        // A match flags every ancestor in the outline up to the top, so its enclosing groups are
        // opened when written.
        for (const QvTreeNode* n = found; n; n = n->parent())
            flagged.insert(n);
        position = found->next();
    }
    // The group's own tags come from the profile element, not from the outline. So a repetition
    // with no match still gives an opening and closing tag pair with nothing inside.
    QStringList out{XmlDeclarationLine(), u'<' + group->Name() + u'>'};
    writeFlagged(scratch.first(), flagged, out);
    out << QStringLiteral("</") + group->Name() + u'>';
    return out;
}

QStringList SegmentInstanceXml(const QvTreeNode* segment) {
    if (!segment)
        return {};
    const QString name = segment->text();
    QStringList out{XmlDeclarationLine(), u'<' + name + u'>'};
    // No field is passed, so a child of the segment that has no children of its own writes
    // nothing.
    writeLevel(segment->child(1), name, QString(), out);
    out << QStringLiteral("</") + name + u'>';
    return out;
}

QStringList FieldInstanceXml(const QvTreeNode* field) {
    // The parent segment's text is the name prefix, so a field without a parent gives an empty
    // list.
    if (!field || !field->parent())
        return {};
    const QString name = field->parent()->text() + u'.' + fieldNumberOf(field);
    QStringList out{XmlDeclarationLine(), u'<' + name + u'>'};
    // The field's number is passed as field, so values directly below the occurrence are wrapped
    // as .1 and .1.1 under names like PID.3.
    writeLevel(field->firstChild(), field->parent()->text(), fieldNumberOf(field), out);
    out << QStringLiteral("</") + name + u'>';
    return out;
}
