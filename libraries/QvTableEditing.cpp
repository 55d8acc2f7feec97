/*
 * Implements the table editor's rules for table files. It builds the texts and defaults that the
 * header controls and new codes show, checks and rebuilds the "index" stream of name=id lines,
 * saves and deletes tables, turns batch input into description/0x7F/code lines, and writes the
 * filtered XML report. The caller holds the index list and passes it by reference; SaveTableToFile
 * and DeleteTableFromFile change it, write it back as "index" and commit the file. ParseBatchLines
 * and the save check tell the user about a problem through QvPrompter::current() before they
 * return failure. ReportXml reads tables through indexRows, so the report uses the same cleaned
 * index as the index view.
 */
#include "libraries/QvTableEditing.h"

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/text/ModelHelpers.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

const QString kTableIndex = QStringLiteral("index");
const QString kCodingSystemsTable = QStringLiteral("0396");

QString indexLine(const QString& name, const QString& id) { return name + u'=' + id; }

// Case-insensitive ordering used for every index sort, so "abc=1" and "ABC=2" compare by their
// text after the name part, not by case.
bool lineLess(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

// Drops, from the last line on, lines with an empty name, a second line for an id and lines whose id
// has no sub-storage; what stays keeps its order.
QStringList validIndexLines(const QvStorageRef& file, const QStringList& lines) {
    QStringList kept;
    QSet<QString> listed;  // element names compare without case
    // Walking backwards makes the last line for an id the one kept: for "A=0001" then "B=0001",
    // only "B=0001" survives. Prepending restores the original order of the survivors.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString id = GetValuePart(lines.at(i));
        if (GetNamePart(lines.at(i)).isEmpty() || id.isEmpty() || listed.contains(id.toUpper()) ||
            !TableExists(file, id))
            continue;
        // Ids are stored upper-cased, so "0a1" and "0A1" count as the same id.
        listed.insert(id.toUpper());
        kept.prepend(lines.at(i));
    }
    return kept;
}

// The batch separator and how the messages name it.
struct Separator {
    QString text;
    QString name;
};

std::optional<Separator> batchSeparator(const QvBatchInput& input) {
    switch (input.separator) {
    case QvBatchSeparator::Comma:
        return Separator{QStringLiteral(","), QStringLiteral("comma")};
    case QvBatchSeparator::Tab:
        return Separator{QStringLiteral("\t"), QStringLiteral("tab")};
    case QvBatchSeparator::Other:
        break;
    }
    const QString& other = input.other;
    if (other.isEmpty())
        return std::nullopt;
    bool number = false;
    // other.mid(1) drops the leading character. For "#" alone it is empty, toInt fails and number
    // stays false, and the size check below also rejects it.
    const int code = other.mid(1).toInt(&number);
    const bool digits = std::all_of(other.begin() + 1, other.end(), [](QChar c) { return c.isDigit(); });
    // "#44" has size 3, all digits and code 44, so the separator is the character with code 44,
    // named "#44 (dec chr)". "#1234" (size 5) or "#x" fall through and are used as literal text.
    if (other.startsWith(u'#') && other.size() >= 2 && other.size() <= 4 && digits && number && code <= 255)
        return Separator{QString(QChar(code)), other + QStringLiteral(" (dec chr)")};
    return Separator{other, other};
}

}  // namespace

// ---- texts ------------------------------------------------------------------------------------------

QStringList QvTableEditing::typeTexts() {
    return {QStringLiteral("HL7"), QStringLiteral("USER"), QStringLiteral("Local"), QStringLiteral("External"),
            QStringLiteral("Imorted")};
}

QStringList QvTableEditing::sourceTexts() {
    return {QStringLiteral("HL7"), QStringLiteral("User"), QStringLiteral("Redefined"), QStringLiteral("SDO")};
}

QStringList QvTableEditing::usageTexts() {
    return {QStringLiteral("Optional"), QStringLiteral("Required"), QStringLiteral("Not Used"),
            QStringLiteral("Withdrawn")};
}

bool QvTableEditing::usesCodeSystemChooser(int type) { return type == ttExternal || type == ttImported; }

QString QvTableEditing::codeSystemLabel(int type) {
    switch (type) {
    case ttHL7:
    case ttUSER:
        return QStringLiteral("HL7 Defined Codes - HL7nnn");
    case ttLocal:
        return QStringLiteral("Local General Code - 99zzz or L");
    default:
        return {};
    }
}

QStringList QvTableEditing::codeSystemItems(const QvStorageRef& storage) {
    std::unique_ptr<THL7Table> table;
    // A null storage or a storage without the coding-systems table gives an empty chooser rather
    // than an error.
    if (!storage || !QvTables::loadTableCodes(storage, kCodingSystemsTable, table))
        return {};
    QStringList items;
    for (int i = 0; i < table->ElementCount(); ++i)
        items << table->Element(i)->Description + QStringLiteral(" - ") + table->Element(i)->Code;
    return items;
}

QString QvTableEditing::codeSystemName(const QString& chooserText) {
    const qsizetype dash = chooserText.indexOf(QStringLiteral(" - "));
    // With no " - " in the text, the whole chooser text is the name.
    return dash < 0 ? chooserText : chooserText.left(dash);
}

// ---- new codes --------------------------------------------------------------------------------------

int QvTableEditing::newCodeSource(int type) {
    if (type == ttHL7)
        return tcHL7;
    return usesCodeSystemChooser(type) ? tcSDO : tcUser;
}

int QvTableEditing::defaultSource(const QString& codeSystem, int type) {
    // Only the exact text "HL7" matches; any other code-system text falls back to the type rule,
    // as in newCodeSource.
    if (codeSystem == QStringLiteral("HL7"))
        return tcHL7;
    return usesCodeSystemChooser(type) ? tcSDO : tcUser;
}

THL7TableElement QvTableEditing::newCodeValues(int type, const QDate& today) {
    THL7TableElement element;
    element.Creator = newCodeSource(type);
    element.Usage = tuOptional;
    // The create date is taken at midnight of the given day, so every code created that day gets
    // the same day number.
    element.CreateDate = QvDayNumbers::fromDateTime(QDateTime(today, QTime(0, 0)));
    return element;
}

// ---- lookups ------------------------------------------------------------------------------------------

QString QvTableEditing::lookupHint(const THL7TableElement& element) {
    static const QStringList sources{QStringLiteral("HL7"), QStringLiteral("User"), QStringLiteral("Redef"),
                                     QStringLiteral("SDO")};
    const QDateTime created = QvDayNumbers::toDateTime(element.CreateDate);
    const QString date = created.isValid() ? QLocale().toString(created.date(), QLocale::ShortFormat) : QString();
    // QStringList::value gives an empty string for a Creator number outside 0..3, so an unknown
    // source leaves a blank between the dashes rather than failing.
    return element.Code + QStringLiteral(" - ") + sources.value(element.Creator) + QStringLiteral(" - ") + date +
           QStringLiteral(" - ") + element.CreatorName;
}

bool QvTableEditing::canTakeTableValue(const QvTreeNode* node) {
    const TMsgElement* element = TMsgElement::Of(node);
    // A node with no message element cannot take a value.
    return element && element->IsPrimitive() && !QvUsage::isNotSupported(element->Optionality());
}

QString QvTableEditing::captionSuffix(const TMsgStats* current, const QString& masterPath) {
    // A null current profile, or one without a constrained table library, falls back to the master
    // file's name.
    if (current && current->LocalTableStg)
        return QStringLiteral(" [LOCALIZED TABLE LIBRARY]");
    return QStringLiteral(" [") + QFileInfo(masterPath).fileName() + u']';
}

QList<QvTableIndexEntry> QvTableEditing::indexRows(const QvStorageRef& file, const QStringList& index) {
    QStringList sorted = index;
    // A stable sort keeps lines that differ only by case in their original order, so the first of
    // them below wins the id.
    std::stable_sort(sorted.begin(), sorted.end(), lineLess);
    QList<QvTableIndexEntry> rows;
    QSet<QString> shown;
    for (const QString& line : std::as_const(sorted)) {
        const QString rest = GetValuePart(line);
        // The id is the value part cut at a further '='; when there is none, left(-1) keeps the
        // whole value part.
        const QvTableIndexEntry row{GetNamePart(line), rest.left(rest.indexOf(u'='))};
        // Unlike validIndexLines, this keeps the first line per id in sorted order and leaves the
        // stored index untouched.
        if (row.name.isEmpty() || row.id.isEmpty() || shown.contains(row.id.toUpper()) || !TableExists(file, row.id))
            continue;
        shown.insert(row.id.toUpper());
        rows.append(row);
    }
    return rows;
}

// ---- the editor ---------------------------------------------------------------------------------------

QStringList QvTableEditing::RebuildTableIndex(const QvStorageRef& file) {
    QStringList lines;
    for (const QvElementStat& element : EnumStorageElements(file)) {
        // Only sub-storages hold tables; streams such as "index" itself are skipped.
        if (!QvStorageLayer::isSubStorage(element))
            continue;
        std::unique_ptr<THL7Table> table = std::make_unique<THL7Table>();
        table->LoadFromStorage(file, element.name, false);
        lines << indexLine(table->Name, element.name);
    }
    QStringList index = validIndexLines(file, lines);
    std::stable_sort(index.begin(), index.end(), lineLess);
    // The rebuilt list replaces the stored "index" stream outright, and commit makes the write
    // visible before the list is returned.
    SaveListToStream(file, kTableIndex, index);
    file->commit();
    return index;
}

namespace {

std::unique_ptr<THL7Table> tableToSave(const QvTableToSave& t) {
    auto table = std::make_unique<THL7Table>();
    table->TID = FormatTableId(t.id);
    table->Name = t.name;
    table->TType = t.type;
    table->SourceList = t.notes;
    table->TableOID = t.oid;
    // External and Imported tables store the chooser's selected item; the other types store their
    // fixed label, and an unknown type stores an empty text.
    table->CS = QvTableEditing::usesCodeSystemChooser(t.type) ? t.codeSystemItem : QvTableEditing::codeSystemLabel(t.type);
    for (const QvTableRow& row : t.rows) {
        const QString description = QvText::trim(row.description);
        const QString code = QvText::trim(row.code);
        // Rows are trimmed first, so a row holding only spaces counts as empty and is left out.
        if (row.hidden || description.isEmpty() || code.isEmpty())
            continue;
        auto element = std::make_unique<THL7TableElement>();
        // Assigning the row's existing code first keeps its other attributes (usage, dates,
        // creator); only description and code are replaced by the trimmed texts.
        if (row.element)
            element->Assign(*row.element);
        element->Description = description;
        element->Code = code;
        table->AddElement(description + u'=' + code, std::move(element));
    }
    return table;
}

}  // namespace

bool QvTableEditing::SaveTableToFile(const QvStorageRef& file, const QvTableToSave& t, const QString& loadedName,
                                     bool editMode, QStringList& index) {
    // type < 0 is the "none chosen" value of QvTableToSave. An id made only of spaces is refused,
    // but a name is not trimmed.
    if (QvText::trim(t.id).isEmpty() || t.name.isEmpty() || t.type < 0) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Table ID, name and Type are required"));
        return false;
    }
    const std::unique_ptr<THL7Table> table = tableToSave(t);
    table->SaveToStorage(file, table->TID);
    if (editMode)
        index.removeOne(indexLine(loadedName, table->TID));
    index << indexLine(table->Name, table->TID);
    SaveListToStream(file, kTableIndex, index);
    file->commit();
    return true;
}

bool QvTableEditing::DeleteTableFromFile(const QvStorageRef& file, const QString& id, const QString& name,
                                         QStringList& index) {
    // The sub-storage is deleted before the index line is checked, so a false result still leaves
    // the table gone.
    DeleteStorageElement(file, id);
    const bool listed = index.removeOne(indexLine(name, id));
    if (listed)
        SaveListToStream(file, kTableIndex, index);
    // Commit runs on both paths so that the deletion is kept even when the index is not rewritten.
    file->commit();
    if (!listed) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Unable to delete table"));
    }
    return listed;
}

// ---- batch add --------------------------------------------------------------------------------------

std::optional<QStringList> QvTableEditing::ParseBatchLines(const QvBatchInput& input) {
    QvPrompter& prompter = QvPrompter::current();
    const std::optional<Separator> separator = batchSeparator(input);
    if (!separator) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Specify a separator"));
        return std::nullopt;
    }
    QStringList out;
    for (qsizetype i = 0; i < input.lines.size(); ++i) {
        const QString line = QvText::trim(input.lines.at(i));
        if (line.isEmpty())
            continue;
        // Only the first separator splits: with a comma, "Red, dark,R" gives "Red" and "dark,R".
        const qsizetype at = line.indexOf(separator->text);
        if (at < 0) {
            prompter.beep();
            // i counts input lines from zero, including the empty lines that were skipped.
            prompter.showMessage(QStringLiteral("Line entry ") + QString::number(i) + QStringLiteral(" does not have a ") +
                                 separator->name + QStringLiteral(" separator\raborting transfer"));
            return std::nullopt;
        }
        QString first = QvText::trim(line.left(at));
        QString second = QvText::trim(line.mid(at + separator->text.size()));
        // With code-first orientation the two parts are swapped, so the output is always
        // description first.
        if (!input.descriptionFirst)
            std::swap(first, second);
        out << first + kBatchSeparator + second;
    }
    return out;
}

// ---- the table report ---------------------------------------------------------------------------------

QStringList QvTableEditing::ReportFilterLines(const QvReportFilter& filter) {
    const auto numbers = [](const QList<int>& chosen) {
        QString text;
        for (int n : chosen)
            text += QString::number(n) + u',';
        return text;
    };
    const QString format = QvTables::reportDateFormat();
    QStringList lines;
    if (!filter.sources.isEmpty())
        lines << QStringLiteral("source=") + numbers(filter.sources);
    if (!filter.usages.isEmpty())
        lines << QStringLiteral("usage=") + numbers(filter.usages);
    lines << QStringLiteral("afterdt=") + QLocale().toString(filter.after, format);
    // The before date is moved one day later so that codes created on the chosen last day still
    // pass the filter.
    lines << QStringLiteral("beforedt=") + QLocale().toString(filter.before.addDays(1), format);
    if (!filter.creator.isEmpty())
        lines << QStringLiteral("addby=") + filter.creator;
    return lines;
}

QString QvTableEditing::ReportXml(const QvStorageRef& file, const QStringList& index, const QvReportRequest& request,
                                  const QStringList& filterLines) {
    std::vector<std::unique_ptr<THL7Table>> kept;
    const auto read = [&](const QString& id) {
        std::unique_ptr<THL7Table> table;
        // The type filter only applies to the all-tables report; a single open table is kept
        // whatever its type, and a table that fails to load is left out.
        if (LoadTable(file, id, table) && (!request.allTables || request.types.contains(table->TType)))
            kept.push_back(std::move(table));
    };
    if (request.allTables) {
        // Going through indexRows skips index lines with an empty name, a repeated id or no
        // sub-storage.
        for (const QvTableIndexEntry& row : indexRows(file, index))
            read(row.id);
    } else if (!request.tableId.isEmpty()) {
        read(request.tableId);
    }
    // QString's operator< compares case-sensitively, so ids are ordered by exact character codes.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->TID < b->TID; });
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QStringLiteral("<Specification>"),
                      QStringLiteral("<hl7tables>")};
    for (const auto& table : kept)
        WriteFilteredTableXml(*table, lines, filterLines);
    lines << QStringLiteral("</hl7tables>") << QStringLiteral("</Specification>");
    return lines.join(QStringLiteral("\r\n"));
}

bool QvTableEditing::WriteReportFile(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing report as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}
