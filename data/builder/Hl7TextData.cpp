/*
 * Parses the tab-separated HL7 definition files into plain structs. readRows drops line endings,
 * blank lines and '#' lines but keeps each row's physical line number; readVersion and readTables
 * then read the rows as header lines (S, T) each followed by its child lines (F, C, V). A child
 * must name the same parent as the last header read, so it is appended to segments.last(),
 * dataTypes.last() or tables.last(). Malformed input throws QvFormatError through bad with the
 * file and line. The lookup methods search the filled lists linearly.
 */
#include "data/builder/Hl7TextData.h"

#include "platform/QvError.h"

#include <QFile>
#include <QHash>

namespace {

// The lines of a tab-separated file with its comment lines left out; each with its line number.
QList<std::pair<int, QStringList>> readRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvFormatError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QList<std::pair<int, QStringList>> rows;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(file.readLine());
        // Both "\r\n" and "\n" endings are removed, so the last column never keeps a '\r'.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        rows.append({number, line.split(u'\t')});
    }
    return rows;
}

[[noreturn]] void bad(const QString& path, int line, const QString& why) {
    throw QvFormatError(QStringLiteral("%1 line %2: %3").arg(path).arg(line).arg(why));
}

int number(const QString& text, const QString& path, int line) {
    // An empty column reads as 0. For length that means unknown, and for the repetition column it
    // means unbounded.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    // Text such as "12a" fails the conversion and is reported rather than read as 0.
    if (!ok)
        bad(path, line, QStringLiteral("\"%1\" is no number").arg(text));
    return n;
}

}  // namespace

const QvHl7DataType* QvHl7VersionData::dataType(const QString& name) const {
    // The first match wins, so a duplicate name shadows later entries. The pointer points into
    // dataTypes and stays valid only while that list is unchanged.
    for (const QvHl7DataType& t : dataTypes)
        if (t.name == name)
            return &t;
    return nullptr;
}

bool QvHl7VersionData::isComposite(const QString& name) const {
    const QvHl7DataType* t = dataType(name);
    // An unknown name and a type without components both count as not composite.
    return t && !t->components.isEmpty();
}

const QvHl7Segment* QvHl7VersionData::segment(const QString& name) const {
    for (const QvHl7Segment& s : segments)
        if (s.name == name)
            return &s;
    return nullptr;
}

QvHl7VersionData QvHl7Data::readVersion(const QString& folder) {
    QvHl7VersionData data;
    const QString segmentsPath = folder + QStringLiteral("/segments.txt");
    for (const auto& [line, cols] : readRows(segmentsPath)) {
        // A header line needs at least three columns (tag, name, description); any further columns
        // are ignored.
        if (cols.value(0) == u"S" && cols.size() >= 3) {
            data.segments.append({cols[1], cols[2], {}});
        } else if (cols.value(0) == u"F" && cols.size() >= 9) {
            // Column 1 repeats the segment name, and it must match the segment read last, so a
            // field line has to follow its own S line.
            if (data.segments.isEmpty() || data.segments.last().name != cols[1])
                bad(segmentsPath, line, QStringLiteral("a field before its segment"));
            // The columns map onto the struct in this order: cols[3] name, cols[2] sequence,
            // cols[4] data type, cols[5] length, cols[6] usage, cols[7] repetitions and cols[8]
            // table. Name and sequence are swapped relative to the file.
            data.segments.last().fields.append({cols[3], number(cols[2], segmentsPath, line), cols[4],
                                                number(cols[5], segmentsPath, line), cols[6],
                                                number(cols[7], segmentsPath, line), cols[8]});
        } else {
            bad(segmentsPath, line, QStringLiteral("unknown line"));
        }
    }
    const QString typesPath = folder + QStringLiteral("/datatypes.txt");
    for (const auto& [line, cols] : readRows(typesPath)) {
        if (cols.value(0) == u"T" && cols.size() >= 3) {
            data.dataTypes.append({cols[1], cols[2], {}});
        } else if (cols.value(0) == u"C" && cols.size() >= 8) {
            if (data.dataTypes.isEmpty() || data.dataTypes.last().name != cols[1])
                bad(typesPath, line, QStringLiteral("a component before its data type"));
            // Column order here is cols[2] sequence, cols[3] name, cols[4] data type, cols[5]
            // length, cols[6] usage and cols[7] table.
            data.dataTypes.last().components.append({number(cols[2], typesPath, line), cols[3], cols[4],
                                                     number(cols[5], typesPath, line), cols[6], cols[7]});
        } else {
            bad(typesPath, line, QStringLiteral("unknown line"));
        }
    }
    return data;
}

QList<QvHl7Table> QvHl7Data::readTables(const QString& path) {
    QList<QvHl7Table> tables;
    for (const auto& [line, cols] : readRows(path)) {
        if (cols.value(0) == u"T" && cols.size() >= 4) {
            // Only the exact text "USER" marks a user table; any other text in column 3 does not.
            tables.append({cols[1], cols[2], cols[3] == u"USER", {}});
        } else if (cols.value(0) == u"V" && cols.size() >= 4) {
            if (tables.isEmpty() || tables.last().id != cols[1])
                bad(path, line, QStringLiteral("a value before its table"));
            tables.last().values.append({cols[2], cols[3]});
        } else {
            bad(path, line, QStringLiteral("unknown line"));
        }
    }
    return tables;
}

TMEOption QvHl7Data::usageOf(const QString& code) {
    if (code == u"R")
        return meRequired;
    if (code == u"C")
        return meConditional;
    if (code == u"B")
        return meBackward;
    if (code == u"W")
        return meWithdrawn;
    // The comparisons are exact, so "O", lowercase "r" and the empty string all fall through to
    // optional.
    return meOptional;
}

QString QvHl7Data::primitivePattern(const QString& dataType) {
    // The table is built once, on the first call. A type not listed, such as ST, gets an empty
    // pattern. DT accepts a year, a year and month, or a year, month and day. DTM adds hour,
    // minute, second, up to four fraction digits and an optional +/-hhmm offset.
    static const QHash<QString, QString> patterns{
        {QStringLiteral("NM"), QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$")},
        {QStringLiteral("SI"), QStringLiteral("^\\d+$")},
        {QStringLiteral("DT"), QStringLiteral("^\\d{4}((0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])?)?$")},
        {QStringLiteral("TM"), QStringLiteral("^([01]\\d|2[0-3])([0-5]\\d([0-5]\\d(\\.\\d{1,4})?)?)?([+-]([01]\\d|2[0-3])[0-5]\\d)?$")},
        {QStringLiteral("DTM"),
         QStringLiteral("^\\d{4}((0[1-9]|1[0-2])((0[1-9]|[12]\\d|3[01])(([01]\\d|2[0-3])([0-5]\\d([0-5]\\d(\\.\\d{1,4})?)?)?)?)?)?"
                        "([+-]([01]\\d|2[0-3])[0-5]\\d)?$")},
    };
    return patterns.value(dataType);
}
