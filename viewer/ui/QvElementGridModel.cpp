/*
 * Presents the tree as a read-only thirteen-column grid. The base model supplies the rows through
 * column 0, and index gives the other columns of a row the same internal pointer. data rebuilds
 * the row with FillElementRow on each request to get its text, weight, colour and check state. The
 * row images are drawn once at construction and picked by rowImage, whose even and odd numbers
 * match the normal and grey pairs built here.
 */
#include "viewer/ui/QvElementGridModel.h"

#include "viewer/ViewerRows.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

// A folder (closed or open) or a page, grey in a not-supported branch.
QIcon drawImage(int shape, bool notSupported) {
    // Shape 0 is a closed folder, 1 an open folder with a lighter front, and 2 a lined page, each
    // on a 16 by 16 transparent pixmap.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = notSupported ? QColor(150, 150, 150) : QColor(40, 40, 40);
    const QColor fill = notSupported ? QColor(220, 220, 220) : shape == 2 ? QColor(250, 250, 250) : QColor(240, 200, 90);
    p.setPen(ink);
    p.setBrush(fill);
    if (shape == 2) {
        p.drawRect(3, 1, 10, 13);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 9, 11);
    } else {
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        if (shape == 1) {
            p.setBrush(fill.lighter(115));
            p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
        }
    }
    return QIcon(pixmap);
}

QColor rowColour(QvRowColour colour) {
    switch (colour) {
    case QvRowColour::Navy:
        return QColor(0x00, 0x00, 0x80);
    case QvRowColour::Purple:
        return QColor(0x80, 0x00, 0x80);
    case QvRowColour::InactiveCaptionText:
        // Not-supported rows use the inactive window-text colour lightened to 160 percent.
        return QApplication::palette().color(QPalette::Inactive, QPalette::WindowText).lighter(160);
    case QvRowColour::WindowText:
        break;
    }
    return QApplication::palette().color(QPalette::WindowText);
}

}  // namespace

QvElementGridModel::QvElementGridModel(QvTree& tree, QObject* parent)
    : QvTreeItemModel(tree, parent), images_(rowImages()) {}

QList<QIcon> QvElementGridModel::rowImages() {
    QList<QIcon> images;
    // The images are interleaved so that index 2*shape is normal and 2*shape+1 grey, the layout
    // rowImage counts on.
    for (int shape = 0; shape < 3; ++shape)
        images << drawImage(shape, false) << drawImage(shape, true);
    return images;
}

QModelIndex QvElementGridModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= 13)
        return QModelIndex();
    // Each cell of a row carries the internal pointer of the row's first cell.
    const QModelIndex first = QvTreeItemModel::index(row, 0, parent);
    return first.isValid() && column > 0 ? createIndex(row, column, first.internalPointer()) : first;
}

// Only parents in column 0 have children, so a view nests no rows under cells of other columns.
int QvElementGridModel::columnCount(const QModelIndex& parent) const { return parent.column() > 0 ? 0 : 13; }

QVariant QvElementGridModel::data(const QModelIndex& index, int role) const {
    QvTreeNode* node = nodeAt(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // value gives an empty text for a column beyond the row's texts.
        return FillElementRow(node).texts.value(index.column());
    case Qt::FontRole: {
        QFont font;
        font.setBold(FillElementRow(node).bold);
        return font;
    }
    case Qt::ForegroundRole:
        return rowColour(FillElementRow(node).colour);
    case Qt::DecorationRole:
        // Images appear only in the first column, chosen by the node's own expanded flag.
        return index.column() == 0 ? QVariant(images_.value(QvViewerRows::rowImage(node, node->isExpanded())))
                                   : QVariant();
    case Qt::CheckStateRole:
        // The indicator is always unchecked; flags give no ItemIsUserCheckable, so it cannot be
        // toggled.
        return index.column() == 0 && FillElementRow(node).checkBox ? QVariant(Qt::Unchecked) : QVariant();
    default:
        return QvTreeItemModel::data(index, role);
    }
}

QVariant QvElementGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QvViewerRows::elementGridCaptions().value(section);
    return QVariant();
}

Qt::ItemFlags QvElementGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
