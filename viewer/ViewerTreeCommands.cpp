/*
 * Sets the expanded flags of the tree's nodes for the viewer's expand and collapse commands. The
 * all-node commands change every node inside one update. The one-level commands first work out
 * which nodes are visible from their ancestors' flags, then change only those, so the visible tree
 * opens or closes by one level.
 */
#include "viewer/ViewerTreeCommands.h"

#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"

#include <vector>

namespace {

bool isVisible(const QvTreeNode* node) {
    for (const QvTreeNode* p = node->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

void setAll(QvTree& tree, bool expanded) {
    tree.beginUpdate();
    tree.forEach([expanded](QvTreeNode* node) { node->setExpanded(expanded); });
    tree.endUpdate();
}

// The visible nodes from node on along its siblings, and every node inside a group reached.
void collectOneLevel(QvTreeNode* first, bool inGroup, std::vector<QvTreeNode*>& reached) {
    // The walk also enters a group's children when the group is collapsed, so expanding the
    // collected nodes opens the group's contents as well as the group.
    for (QvTreeNode* node = first; node; node = node->nextSibling()) {
        reached.push_back(node);
        const TMsgElement* e = TMsgElement::Of(node);
        const bool group = e && e->Kind() == meGrp;
        if (group || node->isExpanded())
            collectOneLevel(node->firstChild(), inGroup || group, reached);
    }
}

}  // namespace

void QvViewerTreeCommands::expandAllNodes(QvTree& tree) { setAll(tree, true); }

void QvViewerTreeCommands::collapseAllNodes(QvTree& tree) { setAll(tree, false); }

void QvViewerTreeCommands::expandInUseOnly(QvTree& tree) {
    tree.beginUpdate();
    tree.forEach([](QvTreeNode* node) {
        const TMsgElement* e = TMsgElement::Of(node);
        node->setExpanded(e && e->InUse());
    });
    tree.endUpdate();
}

void ExpandOneLevel(QvTree& tree) {
    // Every node is found before any is expanded: an expansion must not bring its children into
    // this walk.
    std::vector<QvTreeNode*> reached;
    collectOneLevel(tree.first(), false, reached);
    tree.beginUpdate();
    for (QvTreeNode* node : reached)
        node->setExpanded(true);
    tree.endUpdate();
}

void CollapseOneLevel(QvTree& tree) {
    // deepest stays -1 for an empty tree and becomes 0 when only top nodes show; both cases return
    // unchanged. For example, visible nodes at depths 0 to 2 collapse the visible nodes at depth
    // 1, hiding those at depth 2.
    int deepest = -1;
    tree.forEach([&deepest](QvTreeNode* node) {
        if (isVisible(node))
            deepest = std::max(deepest, node->level());
    });
    if (deepest < 1)
        return;
    tree.beginUpdate();
    tree.forEach([deepest](QvTreeNode* node) {
        if (node->level() == deepest - 1 && isVisible(node))
            node->setExpanded(false);
    });
    tree.endUpdate();
}
