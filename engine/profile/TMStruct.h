#pragma once
// Message-structure store lines for the structure selection: one line is key "=" structure "="
// description; the key is message type "_" event.

#include "platform/QvCompoundFile.h"

#include <QString>
#include <QStringList>

#include <vector>

class TMStruct {
public:
    // A key without "_" is all message type, with an empty event.
    static TMStruct FromLine(const QString& line);

    QString Key;
    QString Structure;
    QString Description;
    QString MsgType;
    QString Event;
};

// The lines of one message type, in store order.
struct QvMsgTypeGroup {
    QString msgType;  // "???" for an empty type
    std::vector<TMStruct> structures;
};

namespace QvMsgStructures {

// The event's text in table "0003" after its first "-", trimmed; empty when the code is not there.
QString eventDescription(const QvStorageRef& tables, const QString& event);
// The description a line shows when it has none of its own: the event's table text, or the
// no-description text naming the table file.
QString lookedUpDescription(const QvStorageRef& tables, const QString& tableFile, const QString& event);
// Fills the description of a line that has none (the line's own is kept).
void describe(TMStruct& s, const QvStorageRef& tables, const QString& tableFile);
// Groups sorted lines: neighbouring lines of one message type (from the key) share a group.
std::vector<QvMsgTypeGroup> groupByType(const QStringList& sortedLines);
// The HL7 version of the first library's data type library identity when the store named
// segment libraries (comma text of library lines); empty otherwise.
QString storeVersion(const QString& activeSegmentLibs);

}  // namespace QvMsgStructures
