/*
 * Reads database aliases from the ini sections named "DBAlias\" plus a name, and on an empty
 * configuration writes a default SQLite alias and creates its file. names() is the one source of
 * alias names; find() and ensureDefault() both rely on it.
 */
#include "engine/database/QvDbAlias.h"

#include "platform/QvError.h"
#include "platform/QvIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPrefix = QStringLiteral("DBAlias\\");
const QString kDefaultName = QStringLiteral("QVNData");
const QString kDefaultFile = QStringLiteral("Data/QVNData.sqlite");

}  // namespace

// Driver names compare without case, so "qsqlite" counts as SQLite.
bool QvDbAlias::isSqlite() const { return driver.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0; }
bool QvDbAlias::isPostgres() const { return driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0; }

namespace QvDbAliases {

QStringList names(QvIniFile& ini) {
    QStringList result;
    for (const QString& section : ini.sections()) {
        // The length test skips a bare "DBAlias\" section, which would give an empty name.
        if (section.startsWith(kPrefix, Qt::CaseInsensitive) && section.size() > kPrefix.size())
            result << section.mid(kPrefix.size());
    }
    return result;
}

std::optional<QvDbAlias> find(QvIniFile& ini, const QString& name) {
    for (const QString& known : names(ini)) {
        if (known.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Uses the name as the file spells it, not as the caller spelled it.
        const QString section = kPrefix + known;
        QvDbAlias alias;
        alias.name = known;
        alias.driver = ini.readString(section, QStringLiteral("Driver")).trimmed();
        alias.database = ini.readString(section, QStringLiteral("Database"));
        alias.host = ini.readString(section, QStringLiteral("Host"));
        // A missing Port reads as -1, which the connection treats as the driver's default.
        alias.port = ini.readInteger(section, QStringLiteral("Port"), -1);
        alias.user = ini.readString(section, QStringLiteral("User"));
        alias.options = ini.readString(section, QStringLiteral("Options"));
        return alias;
    }
    return std::nullopt;
}

QString sqliteFile(const QvDbAlias& alias, const QString& programDir) {
    // A relative path resolves against programDir, e.g. "Data/x.sqlite" with "/app" gives
    // "/app/Data/x.sqlite".
    if (QFileInfo(alias.database).isAbsolute())
        return alias.database;
    return QDir(programDir).filePath(alias.database);
}

void ensureDefault(QvIniFile& ini, const QString& programDir) {
    if (!names(ini).isEmpty())
        return;
    const QString section = kPrefix + kDefaultName;
    ini.beginUpdate();
    ini.writeString(section, QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    ini.writeString(section, QStringLiteral("Database"), kDefaultFile);
    ini.endUpdate();
    const QString path = QDir(programDir).filePath(kDefaultFile);
    // The alias is written even when the file already exists, and an existing file is kept as it
    // is.
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly makes open fail, and so throw, if the file appeared after the existence check,
    // rather than truncating it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw QvIoError(QStringLiteral("Could not create the database file %1: %2").arg(path, file.errorString()));
}

}  // namespace QvDbAliases
