#pragma once
// The validation service's options, as its window shows them, in one value. The stored ones come
// from the window's form storage: "QVN.ini" section "fValServ", one key per control property.
// "Use App Ack" and "Force CA/AA Response" are never stored and start off.

#include <QtGlobal>

class QvIniFile;

struct QvValidationServiceOptions {
    bool AckReturn = true;         // ckACK "ACK Return"
    bool NoValidation = false;     // ckNoVal "No Validation"
    bool SaveSessionFiles = true;  // ckSF "Save session files"
    bool SaveDiscrete = false;     // ckDiscMsg "Save Discrete Messages"
    bool Er7WellFormed = false;    // ckER7WF "ER7 Well Formedness"
    bool MultiConnect = false;     // ckmulti "Multiconnect": 32 connections instead of 1
    bool UseAppAck = false;        // ckAppAck "Use App Ack": AA/AE instead of CA/CE
    bool ForceAccept = false;      // ckSimpVal "Force CA/AA Response"
    int ReceiveTimeoutSec = 30;    // seRTO "Receive Timeout"
    int AckTimeoutSec = 30;        // sePTACKTO "ACK Timeout"
    // Not shown in the window; keys of their own in the section.
    int IdleLimitSec = 60;            // "IdleLimit": a connection idle between frames this long is closed
    qint64 MaxSeparators = 1'000'000;  // "MaxSeparators": more in a message refuses it unparsed

    // The stored values over the defaults; a value that is no boolean or number keeps its default.
    static QvValidationServiceOptions read(QvIniFile& ini);
};
