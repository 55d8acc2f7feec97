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

// Writes the header's name=value lines as the list stream "MsgStats" of the profile root; when the
// root holds an inventory ("StreamIDList") with a checksum for the header, that checksum follows,
// so that a header the program rewrote outside a save is not taken for a damaged one. A storage
// failure is shown and raised again (QvStorageError).
void SaveMsgStatsStream(const QvStorageRef& profileRoot, TMsgStats& header);

// Records the profile file at path under the header's identifier in the registry: a new
// identifier is added (and the header stream written into profileRoot when there is one); a
// profile whose registered file still exists elsewhere (a copy) gets a new identifier; one whose
// registered file is gone (moved or renamed) has its path updated. Nothing without settings.
// Our rule: a header without identifier gets one before it is looked up.
void RegisterProfileFile(const QvStorageRef& profileRoot, TMsgStats& header, const QString& path);

// True when the stream texts of the two elements, without their "fSegLib" lines, are equal line
// for line.
bool SameElementProperties(TMsgElement& element, TMsgElement& fieldElement);
// The same test; when the texts differ and report is given, one line per differing line position:
// key without its "f", "=", the first value, "/", the second (usages as codes). A position past
// the shorter text reads the longer text's key and value, then "/" and nothing.
bool CompareElementProperties(TMsgElement& element, TMsgElement& fieldElement, QStringList* report);
