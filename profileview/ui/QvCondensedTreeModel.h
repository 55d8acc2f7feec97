#pragma once
// The condensed message tree: the profile tree's model without the branches whose element has
// usage NS (the other not-supported usages stay). A filter over the profile model, so its rows
// are the profile tree's own nodes: it neither copies nor frees an element, and it follows every
// change of the profile tree, including the tree being replaced or emptied.

#include <QSortFilterProxyModel>

class QvTreeNode;
class QvTreeItemModel;

class QvCondensedTreeModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit QvCondensedTreeModel(QvTreeItemModel* profileModel, QObject* parent = nullptr);

    // The node of a row; null for an invalid index.
    static QvTreeNode* nodeAt(const QModelIndex& index);
    // The row of node; invalid when the node is hidden (it or an ancestor is NS) or null.
    QModelIndex indexOf(QvTreeNode* node) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QvTreeItemModel* profileModel_;
};
