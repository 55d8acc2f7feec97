#pragma once
// The statistics record of one processed message: what ParseAndValidate found and measured. One
// per message, dropped once its grid row is written.

#include <QString>

struct TMsgProcStats {
    QString MsgType, EventType;  // of the profile used ("NA" for rejected content)
    QString Result;              // "Success", "Fail" or "NA"
    qint64 ParseMs = 0, ValidateMs = 0, TotalMs = 0;
    qint64 Size = 0;             // length of the message text
    QString Encoding;            // "ER7", "XML" or "Unk"
    bool WellFormed = true;
    // "id=path" when MSH-21 chose the profile; else "=" + the profile's file name; for rejected
    // content "Non HL7 Message Content".
    QString ProfileUsed;
    bool Rejected = false;       // content that was no HL7: no parse, no reply
};
