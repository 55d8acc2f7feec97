// What the walk adds to the profile outside instance validation: fields the profile segment lacks,
// and the column fields of RDT and QPD segments, built from the RDF column definitions (or the
// QPD parameters) and the data type library.

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvValidationWalkImpl.h"
#include "model/library/LibraryRecords.h"
#include "model/element/TMEField.h"

#include <algorithm>

namespace {

QvTreeNode* appendField(QvTreeNode* segment, TMEField* field) {
    QvTreeNode* node = segment->tree()->addChild(segment, field->Name(), field);
    if (TMsgElement* parent = TMsgElement::Of(segment)) {
        field->SetParent(parent);
        field->SetParentKind(quint8(parent->Kind()));
    }
    field->SetTreeNode(node);
    return node;
}

QvTreeNode* instanceField(QvTreeNode* instanceSegment, int number) {
    const QString text = QString::number(number);
    for (QvTreeNode* c = instanceSegment->firstChild(); c; c = c->nextSibling())
        if (c->text() == text)
            return c;
    return nullptr;
}

}  // namespace

// Every instance field numbered past the profile's fields becomes a field of the profile.
void QvValidationWalk::Impl::extendSegment(QvTreeNode* segment, QvTreeNode* instanceSegment) {
    const int known = segment->childCount();
    for (QvTreeNode* c = instanceSegment->firstChild(); c; c = c->nextSibling()) {
        bool numeric = false;
        const int position = c->text().toInt(&numeric);
        if (!numeric || position <= known)
            continue;
        auto* field = new TMEField;
        field->SetKind(meFld);
        field->SetName(QStringLiteral("field ") + QString::number(position));
        QvTreeNode* node = appendField(segment, field);
        field->SetSequence(position);
        field->SetIsPrimitive(true);
        field->SetOptionality(meOptional);
        if (c->childCount() < 2) {
            field->SetDataType(QStringLiteral("ST"));
            const QString value = QvInstance::value(c);
            // An empty value proposes nothing: the field would be required and then always missing.
            if (!value.isEmpty()) {
                field->SetOptionality(meRequired);
                field->ValueSource().SetVSExample(value);
            }
            node->setImageIndex(4);
        } else {
            field->SetDataType(QStringLiteral("CM"));
            field->SetOptionality(meRequired);
            node->setImageIndex(2);
        }
    }
}

QvTreeNode* QvValidationWalk::Impl::appendPlaceholder(QvTreeNode* segment) {
    auto* field = new TMEField;
    field->SetKind(meFld);
    field->SetName(QStringLiteral("Dummy Field"));
    QvTreeNode* node = appendField(segment, field);
    field->SetSequence(segment->childCount());
    return node;
}

// A column field of the definition (past the definitions: an unaccounted column), expanded in the
// scratch tree and copied in before the placeholder; returns its node in the profile.
QvTreeNode* QvValidationWalk::Impl::buildColumn(QvTreeNode* placeholder, int definition, bool qpd) {
    const QStringList& definitions = columns();
    auto* column = new TMEField;
    column->SetKind(meFld);
    if (definition < definitions.size()) {
        const QStringList parts = definitions.at(definition).split(u'=');
        column->SetName(qpd ? QStringLiteral("Parameters") : QStringLiteral("Column Value"));
        column->SetDescription(parts.value(0));
        const QString type = parts.value(1);
        column->SetDataType(type.isEmpty() ? QStringLiteral("CM") : type);
        bool numeric = false;
        const int width = parts.value(2).toInt(&numeric);
        column->SetLength(numeric ? width : 0, options.AutoAdjustLengths);
    } else {
        column->SetName(QStringLiteral("*Unaccounted for Column value*"));
        column->SetDataType(QStringLiteral("CM"));
        column->SetLength(0, options.AutoAdjustLengths);
    }
    column->SetIgnoreCardinalityRules(options.IgnoreCardinalityRules);
    column->SetOptionality(meRequired);
    column->SetInUse(true);
    scratch.clear();
    QvTreeNode* node = scratch.addChild(nullptr, column->Name(), column);
    if (!options.DataTypeLibrary.isEmpty())
        LoadDataTypeComponents(options.DataTypeLibrary, column->DataType(), scratch, nullptr, node);
    column->SetIsPrimitive(!node->hasChildren());
    QvTreeNode* copy = CopySubtreeInto(node, *placeholder->tree(), placeholder, false);
    scratch.clear();  // the elements live on in the profile
    return copy;
}

void QvValidationWalk::Impl::expandColumns(QvTreeNode* segment, QvTreeNode* instanceSegment, quint8 flags) {
    const bool qpd = TMsgElement::Of(segment)->Name() == u"QPD";
    QvTree& tree = *segment->tree();
    const int first = qpd ? 3 : 1;
    QvProfileTree::deleteNodeAndElements(tree, segment->child(first - 1));
    QvTreeNode* y = instanceField(instanceSegment, first);
    const int definitions = int(columns().size());
    const int count = qpd ? definitions : std::max(instanceSegment->childCount() - 1, definitions);
    QvTreeNode* placeholder = appendPlaceholder(segment);
    QvTreeNode* lastColumn = nullptr;
    int built = 0;
    for (int position = 0; position < count; ++position) {
        if (built == definitions)
            add(placeholder->prevSibling(), instanceSegment, QStringLiteral("Undefined RDT Column in messsage instance"),
                QStringLiteral("UNDEFINED RDT column"), true);
        QvTreeNode* column = nullptr;
        if (!y || !QvInstance::isRepetition(y) || !lastColumn) {
            column = buildColumn(placeholder, built++, qpd);
            lastColumn = column;
        } else {
            column = AddRepetitionNode(LastRepetitionNode(lastColumn));
        }
        QvProfileTree::deleteNodeAndElements(tree, placeholder);
        rdtColumns(column, y, flags, false);
        placeholder = appendPlaceholder(segment);
        y = y ? y->nextSibling() : nullptr;
    }
    QvProfileTree::deleteNodeAndElements(tree, placeholder);
}

// x and y in parallel. A single value goes to the profile leaf as its example and is checked;
// below the column the check goes on with the next siblings, at the column itself the column loop
// takes the next one (the placeholder after the column holds no definition to check against).
void QvValidationWalk::Impl::rdtColumns(QvTreeNode* x, QvTreeNode* y, quint8 flags, bool siblings) {
    while (x && y) {
        if (y->childCount() == 1) {
            QvTreeNode* leafNode = x->hasChildren() ? x->firstChild() : x;
            if (auto* leaf = dynamic_cast<TMEField*>(TMsgElement::Of(leafNode))) {
                leaf->ValueSource().SetVSExample(QvInstance::holdsValue(y) ? QvInstance::value(y)
                                                                           : y->firstChild()->text());
                checkValue(*leaf, y, flags, leaf->ValueSource().VSExample());
            }
            if (!siblings)
                return;
            x = x->nextSibling();
            y = y->nextSibling();
            continue;
        }
        if (!x->hasChildren() && y->childCount() > 1)
            add(x, y, QStringLiteral("Captured Value too COMPLEX for data type"), QStringLiteral("Value too COMPLEX"), false);
        rdtColumns(x->firstChild(), y->firstChild(), flags, true);
        return;
    }
}
