#pragma once
// HL7 code tables: a table with its entries, stored in a table library (any storage holding one
// sub-storage per table, named by the table's identifier: the table files and a profile's own
// "Tables" storage), looked up there, and written as XML for reports and exports.
//
// Stored dates are day numbers (model/text/TextRoutines.h). Not thread-safe; a table is used by one
// thread at a time.

#include "model/store/StorageLayer.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum THL7TableType : int { ttHL7, ttUSER, ttLocal, ttExternal, ttImported };
enum TTableCreator : int { tcHL7, tcUser, tcRedefined, tcSDO };
enum TTableUsage : int { tuOptional, tuRequired, tuNotUsed, tuWithdrawn };

namespace QvTables {

// The user's short date format with a four-digit year: what the report's filter lines are written
// in, so that no year is read in the wrong century.
QString reportDateFormat();
// A date in the user's short format or in reportDateFormat; a two-digit year is the year within
// 50 years of today (Qt reads it as 19yy). Invalid when the text is neither.
QDate parseShortDate(const QString& text);

}  // namespace QvTables

// One entry of a table. Creator and Usage are kept as the stored small integers (see the enums
// above); a value outside them is kept and writes an empty name into XML.
class THL7TableElement {
public:
    QString Code;
    QString DisplayName;
    QString Description;
    int Creator = tcUser;
    double CreateDate = 0;
    QString CreatorName;
    QStringList Instruction;
    int Usage = tuOptional;
    int Order = 0;
    double deprecatedDate = 0;
    int HL7SortOrder = 0;

    // The entry stream: "Code=", "Creator=", "CreateDate=", ... one name=value line each.
    void SaveToStream(QIODevice& stream) const;
    // Every field from the stream: a number that is no number reads 0, a missing key reads as
    // empty, a missing or "0" date as no date.
    void LoadFromStream(QIODevice& stream);
    // A copy through the stream form, so it copies exactly what is stored.
    void Assign(const THL7TableElement& other);
    // Appends the entry's tableElement line; nothing when Code and Description are both empty.
    void WriteXml(QStringList& lines) const;

    QString CreatorText() const;  // "HL7", "User", "Redefined", "SDO"
    QString UsageText() const;    // "Optional", "Required", "Not Used", "Withdrawn"
};

// A code table. Its entries are lines "description=code", each carrying its entry object; the
// table owns the entry objects.
class THL7Table {
public:
    QString TID;  // normalised by FormatTableId when the table is made
    QString Name;
    int TType = ttHL7;
    QString CS;  // for External tables "x - coding system - ..."
    QStringList SourceList;
    double deprecatedDate = 0;
    bool NoLookup = false;
    bool NoElements = false;
    QString TableOID;
    QString HTMLRef;
    QString HL7ChapRef;

    THL7Table();
    ~THL7Table();
    THL7Table(const THL7Table&) = delete;
    THL7Table& operator=(const THL7Table&) = delete;

    // ---- entries ----
    int ElementCount() const { return int(elements_.size()); }
    const QString& ElementLine(int i) const { return elements_.at(i).line; }
    THL7TableElement* Element(int i) const { return elements_.at(i).element.get(); }
    // Appends a line with its entry; a null entry is replaced by a new one, so every line has one.
    void AddElement(const QString& line, std::unique_ptr<THL7TableElement> element);
    void ClearElements();
    QStringList ElementLines() const;

    // "HL7" + TID for HL7, USER and Imported tables; for External ones the coding system named in
    // CS, between its first and second " - "; TID for Local ones; empty for an unknown type.
    QString GetCodingSystemName() const;
    QString TypeText() const;  // "HL7", "USER", "Local", "External", "Imorted"

    // ---- storage ----
    // The "Table" stream.
    void WriteAttributes(QIODevice& stream) const;
    void ReadAttributes(QIODevice& stream);
    // Replaces the sub-storage id of the library with the table. A table without entries first
    // gets the line "No suggested values=" and NoElements set. Failures show their storage message.
    void SaveToStorage(const QvStorageRef& library, const QString& id);
    // Does nothing when the library has no sub-storage id (or it is open elsewhere). A missing "Table" or "Elements" stream
    // shows "Storage File Open Error: ..." and raises QvStorageError; what was read stays.
    // Without entries, each element takes only its code and description from its line: enough
    // for code lookups, without opening one stream per element.
    void LoadFromStorage(const QvStorageRef& library, const QString& id, bool entries = true);

    // ---- XML ----
    // The hl7table element with every entry; sets each entry's Order to its position from 1.
    void WriteXml(QStringList& lines);

private:
    struct Entry {
        QString line;
        std::unique_ptr<THL7TableElement> element;
    };
    void readElements(const QvStorageRef& table, bool entries);
    void sortByCode();
    void dropEmptyLines();

    std::vector<Entry> elements_;
};

// The result of a lookup in a stored table. row counts from 1; 0 when not found.
struct QvTableLookup {
    bool found = false;
    int row = 0;
    QString code;
    QString description;
};

// True when the library holds a sub-storage named id (as given).
bool TableExists(const QvStorageRef& library, const QString& id);
// Loads the table stored under FormatTableId(id) into table, making one when table is null.
// False, with table reset to null, when the identifier is blank or the loaded TID is not exactly
// the normalised identifier (a missing table loads nothing, so its TID differs too), and after
// the storage layer's message when a part of the stored table cannot be read.
bool LoadTable(const QvStorageRef& library, const QString& id, std::unique_ptr<THL7Table>& table);

namespace QvTables {

// LoadTable for code lookups: attributes and element lines, without the elements' own streams.
bool loadTableCodes(const QvStorageRef& library, const QString& id, std::unique_ptr<THL7Table>& table);

}  // namespace QvTables

// Lookups in a table's "Elements" stream without loading the table; tableId is used as given.
// Not found (also for a missing table or stream, or an empty search text): found false, row 0,
// empty texts. A line's code is the text after its last "=", its description the text before it.
// By code: the first line whose code equals code exactly (case-sensitive).
QvTableLookup FindTableElementByCode(const QvStorageRef& library, const QString& tableId, const QString& code);
// By description: the first line whose description equals description without case; the result
// carries the description as asked.
QvTableLookup FindTableElementByDescription(const QvStorageRef& library, const QString& tableId,
                                            const QString& description);
// The table report's hl7table element: only the entries the filter lets through (name=value lines
// "source", "usage", "addby", "afterdt", "beforedt"; dates in the short date format, the year in
// two or four digits), each with Order set to its position in the whole table. Nothing when no entry passes. A date bound
// that is missing or no date does not filter; an entry without a date lies before every "afterdt".
void WriteFilteredTableXml(THL7Table& table, QStringList& lines, const QStringList& filter);
