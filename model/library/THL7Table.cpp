/*
 * Stores HL7 code tables in a storage library, reads them back, looks codes up in them and writes
 * them as XML. A table holds a vector of entries, each a "description=code" line paired with the
 * element object it owns. SaveToStorage writes a "Table" attribute stream, an "Elements" list of
 * the lines and one stream per element named by its index. LoadFromStorage reads that layout back,
 * takes each element's code and description from its line, then sorts by code. The lookups read
 * only the stored "Elements" list, and both XML writers number entries by position and share one
 * start tag.
 */
#include "model/library/THL7Table.h"

#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>

namespace {

// The placeholder line for a table with no entries: everything before the trailing "=" is
// description, so it splits into the description "No suggested values" and an empty code.
const QString kNoSuggestedValues = QStringLiteral("No suggested values=");

// Day numbers go out as text through FloatToDotStr and come back through readDate.
QString dateText(double dayNumber) { return FloatToDotStr(dayNumber); }


// The stored text is trimmed before conversion, so spaces around the number do not change the day
// read.
double readDate(const QvText::QvNameValueIndex& keys, const QString& key) {
    return QvDayNumbers::fromText(QvText::trim(keys.value(key)));
}


// A line's description and code split at its last "=": a description may itself hold "=".
// A line without "=" is all code.
struct SplitLine {
    QString description;
    QString code;
};

// Example: "Blood = type=AB" gives description "Blood = type" and code "AB"; "X" gives no
// description and code "X"; "A=" gives description "A" and an empty code.
SplitLine splitAtLastEquals(const QString& line) {
    const qsizetype at = line.lastIndexOf(u'=');
    if (at < 0)
        return {QString(), line};
    return {line.left(at), line.mid(at + 1)};
}

// The text order of table codes: without case, by character code of the upper-cased text, so
// "10" comes before "2" and "_" after the letters.
bool codeLess(const QString& a, const QString& b) { return a.toUpper().compare(b.toUpper()) < 0; }

// Builds ' name="value"' with a leading space so attributes concatenate directly; the value is
// inserted as given, so callers escape it where they need to.
QString attribute(const char* name, const QString& value) {
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
}

// The start tag shared by the table and the filtered table XML, without its closing ">".
QString tableStartTag(const THL7Table& table) {
    // HL7 and USER tables get one fixed label and Local tables another; every other type, External
    // and Imported included, uses CS as stored.
    QString codeSystem;
    if (table.TType == ttHL7 || table.TType == ttUSER)
        codeSystem = QStringLiteral("HL7 Defined Codes - HL7nnn");
    else if (table.TType == ttLocal)
        codeSystem = QStringLiteral("Local General Code - 99zzz or L");
    else
        codeSystem = table.CS;
    return QStringLiteral("\t<hl7table") + attribute("id", table.TID) + attribute("name", EscapeXmlText(table.Name)) +
           attribute("codesys", codeSystem) + attribute("type", table.TypeText());
}

// The filter of the table report. A bound that is missing or no date does not filter.
struct EntryFilter {
    // source and usage match by text containment: source "0,2" lets Creator 0 and 2 through
    // because "0" and "2" both occur in it.
    QString source;
    QString usage;
    QString addedBy;
    // Day numbers of midnight on the given dates; each is read only when its has flag is set.
    double after = 0;
    double before = 0;
    bool hasAfter = false;
    bool hasBefore = false;

    explicit EntryFilter(const QStringList& lines) {
        const QvText::QvNameValueIndex keys(lines);
        source = keys.value(QStringLiteral("source"));
        usage = keys.value(QStringLiteral("usage"));
        addedBy = keys.value(QStringLiteral("addby"));
        setBound(keys.value(QStringLiteral("afterdt")), after, hasAfter);
        setBound(keys.value(QStringLiteral("beforedt")), before, hasBefore);
    }

    // Text that parseShortDate cannot read leaves has false and the bound untouched, so passes
    // skips that bound.
    static void setBound(const QString& text, double& bound, bool& has) {
        const QDate date = QvTables::parseShortDate(text);
        has = date.isValid();
        if (has)
            bound = QvDayNumbers::fromDateTime(QDateTime(date, QTime(0, 0)));
    }

    // The bounds compare whole day numbers with the time of day: an entry made during the
    // "before" day lies after it.
    bool passes(const THL7TableElement& e) const {
        // The entry's number is searched for as text inside the filter value, so an empty value
        // turns this test off.
        if (!source.isEmpty() && !source.contains(QString::number(e.Creator)))
            return false;
        if (!usage.isEmpty() && !usage.contains(QString::number(e.Usage)))
            return false;
        // Both bounds sit at midnight: an entry made at noon on the "before" day has a larger day
        // number and fails, and an entry with no date (0) fails any "after" bound.
        if ((hasAfter && e.CreateDate < after) || (hasBefore && e.CreateDate > before))
            return false;
        // A case-sensitive substring test on the creator's name.
        return addedBy.isEmpty() || e.CreatorName.contains(addedBy);
    }
};

// The "Elements" lines of a stored table; empty when the table or the stream is missing.
QStringList storedElementLines(const QvStorageRef& library, const QString& tableId) {
    QvStorageRef table;
    QStringList lines;
    // When the sub-storage cannot be opened, no stream is read and the list stays empty.
    if (OpenSubStorageQuiet(library, tableId, table))
        LoadListFromStream(table, QStringLiteral("Elements"), lines);
    return lines;
}

}  // namespace

// ---- report dates -------------------------------------------------------------------------------------

QDate QvTables::parseShortDate(const QString& text) {
    // The default locale supplies both the short format and the month and day names used in
    // parsing.
    const QLocale locale;
    const QString trimmed = QvText::trim(text);
    QDate date = locale.toDate(trimmed, QLocale::ShortFormat);
    // This fallback reads the four-digit-year format and is returned as read, without the century
    // shift below.
    if (!date.isValid())
        return locale.toDate(trimmed, QvTables::reportDateFormat());
    // Only a two-digit-year format needs the shift: with current year Y the earliest accepted year
    // is Y−50, and a year read below it gains 100 years until it is not below.
    if (!locale.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy"))) {
        const int earliest = QDate::currentDate().year() - 50;
        while (date.year() < earliest)
            date = date.addYears(100);
    }
    return date;
}

QString QvTables::reportDateFormat() {
    // Example: a short format "dd/MM/yy" becomes "dd/MM/yyyy"; a format already holding "yyyy" is
    // returned unchanged.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// ---- entries ---------------------------------------------------------------------------------------------

void THL7TableElement::SaveToStream(QIODevice& stream) const {
    // Text fields pass through oneLine and Instruction through commaText because the stream holds
    // one name=value pair per line; LoadFromStream must read back the same key names.
    const QStringList lines{
        QStringLiteral("Code=") + QvText::oneLine(Code),
        QStringLiteral("Creator=") + QString::number(Creator),
        QStringLiteral("CreateDate=") + dateText(CreateDate),
        QStringLiteral("CreatorName=") + QvText::oneLine(CreatorName),
        QStringLiteral("Description=") + QvText::oneLine(Description),
        QStringLiteral("DisplayName=") + QvText::oneLine(DisplayName),
        QStringLiteral("Instruction=") + QvText::commaText(Instruction),
        QStringLiteral("Order=") + QString::number(Order),
        QStringLiteral("HL7SortOrder=") + QString::number(HL7SortOrder),
        QStringLiteral("Usage=") + QString::number(Usage),
        QStringLiteral("deprecatedDate=") + dateText(deprecatedDate),
    };
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

// Values are read by key, so the order of lines in the stream does not matter.
void THL7TableElement::LoadFromStream(QIODevice& stream) {
    const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(stream);
    Code = keys.value(QStringLiteral("Code"));
    Creator = keys.number(QStringLiteral("Creator"));
    CreateDate = readDate(keys, QStringLiteral("CreateDate"));
    CreatorName = keys.value(QStringLiteral("CreatorName"));
    Description = keys.value(QStringLiteral("Description"));
    DisplayName = keys.value(QStringLiteral("DisplayName"));
    Instruction = QvText::fromCommaText(keys.value(QStringLiteral("Instruction")));
    Order = keys.number(QStringLiteral("Order"));
    HL7SortOrder = keys.number(QStringLiteral("HL7SortOrder"));
    Usage = keys.number(QStringLiteral("Usage"));
    deprecatedDate = readDate(keys, QStringLiteral("deprecatedDate"));
}

// Copies by writing other into an in-memory buffer and reading it back; seek(0) is needed because
// writing leaves the position at the end, where the read would find nothing.
void THL7TableElement::Assign(const THL7TableElement& other) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    other.SaveToStream(buffer);
    buffer.seek(0);
    LoadFromStream(buffer);
}

// Creator is used as an index into this list of names.
QString THL7TableElement::CreatorText() const {
    return GetEnumText({QStringLiteral("HL7"), QStringLiteral("User"), QStringLiteral("Redefined"), QStringLiteral("SDO")},
                       Creator);
}

QString THL7TableElement::UsageText() const {
    return GetEnumText({QStringLiteral("Optional"), QStringLiteral("Required"), QStringLiteral("Not Used"),
                        QStringLiteral("Withdrawn")},
                       Usage);
}

void THL7TableElement::WriteXml(QStringList& lines) const {
    // An entry with neither code nor description writes no element at all.
    if (Code.isEmpty() && Description.isEmpty())
        return;
    const QDateTime created = QvDayNumbers::toDateTime(CreateDate);
    // A date that gives no valid date-time is written as an empty Date attribute; a valid one uses
    // the locale's short format.
    const QString date = created.isValid() ? QLocale().toString(created.date(), QLocale::ShortFormat) : QString();
    // Instruction lines are joined with CRLF into one attribute value.
    lines << QStringLiteral("\t\t<tableElement") + attribute("order", QString::number(Order)) + attribute("code", EscapeXmlText(Code)) +
                 attribute("description", EscapeXmlText(Description)) +
                 attribute("displayName", EscapeXmlText(DisplayName)) + attribute("source", CreatorText()) +
                 attribute("usage", UsageText()) + attribute("Creator", CreatorName) + attribute("Date", date) +
                 attribute("instruction", EscapeXmlText(Instruction.join(QStringLiteral("\r\n")))) + QStringLiteral(" />");
}

// ---- the table: entries ------------------------------------------------------------------------------

THL7Table::THL7Table() = default;
THL7Table::~THL7Table() = default;

// A null element is replaced so that every Entry holds one; readElements, sortByCode and both XML
// writers dereference it without a check.
void THL7Table::AddElement(const QString& line, std::unique_ptr<THL7TableElement> element) {
    if (!element)
        element = std::make_unique<THL7TableElement>();
    elements_.push_back({line, std::move(element)});
}

void THL7Table::ClearElements() { elements_.clear(); }

// Lines come back in entry order, which is the order SaveToStorage uses to number the element
// streams.
QStringList THL7Table::ElementLines() const {
    QStringList lines;
    lines.reserve(ElementCount());
    for (const Entry& e : elements_)
        lines << e.line;
    return lines;
}

QString THL7Table::GetCodingSystemName() const {
    switch (TType) {
    case ttHL7:
    case ttUSER:
    case ttImported: return QStringLiteral("HL7") + TID;
    // The second " - "-separated piece of CS, so CS "x - LN - text" gives "LN".
    case ttExternal: return GetPiece(CS, QStringLiteral(" - "), 2);
    case ttLocal: return TID;
    default: return {};
    }
}

QString THL7Table::TypeText() const {
    // "Imorted" is the type name stored XML and its readers know.
    return GetEnumText({QStringLiteral("HL7"), QStringLiteral("USER"), QStringLiteral("Local"),
                        QStringLiteral("External"), QStringLiteral("Imorted")},
                       TType);
}

// ---- the table: storage ------------------------------------------------------------------------------

void THL7Table::WriteAttributes(QIODevice& stream) const {
    // Flags go out through flagText and are read back in ReadAttributes as true only when the
    // value is exactly "1".
    const QStringList lines{
        QStringLiteral("TID=") + QvText::oneLine(TID),
        QStringLiteral("Name=") + QvText::oneLine(Name),
        QStringLiteral("TType=") + QString::number(TType),
        QStringLiteral("CS=") + QvText::oneLine(CS),
        QStringLiteral("SourceList=") + QvText::commaText(SourceList),
        QStringLiteral("deprecatedDate=") + dateText(deprecatedDate),
        QStringLiteral("NoLookup=") + QvText::flagText(NoLookup),
        QStringLiteral("NoElements=") + QvText::flagText(NoElements),
        QStringLiteral("TableOID=") + QvText::oneLine(TableOID),
        QStringLiteral("HTMLRef=") + QvText::oneLine(HTMLRef),
        QStringLiteral("HL7ChapRef=") + QvText::oneLine(HL7ChapRef),
    };
    stream.write(QvStorageLayer::listStreamBytes(lines));
}

void THL7Table::ReadAttributes(QIODevice& stream) {
    const QvText::QvNameValueIndex keys = QvStorageLayer::readStreamKeys(stream);
    TID = keys.value(QStringLiteral("TID"));
    Name = keys.value(QStringLiteral("Name"));
    // TType is read as a plain number and kept as it is, so TypeText and GetCodingSystemName see
    // whatever was stored.
    TType = keys.number(QStringLiteral("TType"));
    CS = keys.value(QStringLiteral("CS"));
    SourceList = QvText::fromCommaText(keys.value(QStringLiteral("SourceList")));
    deprecatedDate = readDate(keys, QStringLiteral("deprecatedDate"));
    NoLookup = keys.value(QStringLiteral("NoLookup")) == u"1";
    NoElements = keys.value(QStringLiteral("NoElements")) == u"1";
    TableOID = keys.value(QStringLiteral("TableOID"));
    HTMLRef = keys.value(QStringLiteral("HTMLRef"));
    HL7ChapRef = keys.value(QStringLiteral("HL7ChapRef"));
}

// The list stream drops empty lines; dropping them (with their entries) here first keeps entry
// stream n the entry of line n.
void THL7Table::dropEmptyLines() {
    // Erasing an Entry also destroys the element it owns.
    std::erase_if(elements_, [](const Entry& e) { return e.line.isEmpty(); });
}

void THL7Table::SaveToStorage(const QvStorageRef& library, const QString& id) {
    // The old sub-storage is deleted first, so element streams of a longer earlier table cannot
    // remain beside the new ones; if creation then fails, the table stays only in memory.
    if (TableExists(library, id))
        DeleteStorageElement(library, id);
    const QvStorageRef table = CreateSubStorage(library, id);
    if (!table)
        return;
    // Must come before ElementLines and the stream numbering, so that line n and stream n describe
    // the same entry.
    dropEmptyLines();
    // Filled in before the attributes are written, so that the stored flag agrees with the list.
    if (elements_.empty()) {
        AddElement(kNoSuggestedValues, nullptr);
        NoElements = true;
    }
    if (TOleStreamPtr stream = CreateStream(table, QStringLiteral("Table")))
        WriteAttributes(*stream);
    QStringList lines = ElementLines();
    SaveListToStream(table, QStringLiteral("Elements"), lines);
    // Streams are named "0", "1", ... by index, which readElements uses to pair each stream with
    // its line.
    for (int n = 0; n < ElementCount(); ++n) {
        if (TOleStreamPtr stream = CreateStream(table, QString::number(n)))
            elements_[n].element->SaveToStream(*stream);
    }
}

// Nothing is read when the sub-storage cannot be opened; otherwise the attributes come first, then
// the element lines.
void THL7Table::LoadFromStorage(const QvStorageRef& library, const QString& id, bool entries) {
    QvStorageRef table;
    if (!OpenSubStorageQuiet(library, id, table))
        return;
    ReadAttributes(*OpenStream(table, QStringLiteral("Table")));
    readElements(table, entries);
    // Sorting also rebuilds each line from its code and description.
    if (elements_.size() > 1)
        sortByCode();
    // NoElements is worked out from what was read, not taken from the stored flag: a single "No
    // suggested values=" line counts as no elements.
    NoElements = elements_.empty() ||
                 (elements_.size() == 1 && elements_.front().line.contains(QStringLiteral("No suggested value")));
}

// Lines of "Elements" with the entry stream of the same number; code and description come from
// the line, whatever the entry stream says.
void THL7Table::readElements(const QvStorageRef& table, bool entries) {
    const QByteArray bytes = OpenStream(table, QStringLiteral("Elements"))->readAll();
    // An empty "Elements" stream appends the placeholder line and returns without clearing the
    // entries already held.
    if (bytes.isEmpty()) {
        AddElement(kNoSuggestedValues, nullptr);
        return;
    }
    QStringList lines = QvStorageLayer::listFromStreamBytes(bytes);
    // Removing empty lines here matches dropEmptyLines in SaveToStorage, so index n still names
    // stream n.
    lines.removeAll(QString());
    ClearElements();
    // Every slot is filled by the loop below, which walks from the last index down to 0.
    elements_.resize(lines.size());
    for (qsizetype n = lines.size() - 1; n >= 0; --n) {
        auto element = std::make_unique<THL7TableElement>();
        TOleStreamPtr stream;
        // Without entries, no per-element stream is opened and the element keeps its default
        // fields apart from code and description.
        if (entries && OpenStreamQuiet(table, QString::number(n), stream))
            element->LoadFromStream(*stream);
        // Applied after the stream is read, so the line's code and description win over the
        // stream's values.
        const SplitLine split = splitAtLastEquals(lines.at(n));
        element->Code = split.code;
        element->Description = split.description;
        elements_[n] = {lines.at(n), std::move(element)};
    }
}

void THL7Table::sortByCode() {
    // The stable sort keeps entries with equal codes in their stored order; codeLess compares
    // upper-cased text, so "10" sorts before "2".
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const Entry& a, const Entry& b) { return codeLess(a.element->Code, b.element->Code); });
    // Each line is rebuilt as description "=" code, so a stored line "X" without "=" becomes "=X".
    for (Entry& e : elements_)
        e.line = e.element->Description + u'=' + e.element->Code;
}

// ---- the table: XML ------------------------------------------------------------------------------------

void THL7Table::WriteXml(QStringList& lines) {
    // NoLookup adds eval="false" to the start tag; the closing ">" is appended here because
    // tableStartTag leaves it open.
    lines << tableStartTag(*this) + (NoLookup ? attribute("eval", QStringLiteral("false")) : QString()) + u'>';
    if (!SourceList.isEmpty()) {
        lines << QStringLiteral("\t\t<Notes>");
        for (const QString& note : SourceList)
            lines << QStringLiteral("<para>") + EscapeXmlText(note) + QStringLiteral("</para>");
        lines << QStringLiteral("\t\t</Notes>");
    }
    for (int i = 0; i < ElementCount(); ++i) {
        // Order is set to the 1-based position before writing, which is why this method changes
        // the entries.
        Element(i)->Order = i + 1;
        Element(i)->WriteXml(lines);
    }
    lines << QStringLiteral("\t</hl7table>");
}

// Passing entries are written into a separate list first, so that the start tag and notes are
// emitted only when at least one entry passes.
void WriteFilteredTableXml(THL7Table& table, QStringList& lines, const QStringList& filter) {
    const EntryFilter entryFilter(filter);
    QStringList entryLines;
    int kept = 0;
    for (int i = 0; i < table.ElementCount(); ++i) {
        THL7TableElement& e = *table.Element(i);
        if (!entryFilter.passes(e))
            continue;
        ++kept;
        // Order is the position in the whole table, so a filtered report can show gaps, for
        // example orders 2 and 5.
        e.Order = i + 1;
        e.WriteXml(entryLines);
    }
    if (kept == 0)
        return;
    // The report evaluates nothing, so the filtered form never carries eval.
    lines << tableStartTag(table) + u'>';
    if (!table.SourceList.isEmpty()) {
        // The filtered form wraps notes in TableNotes with indented para lines, unlike the Notes
        // element of THL7Table::WriteXml.
        lines << QStringLiteral("\t\t<TableNotes>");
        for (const QString& note : table.SourceList)
            lines << QStringLiteral("\t\t\t<para>") + EscapeXmlText(note) + QStringLiteral("</para>");
        lines << QStringLiteral("\t\t</TableNotes>");
    }
    lines << entryLines << QStringLiteral("\t</hl7table>");
}

// ---- library functions ------------------------------------------------------------------------------

bool TableExists(const QvStorageRef& library, const QString& id) {
    QvStorageRef table;
    // The id is used exactly as given, without FormatTableId.
    return OpenSubStorageQuiet(library, id, table);
}

namespace {

bool loadTable(const QvStorageRef& library, const QString& id, std::unique_ptr<THL7Table>& table, bool entries) {
    // A table object passed in is reused; a new one is made only when the pointer is null.
    if (!table)
        table = std::make_unique<THL7Table>();
    const QString tableId = FormatTableId(id);
    // An identifier that normalises to empty fails at once and leaves table null.
    if (tableId.isEmpty()) {
        table.reset();
        return false;
    }
    // A damaged table (a part missing) is a failed load after the storage layer's message, not an
    // exception: the callers draw codes and fill lists, and go on without the table.
    try {
        table->LoadFromStorage(library, tableId, entries);
    } catch (const QvStorageError&) {
        // The partially read table is discarded along with the error.
        table.reset();
        return false;
    }
    // The TID read from the "Table" stream must equal the normalised identifier exactly; any
    // difference drops the table and fails the load.
    if (table->TID != tableId) {
        table.reset();
        return false;
    }
    return true;
}

}  // namespace

bool LoadTable(const QvStorageRef& library, const QString& id, std::unique_ptr<THL7Table>& table) {
    // Loads every element's own stream as well.
    return loadTable(library, id, table, true);
}

bool QvTables::loadTableCodes(const QvStorageRef& library, const QString& id, std::unique_ptr<THL7Table>& table) {
    // Skips the per-element streams, so elements carry only the code and description taken from
    // their lines.
    return loadTable(library, id, table, false);
}

// Codes are matched on the code itself, the text after the line's last "=", so that two entries
// with one description, or a description holding "=", give their own codes.
QvTableLookup FindTableElementByCode(const QvStorageRef& library, const QString& tableId, const QString& code) {
    // An empty code returns at once, so lines with an empty code, such as the placeholder, are
    // never matched.
    if (code.isEmpty())
        return {};
    const QStringList lines = storedElementLines(library, tableId);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SplitLine split = splitAtLastEquals(lines.at(i));
        if (split.code == code)
            return {true, int(i + 1), split.code, split.description};
    }
    return {};
}

// Our rule, matching the one for codes: the description is the text before the line's last "=".
QvTableLookup FindTableElementByDescription(const QvStorageRef& library, const QString& tableId,
                                            const QString& description) {
    if (description.isEmpty())
        return {};
    const QStringList lines = storedElementLines(library, tableId);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SplitLine split = splitAtLastEquals(lines.at(i));
        // Case-insensitive match; the result carries the description as the caller spelled it, not
        // as it is stored.
        if (split.description.compare(description, Qt::CaseInsensitive) == 0)
            return {true, int(i + 1), split.code, description};
    }
    return {};
}
