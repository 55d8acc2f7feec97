/*
 * Compiles a value pattern and tests an example against it, keeping compile errors and match-limit
 * failures in a QvPatternCheck. It also chooses the table flag text: empty, or one of two
 * constants.
 */
#include "engine/profile/ElementChecks.h"

#include "model/library/THL7Table.h"
#include "platform/QvRegex.h"

QvPatternCheck QvElementChecks::checkElementPattern(const QString& pattern, const QString& example, bool caseless) {
    QvPatternCheck check;
    QvRegex regex;
    check.compiles = regex.compile(pattern, caseless);
    if (!check.compiles) {
        check.error = regex.errorString();
        return check;
    }
    // An empty example counts as a match, so only the pattern itself is checked.
    if (example.isEmpty()) {
        check.matches = true;
        return check;
    }
    check.matches = regex.match(example);
    check.limitHit = regex.matchFailed();
    return check;
}

QString QvElementChecks::checkElementTable(const QString& table, TMEOption usage, const QvStorageRef& tables,
                                           const std::function<bool()>& localLibrary) {
    // localLibrary is called only when none of these apply.
    if (table.isEmpty() || usage == meNotUsed || TableExists(tables, table))
        return QString();
    return localLibrary && localLibrary() ? kTableNotLocalLib : kTableNotInLib;
}
