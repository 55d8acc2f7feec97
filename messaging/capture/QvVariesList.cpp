/*
 * Finds the VARIES elements of a profile, settles those whose data type the captured message
 * states, and prepares the QPD parameter grid for the ones that are left. CollectVariesElements
 * fills entries_, and resolveFromMessage then passes each entry to AutoResolveVaries. That method
 * reads the capture tree's top-level segment nodes, whose children are captioned with field
 * numbers and whose first grandchild holds the value, and it changes elements only through
 * ChangeElementDataType. For that reason DataTypes and the callbacks must be set before resolving.
 * settleTypeExamples writes the named type into the profile as an example, and the QvVaries QPD
 * helpers build the grid rows and turn the user's rows into parameter lines.
 */
#include "messaging/capture/QvVariesList.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"

namespace {

const QString kRdt = QStringLiteral("RDT");

// The caption of the first child of the capture field node; empty when there is none.
QString firstValue(const QvTreeNode* field) {
    const QvTreeNode* value = field ? field->firstChild() : nullptr;
    return value ? value->text() : QString();
}

// Returns the first child with exactly that caption; later children with the same caption are not
// looked at.
QvTreeNode* childWithCaption(const QvTreeNode* node, const QString& caption) {
    for (QvTreeNode* child = node ? node->firstChild() : nullptr; child; child = child->nextSibling())
        if (child->text() == caption)
            return child;
    return nullptr;
}

// The segments where one field names the data type of another, and that field's sequence.
struct QvTypeNamingField {
    QString segment;
    int sequence;
};
// typeNamingField looks a segment name up here. Any other segment gets null, so only OBX and MFE
// are settled from a named type.
const QvTypeNamingField kTypeNamingFields[] = {{QStringLiteral("OBX"), 2}, {QStringLiteral("MFE"), 5}};

const QvTypeNamingField* typeNamingField(const QString& segment) {
    for (const QvTypeNamingField& f : kTypeNamingFields)
        if (f.segment == segment)
            return &f;
    return nullptr;
}

// The data type the segment's first captured occurrence names; empty when it names none.
QString firstNamedType(const QvTree& capture, const QvTypeNamingField& f) {
    // Any null along the way (no such segment, no such field, no value child) yields an empty
    // string.
    return firstValue(childWithCaption(QvVaries::captureSegment(capture, f.segment), QString::number(f.sequence)));
}

// The data type every captured occurrence of the segment names; empty when they differ.
QString commonNamedType(const QvTree& capture, const QvTypeNamingField& f) {
    // Every top-level node of the segment is compared with the first one. OBX-2 values "NM", "NM"
    // give "NM", and "NM", "ST" give an empty string. An occurrence lacking the field reads as
    // empty and differs from a non-empty first value.
    const QString field = QString::number(f.sequence);
    const QString first = firstNamedType(capture, f);
    for (int i = 0; i < capture.topLevelCount(); ++i)
        if (const QvTreeNode* node = capture.topLevel(i);
            node->text() == f.segment && firstValue(childWithCaption(node, field)) != first)
            return QString();
    return first;
}

}  // namespace

void QvVariesList::CollectVariesElements(QvTree& profile) {
    entries_.clear();
    QString segment;
    QvTreeNode* node = profile.first();
    while (node) {
        TMsgElement* e = TMsgElement::Of(node);
        if (e && e->Kind() == meSeg) {
            segment = e->Name();
            // An RDT's columns come from the message's RDF, never from a VARIES disposition.
            if (segment == kRdt) {
                // Skips the RDT segment's whole subtree: the walk climbs to the nearest node that
                // has a next sibling and goes on from there, and it ends when no such node exists.
                QvTreeNode* after = node;
                while (after && !after->nextSibling())
                    after = after->parent();
                node = after ? after->nextSibling() : nullptr;
                continue;
            }
        }
        // This runs before the VARIES test, which ignores case, so a "*" element becomes "Varies"
        // and is then listed as an entry too.
        if (e && e->DataType() == u"*")
            e->SetDataType(QStringLiteral("Varies"));
        if (e && e->DataType().compare(QStringLiteral("VARIES"), Qt::CaseInsensitive) == 0)
            entries_.append({segment, QvNodeRef(node)});
        node = node->next();
    }
}

std::shared_ptr<const TDataTypes> QvVariesList::dataType(const QString& name) const {
    for (const std::shared_ptr<const TDataTypes>& record : DataTypes)
        if (record && record->DT == name)
            return record;
    return nullptr;
}

bool QvVariesList::fromCapturedType(const QvVariesEntry& entry, const QString& type) {
    QvTreeNode* node = entry.node.get();
    // The entry stays unsettled when the captured value is empty, names no record in DataTypes,
    // has lost its node, or when ChangeElementDataType is unset.
    if (type.isEmpty() || !node || !dataType(type) || !ChangeElementDataType)
        return false;
    // The node is shown before it is replaced, so the window displays the element being changed.
    if (ShowNode)
        ShowNode(node);
    ChangeElementDataType(node, type);
    return true;
}

bool QvVariesList::AutoResolveVaries(const QvVariesEntry& entry, const QvTree& capture) {
    // OBX and MFE entries are settled from the first captured occurrence only, and
    // fromCapturedType's result is the answer.
    if (const QvTypeNamingField* f = typeNamingField(entry.segment))
        return fromCapturedType(entry, firstNamedType(capture, *f));
    if (entry.segment != u"QPD")
        return false;
    const QvTreeNode* qpd = QvVaries::captureSegment(capture, entry.segment);
    // Without a captured QPD the entry counts as resolved and the element stays as it is.
    if (!qpd)
        return true;
    // QPD-0 to QPD-2 are the segment name, query name and tag: more children are user parameters,
    // which only the user can describe.
    if (qpd->childCount() > 3)
        return false;
    // A QPD with at most three children holds no user parameters, so the element becomes ST.
    if (QvTreeNode* node = entry.node.get(); node && ChangeElementDataType)
        ChangeElementDataType(node, QStringLiteral("ST"));
    return true;
}

void QvVariesList::resolveFromMessage(const QvTree& capture) {
    // A change that regroups the tree may take an entry's node with it: nothing is left to settle.
    for (qsizetype i = entries_.size() - 1; i >= 0; --i)
        if (!entries_.at(i).node || AutoResolveVaries(entries_.at(i), capture))
            entries_.removeAt(i);
}

QvTreeNode* QvVaries::captureSegment(const QvTree& capture, const QString& segment) {
    for (int i = 0; i < capture.topLevelCount(); ++i)
        if (QvTreeNode* node = capture.topLevel(i); node->text() == segment)
            return node;
    return nullptr;
}

int QvVaries::qpdParameterCount(const QvTree& capture) {
    const QvTreeNode* qpd = captureSegment(capture, QStringLiteral("QPD"));
    // std::max covers a QPD with fewer than three children: 2 children give 0, not -1, and 5
    // children give 2 parameters.
    return qpd ? std::max(qpd->childCount() - 3, 0) : 0;
}

QList<QvQpdRow> QvVaries::qpdGridRows(const QvTree& capture) {
    QList<QvQpdRow> rows;
    const int count = qpdParameterCount(capture);
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), {}, {}, {}});
    return rows;
}

bool QvVaries::qpdParameterLines(QList<QvQpdRow>& rows, const QvVariesList& types, QStringList& parameters) {
    // The question is asked once for all rows, before any row is changed, so answering No leaves
    // every row untouched.
    const bool unvalued = std::any_of(rows.cbegin(), rows.cend(), [](const QvQpdRow& r) { return r.dataType.isEmpty(); });
    if (unvalued && !QvPrompter::current().askYesNo(QStringLiteral("All unvalued QPD data types will be set to ST. OK?")))
        return false;
    for (QvQpdRow& row : rows) {
        if (row.dataType.isEmpty())
            row.dataType = QStringLiteral("ST");
        const std::shared_ptr<const TDataTypes> record = types.dataType(row.dataType);
        // The user's description comes first, then the record's Name, then "parameter" when the
        // type is not in DataTypes.
        const QString description =
            !row.description.isEmpty() ? row.description : record ? record->Name : QStringLiteral("parameter");
        const QString length =
            !row.length.isEmpty() ? row.length : QString::number(record ? record->MaxLength : 0);
        // A row with data type "NM", description "Count" and no length, whose record has MaxLength
        // 16, gives "Count=NM=16".
        parameters.append(description + u'=' + row.dataType + u'=' + length);
    }
    return true;
}

void QvVaries::settleTypeExamples(QvTree& profile, const QvTree& capture) {
    for (QvTreeNode* node = profile.first(); node; node = node->next()) {
        const TMsgElement* segment = TMsgElement::Of(node);
        // Only segment elements named OBX or MFE have a type-naming field here.
        const QvTypeNamingField* f = segment && segment->Kind() == meSeg ? typeNamingField(segment->Name()) : nullptr;
        // A segment the message lacks was not walked: its example stays.
        if (!f || !captureSegment(capture, f->segment))
            continue;
        // When the occurrences differ, the type is empty and the example is set to empty.
        const QString type = commonNamedType(capture, *f);
        for (QvTreeNode* child = node->firstChild(); child; child = child->nextSibling())
            if (auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(child));
                field && field->Sequence() == f->sequence && !field->IsRep())
                field->ValueSource().SetVSExample(type);
    }
}
