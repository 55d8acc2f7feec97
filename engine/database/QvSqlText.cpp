/*
 * Builds quoted identifiers and enforces the one-statement rule with text checks only, without
 * parsing SQL.
 */
#include "engine/database/QvSqlText.h"

namespace QvSqlText {

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString quoteQualified(const QString& schema, const QString& name) {
    if (schema.isEmpty())
        return quoteIdentifier(name);
    return quoteIdentifier(schema) + u'.' + quoteIdentifier(name);
}

QString withoutTrailingSemicolons(const QString& sql) {
    qsizetype end = sql.size();
    // Strips from the end any mix of ';' and characters up to code 32, e.g. "SELECT 1; \n" becomes
    // "SELECT 1".
    while (end > 0 && (sql.at(end - 1) == u';' || sql.at(end - 1).unicode() <= 32))
        --end;
    return sql.left(end);
}

bool isOneStatement(const QString& sql) {
    return !withoutTrailingSemicolons(sql).contains(u';');
}

QString oneStatementError() {
    return QStringLiteral("only one SQL statement is allowed");
}

}  // namespace QvSqlText
