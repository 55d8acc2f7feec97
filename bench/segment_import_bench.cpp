// The segment import from a database: every field row of data/hl7/2.5/segments.txt in an SQLite
// table, imported with "Update Spec" and the shipped 2.5 data type library into an empty tree (the
// fields expanded into their components). Items are the rows read.
#include "tests/QvTestPaths.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/validation/TQVNDB.h"
#include "libraries/QvImportSource.h"
#include "libraries/QvSegmentImport.h"
#include "model/element/QvTreeSettings.h"
#include "model/element/TMsgStats.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The CREATE TABLE turns each comma into " TEXT," and adds a trailing " TEXT" so every column is
// TEXT. The INSERT uses the same list for its column names.
const QString kColumns = QStringLiteral("seg_id, seg_desc, seq, field_name, data_type, len, opt, max_card, tbl");

// The field rows of segments.txt written into table "segs" of the file; the number of rows, -1 on
// failure.
int writeSegmentTable(const QString& file) {
    QFile text(QvTestPaths::sourceDir() + QStringLiteral("/data/hl7/2.5/segments.txt"));
    if (!text.open(QIODevice::ReadOnly))
        return -1;
    int rows = 0;
    {
        // The block scopes db and query so both are gone before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("CREATE TABLE segs (id INTEGER PRIMARY KEY, ") +
                                      QString(kColumns).replace(QStringLiteral(","), QStringLiteral(" TEXT,")) +
                                      QStringLiteral(" TEXT)")))
            return -1;
        // All inserts go into a single transaction, committed after the last row.
        db.transaction();
        QHash<QString, QString> descriptions;
        query.prepare(QStringLiteral("INSERT INTO segs (") + kColumns + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?)"));
        for (const QString& line : QString::fromUtf8(text.readAll()).split(u'\n')) {
            const QStringList p = line.split(u'\t');
            // An S row records its segment's description. An F row reads it by segment id, so it
            // only finds the description if the S row came earlier; otherwise that value is empty.
            if (p.value(0) == QStringLiteral("S"))
                descriptions.insert(p.value(1), p.value(2));
            // Only F rows become table rows. Blank lines, S rows and any other kinds are skipped.
            if (p.value(0) != QStringLiteral("F"))
                continue;
            // The segment id and its description come first, then fields 2 to 8 in the order seq,
            // field_name, data_type, len, opt, max_card, tbl.
            const QVariantList values{p.value(1), descriptions.value(p.value(1)), p.value(2), p.value(3), p.value(4),
                                      p.value(5), p.value(6), p.value(7), p.value(8)};
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            // One failed insert makes the whole table count as unbuilt.
            if (!query.exec())
                return -1;
            ++rows;
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return rows;
}

// Each segment import edit is bound to the column name that writeSegmentTable created.
QvImportLinks links() {
    namespace E = QvSegmentImportEdits;
    return {{E::Segment, QStringLiteral("seg_id")},  {E::SegmentDescription, QStringLiteral("seg_desc")},
            {E::Sequence, QStringLiteral("seq")},    {E::Name, QStringLiteral("field_name")},
            {E::DataType, QStringLiteral("data_type")}, {E::Length, QStringLiteral("len")},
            {E::Optionality, QStringLiteral("opt")}, {E::Max, QStringLiteral("max_card")},
            {E::Table, QStringLiteral("tbl")}};
}

void BM_ImportEverySegmentRow(benchmark::State& state) {
    QTemporaryDir dir;
    const int rows = writeSegmentTable(dir.filePath(QStringLiteral("segs.sqlite")));
    // The alias section names the driver and gives the database as a bare file name, which sits
    // next to the ini in the temporary directory; that directory, with a trailing slash, is passed
    // to the import source.
    QvIniFile ini(dir.filePath(QStringLiteral("QVN.ini")));
    ini.writeString(QStringLiteral("DBAlias\\Segs"), QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    ini.writeString(QStringLiteral("DBAlias\\Segs"), QStringLiteral("Database"), QStringLiteral("segs.sqlite"));
    QvSilentPrompter prompter;
    QvPrompterScope scope(&prompter);
    TQVNDB module;
    QvImportSource source(module, ini, dir.path() + u'/', prompter);
    QStringList tables, procedures, fields;
    // This skips the benchmark if no rows were written or if the alias or the table fails to open;
    // the short-circuit means each step runs only when the one before it succeeded.
    if (rows <= 0 || !source.OpenImportAlias(QStringLiteral("Segs"), tables, procedures) ||
        !source.OpenImportTable(QStringLiteral("segs"), fields)) {
        state.SkipWithError("the segment table could not be built and opened");
        return;
    }
    QvSegmentImportOptions options;
    options.updateSpec = true;
    const QString datatypes = QvTestPaths::kLib + QStringLiteral("HL7 2-5 Datatypes.mdf");
    QvTree tree;
    // The tree's setting for automatically adjusting lengths is turned off before any import runs.
    QvTreeSettings::setAutoAdjustLengths(tree, false);
    TMsgStats header;
    // Each iteration builds a new import over the same tree and header. The tree is cleared
    // outside the timed part, so every iteration imports into an empty tree; the header is not
    // reset.
    for (auto _ : state) {
        QvSegmentImport run(tree, header);
        // If the result's ran flag is false, the benchmark stops at once.
        if (!run.Import(*source.ImportDataSet(), links(), options, datatypes).ran) {
            state.SkipWithError("the import did not run");
            return;
        }
        state.PauseTiming();
        QvProfileTree::clear(tree);
        state.ResumeTiming();
    }
    // Items are the table rows read, times the number of iterations.
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportEverySegmentRow)->Unit(benchmark::kMillisecond);

}  // namespace
