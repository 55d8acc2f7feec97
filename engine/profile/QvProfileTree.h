#pragma once
// Edits of the profile tree (move, wrap, delete, copy, repeat) and the normalisation every edit
// ends with, which makes kinds, node texts, names, sequence numbers, parents and primitive flags
// consistent again, so that every later step can rely on one form of the tree.
//
// Ownership: a node never owns its element. An operation that deletes nodes frees their elements
// (unless the tree owns its data: the tree then frees them itself). CopySubtreeInto shares elements
// between two trees; the caller then decides which tree's nodes free them.
// Refused edits beep and show their reason through the calling thread's prompter; the tree is then
// left as it was. Not thread-safe: one tree is edited by one thread.

#include <QString>

#include <memory>

class QvFindingList;
class QvTree;
class QvTreeNode;
class TMEField;
class TMsgElement;

enum class QvMoveDirection : int { Up = 0, Down = 1, Out = 2, In = 3 };

// Normalises the tree in tree order; with consolidate, ConsolidateSegGroups runs afterwards.
// Node texts come from the elements: a group shows its brackets ("{", "[", "{[") followed by its
// Description in parentheses when it has one ("{[(INSURANCE)"), a repetition group "[" and the
// same; whatever texts the nodes had before (a file's stored outline) do not matter.
// A failure inside the walk is shown as the node's absolute index, " - " and its text, and the walk
// stops there.
void NormaliseProfileTree(QvTree& tree, bool consolidate);
// Every field and component stores its computed length again (with AutoAdjMaxLen at least the sum
// of its supported children's lengths).
void RecomputeLengths(QvTree& tree);
// Deletes groups below segments, then merges each group whose only child is a group of another
// usage into one optional repeating group.
void ConsolidateSegGroups(QvTree& tree);

// Deletes the tree's selected element under the rules of groups, segments and fields (asking
// about a group with children), normalises the tree without consolidation and returns its
// structure text; empty when the tree is then empty.
QString DeleteSelectedElement(QvTree& tree);
// Moves the node up, down, out (one level up) or in (under its previous sibling), keeping a
// principal element and its repetition nodes together, then normalises without consolidation.
void MoveElement(QvTreeNode* node, QvMoveDirection direction);
// Wraps the sibling run from first to last in a new repeating group, then (optional) in a new
// optional group, normalises with consolidate and gives the last group made its name path as
// Description. Returns the node of that group; null, with nothing changed, when first and last
// are not siblings with first at or before last, when they lie below a segment, or when neither
// optional nor repeating is asked.
QvTreeNode* WrapInGroup(QvTree& tree, QvTreeNode* first, QvTreeNode* last, bool consolidate, bool optional,
                        bool repeating);

// Copies node, its subtree and all its earlier siblings into target, sharing their elements:
// each element is bound to its new node. Unless placed, the copy of node is inserted before
// position (the last root node of target without position). With placed, position is the node
// already made for node by the caller, and only the subtree and the earlier siblings are copied.
// Returns the copy of node (null for a null node).
QvTreeNode* CopySubtreeInto(QvTreeNode* node, QvTree& target, QvTreeNode* position, bool placed);
// CopySubtreeInto, then NormaliseProfileTree without consolidation and the recount of links.
void InsertSubtree(QvTreeNode* node, QvTree& target, QvTreeNode* position);
// A new field element with the element's attributes and no tree node.
std::unique_ptr<TMEField> CloneElement(const TMsgElement& element);
// Clones first and its following siblings, with their subtrees, as the last children of parent.
void CloneSubtree(QvTreeNode* parent, QvTreeNode* first);
// Inserts a repetition of node (a non-repeating clone with IsRep and a clone of its subtree)
// directly after it; returns the new node.
QvTreeNode* AddRepetitionNode(QvTreeNode* node);
// Frees the element of the node and clears the node's data.
void FreeNodeElement(QvTreeNode* node);

namespace QvProfileTree {

// Removes the node with its subtree and frees the elements of the removed nodes.
void deleteNodeAndElements(QvTree& tree, QvTreeNode* node);
// Removes every node of the tree and frees their elements.
void clear(QvTree& tree);

}  // namespace QvProfileTree

// Adds an error finding "Delimiter in Value" for every delimiter character in the example values
// of node, its descendants and its following siblings.
void CheckExampleDelimiters(QvFindingList& findings, QvTreeNode* node);
