#pragma once
// The data of the three database imports (segments, data types, code tables): the data module's
// import connection "fx" with its table and stored procedure, the data set the import pages read,
// and the rule that stops an import at a value its file cannot hold.
//
// Nothing here sends SQL of its own: tables and procedures open only by a name the database lists,
// on a read-only connection (QvDbConnection's rules). Failures are shown through the prompter with
// the messages the three pages share. Used on the user-interface thread only.

#include "engine/database/QvDataSet.h"
#include "platform/QvError.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QvIniFile;
class QvPrompter;
class TMsgStats;
class TQVNDB;

// The links of an import page: the object name of a linked edit (e.g. "DBESeg") with its column.
using QvImportLinks = QHash<QString, QString>;

class QvImportSource {
public:
    // ini: the settings with the aliases ("DBAlias\" sections); programDir: where SQLite files
    // named relative are found.
    QvImportSource(TQVNDB& module, QvIniFile& ini, QString programDir, QvPrompter& prompter);

    // The configured alias names, in file order (the import pages' "ODBC Datasource" lists).
    QStringList AliasNames() const;

    // Closes the table and procedure, connects to the alias and lists its tables (the single name
    // "Exceltbl" when it has none) and its procedures. On failure: "Could not open Table: " with the
    // reason, and false (the connection closed, the lists empty).
    bool OpenImportAlias(const QString& alias, QStringList& tables, QStringList& procedures);
    // Opens the listed table on its first record, lists its columns and makes it the import data
    // set. On failure: "Could not open Table1: " with the reason, false, no import data set.
    bool OpenImportTable(const QString& table, QStringList& fields);
    // The same with a stored procedure; its failure message is "Could not open Stored Procedure: ".
    bool OpenImportProcedure(const QString& procedure, QStringList& fields);
    // Closes the table and the procedure; no import data set (a page's Close, another alias).
    void CloseImportDataSets();

    // The table or procedure the import pages read; null when none is open.
    QvDataSet* ImportDataSet() const { return dataSet_; }

private:
    bool openDataSet(QvDataSet& dataSet, const QString& name, QStringList& fields);

    TQVNDB& module_;
    QvIniFile& ini_;
    QString programDir_;
    QvPrompter& prompter_;
    QvDataSet* dataSet_ = nullptr;
};

// A value an import cannot store: the import stops before anything is written, with
// "Import stopped at row " + row + ": " + field + " = " + sample + " (" + reason + ")".
// row counts the data set's records from 1; field is the column the value came from.
class QvImportStopped : public QvError {
public:
    QvImportStopped(int row, const QString& field, const QString& sample, const QString& reason);
};

// The reasons an import stops.
inline const QString kNotWholeNumber = QStringLiteral("not a whole number");
inline const QString kNotDate = QStringLiteral("not a date");
// "characters a library file cannot hold", "characters a table file cannot hold".
QString CannotHoldReason(const QString& file);

// The linked column's value in the data set's record (an index from 0), trimmed unless told;
// empty for an unlinked edit, a null or a missing column.
QString LinkedText(const QvDataSet& dataSet, int record, const QvImportLinks& links, const QString& edit,
                   bool trimmed = true);
// The refusal of an import with links missing: "The following attributes must be linked before
// importing:\r\r" and the labels joined by separator; empty when none is missing.
QString MissingLinksMessage(const QStringList& labels, const QString& separator);
// The header of a database import: alias + " - " + dataSetName as its name, "ZZZ"/"ZZZ" as message
// and event type, the description and the version.
void SetImportHeader(TMsgStats& header, const QString& alias, const QString& dataSetName, const QString& description,
                     const QString& version);
// A table id as the segment and data type imports store it: short numeric ids padded to four
// (FormatTableId), none for an id that pads to "0000" ("0", "00") or for nothing.
QString ImportedTableId(const QString& text);
// Throws QvImportStopped for the record (an index from 0) when text holds characters outside
// Windows-1252, the code page library and table files store; file names the file for the reason
// ("a library file").
void CheckStorableText(const QString& text, int record, const QString& column, const QString& file);

// One record of an import's data set read through the page's links: every text is checked against
// what the file the import writes can hold ("a library file", "a table file").
class QvImportRecord {
public:
    // record: an index from 0.
    QvImportRecord(const QvDataSet& dataSet, const QvImportLinks& links, int record, QString file);

    bool linked(const QString& edit) const { return links_.contains(edit); }
    // The linked text (LinkedText); throws QvImportStopped when the file cannot hold it.
    QString text(const QString& edit, bool trimmed = true) const;
    // True for a null value, an unlinked edit or a column the data set lacks.
    bool isNull(const QString& edit) const;
    // The trimmed text as a whole number; ok false when it is none (each import has its own rule).
    int number(const QString& edit, bool* ok) const;
    // Stops the import at this record with the edit's column.
    [[noreturn]] void stop(const QString& edit, const QString& sample, const QString& reason) const;

private:
    const QvDataSet& dataSet_;
    const QvImportLinks& links_;
    int record_;
    QString file_;
};
