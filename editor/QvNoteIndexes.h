#pragma once
// The lists of the review note index and the attribute index windows, built from the profile
// tree in tree order. Each row carries its element's node, which goes null when the node is
// deleted, so a stale row does nothing.

#include "platform/QvTree.h"

#include <QString>

#include <vector>

class TMsgElement;

struct QvIndexRow {
    QString text;
    QvNodeRef node;
};

namespace QvNoteIndexes {

// The node of the row; null for a row out of range, without a node, or whose node was deleted.
QvTreeNode* rowNode(const std::vector<QvIndexRow>& rows, int row);

// One row per element with a review note: path with repetitions, " - ", name, an empty line and
// the note's lines.
std::vector<QvIndexRow> reviewNoteRows(const QvTree& tree);
// The grid's row count for that many rows below its heading row: 15 to start, 10 more whenever the
// next row reaches the count.
int reviewGridRowCount(int rows);

// The attribute kinds of the attribute index, by their ordinal.
enum AttributeKind { Type, Usage, Repeatable, InUse, DataType, Table, DataLink, ExValue, Reference };
// "Type", "Usage", ... as in the window caption "QVN " + word + " Attribute Index".
QString captionWord(int kind);
// Every element outside a not-supported branch that meets the kind's condition, compared with
// selected for the kinds that compare (no rows without it); Reference rows are sorted.
std::vector<QvIndexRow> attributeRows(const QvTree& tree, int kind, const TMsgElement* selected);
// The check when the window is shown: a usage index of an NS element beeps and says so; false then.
bool checkAttributeIndex(int kind, const TMsgElement* selected);

}  // namespace QvNoteIndexes
