#include "platform/widgets/QvTreeItemModel.h"

QvTreeItemModel::QvTreeItemModel(QvTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
    tree_.addObserver(this);
}

QvTreeItemModel::~QvTreeItemModel() { tree_.removeObserver(this); }

// Rare (once per window), so one dataChanged per parent is affordable; a single range may not
// span parents.
void QvTreeItemModel::setImageList(const QList<QIcon>& icons) {
    icons_ = icons;
    if (changing_ > 0)
        return;  // the reset or move under way makes views reread everything anyway
    const QList<int> roles{Qt::DecorationRole};
    auto touchChildren = [&](QvTreeNode* parent, int count) {
        if (count == 0)
            return;
        const QModelIndex p = indexOf(parent);
        Q_EMIT dataChanged(index(0, 0, p), index(count - 1, 0, p), roles);
    };
    touchChildren(nullptr, tree_.topLevelCount());
    tree_.forEach([&](QvTreeNode* n) { touchChildren(n, n->childCount()); });
}

QModelIndex QvTreeItemModel::indexOf(QvTreeNode* node) const {
    if (!node)
        return QModelIndex();
    Q_ASSERT(node->tree() == &tree_);
    return createIndex(node->index(), 0, node);
}

QvTreeNode* QvTreeItemModel::nodeAt(const QModelIndex& index) {
    return index.isValid() ? static_cast<QvTreeNode*>(index.internalPointer()) : nullptr;
}

// ---- QAbstractItemModel ----

QModelIndex QvTreeItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || parent.column() > 0)
        return QModelIndex();
    const QvTreeNode* p = nodeAt(parent);
    QvTreeNode* node = p ? p->child(row) : tree_.topLevel(row);
    return node ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex QvTreeItemModel::parent(const QModelIndex& child) const {
    const QvTreeNode* node = nodeAt(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int QvTreeItemModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const QvTreeNode* p = nodeAt(parent);
    return p ? p->childCount() : tree_.topLevelCount();
}

int QvTreeItemModel::columnCount(const QModelIndex& parent) const { return parent.column() > 0 ? 0 : 1; }

bool QvTreeItemModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant QvTreeItemModel::data(const QModelIndex& index, int role) const {
    QvTreeNode* node = nodeAt(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->text();
    case Qt::DecorationRole: {
        const QIcon icon = iconOf(node);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case NodeRole:
        return QVariant::fromValue(node);
    case StateIndexRole:
        return node->stateIndex();
    default:
        return QVariant();
    }
}

Qt::ItemFlags QvTreeItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return dragEnabled_ ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return dragEnabled_ ? flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled : flags;
}

// The selected image stands in only while the node is selected and has one.
QIcon QvTreeItemModel::iconOf(const QvTreeNode* node) const {
    const int i = node->isSelected() && node->selectedIndex() >= 0 ? node->selectedIndex() : node->imageIndex();
    return i >= 0 && i < icons_.size() ? icons_.at(i) : QIcon();
}

// ---- QvTreeObserver ----
// changing_ goes up before each begin call and down after its end call: views and selection
// models react inside both, and a binder must be able to tell that from a user's choice.

void QvTreeItemModel::beginBatch() {
    ++changing_;
    inBatch_ = true;
    beginResetModel();
}

// A model made during a batch missed its beginBatch; it still resets, since views may have
// read the tree half-built.
void QvTreeItemModel::endBatch() {
    if (!inBatch_) {
        ++changing_;
        beginResetModel();
    }
    inBatch_ = false;
    endResetModel();
    --changing_;
}

void QvTreeItemModel::aboutToInsert(QvTreeNode* parent, int row) {
    ++changing_;
    beginInsertRows(indexOf(parent), row, row);
}

void QvTreeItemModel::inserted(QvTreeNode* node) {
    endInsertRows();
    --changing_;
}

void QvTreeItemModel::aboutToRemove(QvTreeNode* node) {
    ++changing_;
    beginRemoveRows(indexOf(node->parent()), node->index(), node->index());
}

void QvTreeItemModel::removed(QvTreeNode* parent, int row) {
    endRemoveRows();
    --changing_;
}

// The tree gives the row the node holds after the move; Qt wants it counted with the node still
// in place, which differs only when the node moves down among its own siblings.
void QvTreeItemModel::aboutToMove(QvTreeNode* node, QvTreeNode* newParent, int newRow) {
    ++changing_;
    const int row = node->index();
    const bool down = newParent == node->parent() && newRow > row;
    const int destination = down ? newRow + 1 : newRow;
    moveAsReset_ = !beginMoveRows(indexOf(node->parent()), row, row, indexOf(newParent), destination);
    if (moveAsReset_)
        beginResetModel();  // a move Qt refuses still has to reach the views
}

void QvTreeItemModel::moved(QvTreeNode* node) {
    if (moveAsReset_)
        endResetModel();
    else
        endMoveRows();
    moveAsReset_ = false;
    --changing_;
}

void QvTreeItemModel::aboutToReset() {
    ++changing_;
    beginResetModel();
}

void QvTreeItemModel::reset() {
    endResetModel();
    --changing_;
}

// Reached mid-change only when another observer edits a node from its own callback; views
// repaint once the change ends, and a row about to go must not be named in dataChanged.
void QvTreeItemModel::nodeChanged(QvTreeNode* node) {
    if (changing_ > 0)
        return;
    const QModelIndex i = indexOf(node);
    Q_EMIT dataChanged(i, i);
}
