/*
 * Presents a QvValidationStatsModel as a grid whose filled rows are followed by empty ones. shown_
 * is the grid's row count without its title row. It mirrors the row model's insert, remove and
 * reset signals: inserts grow shown_ in blocks, removals shrink it by the rows removed, and a
 * reset sets it from the new row count. Rows past the row model's count hold no data.
 */
#include "messaging/service/QvValidationGridModel.h"

#include "messaging/service/QvValidationStatsModel.h"

QvValidationGridModel::QvValidationGridModel(QvValidationStatsModel& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(&rows), shown_(gridRows(rows.rowCount()) - 1) {
    connect(&rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsAdded(first, last); });
    // The row model drops its oldest row once its window is full: the grid's rows move up with it.
    connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        shown_ -= last - first + 1;
        endRemoveRows();
    });
    connect(&rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&rows, &QAbstractItemModel::modelReset, this, [this] {
        shown_ = gridRows(rows_ ? rows_->rowCount() : 0) - 1;
        endResetModel();
    });
}

// filled 0 gives 5; filled 3 gives 5 * (4/5 + 1) = 5; filled 4 gives 5 * (5/5 + 1) = 10.
int QvValidationGridModel::gridRows(int filled) {
    // NextRow is filled + 1; the count grows past it by whole blocks.
    return kBlock * ((filled + 1) / kBlock + 1);
}

void QvValidationGridModel::rowsAdded(int first, int last) {
    const int wanted = gridRows(rows_->rowCount()) - 1;
    // Empty rows are added at the end, from the old count up to the new one. The newly filled rows
    // already existed as empty rows, so they are only marked changed.
    if (wanted > shown_) {
        beginInsertRows(QModelIndex(), shown_, wanted - 1);
        shown_ = wanted;
        endInsertRows();
    }
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
}

int QvValidationGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int QvValidationGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !rows_ ? 0 : rows_->columnCount();
}

QVariant QvValidationGridModel::data(const QModelIndex& index, int role) const {
    // Rows past the last filled one answer nothing, which is what makes them show as empty.
    if (!rows_ || !index.isValid() || index.row() >= rows_->rowCount())
        return {};
    return rows_->data(rows_->index(index.row(), index.column()), role);
}

QVariant QvValidationGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return rows_ ? rows_->headerData(section, orientation, role) : QVariant();
}
