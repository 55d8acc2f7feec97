/*
 * Opens a data set in one of three ways: a table or procedure found by name in the connection's
 * own list, or a query run as given. Each way closes the set first, stores the rows and sets the
 * current record to the first. Values are then read from the current record.
 */
#include "engine/database/QvDataSet.h"

void QvDataSet::close() {
    open_ = false;
    name_.clear();
    rows_ = QvDbRows();
    current_ = -1;
}

void QvDataSet::opened(const QString& name, QvDbRows rows) {
    name_ = name;
    rows_ = std::move(rows);
    // An empty result leaves current at -1, so value() returns none.
    current_ = rows_.rows.empty() ? -1 : 0;
    open_ = true;
}

void QvDataSet::openTable(QvDbConnection& connection, const QString& name) {
    close();
    const std::optional<QvDbObject> table = connection.findTable(name);
    if (!table)
        throw QvDatabaseError(QStringLiteral("the database lists no table %1").arg(name));
    opened(name, connection.selectTable(*table));
}

void QvDataSet::openStoredProc(QvDbConnection& connection, const QString& name) {
    close();
    const std::optional<QvDbObject> procedure = connection.findProcedure(name);
    if (!procedure)
        throw QvDatabaseError(QStringLiteral("the database lists no procedure %1").arg(name));
    opened(name, connection.selectProcedure(*procedure));
}

void QvDataSet::openQuery(QvDbConnection& connection, const QString& sql, const QVariantList& values) {
    close();
    opened(QString(), connection.run(sql, values));
}

void QvDataSet::setCurrent(int index) {
    // An index outside the records is ignored, and so is any index on an empty set.
    if (index >= 0 && index < recordCount())
        current_ = index;
}

QvDbValue QvDataSet::value(const QString& field) const {
    const int column = fieldIndex(field);
    if (column < 0 || current_ < 0)
        return std::nullopt;
    return rows_.rows[current_][column];
}
