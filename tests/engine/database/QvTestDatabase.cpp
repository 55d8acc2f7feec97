/*
 * Builds a throwaway database for one test from a SQL fixture file and writes an alias named Links
 * for it to a QVN.ini in a temporary folder. On SQLite the database is a file under that folder;
 * on PostgreSQL it is a new database in the shared test cluster. Construction takes a Qt
 * connection name and a database name from a counter, then build opens the database and runs the
 * back end's fixture statements. The first failure is kept in error_ rather than thrown.
 */
#include "QvTestDatabase.h"

#include "QvTestPostgres.h"
#include "tests/QvTestPaths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Makes connection and database names distinct within the run: the first fixture gets fixture1 and
// links1.
int g_serial = 0;

// The statements of the fixture file for one back end: paragraphs, "--" lines left out.
QStringList fixtureStatements(QvTestBackend backend, const QString& fixture) {
    QFile file(QvTestPaths::sourceDir() + u'/' + fixture);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString wanted = backend == QvTestBackend::Sqlite ? QStringLiteral("-- @sqlite") : QStringLiteral("-- @postgres");
    QStringList statements;
    QString current;
    bool take = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("-- @")))
            take = line == wanted || line == QLatin1String("-- @both");
        if (line.startsWith(QLatin1String("--")))
            continue;
        if (line.trimmed().isEmpty()) {
            if (take && !current.isEmpty())
                statements << current;
            current.clear();
            continue;
        }
        current += (current.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    }
    if (take && !current.isEmpty())
        statements << current;
    return statements;
}

}  // namespace

void QvTestDatabaseCase::SetUp() {
    fixture = std::make_unique<QvTestDatabase>(GetParam(), fixtureFile());
    // A PostgreSQL fixture that failed because no cluster runs skips the test; any other failure,
    // every SQLite one included, fails it.
    if (!fixture->ok() && postgres() && !QvTestPostgres::instance())
        GTEST_SKIP() << fixture->error().toStdString();
    ASSERT_TRUE(fixture->ok()) << fixture->error().toStdString();
}

const char* backendName(QvTestBackend backend) { return backend == QvTestBackend::Sqlite ? "SQLite" : "PostgreSQL"; }

QvTestDatabase::QvTestDatabase(QvTestBackend backend, QString fixture) : backend_(backend), fixture_(std::move(fixture)) {
    ini_ = std::make_unique<QvIniFile>(dir_.filePath(QStringLiteral("QVN.ini")));
    connection_ = QStringLiteral("fixture%1").arg(++g_serial);
    database_ = QStringLiteral("links%1").arg(g_serial);
    build();
}

QvTestDatabase::~QvTestDatabase() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// Each statement runs on its own query; the first failure stops the run and keeps the statement
// text with the driver's error. An empty fixture is an error too.
void QvTestDatabase::runFixture(const QString& connection) {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const QStringList statements = fixtureStatements(backend_, fixture_);
    if (statements.isEmpty())
        error_ = QStringLiteral("the fixture file has no statements");
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            error_ = statement + QStringLiteral(": ") + query.lastError().text();
            return;
        }
    }
}

void QvTestDatabase::build() {
    if (backend_ == QvTestBackend::Sqlite) {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(dir_.filePath(QStringLiteral("Data/links.sqlite")));
        if (!db.open()) {
            error_ = db.lastError().text();
            return;
        }
    } else {
        QvTestPostgres* cluster = QvTestPostgres::instance();
        if (!cluster) {
            error_ = QvTestPostgres::why();
            return;
        }
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_ + QStringLiteral("admin"));
            admin.setHostName(cluster->socketDir());
            admin.setPort(cluster->port());
            admin.setUserName(QvTestPostgres::superUser());
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (!admin.open())
                error_ = admin.lastError().text();
            else if (QSqlQuery query(admin); !query.exec(QStringLiteral("CREATE DATABASE ") + database_))
                error_ = query.lastError().text();
            admin.close();
        }
        QSqlDatabase::removeDatabase(connection_ + QStringLiteral("admin"));
        if (!error_.isEmpty())
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
        db.setHostName(cluster->socketDir());
        db.setPort(cluster->port());
        db.setUserName(QvTestPostgres::superUser());
        db.setDatabaseName(database_);
        if (!db.open()) {
            error_ = db.lastError().text();
            return;
        }
    }
    // An error from runFixture does not stop the alias from being written to the ini.
    runFixture(connection_);
    const QvDbAlias links = alias();
    ini_->beginUpdate();
    const QString section = QStringLiteral("DBAlias\\") + links.name;
    ini_->writeString(section, QStringLiteral("Driver"), links.driver);
    ini_->writeString(section, QStringLiteral("Database"), links.database);
    ini_->writeString(section, QStringLiteral("Host"), links.host);
    ini_->writeInteger(section, QStringLiteral("Port"), links.port);
    ini_->writeString(section, QStringLiteral("User"), links.user);
    ini_->endUpdate();
}

// The SQLite path is relative to the program folder and matches the file build created. A
// PostgreSQL alias points at the cluster's socket folder and port, or no host and port -1 when no
// cluster runs.
QvDbAlias QvTestDatabase::alias() const {
    QvDbAlias alias;
    alias.name = QStringLiteral("Links");
    if (backend_ == QvTestBackend::Sqlite) {
        alias.driver = QStringLiteral("QSQLITE");
        alias.database = QStringLiteral("Data/links.sqlite");
        return alias;
    }
    QvTestPostgres* cluster = QvTestPostgres::instance();
    alias.driver = QStringLiteral("QPSQL");
    alias.database = database_;
    alias.host = cluster ? cluster->socketDir() : QString();
    alias.port = cluster ? cluster->port() : -1;
    alias.user = QvTestPostgres::superUser();
    return alias;
}

QvDbAlias QvTestDatabase::missingAlias() const {
    QvDbAlias gone = alias();
    gone.name = QStringLiteral("Gone");
    gone.database = backend_ == QvTestBackend::Sqlite ? QStringLiteral("Data/gone.sqlite") : QStringLiteral("gone");
    return gone;
}

int QvTestDatabase::patientCount() { return rowCount(QStringLiteral("patients")); }

// Counts over the fixture's own connection, quoting the name with the driver's identifier
// escaping; gives -1 when the query fails or returns no row.
int QvTestDatabase::rowCount(const QString& table) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool QvTestDatabase::exec(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    return query.exec(statement);
}
