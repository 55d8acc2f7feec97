#pragma once
// One named database connection of the data links and the imports, opened on an alias.
//
// The links never write: an SQLite file is opened read-only (a missing file is an error, never
// created); every PostgreSQL statement runs in a transaction begun READ ONLY with a 30 s statement
// time-out, rolled back once its rows are read. A text with more than one statement is refused
// before it reaches the driver (QvSqlText::isOneStatement). Failures throw QvDatabaseError with the
// driver's or our own reason. Runs on the thread that opened the connection only.

#include "engine/database/QvDbAlias.h"
#include "platform/QvError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlQuery;
#include <vector>

class QvDatabaseError : public QvError {
public:
    using QvError::QvError;
};

// A value of a record as text; none for SQL NULL.
using QvDbValue = std::optional<QString>;

struct QvDbRows {
    QStringList fields;                        // in column order
    std::vector<std::vector<QvDbValue>> rows;  // each as long as fields
};

// A table or set-returning procedure of the database's own list: display is the name the lists
// show (the bare name in SQLite and in PostgreSQL's "public", else schema + "." + name).
struct QvDbObject {
    QString schema;
    QString name;
    QString display;
};

class QvDbConnection {
public:
    explicit QvDbConnection(QString connectionName);
    ~QvDbConnection();
    QvDbConnection(const QvDbConnection&) = delete;
    QvDbConnection& operator=(const QvDbConnection&) = delete;

    // Drops any open connection, then connects to the alias (PostgreSQL with a 5 s time-out).
    // Throws QvDatabaseError; the connection is closed after a failure.
    void open(const QvDbAlias& alias, const QString& programDir);
    void close();
    bool isOpen() const { return open_; }
    const QString& connectionName() const { return connectionName_; }
    const QvDbAlias& alias() const { return alias_; }

    // The catalogue, read afresh from the database: tables (no system tables), and the procedures
    // a data set can be opened on (none in SQLite; in PostgreSQL the set-returning functions
    // without arguments outside the system schemas).
    std::vector<QvDbObject> tables();
    std::vector<QvDbObject> procedures();
    // The entry whose display name is that; none when the database does not list it.
    std::optional<QvDbObject> findTable(const QString& display);
    std::optional<QvDbObject> findProcedure(const QString& display);
    // The table's primary-key columns in key order; empty without one.
    QStringList primaryKey(const QvDbObject& table);

    // Runs one read-only statement with the values bound in order and returns all its rows.
    QvDbRows run(const QString& sql, const QVariantList& values = {});
    // All records of a listed table (in primary-key order when it has one) or procedure. Their
    // names are quoted here, so a name may hold a ';' that run() would refuse.
    QvDbRows selectTable(const QvDbObject& table);
    QvDbRows selectProcedure(const QvDbObject& procedure);

private:
    QvDbRows runUnchecked(const QString& sql, const QVariantList& values);
    QvDbRows runPostgres(const QString& sql, const QVariantList& values);
    QvDbRows runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values);

    QString connectionName_;
    QvDbAlias alias_;
    bool open_ = false;
};
