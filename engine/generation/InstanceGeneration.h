#pragma once
// Random message instances of a profile, and the value repository trees they draw values from.
//
// A generated instance tree is a copy of the profile in which optional groups and segments are
// present or absent and repeatable elements occur a random number of times; BuildEr7Message then
// fills and writes it. Its nodes carry new TMEField copies of the profile elements, owned by the
// instance tree's user until FreeGenerationTree frees them. Each copy's CloneNode is the profile
// node it was made from.
//
// Value-set links: a profile element linked to a value-set node (LinkTreeToProfile) is that
// node's data; while an instance exists, that element's TreeNode is the instance node generated
// from it (the last one made), so the value sets fill the instance. FreeGenerationTree points it
// back at its profile node: until then the profile element must not be used through its node.
//
// One thread at a time; the trees are those of the calling window or test.

#include "engine/generation/QvGenerationOptions.h"
#include "engine/generation/QvRandom.h"
#include "engine/profile/QvValueIndex.h"

#include <QString>

class QvTree;
class TMsgStats;
class TRuleProduction;

// Frees an instance left in instanceTree, then builds a new one from profileTree's first node
// with the options "Odds/100 of No value" and "Repetition Maximum". random is seeded first.
// Nothing for an empty profile tree (the instance tree is still freed).
// - A field, component or subcomponent is always copied (not-supported ones too: the productions
//   leave their text out); a group or segment of usage NS, B, U or W never; of usage R always;
//   of any other usage when 100 * r > odds for a draw r in [0, 1).
// - A repeatable element that passes the same test again (fields and below now included) and is
//   not followed by repetition nodes in the profile occurs n times: n is the larger of a draw d
//   from 0 to max and QuantityMin, max the Repetition Maximum or the Quantity when that is not 0
//   and smaller; once when n is 0. The further occurrences carry the profile node's text, are
//   marked IsRep when they are fields or above, and have children drawn anew.
void GenerateInstanceTree(const QvTree& profileTree, QvTree& instanceTree, const QvGenerationOptions& options,
                          QvRandom& random);
// For every node in order: a value-set element linked from its element is pointed back at its
// profile node, the element is freed and the node's data cleared; then the tree is emptied.
// Nodes without data are skipped; nothing for an empty tree.
void FreeGenerationTree(QvTree& instanceTree);

namespace QvGeneration {

// One test message: an instance of profileTree built in instanceTree, filled and written by
// BuildEr7Message, and freed again however the build ends.
QString generateTestMessage(const QvTree& profileTree, QvTree& instanceTree, const QvTree& repository,
                            const QvValueIndex& index, const QvGenerationOptions& options,
                            TRuleProduction& production, const TMsgStats* header, QvRandom& random);

}  // namespace QvGeneration

// ---- value repository trees ----
// For every leaf of tree, in order, with a non-empty example (VSExample): the key node of its
// ValueKeyOfNode (a new root, images 0 and 1, added to the index, when the key has none) gets the
// example without leading blanks as a value (images 2 and 2), unless it has a value equal to the
// example without regard to case. Leaves without a key are skipped. Then the value tree is sorted
// alphabetically and the index sorted.
void CollectInstanceValues(const QvTree& tree, QvTree& values, QvValueIndex& index);
// Adds to target every key of source it lacks, with its values, and to keys in both the source
// values the target key lacks (exact text); then empties source and indexes target again
// (IndexValueTree).
void MergeValueTrees(QvTree& target, QvTree& source, QvValueIndex& index);
