#pragma once
// Usage pick lists: the usages a conformance type offers, and the user-defined usage codes.

#include "model/element/TMsgElement.h"

#include <memory>
#include <vector>

class TUsageListElement {
public:
    TUsageListElement(TMEOption usage, QString code, QString name)
        : Usage(usage), Code(std::move(code)), Name(std::move(name)) {}
    TMEOption Usage;
    QString Code;
    QString Name;
    bool Flag = false;
    // The usage code, "=" and the usage name, such as R=Required.
    QString GetCodeNameText() const { return Code + u'=' + Name; }
};

// A pick list: one line of text per entry, each carrying its usage object.
struct QvUsageListEntry {
    QString Text;
    std::unique_ptr<TUsageListElement> Object;
};
using QvUsageList = std::vector<QvUsageListEntry>;

namespace QvUsage {

// The user-defined usage codes of the program (filled from the settings' UsageExtensions).
QvUsageList& userList();

}  // namespace QvUsage

void FreeUserUsageList();
// Empties list and fills it, in ordinal order, with the usages of the conformance type kind
// (0 HL7: R O C NS B U W; 1 strict: R C NS RE CE; 2 loose: R O C NS RE CE; 4: all nine);
// kind 3 (extended) copies the user usage list.
void FillUsageList(int kind, QvUsageList& list);
// From node, over its descendants and following siblings, children before parents: a leaf with
// an example value becomes required unless it is R or RE; a node with children takes its first
// child's usage when that is R or RE and its own is neither.
void PropagateRequiredUsage(QvTreeNode* node);
