#pragma once
// The element grid's model: the viewed profile's tree in thirteen columns (FillElementRow), with
// the row style, the row images and check-box indicators on primitive rows. Read-only.

#include "platform/widgets/QvTreeItemModel.h"

#include <QIcon>
#include <QList>

class QvElementGridModel : public QvTreeItemModel {
    Q_OBJECT
public:
    explicit QvElementGridModel(QvTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The six row images: closed, closed not supported, open, open not supported, leaf, leaf not
    // supported.
    static QList<QIcon> rowImages();

private:
    QList<QIcon> images_;
};
