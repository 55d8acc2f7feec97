/*
 * Turns a finding list into the rows of the remediation window and answers that window's questions
 * about those rows, with no widgets involved. fill and outOfStep both work on a line's text after
 * its name part (GetValuePart), so the items fill produces can be checked position by position
 * against the finding lines. categories reads the trimmed name part, which is what Excluded holds.
 * copyLines decides through chosen which items the "Items to Add" choice copies, and noteWithItem
 * and hintOf work on a single item's text.
 */
#include "messaging/capture/QvRemediationList.h"

#include "model/text/TextRoutines.h"
#include "platform/QvText.h"

namespace {

// A line counts as a finding only when its value part begins with "error:" or "warning:" in any
// case; every other line becomes a header item kept whole.
bool isFinding(const QString& line) {
    const QString rest = GetValuePart(line);
    return rest.startsWith(QStringLiteral("error:"), Qt::CaseInsensitive) ||
           rest.startsWith(QStringLiteral("warning:"), Qt::CaseInsensitive);
}

// The test runs on the whole lowered line, so "Usage=Warning: x" matches, while a warning whose
// value part is not directly after "=" does not.
bool isWarning(const QString& line) { return line.toLower().contains(QStringLiteral("=warning:")); }

}  // namespace

std::vector<QvRemedItem> QvRemediationList::fill(const QvFindingList& findings) const {
    std::vector<QvRemedItem> items;
    for (const auto& l : findings.entries()) {
        if (!isFinding(l.text)) {
            // Header lines skip the category, warning and exclusion filters entirely.
            items.push_back({l.text, l.pair, true});
            continue;
        }
        const QString category = QvText::trim(GetNamePart(l.text));
        // A finding with an empty category is dropped even when it is an error.
        if (category.isEmpty() || (!ShowWarnings && isWarning(l.text)) || Excluded.contains(category))
            continue;
        items.push_back({GetValuePart(l.text), l.pair, false});
    }
    return items;
}

QStringList QvRemediationList::categories(const QvFindingList& findings) {
    QStringList out;
    for (const auto& l : findings.entries()) {
        const QString category = QvText::trim(GetNamePart(l.text));
        if (!category.isEmpty() && !out.contains(category))
            out << category;
    }
    return out;
}

// Only the items are walked: finding lines after the last item never make the list out of step.
// With 3 items and 2 findings, i = 2 reaches findings.size() and the result is true.
bool QvRemediationList::outOfStep(const std::vector<QvRemedItem>& items, const QvFindingList& findings) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (int(i) >= findings.size() || items[i].text != GetValuePart(findings.line(int(i))))
            return true;
    return false;
}

bool QvRemediationList::chosen(QvRemedChoice choice, bool checked) {
    switch (choice) {
    case QvRemedChoice::Displayed:
        return true;
    case QvRemedChoice::Checked:
        return checked;
    case QvRemedChoice::Unchecked:
        return !checked;
    }
    // Reached only for a value outside the three enumerators, such as an unchecked cast from a
    // radio index.
    return false;
}

QStringList QvRemediationList::copyLines(const std::vector<QvRemedItem>& items, const std::vector<bool>& checked,
                                         QvRemedChoice choice) {
    QStringList out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A missing check state counts as unchecked, so checked may be shorter than items.
        const bool isChecked = i < checked.size() && checked[i];
        if (choice == QvRemedChoice::Displayed || items[i].text.isEmpty() || items[i].header ||
            chosen(choice, isChecked))
            out << items[i].text;
    }
    return out;
}

QString QvRemediationList::noteWithItem(const QString& note, const QString& itemText) {
    QStringList lines = QvText::fromCommaText(note);
    // The empty line keeps the appended item apart from the note's earlier lines.
    lines << QString() << itemText;
    return QvText::commaText(lines);
}

QString QvRemediationList::hintOf(const QString& itemText) {
    const qsizetype at = itemText.indexOf(QStringLiteral(" - "));
    // The three characters of " - " are skipped: "Length too long - use 20" gives "use 20".
    return at < 0 ? QString() : itemText.mid(at + 3);
}
