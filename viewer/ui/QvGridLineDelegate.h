#pragma once
// Draws a grid's lines: horizontal below each row, vertical right of each cell, as switched on.

#include <QStyledItemDelegate>

class QvGridLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setLines(bool horizontal, bool vertical) {
        horizontal_ = horizontal;
        vertical_ = vertical;
    }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool horizontal_ = false;
    bool vertical_ = false;
};
