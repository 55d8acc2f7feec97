#pragma once
// Small identifiers model records use: table identifiers and GUID texts.

#include <QString>

// Trimmed; an identifier that starts with a digit and is shorter than 4 characters gets leading
// zeros up to 4 (76 becomes 0076; HL70076 and five-digit identifiers stay as they are).
QString FormatTableId(const QString& id);
// The table windows' form of the same rule: the id as typed, not trimmed ("6" gives "0006").
QString NormaliseTableId(const QString& id);
// A new GUID as text without its braces, upper-case hexadecimal.
QString NewGuidText();

namespace QvIds {

// A new GUID in its braced form of 38 characters.
QString newBracedGuidText();

}  // namespace QvIds
