#pragma once
// The settings a profile tree and its elements follow, kept on the tree (its tag) by whoever owns the tree
// (the profile document, from its settings). Code handed a tree or an element then needs no settings
// object, and two profiles with different settings may be worked on at once, on two threads.

class QvTree;
class TQVNSettings;

namespace QvTreeSettings {

// An element's length is raised to the sum of its children's when read or set (setting
// AutoAdjMaxLen). On for a new tree.
bool autoAdjustLengths(const QvTree& tree);
void setAutoAdjustLengths(QvTree& tree, bool on);
// Normalising gives a composite element's table to its leaves (setting AutoTableAssign). Off for a
// new tree.
bool autoTableAssign(const QvTree& tree);
void setAutoTableAssign(QvTree& tree, bool on);
// A message produced from the tree keeps its empty repetitions (setting AllowEmptyReps). Off for a
// new tree.
bool allowEmptyRepetitions(const QvTree& tree);
void setAllowEmptyRepetitions(QvTree& tree, bool on);
// All three from settings.
void apply(QvTree& tree, const TQVNSettings& settings);

}  // namespace QvTreeSettings
