#pragma once
// The rules behind the table lookup and table editor windows, the table report and the batch add
// of codes: what the windows show and store, without the windows.
//
// Table files are those of QvMasterTables.h. Writes to a table file are committed at once, so a
// refresh of the master working copy that follows copies the file as edited. Messages go through
// QvPrompter::current(). Used on the user-interface thread.

#include "libraries/QvMasterTables.h"
#include "model/library/THL7Table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QvTreeNode;
class TMsgStats;

// ---- what the windows hand over ----------------------------------------------------------------

// A row of the editor's grid. element is the row's own code, null when it has none yet.
struct QvTableRow {
    QString description;
    QString code;
    bool hidden = false;
    const THL7TableElement* element = nullptr;
};

// The table as the editor's header and grid hold it.
struct QvTableToSave {
    QString id;
    QString name;
    int type = -1;  // none chosen
    QString codeSystemItem;  // the chooser's selected item; empty for none
    QStringList notes;
    QString oid;
    QList<QvTableRow> rows;
};

enum class QvBatchSeparator { Comma, Tab, Other };

struct QvBatchInput {
    QStringList lines;
    QvBatchSeparator separator = QvBatchSeparator::Comma;
    QString other;                // the separator text of Other
    bool descriptionFirst = true;  // "Orientation = Description , Code"
};

struct QvReportFilter {
    QList<int> sources;  // creator numbers chosen
    QList<int> usages;
    QDate after;
    QDate before;
    QString creator;
};

struct QvReportRequest {
    bool allTables = false;
    QList<int> types;  // with allTables: the types kept
    QString tableId;   // without: the open table
};

namespace QvTableEditing {

// ---- texts the header controls show --------------------------------------------------------------

QStringList typeTexts();    // "HL7", "USER", "Local", "External", "Imorted", by type number
QStringList sourceTexts();  // "HL7", "User", "Redefined", "SDO", by creator number
QStringList usageTexts();   // "Optional", "Required", "Not Used", "Withdrawn", by usage number

// External and Imported tables take their code system from table "0396"; the others have a fixed
// text, shown as a label over the chooser.
bool usesCodeSystemChooser(int type);
// "HL7 Defined Codes - HL7nnn" (HL7, USER), "Local General Code - 99zzz or L" (Local), else empty.
QString codeSystemLabel(int type);
// The code-system chooser's items: description " - " code for every code of table "0396" of the
// storage, in the order the table loads (by code); none when the storage has no such table.
QStringList codeSystemItems(const QvStorageRef& storage);
// What "Reset table name to:" offers for an External table: the chooser's text up to its first
// " - ".
QString codeSystemName(const QString& chooserText);

// ---- new codes ----------------------------------------------------------------------------------------

// The source of a new code by the table's type: HL7 for HL7, SDO for External and Imported, User
// for USER and Local (and for no type).
int newCodeSource(int type);
// The remembered default source when a table is loaded: HL7 when its code system text is exactly
// "HL7", SDO for External and Imported tables, User otherwise.
int defaultSource(const QString& codeSystem, int type);
// The element panel's values for a code row just clicked: the source by type, usage Optional,
// created today, no display name, creator or instruction.
THL7TableElement newCodeValues(int type, const QDate& today);

// ---- lookups ------------------------------------------------------------------------------------------

// The lookup grid's hint over a description: code " - " source " - " create date (short format)
// " - " creator name, the source one of "HL7", "User", "Redef", "SDO".
QString lookupHint(const THL7TableElement& element);
// Select in the lookup window gives a code only to a selected primitive element whose usage is
// none of NS, B, U and W.
bool canTakeTableValue(const QvTreeNode* node);
// The suffix of the lookups' caption: " [LOCALIZED TABLE LIBRARY]" when the profile has a
// constrained table library, else " [" + the master file's name without folder + "]".
QString captionSuffix(const TMsgStats* current, const QString& masterPath);
// The rows of the index view: the lines of "index" as the table windows take them
// (QvTableFiles::readTableIndex), in the order of their lines sorted without case.
QList<QvTableIndexEntry> indexRows(const QvStorageRef& file, const QStringList& index);

// ---- the editor ---------------------------------------------------------------------------------------

// Reads every table of the file's root, giving name "=" id lines; a line with an empty name, a
// second line for an id and a line whose id has no sub-storage are dropped (from the last line
// on); the rest, sorted, replaces "index" and is returned. The file is committed.
QStringList RebuildTableIndex(const QvStorageRef& file);

// Saves the table into the file: id, name and type are required (else a beep and "Table ID, name
// and Type are required", false); every visible row with a description and a code becomes a code.
// The table replaces one of its id; in edit mode the index line loadedName "=" id goes (the table's
// own line, whatever other lines contain the name); name "=" id is added to index and "index"
// written. The file is committed.
bool SaveTableToFile(const QvStorageRef& file, const QvTableToSave& table, const QString& loadedName, bool editMode,
                     QStringList& index);
// Deletes the table's sub-storage and its index line name "=" id, then writes "index"; without that
// line a beep and "Unable to delete table", false, and "index" is not written (the table is gone).
// The file is committed.
bool DeleteTableFromFile(const QvStorageRef& file, const QString& id, const QString& name, QStringList& index);

// ---- batch add --------------------------------------------------------------------------------------

// What the editor and the constraint tab read back: description, this character, code.
inline constexpr QChar kBatchSeparator = QChar(0x7F);

// The output lines description kBatchSeparator code, empty input lines skipped. nullopt after
// telling the user: "Specify a separator" for an empty Other text, "Line entry " n " does not have a
// " name " separator\raborting transfer" for a line without it. "#" and a number up to 255 (two to
// four characters) names a character by its code.
std::optional<QStringList> ParseBatchLines(const QvBatchInput& input);

// ---- the table report ---------------------------------------------------------------------------------

// The filter lines the XML writer takes: "source=" and "usage=" with each chosen number followed by
// "," (only when one is chosen), "afterdt=" and "beforedt=" (four-digit years; the before date is
// the day after the chosen one, so that the whole chosen day counts), "addby=" when creator is not
// empty.
QStringList ReportFilterLines(const QvReportFilter& filter);

// The report's XML: every table of index (allTables, the types kept) or the open table, sorted by
// id, written by WriteFilteredTableXml; tables without a code that passes are left out.
QString ReportXml(const QvStorageRef& file, const QStringList& index, const QvReportRequest& request,
                  const QStringList& filterLines);
// Writes text as UTF-8, as the XML's declaration says; false when the file cannot be written.
bool WriteReportFile(const QString& path, const QString& text);

}  // namespace QvTableEditing
