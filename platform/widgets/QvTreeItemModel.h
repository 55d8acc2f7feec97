#pragma once
// A one-column item model over a QvTree, so a QTreeView can show the tree. The model holds no
// copy of the structure: every index carries its QvTreeNode*, and the tree's observer calls are
// turned into the model's begin/end notifications as they happen.
//
// Lifetime: the model must not outlive its tree (a tree has no call to say it is going away).
// The model unregisters from the tree when destroyed.

#include "platform/QvTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

class QvTreeItemModel : public QAbstractItemModel, public QvTreeObserver {
    Q_OBJECT
public:
    enum Role {
        NodeRole = Qt::UserRole + 1,  // the node itself, as QVariant holding QvTreeNode*
        StateIndexRole,               // the node's state image index (int, -1 for none)
    };

    explicit QvTreeItemModel(QvTree& tree, QObject* parent = nullptr);
    ~QvTreeItemModel() override;

    QvTree& tree() const { return tree_; }

    // Icons for DecorationRole, indexed by a node's image index (its selected index while selected).
    void setImageList(const QList<QIcon>& icons);
    const QList<QIcon>& imageList() const { return icons_; }
    // Lets views drag rows and drop onto them; what a drag carries and what a drop does is the
    // view's own (the model offers no data of its own and changes nothing).
    void setDragEnabled(bool on) { dragEnabled_ = on; }

    // Invalid for null (the top level).
    QModelIndex indexOf(QvTreeNode* node) const;
    // Null for an invalid index.
    static QvTreeNode* nodeAt(const QModelIndex& index);

    // True while the model is between a begin and its end call (a batch included): a view's
    // current row may move then without anyone having chosen it.
    bool isChanging() const { return changing_ > 0; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void beginBatch() override;
    void endBatch() override;
    void aboutToInsert(QvTreeNode* parent, int row) override;
    void inserted(QvTreeNode* node) override;
    void aboutToRemove(QvTreeNode* node) override;
    void removed(QvTreeNode* parent, int row) override;
    void aboutToMove(QvTreeNode* node, QvTreeNode* newParent, int newRow) override;
    void moved(QvTreeNode* node) override;
    void aboutToReset() override;
    void reset() override;
    void nodeChanged(QvTreeNode* node) override;

    QIcon iconOf(const QvTreeNode* node) const;

    QvTree& tree_;
    QList<QIcon> icons_;
    int changing_ = 0;
    bool dragEnabled_ = false;
    bool inBatch_ = false;
    bool moveAsReset_ = false;
};

Q_DECLARE_METATYPE(QvTreeNode*)
