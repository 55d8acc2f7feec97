/*
 * Builds the rows of the review note and attribute index windows. It walks the profile tree from
 * first() through next() and turns each element into a text line plus a node reference.
 * attributeLine decides, for each kind, whether an element is listed and what its row shows.
 * rowNode maps a grid row back to its node.
 */
#include "editor/QvNoteIndexes.h"

#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <algorithm>

namespace QvNoteIndexes {

namespace {

QString pathOf(const TMsgElement& e) { return e.GetPathRep(QStringLiteral(".")); }

const TMEField* fieldOf(const TMsgElement& e) { return dynamic_cast<const TMEField*>(&e); }

// The row text of e for the kind; empty when e is not listed.
QString attributeLine(int kind, const TMsgElement& e, const TMsgElement* selected) {
    const QString named = pathOf(e) + QStringLiteral(" - ") + e.Name();
    switch (kind) {
    case Type:
        // For the comparing kinds (Type, Usage, InUse, DataType and Table), no element is listed
        // when nothing is selected, because the null test comes first.
        return selected && e.Kind() == selected->Kind() ? named : QString();
    case Usage:
        return selected && e.Optionality() == selected->Optionality() ? named : QString();
    case Repeatable:
        return e.Repeatable() ? named : QString();
    case InUse:
        return selected && e.InUse() == selected->InUse() ? named : QString();
    case DataType:
        return selected && e.DataType() == selected->DataType() ? named : QString();
    case Table:
        return selected && e.Table() == selected->Table() ? named : QString();
    case DataLink:
        // The row shows the path and the linked field's name from its value source, not the
        // element's name.
        return e.Linked() ? pathOf(e) + QStringLiteral(" - ") + fieldOf(e)->ValueSource().VSFieldName : QString();
    case ExValue: {
        const TMEField* f = fieldOf(e);
        const QString example = f ? QvText::trim(f->ValueSource().VSExample()) : QString();
        return example.isEmpty() ? QString() : pathOf(e) + QStringLiteral(" - ") + example;
    }
    case Reference:
        // A Reference row holds only the trimmed reference text, without a path; an element whose
        // reference is blank is skipped.
        return QvText::trim(e.Reference());
    default:
        return {};
    }
}

}  // namespace

QvTreeNode* rowNode(const std::vector<QvIndexRow>& rows, int row) {
    return row >= 0 && row < int(rows.size()) ? rows[size_t(row)].node.get() : nullptr;
}

std::vector<QvIndexRow> reviewNoteRows(const QvTree& tree) {
    std::vector<QvIndexRow> rows;
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->ReviewNote().isEmpty())
            continue;
        // The empty second string becomes a blank line between the heading and the note once the
        // lines are joined with newlines. The note is stored as comma text, one item per line.
        QStringList lines{pathOf(*e) + QStringLiteral(" - ") + e->Name(), QString()};
        lines << QvText::fromCommaText(e->ReviewNote());
        rows.push_back({lines.join(u'\n'), QvNodeRef(node)});
    }
    return rows;
}

int reviewGridRowCount(int rows) {
    // Example: with 20 rows, next reaches 15 and count becomes 25, which is above 20, so the
    // result is 25. With 14 rows the count stays 15.
    int count = 15;
    // Row 0 is the heading; the rows of the index start at 1.
    for (int next = 1; next <= rows; ++next)
        if (next >= count)
            count += 10;
    return count;
}

QString captionWord(int kind) {
    static const char* const words[] = {"Type",    "Usage",    "Repeatable", "InUse",    "DataType",
                                        "Table",   "DataLink", "ExValue",    "Reference"};
    // kind indexes the words table by AttributeKind ordinal; any value outside 0..Reference gives
    // an empty word.
    return kind >= 0 && kind <= Reference ? QString::fromLatin1(words[kind]) : QString();
}

std::vector<QvIndexRow> attributeRows(const QvTree& tree, int kind, const TMsgElement* selected) {
    std::vector<QvIndexRow> rows;
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (!e || e->BranchIsNS())
            continue;
        const QString line = attributeLine(kind, *e, selected);
        if (!line.isEmpty())
            rows.push_back({line, QvNodeRef(node)});
    }
    // Only the Reference index is reordered. A stable, case-insensitive sort keeps tree order
    // among equal texts; every other kind stays in tree order.
    if (kind == Reference)
        std::stable_sort(rows.begin(), rows.end(), [](const QvIndexRow& a, const QvIndexRow& b) {
            return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
        });
    return rows;
}

bool checkAttributeIndex(int kind, const TMsgElement* selected) {
    // The only refusal is a Usage index whose selected element has meNotUsed optionality;
    // everything else passes.
    if (kind != Usage || !selected || selected->Optionality() != meNotUsed)
        return true;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("Cannot search for elements with NS usage"));
    return false;
}

}  // namespace QvNoteIndexes
