#pragma once
// The use-case texts of a profile header (actors, preconditions, post conditions, flow of events,
// derived events) as the conformance window's grids show them. A text is comma text of entries
// key=cell, and each cell is itself the comma text of its lines: comma text inside comma text.

#include <QString>

#include <vector>

struct QvUseCaseRow {
    QString key;   // the actor's name, or the row number
    QString text;  // the cell's lines joined by "\n"
};

namespace QvUseCaseText {

// One row per entry, in order: the key, and the value trimmed, read as comma text and joined as
// lines, trimmed again.
std::vector<QvUseCaseRow> rows(const QString& text);

// The rows from the first down to the first whose text is empty: actors as name=cell, the other
// lists as row number=cell (a missing number filled in from the row's place); the cell is the
// comma text of the text's lines, trimmed.
QString text(const std::vector<QvUseCaseRow>& rows, bool actors);

}  // namespace QvUseCaseText
