/*
 * Turns message-structure store lines into TMStruct records. It fills in missing descriptions from
 * HL7 table "0003", groups already sorted lines into runs of one message type, and reads the
 * store's HL7 version from the first active segment library.
 */
#include "engine/profile/TMStruct.h"

#include "model/library/LibraryRecords.h"
#include "model/library/THL7Table.h"
#include "platform/QvText.h"

// Each field is one "="-separated section, and a missing section comes back empty:
// "ADT_A01=ADT_A01" yields an empty Description.
TMStruct TMStruct::FromLine(const QString& line) {
    TMStruct s;
    s.Key = line.section(u'=', 0, 0);
    s.Structure = line.section(u'=', 1, 1);
    s.Description = line.section(u'=', 2, 2);
    // The key is split at its first underscore: "ADT_A01" gives type "ADT" and event "A01", and
    // "ACK" gives type "ACK" with an empty event.
    const qsizetype underscore = s.Key.indexOf(u'_');
    s.MsgType = underscore < 0 ? s.Key : s.Key.left(underscore);
    s.Event = underscore < 0 ? QString() : s.Key.mid(underscore + 1);
    return s;
}

QString QvMsgStructures::eventDescription(const QvStorageRef& tables, const QString& event) {
    const QvTableLookup found = FindTableElementByCode(tables, QStringLiteral("0003"), event);
    if (!found.found)
        return QString();
    // Only the text after the first dash is kept and trimmed: "X - Y" yields "Y", and a text
    // without a dash is returned whole.
    const qsizetype dash = found.description.indexOf(u'-');
    return (dash < 0 ? found.description : found.description.mid(dash + 1)).trimmed();
}

QString QvMsgStructures::lookedUpDescription(const QvStorageRef& tables, const QString& tableFile, const QString& event) {
    // The table is searched here to choose the fallback text, and eventDescription searches it
    // again for the found case.
    if (FindTableElementByCode(tables, QStringLiteral("0003"), event).found)
        return eventDescription(tables, event);
    return QStringLiteral("- No event description in HL7 table 0003 (table file: ") + tableFile + u')';
}

void QvMsgStructures::describe(TMStruct& s, const QvStorageRef& tables, const QString& tableFile) {
    if (s.Description.isEmpty())
        s.Description = lookedUpDescription(tables, tableFile, s.Event);
}

std::vector<QvMsgTypeGroup> QvMsgStructures::groupByType(const QStringList& sortedLines) {
    std::vector<QvMsgTypeGroup> groups;
    for (const QString& line : sortedLines) {
        TMStruct s = TMStruct::FromLine(line);
        // A new group starts whenever the type differs from the previous line's, so the input must
        // be sorted: types ADT, ACK, ADT give three groups.
        const QString type = s.MsgType.isEmpty() ? QStringLiteral("???") : s.MsgType;
        if (groups.empty() || groups.back().msgType != type)
            groups.push_back({type, {}});
        groups.back().structures.push_back(std::move(s));
    }
    return groups;
}

QString QvMsgStructures::storeVersion(const QString& activeSegmentLibs) {
    const QStringList libraries = QvText::fromCommaText(activeSegmentLibs);
    if (libraries.isEmpty())
        return QString();
    return ReadLibraryDatatypeFile(libraries.first(), QString())->Version();  // the version needs no folder
}
