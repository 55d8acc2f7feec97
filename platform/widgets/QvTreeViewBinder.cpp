#include "platform/widgets/QvTreeViewBinder.h"

#include "platform/widgets/QvTreeItemModel.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTreeView>

#include <algorithm>

// The model registers with the tree before the binder does, so every call below arrives after
// the model has finished its own end call and the view has taken the change in.
QvTreeViewBinder::QvTreeViewBinder(QTreeView* view, QvTree& tree, QObject* parent)
    : QObject(parent), view_(view), tree_(tree), model_(new QvTreeItemModel(tree, this)) {
    Q_ASSERT(view);
    tree_.addObserver(this);
    view->setUniformRowHeights(true);  // profiles reach tens of thousands of nodes
    view->setSelectionMode(QAbstractItemView::SingleSelection);  // a tree holds one selection
    view->setModel(model_);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (multiple_)
            takeViewSelection();
    });
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& i) { onExpansion(i, true); });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& i) { onExpansion(i, false); });
    showAll();
}

QvTreeViewBinder::~QvTreeViewBinder() {
    tree_.removeObserver(this);
    if (view_ && view_->model() == model_)
        view_->setModel(nullptr);
}

QTreeView* QvTreeViewBinder::view() const { return view_; }

void QvTreeViewBinder::setMultipleSelection(bool on) {
    multiple_ = on;
    if (!view_)
        return;
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (!on)
        tree_.setSelected(tree_.selected());
    showAll();
}

// ---- view to tree ----

// Current-row moves made by Qt itself during a model change (the row under it went away) are
// not choices: the tree's selection stands, and the view is set from it once the change ends.
void QvTreeViewBinder::onCurrentChanged(const QModelIndex& current) {
    if (syncing_ || model_->isChanging() || (current.isValid() && current.model() != model_))
        return;
    if (multiple_) {
        takeViewSelection();
        return;
    }
    QvTreeNode* node = QvTreeItemModel::nodeAt(current);
    if (node == tree_.selected())
        return;
    {
        const QScopedValueRollback guard(syncing_, true);
        tree_.setSelected(node);
    }
    Q_EMIT nodeSelected(node);
}

// A click sets the current row before it selects, a key the other way round: whichever comes
// second settles the primary node. The current row leads while it is selected; else the primary
// node stays while it is selected; else the first selected node in tree order leads.
void QvTreeViewBinder::takeViewSelection() {
    if (syncing_ || model_->isChanging() || !view_)
        return;
    QItemSelectionModel* selection = view_->selectionModel();
    std::vector<QvTreeNode*> nodes;
    for (const QModelIndex& row : selection->selectedRows())
        if (QvTreeNode* node = QvTreeItemModel::nodeAt(row); node && row.model() == model_)
            nodes.push_back(node);
    QvTreeNode* const before = tree_.selected();
    QvTreeNode* primary = nullptr;
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current))
        primary = QvTreeItemModel::nodeAt(current);
    else if (before && std::find(nodes.begin(), nodes.end(), before) != nodes.end())
        primary = before;
    {
        const QScopedValueRollback guard(syncing_, true);
        tree_.setSelection(nodes, primary);
        if (!primary && !nodes.empty()) {
            primary = tree_.selectionList().front();
            tree_.setSelection(nodes, primary);
        }
    }
    if (primary != before)
        Q_EMIT nodeSelected(primary);
}

// Setting the flag it already has is a no-op, so the view's echo of our own expand stops here.
void QvTreeViewBinder::onExpansion(const QModelIndex& index, bool expanded) {
    if (model_->isChanging() || index.model() != model_)
        return;
    if (QvTreeNode* node = QvTreeItemModel::nodeAt(index))
        node->setExpanded(expanded);
}

// ---- tree to view ----

void QvTreeViewBinder::endBatch() { showAll(); }

// A node flagged expanded while it was a leaf shows expanded once it gets a child.
void QvTreeViewBinder::inserted(QvTreeNode* node) {
    if (QvTreeNode* parent = node->parent())
        showExpanded(parent);
}

// Removing the selected node clears the tree's selection without a nodeChanged.
void QvTreeViewBinder::removed(QvTreeNode* parent, int row) { showSelection(); }

void QvTreeViewBinder::moved(QvTreeNode* node) {
    if (QvTreeNode* parent = node->parent())
        showExpanded(parent);
    showExpandedSubtree(node);
    showSelection();
}

void QvTreeViewBinder::reset() { showAll(); }

void QvTreeViewBinder::nodeChanged(QvTreeNode* node) {
    showExpanded(node);
    if (syncing_)
        return;
    if (multiple_)
        showNodeSelection(node);
    else
        showSelected();
}

void QvTreeViewBinder::showSelection() {
    if (multiple_)
        showSelectedRows();
    else
        showSelected();
}

// One node's flag, and the current row when the node is the primary one: a selection of many
// nodes set from code costs one step per node that changed.
void QvTreeViewBinder::showNodeSelection(QvTreeNode* node) {
    if (!view_)
        return;
    QItemSelectionModel* selection = view_->selectionModel();
    const QScopedValueRollback guard(syncing_, true);
    if (tree_.selectionCount() == 0) {
        selection->clear();
        return;
    }
    const QModelIndex index = model_->indexOf(node);
    if (node->isSelected() != selection->isSelected(index))
        selection->select(index, (node->isSelected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                     QItemSelectionModel::Rows);
    if (node == tree_.selected() && selection->currentIndex() != index) {
        for (QvTreeNode* p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        view_->scrollTo(index);
    }
}

// Every selected row at once, after a reset or a move.
void QvTreeViewBinder::showSelectedRows() {
    if (!view_)
        return;
    QItemSelectionModel* selection = view_->selectionModel();
    const QScopedValueRollback guard(syncing_, true);
    QItemSelection rows;
    for (QvTreeNode* node : tree_.selectionList()) {
        const QModelIndex index = model_->indexOf(node);
        rows.select(index, index);
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (QvTreeNode* primary = tree_.selected()) {
        for (QvTreeNode* p = primary->parent(); p; p = p->parent())
            p->setExpanded(true);
        const QModelIndex index = model_->indexOf(primary);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        view_->scrollTo(index);
    } else if (rows.isEmpty()) {
        selection->clear();
    }
}

// Makes the view's current row the tree's selected node, expanding its ancestors in the tree
// (and so in the view) so that it can be seen.
void QvTreeViewBinder::showSelected() {
    if (!view_)
        return;
    QItemSelectionModel* selection = view_->selectionModel();
    QvTreeNode* node = tree_.selected();
    if (QvTreeItemModel::nodeAt(selection->currentIndex()) == node)
        return;
    const QScopedValueRollback guard(syncing_, true);
    if (!node) {
        selection->clear();
        return;
    }
    for (QvTreeNode* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    const QModelIndex index = model_->indexOf(node);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
}

// Leaves are left alone: a view may drop the expanded state of a row without children, and the
// node's flag is applied when the first child arrives.
void QvTreeViewBinder::showExpanded(QvTreeNode* node) {
    if (!view_ || !node->hasChildren())
        return;
    const QModelIndex index = model_->indexOf(node);
    if (view_->isExpanded(index) != node->isExpanded())
        view_->setExpanded(index, node->isExpanded());
}

void QvTreeViewBinder::showExpandedSubtree(QvTreeNode* top) {
    const QvTreeNode* end = top->lastDescendant();
    for (QvTreeNode* n = top; n; n = n == end ? nullptr : n->next())
        showExpanded(n);
}

// After a reset the view has forgotten every expanded row and its current row.
void QvTreeViewBinder::showAll() {
    tree_.forEach([this](QvTreeNode* n) { showExpanded(n); });
    showSelection();
}
