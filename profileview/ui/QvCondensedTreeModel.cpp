#include "profileview/ui/QvCondensedTreeModel.h"

#include "model/element/TMsgElement.h"
#include "platform/widgets/QvTreeItemModel.h"

QvCondensedTreeModel::QvCondensedTreeModel(QvTreeItemModel* profileModel, QObject* parent)
    : QSortFilterProxyModel(parent), profileModel_(profileModel) {
    // A hidden row hides its subtree: the children of an NS segment go with it.
    setRecursiveFilteringEnabled(false);
    setDynamicSortFilter(true);
    setSourceModel(profileModel);
}

QvTreeNode* QvCondensedTreeModel::nodeAt(const QModelIndex& index) {
    const auto* model = qobject_cast<const QvCondensedTreeModel*>(index.model());
    return model ? QvTreeItemModel::nodeAt(model->mapToSource(index)) : nullptr;
}

namespace {

bool shown(const QvTreeNode* node) {
    const TMsgElement* e = node ? TMsgElement::Of(node) : nullptr;
    return !e || e->Optionality() != meNotUsed;
}

}  // namespace

QModelIndex QvCondensedTreeModel::indexOf(QvTreeNode* node) const {
    // The proxy maps a row below a hidden one as well: the ancestors decide.
    for (const QvTreeNode* n = node; n; n = n->parent())
        if (!shown(n))
            return QModelIndex();
    return node ? mapFromSource(profileModel_->indexOf(node)) : QModelIndex();
}

bool QvCondensedTreeModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return shown(QvTreeItemModel::nodeAt(sourceModel()->index(sourceRow, 0, sourceParent)));
}
