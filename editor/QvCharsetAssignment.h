#pragma once
// "Assign Alt Encoding to Value": gives a text element a character set of its own and keeps the
// repetitions of MSH-18 (the character set field) to exactly the sets in use. The first MSH-18
// value is the profile's default set, which needs no assignment. The caller chooses the set, wraps
// the call in one bulk update of the tree and restores the selection afterwards.

#include "engine/profile/ElementInsertion.h"

#include <QString>

class QvTree;
class TMEField;

namespace QvCharsetAssignment {

// True for the data types a set can be assigned to: FT, ST and TX.
bool isTextType(const QString& dataType);

// Assigns chosen (a character set name; empty clears the element's own set) to element. values
// carries what a new MSH-18 repetition is built with (the data type library, in-use and the
// consolidation rule as the main window's editors give them). False when the profile has no
// MSH-18.
bool assign(QvTree& tree, TMEField& element, QString chosen, const QvFieldInsertion& values, bool inUse,
            bool consolidate);

}  // namespace QvCharsetAssignment
