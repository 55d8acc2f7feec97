#pragma once
// The data-link fixture database on one back end, with an alias for it in a "QVN.ini" of a
// temporary program folder, and a writable connection of the test's own to check what the links
// must never change.

#include "engine/database/QvDbAlias.h"
#include "platform/QvIniFile.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

enum class QvTestBackend { Sqlite, Postgres };

class QvTestDatabase {
public:
    // Builds the fixture (a file of the source tree, by its path from the top: "-- @sqlite",
    // "-- @postgres" and "-- @both" lines choose the back end of the paragraphs below them); on
    // failure ok() is false and error() says why (a missing PostgreSQL cluster included: the caller
    // skips then).
    explicit QvTestDatabase(QvTestBackend backend, QString fixture = QStringLiteral("tests/engine/database/DataLinkFixture.sql"));
    ~QvTestDatabase();

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    QvTestBackend backend() const { return backend_; }

    QString programDir() const { return dir_.path() + u'/'; }
    QvIniFile& ini() { return *ini_; }
    // The alias "Links" of the fixture database.
    QvDbAlias alias() const;
    // The same server or folder, a database that does not exist.
    QvDbAlias missingAlias() const;
    QString missingSqliteFile() const { return dir_.filePath(QStringLiteral("Data/gone.sqlite")); }

    // Read through the test's own connection: the rows of patients.
    int patientCount();
    // The rows of a table of the fixture (its name quoted); -1 when it cannot be read.
    int rowCount(const QString& table);
    // Runs a statement of the test's own on the fixture database (a table dropped after it was
    // listed, say); false when it failed.
    bool exec(const QString& statement);

private:
    void build();
    void runFixture(const QString& connection);

    QvTestBackend backend_;
    QString fixture_;
    QTemporaryDir dir_;
    std::unique_ptr<QvIniFile> ini_;
    QString database_;
    QString connection_;
    QString error_;
};

const char* backendName(QvTestBackend backend);

// A test run on each back end over its own fixture; skipped, naming why, when PostgreSQL is missing.
class QvTestDatabaseCase : public ::testing::TestWithParam<QvTestBackend> {
protected:
    void SetUp() override;
    // The fixture file the case builds, by its path from the top of the source tree.
    virtual QString fixtureFile() const { return QStringLiteral("tests/engine/database/DataLinkFixture.sql"); }
    bool postgres() const { return GetParam() == QvTestBackend::Postgres; }

    std::unique_ptr<QvTestDatabase> fixture;
};
