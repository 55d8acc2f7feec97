/*
 * Turns the rows of an import data set into a temporary table file. readTables walks the records
 * in order and starts a new THL7Table each time the id column changes; addCode then adds one code
 * element per row, and a value that fails a check is handed to row.stop. Import writes all tables
 * plus an "index" stream with writeTables into a temp file and keeps its path in tempFile_ until
 * Save copies the file or Discard deletes it. The free functions map column text to the numeric
 * table type, usage and creator codes.
 */
#include "libraries/QvTableImport.h"

#include "libraries/QvMasterTables.h"
#include "model/library/THL7Table.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvCompoundFile.h"

#include <QFile>

#include <memory>

namespace {

const QString kTableFile = QStringLiteral("a table file");
// The message of an id the file cannot name a table by (too long, or holding / \ : !).
const QString kNotTableId = QStringLiteral("not a name a table file can hold");

// An ISO 8601 date or date-time as a day number; 0 for an empty text.
double createDate(const QvImportRecord& row) {
    const QString text = row.text("dbetecdat");
    if (text.isEmpty())
        return 0;
    // A full date-time is tried first; a date-only text falls back to the start of that day.
    // Either result is converted to local time before it becomes a day number.
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        dateTime = QDate::fromString(text, Qt::ISODate).startOfDay();
    if (!dateTime.isValid())
        row.stop("dbetecdat", text, kNotDate);
    return QvDayNumbers::fromDateTime(dateTime.toLocalTime());
}

int sortOrder(const QvImportRecord& row) {
    const QString text = row.text("dbeSortOrder");
    bool ok = true;
    // An empty text is 0, "12" is 12, and "x" fails toInt and stops the import.
    const int order = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!ok)
        row.stop("dbeSortOrder", text, kNotWholeNumber);
    return order;
}

QStringList oneItemOr(const QString& text, const QStringList& fallback) {
    // An empty column yields the caller's default list rather than a list holding one empty
    // string.
    return text.isEmpty() ? fallback : QStringList{text};
}

void addCode(THL7Table& table, const QvImportRecord& row, const QvTableImportDefaults& defaults) {
    // A row with a null code or description adds no element, but readTables has already started
    // its table, so a table of such rows is still written with no codes.
    if (row.isNull("dbetecode") || row.isNull("dbetdesc"))
        return;
    auto element = std::make_unique<THL7TableElement>();
    element->Code = row.text("dbetecode");
    element->Description = row.text("dbetdesc");
    element->DisplayName = row.text("dbetedn");
    element->Usage = QvTableImports::usageFromText(row.text("dbeteusage"));
    element->CreateDate = createDate(row);
    // Day 0 marks a missing date; the default date is used only when it is valid.
    if (element->CreateDate == 0 && defaults.createDate.isValid())
        element->CreateDate = QvDayNumbers::fromDateTime(defaults.createDate);
    // A null source column leaves the element's own default creator in place.
    if (!row.isNull("dbetecreat"))
        element->Creator = CreatorFromText(row.text("dbetecreat"));
    const QString creatorName = row.text("dbeEntBy");
    element->CreatorName = creatorName.isEmpty() ? defaults.creatorName : creatorName;
    element->Instruction = oneItemOr(row.text("dbeteInst"), defaults.instruction);
    element->HL7SortOrder = sortOrder(row);
    // The element line has the same "name=id" shape as index lines, here "Description=Code".
    const QString line = element->Description + u'=' + element->Code;
    table.AddElement(line, std::move(element));
}

std::unique_ptr<THL7Table> newTable(const QString& id, const QvImportRecord& row, const QvTableImportDefaults& defaults) {
    auto table = std::make_unique<THL7Table>();
    table->TID = id;
    table->Name = row.text("dbeTNam");
    table->SourceList = oneItemOr(row.text("dbetNote"), defaults.notes);
    table->TableOID = row.text("dbeOID");
    table->HL7ChapRef = row.text("dbeChap");
    table->HTMLRef = row.text("dbeTblHTML");
    table->TType = QvTableImports::tableTypeFromText(row.text("dbeTType"));
    return table;
}

using ImportedTables = std::vector<std::unique_ptr<THL7Table>>;

// The tables of the data set: a table is a run of rows whose ids, as read, are equal; a run of
// rows without id is one table, named by three question marks, "-" and its number from 1.
ImportedTables readTables(const QvDataSet& dataSet, const QvImportLinks& links, const QvTableImportDefaults& defaults,
                          const std::function<void(int)>& progress) {
    ImportedTables tables;
    QString runId;
    int unnamed = 0;
    for (int record = 0; record < dataSet.recordCount(); ++record) {
        const QvImportRecord row(dataSet, links, record, kTableFile);
        const QString id = row.text("dbetID");
        // tables.empty() forces a table for the first row even when its id equals the initially
        // empty runId. Ids A, A, B, A give three tables: A, B and a second A.
        if (tables.empty() || id != runId) {
            runId = id;
            const QString tableId = id.isEmpty() ? QStringLiteral("?\?\?-%1").arg(++unnamed) : FormatTableId(id);
            if (!QvCompoundFiles::isValidElementName(tableId))
                row.stop("dbetID", id, kNotTableId);
            tables.push_back(newTable(tableId, row, defaults));
        }
        addCode(*tables.back(), row, defaults);
        // The callback gets the count of rows read so far: 1 after the first row.
        if (progress)
            progress(record + 1);
    }
    return tables;
}

bool writeTables(const QString& path, ImportedTables& tables) {
    // A null storage means the file could not be made; Import then deletes the path and returns
    // false.
    const QvStorageRef file = QvTableFiles::create(path);
    if (!file)
        return false;
    QStringList index;
    for (const std::unique_ptr<THL7Table>& table : tables) {
        table->SaveToStorage(file, table->TID);
        // Each index line is "Name=TID", the form the maintenance tab reads back.
        index << table->Name + u'=' + table->TID;
    }
    SaveListToStream(file, QStringLiteral("index"), index);
    return true;
}

}  // namespace

const std::vector<QvTableImports::LinkableEdit>& QvTableImports::linkableEdits() {
    // Built once on the first call and shared by every later caller.
    static const std::vector<LinkableEdit> edits = {
        {"dbetID", "Table ID"},      {"dbeTNam", "Name"},         {"dbeTType", "Type"},
        {"dbetNote", "Notes/Sources"}, {"dbeOID", "Table OID"},   {"dbeChap", "Chapter Ref"},
        {"dbeTblHTML", "HTML Ref"},  {"dbeCS", "Code System"},    {"DBETHL7v", "HL7 Version"},
        {"dbetecode", "Code"},       {"dbetdesc", "Description"}, {"dbetedn", "Display Name"},
        {"dbeteusage", "Usage"},     {"dbetecdat", "Create date"}, {"dbetecreat", "Source"},
        {"dbeEntBy", "Entered by"},  {"dbeteInst", "Instruction"}, {"dbeSortOrder", "HL7 Sort Order"},
    };
    return edits;
}

QString QvTableImports::missingLinksMessage(const QvImportLinks& links) {
    // Only these five edits are required, and missing labels are listed in the order of
    // linkableEdits.
    static const QStringList required = {"dbetID", "dbeTNam", "dbeTType", "dbetecode", "dbetdesc"};
    QStringList missing;
    for (const LinkableEdit& edit : linkableEdits()) {
        const QString name = QString::fromLatin1(edit.name);
        if (required.contains(name) && links.value(name).isEmpty())
            missing << QString::fromLatin1(edit.label);
    }
    return MissingLinksMessage(missing, QStringLiteral(", "));
}

int QvTableImports::tableTypeFromText(const QString& text) {
    const QString upper = text.toUpper();
    // USER and HL7 must match exactly, while EXT and IMP are prefixes: "External" is external, and
    // an empty text is local.
    if (upper == QLatin1String("USER"))
        return ttUSER;
    if (upper == QLatin1String("HL7"))
        return ttHL7;
    if (upper.startsWith(QLatin1String("EXT")))
        return ttExternal;
    if (upper.startsWith(QLatin1String("IMP")))
        return ttImported;
    return ttLocal;
}

int QvTableImports::usageFromText(const QString& text) {
    bool number = false;
    const int value = text.toInt(&number);
    if (number)
        return value >= tuOptional && value <= tuWithdrawn ? value : tuOptional;
    const QString upper = text.toUpper();
    if (upper == QLatin1String("REQUIRED") || upper == QLatin1String("R"))
        return tuRequired;
    if (upper == QLatin1String("NOT USED") || upper == QLatin1String("NS"))
        return tuNotUsed;
    if (upper == QLatin1String("WITHDRAWN") || upper == QLatin1String("W"))
        return tuWithdrawn;
    return tuOptional;
}

int CreatorFromText(const QString& text) {
    bool number = false;
    // Only the number test trims the text: " 5 " gives 5, with no range check, while " HL7 " falls
    // through to user.
    const int value = text.trimmed().toInt(&number);
    if (number)
        return value;
    const QString upper = text.toUpper();
    if (upper == QLatin1String("HL7"))
        return tcHL7;
    if (upper == QLatin1String("REDEFINED"))
        return tcRedefined;
    if (upper == QLatin1String("SDO"))
        return tcSDO;
    return tcUser;
}

bool QvTableImport::Import(const QvDataSet& dataSet, const QvImportLinks& links, const QvTableImportDefaults& defaults,
                           const std::function<void(int)>& progress) {
    // Links are checked before any temporary name is made or recorded.
    if (const QString missing = QvTableImports::missingLinksMessage(links); !missing.isEmpty())
        throw QvError(missing);
    const QString path = UniqueTempFileName(settings_.ProjectDir, QStringLiteral("tmp"));
    // Recorded before anything is written, so the purge can find the file even if this import
    // fails later.
    settings_.RecordTempFile(path);
    try {
        ImportedTables tables = readTables(dataSet, links, defaults, progress);
        if (!writeTables(path, tables)) {
            QFile::remove(path);
            return false;
        }
    } catch (const QvError&) {
        // On a stopped or failed import the partial file is removed before the error is passed on.
        QFile::remove(path);
        throw;
    }
    // tempFile_ is set only after a complete write, which is what canSave reports.
    tempFile_ = path;
    return true;
}

bool QvTableImport::Save(const QString& path) {
    const bool saved = static_cast<bool>(CopyStorageFile(tempFile_, path));
    // Cleared whether or not the copy worked; the temporary file is left on disk.
    tempFile_.clear();
    return saved;
}

void QvTableImport::Discard() {
    // Deletes the temporary file and clears the path, after which canSave is false.
    QFile::remove(tempFile_);
    tempFile_.clear();
}
