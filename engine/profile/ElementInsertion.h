#pragma once
// Growing a profile tree by hand: a segment from the segment libraries, a field of a data type
// from a data type library, a group around a run of segments. The add dialogs collect these
// parameters and call here; other windows call the same routines without a dialog. Libraries are
// passed in, never read from or swapped in the program's globals.
//
// Refusals beep and show their text through the calling thread's prompter and change nothing.
// A placeholder node an insertion needs at the end of a sibling list is always removed again,
// also when the insertion fails, so it can never be saved into a profile. Not thread-safe: one
// tree is edited by one thread.

#include "model/element/TMsgElement.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

class QvTree;
class QvTreeNode;

// ---- segments ---------------------------------------------------------------------------------

struct QvSegmentInsertion {
    QvTree* tree = nullptr;            // the tree to insert into
    QvTreeNode* reference = nullptr;   // a segment or group node of that tree
    bool after = true;                 // after the reference (and its repetitions), else before
    QString mnemonic;                  // "PV2"; "PV2_X" inserts as PV2
    bool optional = false;
    bool repeatable = false;
    QStringList libraries;             // segment library lines, earlier ones winning
    bool ignoreCardinalityRules = false;
    // The main profile tree: a segment that follows one of its name becomes its repetition, and
    // the structure text is rebuilt.
    bool mainTree = false;
};

struct QvSegmentInserted {
    QvTreeNode* node = nullptr;  // the new segment's node (selected); null when nothing was built
    QString structureText;       // the tree's structure text afterwards (main tree only)
};

// Builds the segment from the libraries and inserts it as a sibling of the reference.
QvSegmentInserted InsertSegment(const QvSegmentInsertion& insertion);
// The same with the segment looked up in the one library the line names ("path=").
QvSegmentInserted InsertSegmentFromLibrary(QvSegmentInsertion insertion, const QString& libraryLine);
// True for a group or segment node that is no repetition; else beeps and says why.
bool CheckReferenceNode(const QvTreeNode* node);

namespace QvInsertion {

// The key rule of segment mnemonics (the add-segment box and a segment's name editor): a null
// character when the key is refused (beep and message shown), else the key upper-cased. A
// backspace passes unchanged.
QChar checkSegmentMnemonicKey(QChar key, int caretPosition);

}  // namespace QvInsertion

// ---- fields -------------------------------------------------------------------------------------

struct QvFieldInsertion {
    QvTreeNode* reference = nullptr;  // a field node (or a segment: "After" then makes a first field)
    bool after = true;
    QString name;
    QString dataType;
    QString datatypeFile;             // the data type library the type is expanded from
    bool usageChosen = true;
    TMEOption usage = meRequired;
    bool repeatable = false;
    int quantity = 1;
    int quantityMin = 1;
    int length = 3;
    QString table;
    QString reference_;               // the Reference attribute
    bool ignoreCardinalityRules = false;
    // Copy only, without renormalising the tree (a data type change does that itself).
    bool noRenormalise = false;
};

// Builds the field with its components and inserts it beside (or, after a segment, into) the
// reference. Returns the new field's node; null when the data type library cannot expand the type.
QvTreeNode* InsertField(const QvFieldInsertion& insertion);

namespace QvInsertion {

// The checks of the add-field dialog in their order, then InsertField; for "After" the new field
// follows the reference's last repetition. Returns the new node, null after a refusal. focus names
// the editor a refusal sends the focus to ("ebFld", "cbDT", "cbOT"), empty otherwise.
QvTreeNode* addField(QvFieldInsertion insertion, QString* focus = nullptr);

}  // namespace QvInsertion

// A component of the data type has components of its own in the library.
bool DataTypeHasSubComponents(const QString& datatypeFile, const QString& dataType);

// ---- groups -------------------------------------------------------------------------------------

struct QvGroupInsertion {
    QvTree* tree = nullptr;
    QvTreeNode* first = nullptr;
    QvTreeNode* last = nullptr;
    bool optional = false;
    bool repeatable = false;
    bool consolidate = false;  // the setting AutoSGConsol
};

enum class QvGroupRefusal { None, Empty, SameNode, HigherLevel, NotSegments, NeitherKind, NotWrapped };

struct QvGroupInserted {
    QvGroupRefusal refusal = QvGroupRefusal::None;
    QvTreeNode* group = nullptr;
    QString structureText;
};

namespace QvInsertion {

// The add-group dialog's checks in their order, then the group made around first..last (taking
// in the repetitions of the last segment) and the tree renormalised.
QvGroupInserted addGroup(const QvGroupInsertion& insertion);

}  // namespace QvInsertion

// ---- replacing and replicating fields -----------------------------------------------------------

// Replaces the field at node by a new field of the data type, built as InsertField builds one from
// values (the main window's editors: usage, repetition, cardinality, length, table, reference)
// and inserted where the old one stood. The new element keeps the old one's kind, in-use state
// (inUse), comparison and captured-message links, compact copy and notes; a leaf keeps its
// example. The old node and its elements are freed. The tree is normalised (consolidate: the
// setting AutoSGConsol) and the new node selected and returned.
QvTreeNode* ChangeElementDataType(QvTreeNode* node, const QString& dataType, QvFieldInsertion values, bool inUse,
                                  bool consolidate);

struct QvDataTypeChange {
    QvTreeNode* node = nullptr;      // the selected node
    QString dataType;
    bool composite = false;          // the chosen type has components
    bool compactProfile = false;
    bool allowComponentChange = false;  // the hidden switch ALLOWCOMPDTCHANGE
    QvFieldInsertion values;         // the editors' values, with usageChosen and datatypeFile
    bool inUse = true;
    bool consolidate = false;
};

namespace QvInsertion {

// The data type box's change: its refusals and questions, then ChangeElementDataType for the node
// and each repetition node that directly follows it (the first new node principal, the others
// repetitions). Returns the first new node; null when nothing changed (focus names the editor a
// refusal sends the focus to).
QvTreeNode* changeDataType(const QvDataTypeChange& change, QString* focus = nullptr);

}  // namespace QvInsertion

// Adds a repetition of the field directly after it: a field of its name and data type built from
// values (repeatable off, maximum 1), in-use as given, minimum 1, no usage note, HL7 usage or
// predicate, and each descendant taking all attributes of the original's descendant at its place.
// Returns the new node, selected.
QvTreeNode* AddReplicate(QvTreeNode* node, QvFieldInsertion values, bool inUse, bool consolidate);

namespace QvInsertion {

// The "Add Repeat Field" command on node. A component or subcomponent is refused (beep and
// message); a field gets replicateField (the window builds it from its editors); the message, a
// group or a segment is cloned with its subtree directly after it, the clone a repetition that does
// not repeat, and node becomes repeatable once it has repetition nodes. Returns the new node; null
// when refused or nothing was made.
QvTreeNode* addRepeat(QvTreeNode* node, const std::function<QvTreeNode*(QvTreeNode*)>& replicateField);

// "Clone Seg/Grp": a copy of the message, group or segment node with its subtree, each element a
// new one taking the original's attributes, made in a scratch tree and inserted directly after
// the node; the tree is renormalised. Returns the copy; null for other kinds.
QvTreeNode* cloneAfter(QvTreeNode* node);
// The values a field replacing e is built from, so that it keeps what e had: usage, repetition,
// cardinality, length, table and reference.
QvFieldInsertion valuesOf(const TMsgElement& e, const QString& datatypeFile, bool ignoreCardinalityRules);

}  // namespace QvInsertion
