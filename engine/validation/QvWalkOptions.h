#pragma once
// What a validation reads besides the message, the profile and its header: the walk's flags and
// every setting the walk and the ER7 parser depend on, as one value. A session takes a snapshot of
// the program's settings (fromSettings) or fills one of its own, so nothing on the parse and walk
// paths reads the program's settings object and two sessions may run on different options. A new
// object gives what the walk and the parser did while no settings object was installed.

#include <QString>

class QvValidationStats;
class TQVNSettings;

// Option flags of the walk.
enum QvWalkFlag : quint8 {
    kWalkConsolidate = 0x01,        // consolidated repeat segments; not read by the walk
    kWalkCaptureExamples = 0x02,    // examples taken from the instance, CM fields as one value
    kWalkInstance = 0x04,           // instance validation: the profile gets no fields or columns
    kWalkAdjustLength = 0x08,       // a field shorter than a captured value is lengthened
    kWalkRdfColumns = 0x10,         // set by the walk while it collects RDF column definitions
    kWalkExamplesRequired = 0x20,   // an element whose value is checked becomes required
    kWalkConsistency = 0x40,        // profile consistency: rules of the profile are reported
};

class QvWalkOptions {
public:
    // The flags ValidateMessage walks with; a walk called directly takes its flags per call.
    quint8 Flags = kWalkInstance;
    // The data type library the RDT and QPD columns are expanded from (settings DatatypeFile);
    // empty: columns are not expanded.
    QString DataTypeLibrary;
    // Given to new column fields (settings IgnoreCardinalityRules).
    bool IgnoreCardinalityRules = true;
    // Named in "Non Existant Table" (settings HL7Table).
    QString TableLibraryName;
    // An element's length is raised to the sum of its children's when read or set (settings
    // AutoAdjMaxLen); off, lengths are used as stored.
    bool AutoAdjustLengths = true;
    // The organisation's own four-letter prefix accepted in table 0396 without lookup; empty:
    // only the HL7 prefixes are.
    QString OwnCodePrefix;
    // Where the XML renderings of checked repetitions are kept while the engine context's
    // RepValidDebug switch is on (settings ValDebugFolder); empty: they are not kept.
    QString DebugFolder;
    // The statistics of the session the validation belongs to: a parse counts its message there,
    // and the count names the folder of the message's renderings. Not owned; several threads of a
    // session may share it. Null: nothing is counted.
    QvValidationStats* Stats = nullptr;

    // The settings' values; Flags, OwnCodePrefix and Stats keep their defaults.
    static QvWalkOptions fromSettings(const TQVNSettings& settings);
};
