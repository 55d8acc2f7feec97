#pragma once
// The settings the XML, DTD and listing texts of elements and header read, as one value: callers
// take a snapshot of the program's settings (fromSettings) or fill their own, so the texts never
// reach for the settings object. A new object writes no note encodings and no not-supported
// children or attribute lists into a DTD.

#include <QString>

class TQVNSettings;

class QvXmlTextOptions {
public:
    // Written for every blank of a run of two or more in a note, and for an empty note line.
    QString nbsp = QStringLiteral("&#160;");
    // WriteDtd names children of the not-supported usages too.
    bool NSinDTD = false;
    // WriteDtd writes an attribute list below each element declaration.
    bool AttsInDTD = false;
    // An element's XML carries its example encodings (MessageNote).
    bool IncElemER7MsgNote = false;
    // The header's Specification element carries the profile's example encodings.
    bool IncProfER7MsgNote = false;

    static QvXmlTextOptions fromSettings(const TQVNSettings& settings);
};
