/*
 * Paints each item as usual, then draws light grey grid lines along its bottom and right edges as
 * the horizontal and vertical flags ask.
 */
#include "viewer/ui/QvGridLineDelegate.h"

#include <QPainter>

void QvGridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!horizontal_ && !vertical_)
        return;
    painter->save();
    painter->setPen(QColor(192, 192, 192));
    const QRect r = option.rect;
    if (horizontal_)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (vertical_)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
