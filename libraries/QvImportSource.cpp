/*
 * Connects the data module's import connection to a configured alias, opens one of its tables or
 * stored procedures as the import data set, and reads linked values from that set's records for
 * the import pages. OpenImportAlias must succeed before OpenImportTable or OpenImportProcedure can
 * work; without a connection they refuse with a message. Each open first closes both data sets, so
 * at most one of them is the import data set at a time. QvImportRecord reads a record's text
 * through LinkedText and stops the import with QvImportStopped when CheckStorableText finds
 * characters outside Windows-1252.
 */
#include "libraries/QvImportSource.h"

#include "engine/database/QvDbAlias.h"
#include "engine/validation/TQVNDB.h"
#include "model/element/TMsgStats.h"
#include "model/text/ModelHelpers.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <optional>

QvImportSource::QvImportSource(TQVNDB& module, QvIniFile& ini, QString programDir, QvPrompter& prompter)
    : module_(module), ini_(ini), programDir_(std::move(programDir)), prompter_(prompter) {}

QStringList QvImportSource::AliasNames() const { return QvDbAliases::names(ini_); }

void QvImportSource::CloseImportDataSets() {
    module_.tbf.close();
    module_.spf.close();
    // Clearing dataSet_ keeps ImportDataSet from handing out a closed table or procedure.
    dataSet_ = nullptr;
}

bool QvImportSource::OpenImportAlias(const QString& alias, QStringList& tables, QStringList& procedures) {
    CloseImportDataSets();
    // Unlike CloseImportDataSets this also closes the connection, so a failed switch of alias
    // leaves no earlier database open.
    module_.dbf.close();
    tables.clear();
    procedures.clear();
    try {
        const std::optional<QvDbAlias> found = QvDbAliases::find(ini_, alias);
        // An unknown alias goes through the same catch as a connection failure, so both give the
        // one message and false.
        if (!found)
            throw QvDatabaseError(QStringLiteral("the alias %1 is not configured").arg(alias));
        module_.dbf.open(*found, programDir_);
        for (const QvDbObject& table : module_.dbf.tables())
            tables << table.display;
        for (const QvDbObject& procedure : module_.dbf.procedures())
            procedures << procedure.display;
    } catch (const QvError& e) {
        // The lists are cleared again because a failure while listing procedures can come after
        // the tables were already filled.
        module_.dbf.close();
        tables.clear();
        procedures.clear();
        prompter_.showMessage(QStringLiteral("Could not open Table: ") + e.message());
        return false;
    }
    // Reached only on success, so an alias with no tables still offers one name to choose.
    if (tables.isEmpty())
        tables << QStringLiteral("Exceltbl");
    return true;
}

bool QvImportSource::openDataSet(QvDataSet& dataSet, const QString& name, QStringList& fields) {
    CloseImportDataSets();
    fields.clear();
    try {
        // Checked inside the try so that a missing connection shows the same message as a failed
        // open.
        if (!module_.dbf.isOpen())
            throw QvDatabaseError(QStringLiteral("no database is connected"));
        if (dataSet.kind() == QvDataSetKind::StoredProc)
            dataSet.openStoredProc(module_.dbf, name);
        else
            dataSet.openTable(module_.dbf, name);
    } catch (const QvError& e) {
        // dataSet_ stays null here, as CloseImportDataSets left it.
        dataSet.close();
        prompter_.showMessage((dataSet.kind() == QvDataSetKind::StoredProc ? QStringLiteral("Could not open Stored Procedure: ")
                                                                           : QStringLiteral("Could not open Table1: ")) +
                              e.message());
        return false;
    }
    // The pointer is set only after a successful open.
    fields = dataSet.fieldNames();
    dataSet_ = &dataSet;
    return true;
}

bool QvImportSource::OpenImportTable(const QString& table, QStringList& fields) { return openDataSet(module_.tbf, table, fields); }

bool QvImportSource::OpenImportProcedure(const QString& procedure, QStringList& fields) {
    return openDataSet(module_.spf, procedure, fields);
}

QvImportStopped::QvImportStopped(int row, const QString& field, const QString& sample, const QString& reason)
    : QvError(QStringLiteral("Import stopped at row %1: %2 = %3 (%4)").arg(row).arg(field, sample, reason)) {}

QString CannotHoldReason(const QString& file) { return QStringLiteral("characters ") + file + QStringLiteral(" cannot hold"); }

QString LinkedText(const QvDataSet& dataSet, int record, const QvImportLinks& links, const QString& edit, bool trimmed) {
    const QString column = links.value(edit);
    // An edit with no link gives an empty column name, which counts as not found without asking
    // the data set.
    const int index = column.isEmpty() ? -1 : dataSet.fieldIndex(column);
    // An out-of-range record gives empty text rather than failing; for example, record 5 of a
    // 5-record set is past the end.
    if (index < 0 || record < 0 || record >= dataSet.recordCount())
        return {};
    const QvDbValue& value = dataSet.record(record).at(index);
    // QvDbValue is tested like an optional, so a null value gives empty text, as an unlinked edit
    // does.
    if (!value)
        return {};
    return trimmed ? value->trimmed() : *value;
}

void SetImportHeader(TMsgStats& header, const QString& alias, const QString& dataSetName, const QString& description,
                     const QString& version) {
    header.SpecName = alias + QStringLiteral(" - ") + dataSetName;
    header.MsgType = QStringLiteral("ZZZ");
    header.EventType = QStringLiteral("ZZZ");
    header.EventDesc = description;
    header.Version = version;
}

QString MissingLinksMessage(const QStringList& labels, const QString& separator) {
    if (labels.isEmpty())
        return {};
    return QStringLiteral("The following attributes must be linked before importing:\r\r") + labels.join(separator);
}

QString ImportedTableId(const QString& text) {
    const QString id = FormatTableId(text);
    // The null QString, not "0000", is what callers get for an id that pads to zeros.
    return id == u"0000" ? QString() : id;
}

void CheckStorableText(const QString& text, int record, const QString& column, const QString& file) {
    if (!QvText::isWin1252Encodable(text))
        throw QvImportStopped(record + 1, column, text, CannotHoldReason(file));
}

QvImportRecord::QvImportRecord(const QvDataSet& dataSet, const QvImportLinks& links, int record, QString file)
    : dataSet_(dataSet), links_(links), record_(record), file_(std::move(file)) {}

QString QvImportRecord::text(const QString& edit, bool trimmed) const {
    const QString value = LinkedText(dataSet_, record_, links_, edit, trimmed);
    CheckStorableText(value, record_, links_.value(edit), file_);
    return value;
}

bool QvImportRecord::isNull(const QString& edit) const {
    // An unlinked edit gives an empty column name, hence a negative index, and so counts as null.
    const int index = dataSet_.fieldIndex(links_.value(edit));
    return index < 0 || !dataSet_.record(record_).at(index);
}

// Goes through text, so the value is trimmed and checked for storable characters first;
// QvImportStopped can be thrown before ok is set.
int QvImportRecord::number(const QString& edit, bool* ok) const { return text(edit).toInt(ok); }

void QvImportRecord::stop(const QString& edit, const QString& sample, const QString& reason) const {
    throw QvImportStopped(record_ + 1, links_.value(edit), sample, reason);
}
