#pragma once
// The pictures of the data-source trees (image list ildb, indexed as QvDataImage) and the look of
// an unavailable node (state image 1): its text greyed.

#include <QIcon>
#include <QList>
#include <QStyledItemDelegate>

namespace QvDataImages {
const QList<QIcon>& images();
}  // namespace QvDataImages

// Greys the text of a node whose state image marks it unavailable.
class QvDataStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
