/*
 * Wraps one named Qt SQL connection on an alias and runs read-only statements through it. open()
 * registers the connection under its name and close() removes it. run() checks the one-statement
 * rule and hands over to runUnchecked(), which the catalogue and select methods call directly with
 * their own fixed SQL. PostgreSQL statements go through runPostgres(), which wraps runStatement()
 * in a read-only transaction; SQLite relies on the read-only open. Every result is read whole into
 * QvDbRows, with values as text.
 */
#include "engine/database/QvDbConnection.h"

#include "engine/database/QvSqlText.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A statement of a stored query may scan a large table; the links only read samples.
constexpr int kStatementTimeoutMs = 30000;
// Appended to the PostgreSQL connect options as connect_timeout, which is in seconds.
constexpr int kConnectTimeoutS = 5;

QString errorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    // Keeps the thrown message non-empty when the driver gives no text.
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

QvDbValue valueText(const QVariant& value) {
    // SQL NULL maps to none, which stays distinct from an empty string.
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

bool isSystemSchema(const QString& schema) {
    // Any schema beginning "pg_", such as pg_catalog, counts as a system schema.
    return schema == QLatin1String("information_schema") || schema.startsWith(QLatin1String("pg_"));
}

QString displayName(const QString& schema, const QString& name) {
    // For example ("public", "orders") shows as "orders" and ("sales", "orders") as
    // "sales.orders".
    return schema.isEmpty() || schema == QLatin1String("public") ? name : schema + u'.' + name;
}

// Rows of schema and name: the objects outside the system schemas.
std::vector<QvDbObject> userObjects(const QvDbRows& rows) {
    // Expects each row to hold schema then name; null cells become empty strings.
    std::vector<QvDbObject> result;
    for (const auto& row : rows.rows) {
        const QString schema = row[0].value_or(QString()), name = row[1].value_or(QString());
        if (!isSystemSchema(schema))
            result.push_back({schema, name, displayName(schema, name)});
    }
    return result;
}

}  // namespace

QvDbConnection::QvDbConnection(QString connectionName) : connectionName_(std::move(connectionName)) {}

QvDbConnection::~QvDbConnection() {
    // The program's data module is a static: at exit Qt SQL's own registry may be gone already,
    // so only a connection still open is closed here (the windows close theirs when they go).
    if (open_)
        close();
}

void QvDbConnection::close() {
    // Cleared first, so the flag is false even if the name was never registered.
    open_ = false;
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

void QvDbConnection::open(const QvDbAlias& alias, const QString& programDir) {
    // Any earlier connection of this name is removed before a new one is added under the same
    // name.
    close();
    alias_ = alias;
    if (!alias.isSqlite() && !alias.isPostgres())
        throw QvDatabaseError(QStringLiteral("alias %1 has the driver \"%2\"; QSQLITE or QPSQL expected")
                                  .arg(alias.name, alias.driver));
    QString options = alias.options;
    QSqlDatabase db = QSqlDatabase::addDatabase(alias.driver.toUpper(), connectionName_);
    if (alias.isSqlite()) {
        const QString file = QvDbAliases::sqliteFile(alias, programDir);
        // The driver would create a missing file; a link must never make a database appear.
        if (!QFileInfo(file).isFile()) {
            // The handle is released before the name is removed, as in close().
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw QvDatabaseError(QStringLiteral("the database file %1 does not exist").arg(file));
        }
        db.setDatabaseName(file);
        // Existing options are kept, e.g. "QSQLITE_BUSY_TIMEOUT=100" becomes
        // "QSQLITE_BUSY_TIMEOUT=100;QSQLITE_OPEN_READONLY".
        options += (options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("QSQLITE_OPEN_READONLY");
    } else {
        db.setDatabaseName(alias.database);
        db.setHostName(alias.host);
        // A port of zero or below, such as the default -1, leaves the driver's own port.
        if (alias.port > 0)
            db.setPort(alias.port);
        db.setUserName(alias.user);
        options += (options.isEmpty() ? QString() : QStringLiteral(";")) +
                   QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutS);
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        // The reason is read while the handle still exists, because the error belongs to it.
        const QString reason = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw QvDatabaseError(reason);
    }
    open_ = true;
}

QvDbRows QvDbConnection::run(const QString& sql, const QVariantList& values) {
    // Only this entry point applies the one-statement check; the internal callers use
    // runUnchecked() with fixed SQL or quoted names.
    if (!QvSqlText::isOneStatement(sql))
        throw QvDatabaseError(QvSqlText::oneStatementError());
    return runUnchecked(QvSqlText::withoutTrailingSemicolons(sql), values);
}

QvDbRows QvDbConnection::runUnchecked(const QString& sql, const QVariantList& values) {
    if (!open_)
        throw QvDatabaseError(QStringLiteral("no database is connected"));
    if (alias_.isPostgres())
        return runPostgres(sql, values);
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    return runStatement(query, sql, values);
}

QvDbRows QvDbConnection::runPostgres(const QString& sql, const QVariantList& values) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery control(db);
    // Every call begins its own read-only transaction, so any write statement fails inside the
    // database.
    if (!control.exec(QStringLiteral("BEGIN READ ONLY")))
        throw QvDatabaseError(errorText(control.lastError()));
    // Outlives the transaction: the driver frees a prepared statement when the query goes, which
    // an aborted transaction would refuse.
    QSqlQuery query(db);
    try {
        // SET LOCAL limits the time-out to this transaction, which ends with the rollback.
        if (!control.exec(QStringLiteral("SET LOCAL statement_timeout = %1").arg(kStatementTimeoutMs)))
            throw QvDatabaseError(errorText(control.lastError()));
        QvDbRows rows = runStatement(query, sql, values);
        // Rolled back even on success: nothing is committed, and the rows are already copied.
        control.exec(QStringLiteral("ROLLBACK"));
        return rows;
    } catch (const QvDatabaseError&) {
        // A failed statement aborts the transaction; the rollback ends it so that the connection
        // can run the next statement.
        control.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QvDbRows QvDbConnection::runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values) {
    // Prepared only with values to bind: PostgreSQL prepares no SHOW and the like.
    if (values.isEmpty()) {
        // Without values the text is executed directly, e.g. run("SHOW server_version").
        if (!query.exec(sql))
            throw QvDatabaseError(errorText(query.lastError()));
    } else {
        if (!query.prepare(sql))
            throw QvDatabaseError(errorText(query.lastError()));
        // Values bind by position to the '?' placeholders, in their order.
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw QvDatabaseError(errorText(query.lastError()));
    }
    QvDbRows result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.fields << record.fieldName(i);
    while (query.next()) {
        std::vector<QvDbValue> row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.push_back(valueText(query.value(i)));
        result.rows.push_back(std::move(row));
    }
    // next() returns false on an error as well as at the end; this check tells the two apart.
    if (query.lastError().isValid())
        throw QvDatabaseError(errorText(query.lastError()));
    return result;
}

std::vector<QvDbObject> QvDbConnection::tables() {
    // SQLite has no schemas, so schema stays empty and the display name is the bare table name.
    if (alias_.isSqlite()) {
        std::vector<QvDbObject> result;
        const QvDbRows rows = runUnchecked(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' ORDER BY name"),
            {});
        for (const auto& row : rows.rows)
            result.push_back({QString(), row[0].value_or(QString()), row[0].value_or(QString())});
        return result;
    }
    const QvDbRows rows = runUnchecked(
        QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
                       "WHERE table_type = 'BASE TABLE' ORDER BY table_schema, table_name"),
        {});
    return userObjects(rows);
}

std::vector<QvDbObject> QvDbConnection::procedures() {
    // SQLite has no stored procedures, so it lists none.
    if (!alias_.isPostgres())
        return {};
    const QvDbRows rows = runUnchecked(
        QStringLiteral("SELECT n.nspname, p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE p.proretset AND p.pronargs = 0 AND p.prokind = 'f' ORDER BY n.nspname, p.proname"),
        {});
    return userObjects(rows);
}

std::optional<QvDbObject> QvDbConnection::findTable(const QString& display) {
    // Reads the catalogue afresh on every call and compares display names with case, so the name
    // must match a listed entry exactly.
    for (QvDbObject& table : tables()) {
        if (table.display == display)
            return table;
    }
    return std::nullopt;
}

std::optional<QvDbObject> QvDbConnection::findProcedure(const QString& display) {
    for (QvDbObject& procedure : procedures()) {
        if (procedure.display == display)
            return procedure;
    }
    return std::nullopt;
}

QStringList QvDbConnection::primaryKey(const QvDbObject& table) {
    // Both queries bind the names as values and follow the key's own column order, so a key (b, a)
    // gives [b, a].
    const QvDbRows rows =
        alias_.isSqlite()
            ? runUnchecked(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                           {table.name})
            : runUnchecked(QStringLiteral("SELECT a.attname FROM pg_index i "
                                          "JOIN pg_class c ON c.oid = i.indrelid "
                                          "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                          "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY(i.indkey) "
                                          "WHERE i.indisprimary AND n.nspname = ? AND c.relname = ? "
                                          "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
                           {table.schema, table.name});
    QStringList columns;
    for (const auto& row : rows.rows)
        columns << row[0].value_or(QString());
    return columns;
}

QvDbRows QvDbConnection::selectTable(const QvDbObject& table) {
    // The name comes from the catalogue and is quoted here, so it never passes through the
    // one-statement check.
    QString sql = QStringLiteral("SELECT * FROM ") + QvSqlText::quoteQualified(table.schema, table.name);
    QStringList order;
    for (const QString& column : primaryKey(table))
        order << QvSqlText::quoteIdentifier(column);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    QvDbRows rows = runUnchecked(sql, {});
    if (alias_.isSqlite()) {
        // Qt's SQLite driver drops every '"' from the column names it reports; the table's own
        // list holds them as they are, in the order of SELECT *.
        const QvDbRows columns =
            runUnchecked(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.name});
        // The names are replaced only when the counts match; otherwise the driver's names stand.
        if (static_cast<qsizetype>(columns.rows.size()) == rows.fields.size()) {
            for (qsizetype i = 0; i < rows.fields.size(); ++i)
                rows.fields[i] = columns.rows[i][0].value_or(QString());
        }
    }
    return rows;
}

QvDbRows QvDbConnection::selectProcedure(const QvDbObject& procedure) {
    // For example sales.recent becomes SELECT * FROM "sales"."recent"().
    return runUnchecked(QStringLiteral("SELECT * FROM ") + QvSqlText::quoteQualified(procedure.schema, procedure.name) +
                            QStringLiteral("()"),
                        {});
}
