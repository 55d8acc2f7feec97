#pragma once
// Shows a QvTree in a QTreeView and keeps the two in step: the view's current row is the tree's
// selected node, and a row is expanded in the view exactly when its node is expanded. The tree
// is the source of truth: after any structural change the view is set from the tree.
//
// Selecting a node from code (QvTree::setSelected) expands its ancestors, so the node can be seen.
// With multiple selection on, the view selects rows with Ctrl and Shift, and the rows it selects
// are exactly the nodes whose selected flag is set; its current row is the tree's primary node
// while that row is selected.
// When the selected node is removed the tree has no selection, and neither has the view.
// Expand through QvTreeNode::setExpanded or QTreeView::expand/collapse: QTreeView::expandAll and
// collapseAll send no signals, so the tree would not hear of them.
//
// Lifetime: the binder owns its model and, like the model, must not outlive the tree. The view
// may go first. The view's model must not be replaced while the binder lives.

#include "platform/QvTree.h"

#include <QObject>
#include <QPointer>

class QModelIndex;
class QTreeView;
class QvTreeItemModel;

class QvTreeViewBinder : public QObject, public QvTreeObserver {
    Q_OBJECT
public:
    QvTreeViewBinder(QTreeView* view, QvTree& tree, QObject* parent = nullptr);
    ~QvTreeViewBinder() override;

    QvTreeItemModel* model() const { return model_; }
    QTreeView* view() const;  // null once the view is gone

    // Extended selection (Ctrl and Shift) in the view, kept in step with the nodes' flags; off:
    // one selected row, the tree's selected node.
    void setMultipleSelection(bool on);
    bool multipleSelection() const { return multiple_; }

Q_SIGNALS:
    // The user chose a node in the view (null when the view lost its current row); the tree's
    // selection is already set. Not sent for QvTree::setSelected calls from code. With multiple
    // selection it is sent when the primary node changes.
    void nodeSelected(QvTreeNode* node);

private:
    void endBatch() override;
    void inserted(QvTreeNode* node) override;
    void removed(QvTreeNode* parent, int row) override;
    void moved(QvTreeNode* node) override;
    void reset() override;
    void nodeChanged(QvTreeNode* node) override;

    void onCurrentChanged(const QModelIndex& current);
    void takeViewSelection();
    void showNodeSelection(QvTreeNode* node);
    void showSelection();
    void showSelectedRows();
    void onExpansion(const QModelIndex& index, bool expanded);
    void showSelected();
    void showExpanded(QvTreeNode* node);
    void showExpandedSubtree(QvTreeNode* top);
    void showAll();

    QPointer<QTreeView> view_;
    QvTree& tree_;
    QvTreeItemModel* model_;  // a child of the binder
    bool syncing_ = false;    // set while the binder itself moves the selection
    bool multiple_ = false;
};
