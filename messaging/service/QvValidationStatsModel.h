#pragma once
// The service's grid as a row model: one row per processed message, the eleven columns of the
// window's grid. A "Fail" row keeps its findings as text (never node pointers, which later
// messages would replace), and only the latest kKeptFindings failing rows keep them, so memory
// stays bounded however long the service runs. Used on the thread that owns it.

#include "messaging/service/QvValidationSession.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>
#include <vector>

class QvValidationStatsModel : public QAbstractTableModel {
public:
    static constexpr int kKeptFindings = 1000;
    enum Column { Number, MsgType, EventType, Client, Result, ParseMs, ValMs, TotMs, MsgSize, Encoding, WellFormed };

    explicit QvValidationStatsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // AddStatsRow's grid side: the row appended; findings are kept for a "Fail" row.
    void append(const QvStatsRow& row, const QStringList& findings);
    // New Session: every row goes.
    void clear();

    const QvStatsRow& row(int index) const { return rows_.at(size_t(index)); }
    // The findings of a "Fail" row; empty for other rows and for failing rows older than the
    // latest kKeptFindings.
    QStringList findings(int index) const;
    int keptFindingsCount() const { return int(findings_.size()); }

private:
    std::vector<QvStatsRow> rows_;
    std::deque<std::pair<int, QStringList>> findings_;  // (row index, findings), oldest first
};
