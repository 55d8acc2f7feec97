#pragma once
// The program-wide switches read from "QVN.ini": the developer switches of section "VJQ" (each on
// when its value is exactly "T") and the feature switches of section "HIDDEN" (each on when its
// value is exactly "Y"). Names are found without case, values compared with it ("t" is off).
// The program never writes these sections; they are edited by hand.
//
// The main program applies the sections once while its window is created; later code reads the
// record (the capture tab's parse trace reads ParseDebug, the profile loader MissingLibWarning).
// Engine code never reads it: the main program copies what the engine needs into the engine
// context (NavSegTree into TraceSegmentWalk, REPVALIDDEBUG into RepValidDebug).
// Used on the user-interface thread only.

#include <QStringList>

class QvProgramSwitches {
public:
    static QvProgramSwitches& program();

    // ---- "VJQ" ----
    bool TestButtonVisible = false;
    bool DOMTreeVisible = false;
    bool ParseDebug = false;
    bool MissingLibWarning = false;
    bool NavSegTree = false;
    bool UtilTabVisible = false;
    bool MGenNormTabVisible = false;
    // Set when "VJQ" holds any line at all, whatever its values.
    bool Developer = false;

    // ---- "HIDDEN" ----
    bool HAPICodeGen = false;
    bool AllowCompDTChange = false;  // "ALLOWCOMPDTCHANGE": data types below field level may change
    bool RepValidDebug = false;      // "REPVALIDDEBUG"
    bool AllowRegIdChange = false;   // "ALLOWREGIDCHANGE"
    bool MInstProf = false;          // "MINSTPROF"
    bool ValServMultiCx = false;     // "VALSERVMULTICX"
    bool MInstExt = false;           // "MINSTEXT"
    // The name=value lines of "HIDDEN", kept for the program's life (the validation service and the
    // instance-profile windows read them).
    QStringList HiddenSwitches;

    // Clears the developer switches, then sets each from the section's lines (empty: none given).
    void ApplyDeveloperSwitches(const QStringList& vjqLines);
    // Clears the feature switches, then sets each from the section's lines and keeps the lines.
    void ApplyFeatureSwitches(const QStringList& hiddenLines);

    // True when the lines hold name (without case, first line winning) with exactly onValue.
    static bool SwitchOn(const QStringList& lines, const QString& name, const QString& onValue);
};
