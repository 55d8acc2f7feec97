#pragma once
// A data set of the data links: a table, a set-returning procedure or a named query, opened on a
// connection, its records read whole, with a current record.
//
// Tables and procedures are opened only by a name the database itself lists, quoted by
// QvSqlText; a table's records come in primary-key order when it has one. Opening first closes
// the data set; a failure throws QvDatabaseError and leaves it closed (its field names cleared).

#include "engine/database/QvDbConnection.h"

#include <QString>
#include <QStringList>

enum class QvDataSetKind { Table, StoredProc, Query };

class QvDataSet {
public:
    explicit QvDataSet(QvDataSetKind kind) : kind_(kind) {}

    QvDataSetKind kind() const { return kind_; }
    void openTable(QvDbConnection& connection, const QString& name);
    void openStoredProc(QvDbConnection& connection, const QString& name);
    void openQuery(QvDbConnection& connection, const QString& sql, const QVariantList& values = {});
    void close();

    bool isOpen() const { return open_; }
    const QString& name() const { return name_; }
    const QStringList& fieldNames() const { return rows_.fields; }
    int fieldIndex(const QString& field) const { return rows_.fields.indexOf(field); }
    int recordCount() const { return static_cast<int>(rows_.rows.size()); }
    const std::vector<QvDbValue>& record(int index) const { return rows_.rows.at(index); }

    // The current record: the first after an open, -1 when there is none.
    int current() const { return current_; }
    void setCurrent(int index);
    // The field's value in the current record; none for a null, an unknown field or no record.
    QvDbValue value(const QString& field) const;

private:
    void opened(const QString& name, QvDbRows rows);

    QvDataSetKind kind_;
    QString name_;
    QvDbRows rows_;
    int current_ = -1;
    bool open_ = false;
};
