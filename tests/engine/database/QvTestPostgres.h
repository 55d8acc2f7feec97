#pragma once
// A PostgreSQL cluster of its own for a test executable: initdb and pg_ctl of Debian's postgresql
// package in a temporary folder, trust authentication, a Unix socket in that folder and no TCP.
// Run as root, the server runs as the "postgres" user through runuser (it refuses to run as root).
// Started once per executable (a gtest environment) and stopped and removed in its tear-down,
// which gtest runs after failing tests too.

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QvTestPostgres : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The running cluster; null when the package is missing or the start failed (why() says).
    static QvTestPostgres* instance();
    static QString why();

    QString socketDir() const { return dir_->path(); }
    int port() const { return port_; }
    static QString superUser() { return QStringLiteral("postgres"); }

private:
    bool run(const QString& program, const QStringList& arguments, QString* output = nullptr);

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    int port_ = 0;
    bool running_ = false;
};
