#pragma once
// SQL text the data links build or accept: quoted identifiers and the one-statement rule.
//
// Identifiers are quoted here, not by QSqlDriver::escapeIdentifier: in Qt 6.4 that leaves a name
// that begins or ends with '"' (in SQLite also one holding '[' and ']') as it stands and splits a
// name at ".", so a table named `x"; DROP TABLE t; --` or `a.b` would reach the database as SQL.

#include <QString>

namespace QvSqlText {

// The name with every '"' doubled, wrapped in '"'.
QString quoteIdentifier(const QString& name);
// schema and name quoted apart and joined by "."; the name alone when schema is empty.
QString quoteQualified(const QString& schema, const QString& name);

// True when the text holds no ';' before its end (trailing ';' and blanks are allowed). A stored
// query may come from a profile written elsewhere; a second statement could change the database
// (Qt's PostgreSQL driver sends prepared and plain text through the simple protocol, which runs
// every statement of a text), so a ';' anywhere else is refused, inside a literal too: values are
// bound, never written into the text.
bool isOneStatement(const QString& sql);
// The text without its trailing ';' and blanks.
QString withoutTrailingSemicolons(const QString& sql);

// The reason a text with more than one statement is refused.
QString oneStatementError();

}  // namespace QvSqlText
