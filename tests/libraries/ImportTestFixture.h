#pragma once
// The import tests' database (ImportFixture.sql on SQLite and on PostgreSQL) with the data module's
// import connection over it, a recording prompter and a profile tree to import into.

#include "tests/engine/database/QvTestDatabase.h"
#include "tests/QvTestPaths.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvImportSource.h"
#include "model/element/QvTreeSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QTemporaryDir>

#include <memory>

class ImportTestCase : public QvTestDatabaseCase {
protected:
    QString fixtureFile() const override { return QStringLiteral("tests/libraries/ImportFixture.sql"); }

    void SetUp() override {
        QvTestDatabaseCase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source = std::make_unique<QvImportSource>(module, fixture->ini(), fixture->programDir(), prompter);
        QvTreeSettings::setAutoAdjustLengths(tree, false);  // lengths as the records give them
    }
    void TearDown() override { QvProfileTree::clear(tree); }

    // The fixture's table opened as the import data set; null (the failure recorded) when it is not.
    QvDataSet* open(const QString& table) {
        QStringList tables, procedures, fields;
        EXPECT_TRUE(source->OpenImportAlias(QStringLiteral("Links"), tables, procedures));
        EXPECT_TRUE(source->OpenImportTable(table, fields)) << prompter.messages().join(u'|').toStdString();
        return source->ImportDataSet();
    }
    int segDefsRows() { return fixture->rowCount(QStringLiteral("seg_defs")); }

    static QString datatypes() { return QvTestPaths::kLib + QStringLiteral("HL7 2-5 Datatypes.mdf"); }

    TQVNDB module;
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    std::unique_ptr<QvImportSource> source;
    QvTree tree;
    QTemporaryDir dir;
};
