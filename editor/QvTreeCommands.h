#pragma once
// The profile tree's structure commands, headless: deleting an element with the node to select
// next, declaring siblings repetitions, cloning, passing tables to leaves, compiling a structure
// text into a tree, the multi-line structure listing, node counts, length summaries and the value
// pattern update. The main window asks for these and shows what comes back.
//
// Refusals beep and show their text through the calling thread's prompter and change nothing.
// Not thread-safe: one tree is edited by one thread.

#include "platform/QvTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QvFindingList;
class TDataTypes;
struct TMsgElemStats;

namespace QvTreeCommands {

// ---- deleting ------------------------------------------------------------------------------------

struct QvDeletion {
    bool deleted = false;      // the tree was asked to delete (a refusal of its own may still follow)
    bool modified = false;     // ProfileModified is to be set
    bool enableSave = false;   // and the Save button enabled
    bool structureChanged = false;  // structureText holds the tree's new structure text
    QString structureText;
    QvNodeRef next;            // the node to select and show; null when there is none
};

// "Delete Element" on the tree's selected node: its refusals (the message, a component, a
// subcomponent outside a query input value, a field of a segment repetition, a segment or group
// below a repetition), a query input value removed directly, or DeleteSelectedElement. The node to
// select next is the next sibling, past the repetitions of a principal element.
QvDeletion deleteElement(QvTree& tree);

// ---- moving, marking -----------------------------------------------------------------------------

// Components and subcomponents are not moved: true after showing "Cannot move components or
// sub-components" (no beep).
bool moveRefused(const QvTreeNode* node);

// "Mark Sg/Seg as Rep": the node becomes a repetition, and so do its like neighbours back to the
// principal and forwards while they match. False when nothing changed.
bool markAsRepetition(QvTreeNode* node);

// "Table to Child": the table of every composite field, component or subcomponent goes to its
// first primitive descendant that has none. The number of composites that passed a table on.
int tableToChild(QvTree& tree);

// ---- compiling -----------------------------------------------------------------------------------

struct QvCompileRequest {
    QString structure;                   // the text of ebStruct
    QStringList libraries;               // the active segment library list
    std::function<bool()> addDefaultLibrary;  // AddDefaultSegmentLibrary; true when one was added
    std::function<QStringList()> librariesAfterDefault;  // the list once a default was added
    bool ignoreCardinalityRules = false;
    // The data type check of the new tree; true when it found unknown data types.
    std::function<bool(const QvTree&)> checkUnknownDatatypes;
};

enum class QvCompileOutcome { EmptyText, NoLibraries, BuildFailed, Built };

struct QvCompiled {
    QvCompileOutcome outcome = QvCompileOutcome::EmptyText;
    bool unknownDatatypes = false;
};

// Compile's steps from the refusal of an empty text to the data type check: the busy cursor and
// the status "Parsing Message ..." through the prompter, the tree replaced by the structure's tree
// and every element given the cardinality setting. The window refreshes the tree and does the rest.
QvCompiled compileStructure(const QvCompileRequest& request, QvTree& tree);

// ---- listings and summaries ----------------------------------------------------------------------

// The multi-line structure of the tree: one line per message, group and segment node.
QStringList structureListing(const QvTree& tree);

// "Total nodes: ..." of the whole tree; empty for an empty tree.
QString treeNodeCountText(const QvTree& tree);
// "Total nodes: ..." of the element's subtree.
QString structureNodeCountText(QvTreeNode* node);
// The message tree's length layout; actualLength is the length of the tree's ER7 production.
QString messageLengthsText(const TMsgElemStats& stats, int actualLength);
// The element's length layout.
QString elementLengthsText(const TMsgElemStats& stats);
// Each finding of the statistics ("category=text" with its node) as an error finding line.
void lengthFindings(const TMsgElemStats& stats, QvFindingList& findings);

}  // namespace QvTreeCommands

// "Regex Update": NM under TS with one of the two old time stamp patterns gets the current one;
// any other primitive element without a pattern takes its data type's from the records.
// The number of elements changed.
int UpdateRegexFromLibrary(QvTree& tree, const QList<std::shared_ptr<const TDataTypes>>& datatypes);
