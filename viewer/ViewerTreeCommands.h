#pragma once
// The viewer's expand and collapse commands, on the expanded flags of the tree's nodes (a bound
// view follows them). A node is visible when every ancestor of it is expanded.

class QvTree;

namespace QvViewerTreeCommands {

void expandAllNodes(QvTree& tree);
void collapseAllNodes(QvTree& tree);
// Collapses every node, then expands each node whose element is in use.
void expandInUseOnly(QvTree& tree);

}  // namespace QvViewerTreeCommands

// Expands every visible node, and the contents of every visible segment group (groups inside it
// too), so the visible tree opens one level further.
void ExpandOneLevel(QvTree& tree);
// Collapses every visible node one level above the deepest visible nodes (top nodes are at
// depth 0). Nothing for an empty tree or one showing only its top nodes.
void CollapseOneLevel(QvTree& tree);
