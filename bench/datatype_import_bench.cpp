// The data type import from SQLite: every row of data/hl7/2.5/datatypes.txt (a component a row, a
// primitive type as one row without a component) in one table, read as the import page reads it
// and built into the "XUS" tree. Items are rows.
#include "tests/QvTestPaths.h"

#include "engine/database/QvDataSet.h"
#include "engine/database/QvDbAlias.h"
#include "engine/database/QvDbConnection.h"
#include "engine/profile/QvProfileTree.h"
#include "libraries/QvDataTypeImport.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

// The eight text columns that follow id, in the same order as the values bound by the INSERT;
// joining them with " TEXT, " and appending " TEXT" declares every one of them as TEXT.
const QStringList kColumns{"mnemonic", "dt_name", "primitive", "comp_name", "comp_opt", "comp_dt", "comp_len", "comp_table"};

// Writes the rows of the data type list into a new SQLite file; answers the row count, 0 when the
// list could not be read or the file not written.
int writeRows(const QString& file) {
    QFile list(QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/2.5/datatypes.txt"));
    if (!list.open(QIODevice::ReadOnly))
        return 0;
    int rows = 0;
    bool ok = false;
    {
        // The named connection keeps this writer apart from the default connection. The inner
        // block makes sure db and query are destroyed before removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-writer"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        // Open, create, begin the transaction and prepare must all succeed. Once ok is false, the
        // later "ok && exec" and "ok && commit" calls are skipped, so the function returns 0 even
        // though rows were still counted.
        ok = db.open() &&
             query.exec(QStringLiteral("CREATE TABLE dt (id INTEGER PRIMARY KEY, ") + kColumns.join(QStringLiteral(" TEXT, ")) +
                        QStringLiteral(" TEXT)")) &&
             db.transaction() && query.prepare(QStringLiteral("INSERT INTO dt VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QHash<QString, QString> names;
        QHash<QString, bool> composite;
        QList<QStringList> lines;
        QTextStream in(&list);
        // The first pass keeps only T and C lines, in file order. It maps each type from its T row
        // to its name and marks a type as composite once any C row names it.
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(u'\t');
            if (parts.value(0) == u"T")
                names[parts.value(1)] = parts.value(2);
            if (parts.value(0) == u"C")
                composite[parts.value(1)] = true;
            if (parts.value(0) == u"T" || parts.value(0) == u"C")
                lines << parts;
        }
        for (const QStringList& parts : lines) {
            const QString type = parts.value(1);
            // A composite type's T row is dropped because its C rows stand for it, so only types
            // without components become single primitive rows.
            if (parts.value(0) == u"T" && composite.value(type))
                continue;
            const bool primitive = parts.value(0) == u"T";
            // The values follow the table's column order: id, mnemonic, name, Y/N, comp_name,
            // comp_opt, comp_dt, comp_len, comp_table. The text columns 6, 4, 5 are reordered to
            // fit. For example, a type with two C rows gets two rows with consecutive ids.
            const QVariantList values{++rows, type, names.value(type), primitive ? "Y" : "N",
                                      primitive ? QString() : parts.value(3), parts.value(6), parts.value(4),
                                      parts.value(5), parts.value(7)};
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values[i]);
            ok = ok && query.exec();
        }
        ok = ok && db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-writer"));
    return ok ? rows : 0;
}

void BM_ImportDataTypesFromSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dt.sqlite"));
    const int rows = writeRows(file);
    if (rows == 0) {
        state.SkipWithError("the data type database could not be written");
        return;
    }
    QvDbConnection connection(QStringLiteral("bench-import"));
    QvDbAlias alias;
    alias.name = QStringLiteral("Bench");
    alias.driver = QStringLiteral("QSQLITE");
    alias.database = file;
    connection.open(alias, dir.path() + u'/');
    if (!connection.isOpen()) {
        state.SkipWithError("the data type database could not be opened");
        return;
    }
    QvDataSet dataSet(QvDataSetKind::Table);
    // Each import field is bound to the column name that writeRows created.
    const QvImportLinks links{{QvDataTypeLinks::kMnemonic, "mnemonic"}, {QvDataTypeLinks::kName, "dt_name"},
                              {QvDataTypeLinks::kPrimitive, "primitive"}, {QvDataTypeLinks::kComponentName, "comp_name"},
                              {QvDataTypeLinks::kComponentUsage, "comp_opt"}, {QvDataTypeLinks::kComponentType, "comp_dt"},
                              {QvDataTypeLinks::kComponentLength, "comp_len"}, {QvDataTypeLinks::kComponentTable, "comp_table"}};
    // Every iteration imports into this same tree, which is cleared only after the loop ends.
    QvTree tree;
    for (auto _ : state) {
        // The table is reopened inside the timed loop, so reading it counts toward each iteration.
        dataSet.openTable(connection, QStringLiteral("dt"));
        ImportDataTypesFromDataset(tree, dataSet, links);
        benchmark::DoNotOptimize(tree.first());
    }
    // This check runs after timing: a different row count means the import did not read what was
    // written.
    if (dataSet.recordCount() != rows)
        state.SkipWithError("the import read another number of rows than were written");
    QvProfileTree::clear(tree);
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportDataTypesFromSqlite)->Unit(benchmark::kMillisecond);

}  // namespace
