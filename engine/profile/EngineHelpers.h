#pragma once
// Small routines of the engine: text and list helpers, a responsive wait, loading a segment from
// the segment libraries, table and cardinality helpers of the profile tree, and the steps of the
// path lookup.

#include "model/element/TMsgElement.h"

#include <QString>
#include <QStringList>

#include <memory>

// Waits the given time while the calling thread's events are processed; 0 returns at once.
void DelayWithMessages(int milliseconds);
// Pads text with fill up to width: on the left for side "L" (any case, the rightmost characters
// kept), else on the right; a text of at least width stays as it is.
QString PadText(const QString& side, QChar fill, const QString& text, int width);
// Every line trimmed and followed by CR.
QString JoinLinesCr(const QStringList& lines);
// Moves the next block of lines (up to an empty line) from source into block; false when the
// source held no more text. Splits a message file at its empty lines.
bool TakeNextBlock(QStringList& source, QStringList& block);
// The segment as stored in the first library of the list that holds it (a sub-storage of that
// name with a stream "0"); null for an empty name or when no library has it.
std::unique_ptr<TMsgElement> LoadSegmentFromLibraries(const QString& segmentName, const QStringList& libraries);
// Gives the node's first child (or that child's first child) the table when it has none.
void PropagateTableToLeaf(const QString& table, QvTreeNode* node);
// Every element of the tree takes the flag, then its cardinality rules are applied again.
void SetIgnoreCardinalityRulesAll(const QvTree& tree, bool flag);

// ---- path lookup steps (segment[repetition].field.component.subcomponent) ----

namespace QvPathSteps {

// The first node in tree order whose element's Name is the segment name.
QvTreeNode* findSegment(const QvTree& tree, const QString& segmentName);
// From the node on, in tree order, the first node whose element's Sequence is the field number.
QvTreeNode* findField(QvTreeNode* from, int fieldNumber);
// The child at the 0-based position, or null (components and subcomponents).
QvTreeNode* childAt(QvTreeNode* node, int position);

}  // namespace QvPathSteps
