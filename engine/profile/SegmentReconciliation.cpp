/*
 * Reconciles a target profile tree with a source tree, one segment at a time. ReconcileSegments
 * pairs segments by name and level in order of occurrence. For each pair, ReconcileSegment updates
 * the segment and then its fields by position, and can add fields that the target lacks.
 * ReconcileSubtree updates components and subcomponents in parallel. Every pair of elements goes
 * through update, which calls UpdateFromLibrary and continues from the node it returns.
 * Differences and additions are appended to report.
 */
#include "engine/profile/SegmentReconciliation.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/LibraryUpdate.h"
#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"

#include <map>
#include <utility>
#include <vector>

namespace {

// The separator passed to GetPathRep for the paths in report lines.
const QString kDot = QStringLiteral(".");

// Segments are paired by name and tree level: the n-th occurrence in the source with the n-th in
// the target, so each occurrence of a repeated segment keeps its own partner.
using SegmentKey = std::pair<QString, int>;

// One pass in tree order, so each list holds its occurrences in that order. For example, two PID
// segments at level 1 share the key {"PID", 1} and form a list of two nodes. Nodes without an
// element, and elements that are not segments, are skipped.
std::map<SegmentKey, std::vector<QvTreeNode*>> segmentsByNameAndLevel(QvTree& tree) {
    std::map<SegmentKey, std::vector<QvTreeNode*>> segments;
    for (QvTreeNode* node = tree.first(); node; node = node->next())
        if (const TMsgElement* e = TMsgElement::Of(node); e && e->Kind() == meSeg)
            segments[{e->Name(), node->level()}].push_back(node);
    return segments;
}

// The attributes of the list (all without one) that the source element holds a value for. Every
// stream line is written, and a "0" is a value: usage R and "not repeatable" are stored so.
QStringList valuedAttributes(TMsgElement& source, const std::optional<QStringList>& attributes) {
    QStringList lines;
    source.GetPropertyList(lines);
    QStringList valued;
    for (const QString& line : lines) {
        const QString name = line.section(u'=', 0, 0).mid(1);
        if (!line.section(u'=', 1).isEmpty() && (!attributes || attributes->contains(name, Qt::CaseInsensitive)))
            valued << name;
    }
    return valued;
}

// When either node carries no element, the target is returned unchanged. Otherwise the node
// UpdateFromLibrary returns is the one callers continue from.
QvTreeNode* update(QvTreeNode* source, QvTreeNode* target, const QvReconcileOptions& o, QStringList& report) {
    TMsgElement* from = TMsgElement::Of(source);
    TMsgElement* to = TMsgElement::Of(target);
    if (!from || !to)
        return target;
    if (o.method == 1) {
        // The element update's own mode 1 passes over a "0" as a library does; here it is carried.
        const QStringList valued = valuedAttributes(*from, o.attributes);
        return UpdateFromLibrary(*to, 0, *from, o.datatypeFile, o.workTree, o.reportOnly, &report, &valued);
    }
    return UpdateFromLibrary(*to, o.method, *from, o.datatypeFile, o.workTree, o.reportOnly, &report,
                             o.attributes ? &*o.attributes : nullptr);
}

}  // namespace

// The missing-datatype line is reported, and components are skipped, before the check for an empty
// target. So the line appears even when nothing is reconciled.
void ReconcileSegments(QvTree& target, QvTree& source, const QvReconcileOptions& options, QStringList& report) {
    bool components = true;
    if (options.attributes && !options.attributes->contains(QStringLiteral("datatype"), Qt::CaseInsensitive)) {
        report << kNoDatatypeAttribute;
        components = false;
    }
    if (!TMsgElement::Of(target.first()))
        return;
    std::map<SegmentKey, std::vector<QvTreeNode*>> targets = segmentsByNameAndLevel(target);
    std::map<SegmentKey, std::size_t> seen;
    for (QvTreeNode* node = source.first(); node; node = node->next()) {
        const TMsgElement* segment = TMsgElement::Of(node);
        if (!segment || segment->Kind() != meSeg)
            continue;
        const SegmentKey key{segment->Name(), node->level()};
        // operator[] gives an empty list for a key the target lacks, so its segments fall to the
        // "NOT IN" branch. For example, with three OBX at one level in the source and two in the
        // target, the third is reported.
        const std::vector<QvTreeNode*>& partners = targets[key];
        const std::size_t n = seen[key]++;
        if (n < partners.size())
            ReconcileSegment(node, partners[n], components, options, report);
        else
            report << segment->GetPathRep(kDot) + QStringLiteral(" - Segment -") + node->text() +
                          QStringLiteral("- *** NOT IN *** specification");
    }
}

void ReconcileSegment(QvTreeNode* source, QvTreeNode* target, bool components, const QvReconcileOptions& options,
                      QStringList& report) {
    const QString note = options.reportOnly ? QStringLiteral("- *** NOT IN ***") : QStringLiteral("- ** ADDED *** to");
    target = update(source, target, options, report);
    const QString sourcePath = TMsgElement::Of(source)->GetPathRep(kDot);
    // The i-th source field is paired with the i-th target field. When a target field is missing
    // and missing fields are not added, the rest of the segment is neither reported nor updated.
    for (int i = 0; i < source->childCount(); ++i) {
        QvTreeNode* sourceField = source->child(i);
        if (target->childCount() <= i) {
            report << sourcePath + u' ' + target->text() + QStringLiteral("- Field -") + sourceField->text() + note +
                          QStringLiteral(" specification");
            if (!options.addMissingFields)
                return;
            if (!options.reportOnly)
                AddMissingField(target, sourceField, options, report);
        }
        // In report-only mode nothing is added, so the segment ends at its first missing field.
        // When adding fails, the segment ends in the same way.
        if (target->childCount() <= i)
            return;
        QvTreeNode* field = update(sourceField, target->child(i), options, report);
        // Components are reconciled only when no attribute list was given or the list includes
        // datatype.
        if (components && field)
            ReconcileSubtree(sourceField->firstChild(), field->firstChild(), options, report);
    }
}

// Stops at the end of the shorter sibling list, or when update returns no node or a node without
// an element.
void ReconcileSubtree(QvTreeNode* source, QvTreeNode* target, const QvReconcileOptions& options, QStringList& report) {
    // Along the siblings in a loop, into the children by recursion: the depth is a few levels.
    while (source && target) {
        QvTreeNode* node = update(source, target, options, report);
        if (!node || !TMsgElement::Of(node))
            return;
        ReconcileSubtree(source->firstChild(), node->firstChild(), options, report);
        source = source->nextSibling();
        target = node->nextSibling();
    }
}

QvTreeNode* AddMissingField(QvTreeNode* targetSegment, QvTreeNode* sourceField, const QvReconcileOptions& options,
                            QStringList& report) {
    const TMsgElement* source = TMsgElement::Of(sourceField);
    if (!source || !targetSegment)
        return nullptr;
    QvFieldInsertion insertion;
    // The new field goes after the segment's last field. The segment itself is the reference only
    // when it has no fields.
    insertion.reference = targetSegment->lastChild() ? targetSegment->lastChild() : targetSegment;
    insertion.after = true;
    insertion.name = source->Name();
    insertion.datatypeFile = options.datatypeFile;
    insertion.usage = source->Optionality();
    insertion.repeatable = source->Repeatable();
    insertion.quantity = source->Quantity();
    insertion.quantityMin = source->QuantityMin();
    insertion.length = source->Length();
    insertion.table = source->Table();
    if (const TMsgElement* segment = TMsgElement::Of(targetSegment))
        insertion.ignoreCardinalityRules = segment->IgnoreCardinalityRules();
    const QString path = source->GetPathRep(kDot);
    insertion.dataType = source->DataType();
    // An empty data type becomes ST, and one not among the known types becomes CM. Each
    // substitution is reported with the field's path.
    if (insertion.dataType.isEmpty()) {
        report << path + QStringLiteral(" *** Data type not defined for field -") + source->Name() +
                      QStringLiteral("- Substituting -ST- data type");
        insertion.dataType = QStringLiteral("ST");
    } else if (!options.knownDataTypes.contains(insertion.dataType)) {
        report << path + QStringLiteral(" *** Unknown datatype in comparison spec (") + insertion.dataType +
                      QStringLiteral(") -") + source->Name() + QStringLiteral("- Substituting -CM- data type");
        insertion.dataType = QStringLiteral("CM");
    }
    QvTreeNode* added = InsertField(insertion);
    // The source's minimum quantity is set again on the element that InsertField made.
    if (TMsgElement* field = TMsgElement::Of(added))
        field->SetQuantityMin(source->QuantityMin());
    return added;
}

