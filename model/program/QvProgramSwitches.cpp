/*
 * A single process-wide switch record, reached through program(), is filled from two lists of
 * name=value lines. ApplyDeveloperSwitches treats the value "T" as on, and ApplyFeatureSwitches
 * treats "Y" as on and also keeps its lines. Each apply call assigns every switch of its group, so
 * a second call with empty lines turns them all off.
 */
#include "model/program/QvProgramSwitches.h"

#include "platform/QvText.h"

QvProgramSwitches& QvProgramSwitches::program() {
    // A function-local static, created on the first call and shared by every later caller.
    static QvProgramSwitches switches;
    return switches;
}

bool QvProgramSwitches::SwitchOn(const QStringList& lines, const QString& name, const QString& onValue) {
    // The name must be present and its value must equal onValue exactly under ==, so "t" does not
    // count as "T".
    return QvText::hasName(lines, name) && QvText::valueOf(lines, name) == onValue;
}

void QvProgramSwitches::ApplyDeveloperSwitches(const QStringList& vjqLines) {
    const QString on = QStringLiteral("T");
    TestButtonVisible = SwitchOn(vjqLines, QStringLiteral("TestButtonVisible"), on);
    DOMTreeVisible = SwitchOn(vjqLines, QStringLiteral("DOMTreeVisible"), on);
    ParseDebug = SwitchOn(vjqLines, QStringLiteral("ParseDebug"), on);
    MissingLibWarning = SwitchOn(vjqLines, QStringLiteral("MissingLibWarning"), on);
    NavSegTree = SwitchOn(vjqLines, QStringLiteral("NavSegTree"), on);
    UtilTabVisible = SwitchOn(vjqLines, QStringLiteral("UtilTabVisible"), on);
    MGenNormTabVisible = SwitchOn(vjqLines, QStringLiteral("MGenNormTabVisible"), on);
    // Depends only on the list being non-empty: a single line "ParseDebug=F" sets Developer while
    // ParseDebug stays off.
    Developer = !vjqLines.isEmpty();
}

void QvProgramSwitches::ApplyFeatureSwitches(const QStringList& hiddenLines) {
    const QString on = QStringLiteral("Y");
    // The lines are kept exactly as given, including switches not read below.
    HiddenSwitches = hiddenLines;
    HAPICodeGen = SwitchOn(hiddenLines, QStringLiteral("HAPICodeGen"), on);
    AllowCompDTChange = SwitchOn(hiddenLines, QStringLiteral("ALLOWCOMPDTCHANGE"), on);
    RepValidDebug = SwitchOn(hiddenLines, QStringLiteral("REPVALIDDEBUG"), on);
    AllowRegIdChange = SwitchOn(hiddenLines, QStringLiteral("ALLOWREGIDCHANGE"), on);
    MInstProf = SwitchOn(hiddenLines, QStringLiteral("MINSTPROF"), on);
    ValServMultiCx = SwitchOn(hiddenLines, QStringLiteral("VALSERVMULTICX"), on);
    MInstExt = SwitchOn(hiddenLines, QStringLiteral("MINSTEXT"), on);
}
