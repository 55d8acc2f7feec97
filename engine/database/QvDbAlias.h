#pragma once
// Database aliases: named connection settings in "QVN.ini", one section "DBAlias\" + name with the
// keys Driver (QSQLITE or QPSQL), Database (an SQLite file relative to the program folder, or a
// PostgreSQL database), Host, Port, User and Options (driver connect options, ";" between them).
// No password is stored: libpq reads its own password or service file.
// A profile names aliases only; it never defines one, so its stored queries reach only databases
// set up on this machine.

#include <QString>
#include <QStringList>

#include <optional>

class QvIniFile;

struct QvDbAlias {
    QString name;
    QString driver;    // "QSQLITE" or "QPSQL"
    QString database;
    QString host;
    int port = -1;     // -1: the driver's default
    QString user;
    QString options;

    bool isSqlite() const;
    bool isPostgres() const;
};

namespace QvDbAliases {

// The alias names configured in the file, in file order.
QStringList names(QvIniFile& ini);
// The alias of that name (found without case); none when it is not configured.
std::optional<QvDbAlias> find(QvIniFile& ini, const QString& name);
// With no alias configured: adds "QVNData" on the SQLite file "Data/QVNData.sqlite" and creates
// that file (an empty file is an empty SQLite database). Throws QvIoError naming the file when it
// cannot be created.
void ensureDefault(QvIniFile& ini, const QString& programDir);
// The SQLite file of the alias: its Database relative to the program folder unless absolute.
QString sqliteFile(const QvDbAlias& alias, const QString& programDir);

}  // namespace QvDbAliases
