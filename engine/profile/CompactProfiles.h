#pragma once
// Compact profiles, the profile header stream and the local profile registry.
//
// A compact profile stores its structure text, its libraries and, in the storage "CNodes", one
// element stream per changed node named by the node's absolute index in the rebuilt tree. Loading
// rebuilds the tree from the structure and lays the stored differences over it.
//
// The local profile registry is the settings' ProfileDiretory: comma text of entries
// profile identifier "=" full path of the profile file. Entries are never removed here.
// Used on one thread; messages go through the calling thread's prompter.

#include "model/store/StorageLayer.h"

#include <QString>
#include <QStringList>

class QvReadChecksums;
class QvTree;
class TMsgElement;
class TMsgStats;

// Builds the tree from the structure text with the libraries (BuildTreeFromStructure); false when
// that fails, otherwise LoadCompactNodes and true. header may be null (no missing libraries).
bool LoadCompactProfile(const QvStorageRef& profileRoot, QvTree& tree, const QString& structureText,
                        const QStringList& libraries, const TMsgStats* header, QvReadChecksums* sums = nullptr);
// Lays the stored differences of "CNodes" over the tree just rebuilt. Nothing is done when the
// header records missing libraries. Otherwise every element is marked as of a compact profile; a
// stored element that differs from the rebuilt one becomes its CompactCopy, a copy of the rebuilt
// element its BaseCopy, and the element takes the stored values (a renamed node shows the new
// name, trimmed). A missing "CNodes" is no error. "CNodes" is counted into sums, when given, only
// when each of its streams belonged to a node of the tree and so was read.
void LoadCompactNodes(const QvStorageRef& profileRoot, QvTree& tree, const TMsgStats* header,
                      QvReadChecksums* sums = nullptr);

// ---- the first compact save of a profile not opened compact ---------------------------------------

// What marking a tree for a compact save came to.
enum class QvCompactMarking {
    Marked,
    // The structure cannot be built, or what it builds is not this tree node for node: "CNodes"
    // are named by node index, so such a tree would load back as another one.
    NotRebuildable,
};

// Shown, before anything is written, when a compact save meets QvCompactMarking::NotRebuildable.
inline const QString kCompactTreeDiffers = QStringLiteral(
    "This profile's tree differs from what its structure and libraries build and cannot be saved as a "
    "compact profile. Save it as a full profile.");

namespace QvCompactProfiles {

// True when rebuilt holds tree's nodes in tree order: the same count and, node for node, the same
// level and kind and, for segments and groups, the same name. Renamed fields keep the shape;
// repetition nodes and added or removed fields do not.
bool sameTreeShape(const QvTree& tree, const QvTree& rebuilt);

// True when the tree built from structure with libraries (as the compact loader builds it, its
// messages kept quiet) has tree's shape (sameTreeShape).
bool canRebuildTree(const QvTree& tree, const QString& structure, const QStringList& libraries);

// Builds a scratch tree from structure with libraries as the compact loader does (its messages
// kept quiet) and compares tree with it: NotRebuildable changes nothing. Otherwise every element
// the loader would not rebuild as it is (SameElementProperties of the rebuilt element and the
// element as a save writes and a load reads it) becomes its own compact record, a copy of itself;
// every other element drops its record. Only the elements' compact records change.
QvCompactMarking markCompactDifferences(QvTree& tree, const QString& structure, const QStringList& libraries);

}  // namespace QvCompactProfiles

// Writes the header's name=value lines as the list stream "MsgStats" of the profile root; when the
// root holds an inventory ("StreamIDList") with a checksum for the header, that checksum follows,
// so that a header the program rewrote outside a save is not taken for a damaged one. A storage
// failure is shown and raised again (QvStorageError).
void SaveMsgStatsStream(const QvStorageRef& profileRoot, TMsgStats& header);

// Records the profile file at path under the header's identifier in the registry: a new
// identifier is added (and the header stream written into profileRoot when there is one); a
// profile whose registered file still exists elsewhere (a copy) gets a new identifier; one whose
// registered file is gone (moved or renamed) has its path updated. registry is the settings'
// ProfileDiretory (comma text). Our rule: a header without identifier gets one before it is looked up.
void RegisterProfileFile(const QvStorageRef& profileRoot, TMsgStats& header, const QString& path, QString& registry);

// True when the stream texts of the two elements, without their "fSegLib" lines, are equal line
// for line.
bool SameElementProperties(TMsgElement& element, TMsgElement& fieldElement);
// The same test; when the texts differ and report is given, one line per differing line position:
// key without its "f", "=", the first value, "/", the second (usages as codes). A position past
// the shorter text reads the longer text's key and value, then "/" and nothing.
bool CompareElementProperties(TMsgElement& element, TMsgElement& fieldElement, QStringList* report);
