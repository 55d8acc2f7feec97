#pragma once
// Questions about an element's place in the profile tree: repetitions, finding nodes by path or
// position, not-supported branches, whether a value is required, the code table that applies,
// named string properties, and the length statistics that check declared lengths.
//
// Repetitions: a repeating segment, group or field is its first node (the principal element)
// followed directly by sibling nodes of the same name with IsRep set, one per further occurrence.

#include "model/element/TMsgElement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class THL7Table;

// ---- paths ----
// GetPath without repetition suffixes, except that every field on the way gets the capture node's
// text from its first "(" to the next ")" when that holds something.
QString CaptureNodePath(const TMsgElement& element, const QString& separator, const QvTreeNode* captureNode);

// ---- repetitions ----
// The element is followed by repetition nodes (and is not itself one); when true it is also made
// repeatable, directly.
bool HasRepetitionNodes(TMsgElement& element);
// Without changing anything: whether the node's element is a repetition or is followed by one, the
// only elements HasRepetitionNodes can answer true for or that are repetitions themselves.
bool IsOrPrecedesRepetition(const QvTreeNode* node);
bool FieldRepeats(TMsgElement& element);

namespace QvElementPaths {

// The field a component or subcomponent is part of; null for any other element.
TMsgElement* owningField(const TMsgElement& element);

}  // namespace QvElementPaths

// For a repetition node of kind field or above: 1 for the first repetition node, 2 for the second;
// 0 for every other element.
int GetRepetitionNumber(const TMsgElement& element);
TMsgElement* GetPrincipalElement(TMsgElement& element);
bool IsInRepeatedBranch(TMsgElement& element);

// ---- finding nodes (null when nothing matches or the element has no tree node) ----
QvTreeNode* FindNodeByRepPath(const TMsgElement& element, const QString& path);
QvTreeNode* FindSegmentNode(const TMsgElement& element, const QString& name);
// By position text such as PID.3.1: segment name, then the sequence numbers below it.
QvTreeNode* FindNodeByPosition(const TMsgElement& element, const QString& position);

// ---- values and tables ----
bool RequiresValue(const TMsgElement& element);
// RequiresValue, with its last case decided on an instance tree at instanceNode.
bool RequiresValueInTree(const TMsgElement& element, const QvTreeNode* instanceNode);
bool IsGeneratedGroup(const TMsgElement& element);
// The code table of a field, component or subcomponent read from the table storage, or null.
std::unique_ptr<THL7Table> GetElementTable(const TMsgElement& element, const QvStorageRef& tableStorage);

// ---- named string properties ----
// True when the object has a text property of that name with a value; for "Regex" the value ""
// (two quotes, an empty comma text) counts as empty.
bool HasStringProperty(const QvNamedStrings& object, const QString& name);
// Fills lines from the comma text of the named property; without such a property: a beep and
// "Unable to retreive " + name + "Note", the lines untouched.
void GetNoteLines(const QvNamedStrings& object, const QString& name, QStringList& lines);

// ---- length statistics ----
struct TMsgElemStats {
    int StoredLengthSum = 0;
    int SupportedLengthSum = 0;
    int ValueLengthSum = 0;
    int OwnLength = 0;
    int TotalLengthSum = 0;
    int ElementCount = 0;
    int PrimitiveCount = 0;
    int InUsePrimitiveCount = 0;
    std::vector<std::pair<QString, QvNodeRef>> Findings;  // nodes not owned

    void addSeparator();
    bool hasFindingFor(const QvTreeNode* node) const;
};

// Checks (adjust false: findings) or raises (adjust true) the lengths of the element's subtree.
// Raised lengths go to the next multiple of roundOffTo strictly above the sum (the sum itself
// for 0): the profile header's RoundOffTo.
std::unique_ptr<TMsgElemStats> CheckLengths(TMsgElement& element, bool adjust, int roundOffTo);
// The sums over the top-level elements of the tree outside the not-supported group; null for an
// empty tree. A finding whose node is already listed is not repeated.
std::unique_ptr<TMsgElemStats> GetTreeStats(const QvTree& tree, bool adjust, int roundOffTo);
