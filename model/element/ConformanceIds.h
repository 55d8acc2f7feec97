#pragma once
// Conformance signatures of a profile: identifiers made of table references (a value with its row
// in the matching HL7 code table) for the organisation, version, kind and message or
// acknowledgement settings.

#include "platform/QvCompoundFile.h"

#include <QString>

struct QvTableRef {
    QString text;  // value "(" row ")", or "null(0)"
    int row = 0;
};

// The value with its 1-based row in the table: by code or by description.
QvTableRef TableCodeRef(const QvStorageRef& library, const QString& tableId, const QString& value, bool byCode);

struct QvStructureRef {
    QString text;  // code "(" row ")", or "null(0)"
    int row = 0;
    QString code;         // the structure (also without a match: the last line that held the event)
    QString description;  // the events of that structure
};
// The structure in table 0354 whose events hold the trigger event and whose name holds the
// message type.
QvStructureRef FindMessageStructureRef(const QvStorageRef& library, const QString& messageType, const QString& event);

struct QvProfileId {
    QString text;
    QString numeric;
};

namespace QvConformanceIds {

QString organisationPart(const QString& organisation);

}  // namespace QvConformanceIds

// ackMode: 0 deferred, 1 immediate; the indexes pick "AL", "NE", "SU", "ER".
QvProfileId BuildDynamicProfileId(const QvStorageRef& library, const QString& organisation, const QString& version,
                                  int ackMode, int acceptIndex, int applicationIndex);
QvProfileId BuildStaticProfileId(const QvStorageRef& library, const QString& organisation, const QString& version,
                                 const QString& role, const QString& profileVersion, const QString& orderControl,
                                 const QString& event, const QString& messageType);
