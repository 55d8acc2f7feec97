#pragma once
// The service's grid as a row model: one row per processed message, the eleven columns of the
// window's grid. It holds the latest kWindow rows (the session's statistics file keeps them all),
// and the session's totals as counters. A "Fail" row keeps its findings as text (never node
// pointers, which later messages would replace), and only the latest kKeptFindings failing rows
// keep them, so memory stays bounded however long the service runs. Used on the thread that owns
// it.

#include "messaging/service/QvValidationSession.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>

class QvValidationStatsModel : public QAbstractTableModel {
public:
    static constexpr int kKeptFindings = 1000;
    static constexpr int kWindow = 10000;
    enum Column { Number, MsgType, EventType, Client, Result, ParseMs, ValMs, TotMs, MsgSize, Encoding, WellFormed };

    explicit QvValidationStatsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // AddStatsRow's grid side: the row appended (the oldest one dropped once kWindow are held);
    // findings are kept for a "Fail" row.
    void append(const QvStatsRow& row, const QStringList& findings);
    // New Session: every row goes, the totals start again.
    void clear();
    // Rows appended since the last clear, and those among them whose result was "Fail".
    qint64 total() const { return total_; }
    qint64 failed() const { return failed_; }

    const QvStatsRow& row(int index) const { return rows_.at(size_t(index)); }
    // The findings of a "Fail" row; empty for other rows and for failing rows older than the
    // latest kKeptFindings.
    QStringList findings(int index) const;
    int keptFindingsCount() const { return int(findings_.size()); }

private:
    std::deque<QvStatsRow> rows_;
    std::deque<std::pair<int, QStringList>> findings_;  // (row number, findings), oldest first
    qint64 total_ = 0;
    qint64 failed_ = 0;
};
