#pragma once
// What the viewer shows of a profile element: its row of the element grid, its image, its notes,
// and the search for the next element with a note.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QvTree;
class QvTreeNode;
class TMsgElement;
class TMsgStats;

namespace QvViewerRows {

// The captions of the element grid's thirteen columns ("Min   " and "Max   " as they stand).
QStringList elementGridCaptions();
// The captions of the header grid's six columns.
QStringList headerGridCaptions();

}  // namespace QvViewerRows

enum class QvRowColour { WindowText, Navy, Purple, InactiveCaptionText };

struct QvElementRow {
    QStringList texts;  // thirteen, in column order
    bool bold = false;
    QvRowColour colour = QvRowColour::WindowText;
    bool checkBox = false;  // a primitive element's row shows a check-box indicator
};

// The row of node: its text and, from its element, the other twelve columns (empty without one).
QvElementRow FillElementRow(const QvTreeNode* node);

namespace QvViewerRows {

// The row image: 0 collapsed, 2 expanded, 4 without children; one higher in a not-supported
// branch. The selected image is the same.
int rowImage(const QvTreeNode* node, bool expanded);
// The header row's six texts (empty when there is no header).
QStringList headerRow(const TMsgStats* header);

}  // namespace QvViewerRows

// The note kinds as name "=" caption lines: the name is the element's text property holding the
// note, the caption the tab's.
QStringList NoteKinds();

// True when the element has a text property of that name holding a note; a Regex of exactly two
// double quotes holds none.
bool ElementHasNote(const TMsgElement& element, const QString& kind);
// lines := the note as one item a line (cleared for an empty note). An element without such a
// property: a beep and "Unable to retreive <kind>Note", lines unchanged.
void ShowElementNote(const QString& kind, const TMsgElement& element, QStringList& lines);

// Which note kinds the search looks for: a kind counts when "Any Note" or its own item is checked.
struct QvNoteFilter {
    bool anyNote = true;
    QList<QPair<QString, bool>> kinds;  // name, checked; in menu order
};

// The next (down) or previous node in tree order after from, expanded or not, whose element has a
// note of a kind the filter counts; null when none has.
QvTreeNode* FindNoteNode(const QvTreeNode* from, bool down, const QvNoteFilter& filter);
