#pragma once
// The two checks an element's editors run on what an element holds: its value pattern against its
// example, and its code table against the table library in use. Headless: the element details
// use them for display, the add-element dialogs for what they are about to insert.

#include "model/element/TMsgElement.h"
#include "model/store/StorageLayer.h"

#include <QString>

#include <functional>

struct QvPatternCheck {
    bool compiles = false;  // false: the pattern is no valid expression (error says why)
    bool matches = false;   // the example matches; true for an empty example (nothing to check)
    bool limitHit = false;  // matching gave up at its limits: matches is false then
    QString error;
};

namespace QvElementChecks {

// Compiles the value pattern (PCRE2; case-less when the profile asks for case-less patterns, its
// header's CaselessRegex) and searches the example with it.
QvPatternCheck checkElementPattern(const QString& pattern, const QString& example, bool caseless);

// The flag the table label shows for an element's table: empty when the table is known to the
// table library in use (tables), when there is no table, and for any table of a not-supported (NS)
// element; otherwise "Table not local lib" when the profile has a constrained table library of its
// own (localLibrary answers, asked only then), else "Table not in lib". The identifier is looked
// up as it stands.
QString checkElementTable(const QString& table, TMEOption usage, const QvStorageRef& tables,
                          const std::function<bool()>& localLibrary);

}  // namespace QvElementChecks

inline const QString kTableNotLocalLib = QStringLiteral("Table not local lib");
inline const QString kTableNotInLib = QStringLiteral("Table not in lib");
