/*
 * Lists the elements of a profile that carry coded values or identifiers, optionally merged with a
 * comparison profile, and turns them into grid rows and print text. collect() resets the counters,
 * walks the primary tree into primary_, walks the comparison tree into comparison_, folds
 * comparison_ into primary_ by path, then sorts. rows() and textLines() only read that sorted
 * list, so collect() must run before them.
 */
#include "messaging/compare/QvCodedElements.h"

#include "model/element/TMsgElement.h"

#include <algorithm>
#include <unordered_map>

namespace {

// A shared entry's column: both values joined by "/" when they differ, the common value when
// equal; placeholder stands for an empty side (the data type column only).
QString mergedValue(const QString& primary, const QString& comparison, const QString& placeholder) {
    // Worked example: data type "ST" against an empty one with placeholder "---" gives "ST/---";
    // table "0001" against an empty one with no placeholder gives "0001/".
    if (primary == comparison)
        return primary;
    const auto side = [&placeholder](const QString& v) { return v.isEmpty() ? placeholder : v; };
    return side(primary) + u'/' + side(comparison);
}

}  // namespace

bool QvCodedElements::isListed(const QString& dataType, const QString& table, const QString& name) {
    // Each code is wrapped in dashes so the lookup below matches only a whole code: "CE" becomes
    // "-CE-" and is found, while "C" becomes "-C-" and is not, even though "CE" contains "C".
    static const QString coded = QStringLiteral("-ID-,-IS-,-CE-,-CNE-,-CWE-");
    if (coded.contains(u'-' + dataType + u'-'))
        return true;
    if (!table.isEmpty())
        return true;
    // Worked example: "PATIENT ID NUMBER" is listed because it contains "ID "; "SET ID - PID" is
    // not; "ID" alone is listed; "PATIENT ID" is not, because no space follows the "ID".
    const QString upper = name.toUpper();
    return (upper.contains(QStringLiteral("ID ")) && !upper.contains(QStringLiteral("SET ID"))) ||
           upper == QStringLiteral("ID");
}

void QvCodedElements::add(QvTreeNode* node, bool primary) {
    const TMsgElement* e = TMsgElement::Of(node);
    // Only the side being walked is filled; merge() copies in the comparison side for shared
    // paths.
    Entry entry;
    entry.path = e->GetPathRep(QStringLiteral("."));
    entry.name = e->Name();
    entry.inPrimary = primary;
    if (primary) {
        entry.primaryType = e->DataType();
        entry.primaryTable = e->Table();
        entry.primaryNode = QvNodeRef(node);
    } else {
        entry.comparisonType = e->DataType();
        entry.comparisonTable = e->Table();
        entry.comparisonNode = QvNodeRef(node);
    }
    (primary ? primary_ : comparison_).push_back(std::move(entry));
}

void QvCodedElements::CollectCodedElements(QvTreeNode* node, bool primary) {
    // Iterative over the siblings, recursive into children only: a profile's depth is small.
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        // The continue comes before the recursion, so a not-supported element's whole subtree is
        // skipped and is not counted as in use.
        if (!e || QvUsage::isNotSupported(e->Optionality()))
            continue;
        // Counts every supported element of both trees, whether or not it is listed.
        ++inUse_;
        if (isListed(e->DataType(), e->Table(), e->Name())) {
            add(node, primary);
            ++listed_;
        }
        CollectCodedElements(node->firstChild(), primary);
    }
}

void QvCodedElements::merge() {
    // Indexes are stored rather than references because push_back below can reallocate primary_.
    // If two primary entries have the same path, emplace keeps the first.
    std::unordered_map<QString, std::size_t> byPath;
    for (std::size_t i = 0; i < primary_.size(); ++i)
        byPath.emplace(primary_[i].path, i);
    for (Entry& other : comparison_) {
        const auto found = byPath.find(other.path);
        if (found == byPath.end()) {
            // A path found only in the comparison keeps inPrimary false, so rows() gives it the
            // "C" prefix.
            primary_.push_back(std::move(other));
            continue;
        }
        Entry& entry = primary_[found->second];
        entry.comparisonType = other.comparisonType;
        entry.comparisonTable = other.comparisonTable;
        entry.comparisonNode = other.comparisonNode;
        entry.shared = true;
    }
    // Entries moved out above are left empty, so the list is cleared rather than read again.
    comparison_.clear();
}

void QvCodedElements::collect(const QvTree& primary, const QvTree* comparison) {
    primary_.clear();
    comparison_.clear();
    inUse_ = 0;
    listed_ = 0;
    CollectCodedElements(primary.first(), true);
    if (comparison) {
        CollectCodedElements(comparison->first(), false);
        merge();
    }
    // Paths are compared as strings, so "PID.10" sorts before "PID.2". The sort is stable, so
    // entries with equal paths keep their order of insertion.
    std::stable_sort(primary_.begin(), primary_.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
}

QStringList QvCodedElements::headerRow() {
    return {QString(), QStringLiteral("Elem ID"), QStringLiteral("Element Name"), QStringLiteral("DT"),
            QStringLiteral("Table")};
}

std::vector<QStringList> QvCodedElements::rows(bool comparisonOn) const {
    std::vector<QStringList> out;
    // The row number is 1-based and counts every entry, so it follows the sorted order.
    int number = 0;
    for (const Entry& e : primary_) {
        ++number;
        if (!comparisonOn) {
            out.push_back({QString::number(number), e.path, e.name, e.primaryType, e.primaryTable});
            continue;
        }
        QString prefix, type, table;
        if (e.shared) {
            prefix = QStringLiteral("S");
            type = mergedValue(e.primaryType, e.comparisonType, QStringLiteral("---"));
            table = mergedValue(e.primaryTable, e.comparisonTable, QString());
        } else if (e.inPrimary) {
            prefix = QStringLiteral("P");
            type = e.primaryType;
            table = e.primaryTable;
        } else {
            prefix = QStringLiteral("C");
            type = e.comparisonType;
            table = e.comparisonTable;
        }
        // Column 0 becomes, for example, "S 3" for the third entry when it is shared.
        out.push_back({prefix + u' ' + QString::number(number), e.path, e.name, type, table});
    }
    return out;
}

QStringList QvCodedElements::textLines(bool comparisonOn, const QString& primarySpecName,
                                       const QString& comparisonSpecName) const {
    QStringList lines{headerRow().join(u'\t'), QString()};
    for (QStringList row : rows(comparisonOn)) {
        if (row.join(QString()).trimmed().isEmpty())
            continue;
        // Column 2 is the element name.
        row[2] = row[2].left(35);
        lines << row.join(u'\t');
    }
    if (comparisonOn)
        lines << QString() << QStringLiteral("Legend:") << QStringLiteral("\tS = Shared Element")
              << QStringLiteral("\tP = Primary Profile Element (") + primarySpecName + u')'
              << QStringLiteral("\tC = Comparison Profile Element (") + comparisonSpecName + u')' << QString()
              << QStringLiteral("[tot in use: ") + QString::number(inUse_) + QStringLiteral(" tot ce/id: ") +
                     QString::number(listed_) + u']';
    return lines;
}

QString QvCodedElements::title(const QString& primarySpecName) {
    return QStringLiteral("QVN Coded Elements Comparison List") + primarySpecName;
}
