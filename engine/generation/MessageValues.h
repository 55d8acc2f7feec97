#pragma once
// Example and test messages of a profile. Both builders give every leaf of the profile tree a
// RepositoryValue, let a production write the tree under mgMiGen (which writes each leaf's
// RepositoryValue, DEL standing for no value) and clear the values again:
// - BuildEr7Message: a test message from the value repository, the code tables, the profile's
//   examples, the value sets and the generation options;
// - BuildEr7Example: an example message from examples, code tables and data type defaults.
// Both fill header fields (control ids, date/time, counts, the profile identifier). Code tables
// come from the header's HL7 table storage.
//
// A build changes the elements of the tree only for its duration and is not re-entrant; one
// thread at a time.

#include "engine/generation/QvGenerationOptions.h"
#include "engine/generation/QvRandom.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/profile/QvValueIndex.h"

#include <QString>

class QvTree;
class QvTreeNode;
class TMsgElement;
class TMsgStats;

// A value-set value that stands for no value.
inline const QString kValueSetNoValue = QStringLiteral("\x1A" "No Value");

// The repository key of a leaf: its text without leading blanks (for a field repetition the part
// before "_rep", else the element's Name), with the parent's key and "_" in front below CE, CNE
// and CWE. Empty unless the node and its parent carry elements.
QString ValueKeyOfNode(const QvTreeNode* node);
// 16 upper-case hexadecimal digits from a new GUID.
QString NewControlId();
// True when a draw from 0 to 99 is below the option "Odds/100 of No value".
bool NoValueDraw(const QvGenerationOptions& options, QvRandom& random);

namespace QvMessageValues {

// A leaf's value when nothing else gave one: its example, else typeFiller.
QString dataTypeDefault(const TMsgElement& element);
// A filler of the element's data type and length ("AAA", "9999", "20070123", "145608", ...).
QString typeFiller(const TMsgElement& element);

}  // namespace QvMessageValues

// The test message text: the production's lines trimmed, each followed by CR. Empty when either
// tree has no nodes. production is a TRuleER7 or a TRuleXMLHL7. random is seeded at the start.
// header gives the profile identifier and the code tables (null: neither); a production without
// a header of its own is given this one.
QString BuildEr7Message(QvTree& profileTree, const QvTree& repository, const QvValueIndex& index,
                        const QvGenerationOptions& options, TRuleProduction& production, const TMsgStats* header,
                        QvRandom& random);
// The example message text; empty for an empty tree. random is used as it stands (not seeded).
QString BuildEr7Example(QvTree& profileTree, TRuleER7& production, const TMsgStats* header, QvRandom& random);

// ---- the steps of the builds, for callers that look at the values before they are written ----

namespace QvMessageValues {

// Sets the RepositoryValue of every leaf as BuildEr7Message does (value sets included), without
// seeding random and without writing.
void assignTestValues(const QvTree& profileTree, const QvValueIndex& index, const QvGenerationOptions& options,
                      const TMsgStats* header, QvRandom& random);
// Sets the RepositoryValue of every leaf as BuildEr7Example does, without writing.
void assignExampleValues(const QvTree& profileTree, const TMsgStats* header, QvRandom& random);
// Clears the RepositoryValue of every leaf.
void clearRepositoryValues(const QvTree& profileTree);

}  // namespace QvMessageValues
