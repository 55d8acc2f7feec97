#pragma once
// The grid `sg` as the window shows it: the rows of a QvValidationStatsModel followed by empty
// rows, the grid growing in blocks of 5. Counting the title row, the grid holds 5 rows after a new
// session and gains 5 whenever the next row to fill reaches its row count, so one empty row at
// least always follows the last filled one. Used on the thread of the row model.

#include <QAbstractTableModel>
#include <QPointer>

class QvValidationStatsModel;

class QvValidationGridModel : public QAbstractTableModel {
public:
    static constexpr int kBlock = 5;

    explicit QvValidationGridModel(QvValidationStatsModel& rows, QObject* parent = nullptr);

    // The grid's row count with its title row for filled rows: 5, 10, 15, ...
    static int gridRows(int filled);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rowsAdded(int first, int last);

    QPointer<QvValidationStatsModel> rows_;
    int shown_ = 0;  // rows shown below the titles
};
