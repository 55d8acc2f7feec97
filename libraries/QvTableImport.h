#pragma once
// The table import: code-table rows of a database table or procedure, one code a row, become a
// table file. Rows with the same table id in a row form one table, in the data set's order.
//
// The rows are read and checked whole before the file is written: a value the file cannot hold
// stops the import with nothing left behind. The file is a temporary one in the projects folder,
// recorded for the purge, until it is saved under a name of the user's choice. Used on the
// user-interface thread only.

#include "libraries/QvImportSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QvDataSet;
class TQVNSettings;

// What an attribute takes when its edit is not linked or its value is empty.
struct QvTableImportDefaults {
    QDateTime createDate;  // invalid: no date
    QString creatorName = QStringLiteral("QVN Import");
    QStringList instruction;
    QStringList notes;
};

namespace QvTableImports {

// The linkable edits by object name, with their labels, in the page's order.
struct LinkableEdit {
    const char* name;
    const char* label;
};
const std::vector<LinkableEdit>& linkableEdits();

// Empty when the table id, name, type, code and description are linked; otherwise
// "The following attributes must be linked before importing:\r\r" + the missing labels.
QString missingLinksMessage(const QvImportLinks& links);

// Table type: "USER" 1, "HL7" 0, beginning "EXT" 3, beginning "IMP" 4, else 2 (case ignored).
int tableTypeFromText(const QString& text);
// Code usage: "Optional"/"O" 0, "Required"/"R" 1, "Not Used"/"NS" 2, "Withdrawn"/"W" 3 (case
// ignored), a whole number 0 to 3 as it stands, anything else Optional.
int usageFromText(const QString& text);

}  // namespace QvTableImports

// A code's source: a whole number is that number; else "HL7" 0, "REDEFINED" 2, "SDO" 3, anything
// else 1 (case ignored).
int CreatorFromText(const QString& text);

class QvTableImport {
public:
    explicit QvTableImport(TQVNSettings& settings) : settings_(settings) {}
    QvTableImport(const QvTableImport&) = delete;
    QvTableImport& operator=(const QvTableImport&) = delete;

    // Imports every row of the data set into a new temporary table file ProjectDir + "tmp" + n +
    // ".tmp". Throws QvError with missingLinksMessage before anything is made, QvImportStopped for
    // a value the file cannot hold (the temporary file deleted). False, after the storage layer's
    // message, when the file cannot be made. progress gets the rows read.
    bool Import(const QvDataSet& dataSet, const QvImportLinks& links, const QvTableImportDefaults& defaults,
                const std::function<void(int)>& progress = {});
    // True from an import until the file is saved or discarded.
    bool canSave() const { return !tempFile_.isEmpty(); }
    const QString& tempFile() const { return tempFile_; }
    // Copies the imported file into a new table file at path; false when it could not be made
    // (after the storage layer's message). The temporary file stays for the purge.
    bool Save(const QString& path);
    // Deletes the imported file (the save dialog's Cancel).
    void Discard();

private:
    TQVNSettings& settings_;
    QString tempFile_;
};
