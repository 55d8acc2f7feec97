// The table import of the shipped code tables (data/hl7/tables.txt as an SQLite database, one row
// per code) into a table file. Items are the rows read.
#include "data/builder/Hl7TextData.h"
#include "engine/database/QvDataSet.h"
#include "libraries/QvTableImport.h"
#include "model/program/TQVNSettings.h"
#include "tests/QvTestPaths.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The code tables as the database the import reads; false when it could not be written.
bool writeDatabase(const QString& path) {
    // Every step ands into ok; once it turns false, the short-circuit skips the remaining inserts
    // and the commit, but the loop still walks the rest of the tables.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        // The insert is prepared once with five positional placeholders, which insert fills in
        // column order: tid, tname, ttype, code, descr.
        ok = db.open() && db.transaction() &&
             query.exec(QStringLiteral("CREATE TABLE hl7tables (n INTEGER PRIMARY KEY, tid TEXT, tname TEXT, ttype TEXT, code TEXT, descr TEXT)")) &&
             query.prepare(QStringLiteral("INSERT INTO hl7tables (tid, tname, ttype, code, descr) VALUES (?, ?, ?, ?, ?)"));
        const auto insert = [&](const QvHl7Table& t, const QVariant& code, const QVariant& description) {
            for (const QVariant& value : {QVariant(t.id), QVariant(t.name), QVariant(t.user ? "USER" : "HL7"), code, description})
                query.addBindValue(value);
            return query.exec();
        };
        for (const QvHl7Table& t : QvHl7Data::readTables(QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/tables.txt"))) {
            // A table with no values still gets one row, with typed null code and description, so
            // the import sees it; a table with values gets one row per code instead.
            ok = ok && (!t.values.isEmpty() || insert(t, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>())));
            for (const auto& [code, description] : t.values)
                ok = ok && insert(t, code, description);
        }
        ok = ok && db.commit();
    }
    // This runs after the block has closed, so db and query are already destroyed and no longer
    // use the "bench" connection when Qt removes it.
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

void BM_ImportShippedTables(benchmark::State& state) {
    QTemporaryDir dir;
    if (!writeDatabase(dir.filePath(QStringLiteral("tables.sqlite")))) {
        state.SkipWithError("the code table database could not be written");
        return;
    }
    QvDbAlias alias;
    alias.name = QStringLiteral("Tables");
    alias.driver = QStringLiteral("QSQLITE");
    alias.database = dir.filePath(QStringLiteral("tables.sqlite"));
    QvDbConnection connection(QStringLiteral("import"));
    QvDataSet rows(QvDataSetKind::Table);
    // The connection is opened on the alias above, with the temporary folder and a trailing slash
    // passed as its second argument.
    connection.open(alias, dir.path() + u'/');
    rows.openTable(connection, QStringLiteral("hl7tables"));
    // An unopened table or one with zero rows leaves nothing to import, so the benchmark is
    // skipped rather than timing an empty run.
    if (!rows.isOpen() || rows.recordCount() == 0) {
        state.SkipWithError("the code table database could not be read");
        return;
    }
    TQVNSettings settings;
    settings.ProjectDir = dir.path() + u'/';
    // Each pair joins a name on the table-file side with a column created in writeDatabase; for
    // example, dbetID goes with tid and dbetdesc goes with descr.
    const QvImportLinks links = {{"dbetID", "tid"}, {"dbeTNam", "tname"}, {"dbeTType", "ttype"}, {"dbetecode", "code"}, {"dbetdesc", "descr"}};
    QvTableImport importer(settings);
    for (auto _ : state) {
        // A failed import ends the loop at once, and it is reported as an error rather than timed.
        if (!importer.Import(rows, links, {})) {
            state.SkipWithError("the table file could not be made");
            break;
        }
        // Discard runs after every successful Import, so each iteration begins a new import with
        // the same importer.
        importer.Discard();
    }
    // Items are database rows, so 3 iterations over R rows reports 3R.
    state.SetItemsProcessed(state.iterations() * rows.recordCount());
}

BENCHMARK(BM_ImportShippedTables)->Unit(benchmark::kMillisecond);

}  // namespace
