/*
 * Serves the service's grid from a deque of at most kWindow rows, with running totals that outlive
 * dropped rows. Findings of failing rows are kept separately as (row number, text) pairs, capped
 * at kKeptFindings and looked up by row number rather than by position.
 */
#include "messaging/service/QvValidationStatsModel.h"

namespace {

const char* const kTitles[] = {"#",       "Msg Type", "Event Type", "Client",   "Result",     "Parse ms",
                               "Val ms",  "Tot ms",   "Msg Size",   "Encoding", "Well Formed"};

}  // namespace

QvValidationStatsModel::QvValidationStatsModel(QObject* parent) : QAbstractTableModel(parent) {}

int QvValidationStatsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int QvValidationStatsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(kTitles));
}

QVariant QvValidationStatsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const QvStatsRow& r = rows_.at(size_t(index.row()));
    switch (Column(index.column())) {
    case Number: return QString::number(r.number);
    case MsgType: return r.msgType;
    case EventType: return r.eventType;
    case Client: return r.client;
    case Result: return r.result;
    case ParseMs: return QString::number(r.parseMs);
    case ValMs: return QString::number(r.validateMs);
    case TotMs: return QString::number(r.totalMs);
    case MsgSize: return QString::number(r.size);
    case Encoding: return r.encoding;
    case WellFormed: return r.wellFormed;
    }
    return {};
}

QVariant QvValidationStatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return QString::fromLatin1(kTitles[section]);
}

void QvValidationStatsModel::append(const QvStatsRow& row, const QStringList& findings) {
    // The oldest row is removed with its own signals before the insert, so the insert position
    // below is already correct for attached views.
    if (rows_.size() >= size_t(kWindow)) {
        beginRemoveRows(QModelIndex(), 0, 0);
        rows_.pop_front();
        endRemoveRows();
    }
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(row);
    ++total_;
    // Totals count every row ever appended since clear(), including rows later dropped from the
    // window.
    if (row.result == QLatin1String("Fail")) {
        ++failed_;
        findings_.emplace_back(row.number, findings);
        // Findings are capped on their own, so they can outlive or predate the rows held.
        if (findings_.size() > size_t(kKeptFindings))
            findings_.pop_front();
    }
    endInsertRows();
}

void QvValidationStatsModel::clear() {
    beginResetModel();
    rows_.clear();
    findings_.clear();
    total_ = failed_ = 0;
    endResetModel();
}

QStringList QvValidationStatsModel::findings(int index) const {
    if (index < 0 || index >= rowCount())
        return {};
    const int number = rows_.at(size_t(index)).number;
    // The search runs newest first, so if a number repeats, the latest failing row's findings are
    // returned.
    for (auto it = findings_.rbegin(); it != findings_.rend(); ++it)
        if (it->first == number)
            return it->second;
    return {};
}
