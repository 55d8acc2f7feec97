#pragma once
// The rules of the remediation list window without its widgets: which finding lines it shows
// under the current filter, which categories it offers to exclude, which items "Items to Add"
// chooses for copying and for review notes, and how an item joins an element's note.

#include "engine/validation/QvFindingList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One line of the list: a finding (the text after its category's "=", with its node pair) or a
// header item (a category heading or an empty separator line, kept whole).
struct QvRemedItem {
    QString text;
    std::shared_ptr<TMsgValidationNodePair> pair;
    bool header = false;
};

// "Items to Add": the radio group's item indexes.
enum class QvRemedChoice { Displayed = 0, Checked = 1, Unchecked = 2 };

class QvRemediationList {
public:
    bool ShowWarnings = false;
    QStringList Excluded;  // categories selected in the error filter

    // The items shown for the findings: header lines whole; findings with an empty category,
    // excluded categories, and warnings while ShowWarnings is off are left out.
    std::vector<QvRemedItem> fill(const QvFindingList& findings) const;

    // Every category of the findings, trimmed, once each, in order of first appearance.
    static QStringList categories(const QvFindingList& findings);
    // True when the shown items no longer line up with the finding lines (an item differs from
    // the text after "=" of the line at its position): the filter is then rebuilt.
    static bool outOfStep(const std::vector<QvRemedItem>& items, const QvFindingList& findings);
    // Whether an item with this check state is chosen.
    static bool chosen(QvRemedChoice choice, bool checked);
    // The lines "Copy to Clip Board" copies: every item for Displayed, else the empty items, the
    // header items and the items whose check state the choice takes.
    static QStringList copyLines(const std::vector<QvRemedItem>& items, const std::vector<bool>& checked,
                                 QvRemedChoice choice);
    // The note read as comma text with an empty line and the item's text appended, as comma text.
    static QString noteWithItem(const QString& note, const QString& itemText);
    // The hint of an item: its text after the first " - " (empty when it has none).
    static QString hintOf(const QString& itemText);
};
