#pragma once
// The profile the viewer shows, and its loading.
//
// The viewer only reads: a profile file is opened read-only and only while it is loaded, so the
// viewer can never change it and the main program can open it for writing as soon as the load is
// done. Messages go through the calling thread's prompter. Used on one thread.

#include "model/store/StorageLayer.h"
#include "platform/QvTree.h"

#include <QString>

#include <memory>

class TMsgElement;
class TMsgStats;

class QvViewedProfile {
public:
    QvViewedProfile();
    ~QvViewedProfile();  // frees the elements
    QvViewedProfile(const QvViewedProfile&) = delete;
    QvViewedProfile& operator=(const QvViewedProfile&) = delete;

    // The element tree; its nodes carry TMEField elements, which the tree does not own. A node
    // whose stream the file lacks carries none.
    QvTree& tree() { return tree_; }
    const QvTree& tree() const { return tree_; }
    // Null while no header was read (no profile, or no "MsgStats").
    const TMsgStats* header() const { return header_.get(); }
    const QString& path() const { return path_; }
    // True once a file was opened, whether or not its content could be read.
    bool shown() const { return shown_; }

    void clear();

private:
    friend bool LoadViewedProfile(const QString& path, QvViewedProfile& profile);
    QvTree tree_;
    std::unique_ptr<TMsgStats> header_;
    QString path_;
    bool shown_ = false;
};

// Opens the file read-only and replaces the profile with its tree and header. False, after a beep
// and "File: <path>\ris no longer available.", when the file is no compound file or cannot be
// opened; the profile shown before then stays. True once the file was opened, also when its tree
// or header could not be read (their messages shown, the tree or header left empty).
bool LoadViewedProfile(const QString& path, QvViewedProfile& profile);

// The outline "Tree" into tree, each node's element read from the stream of "Nodes" named by the
// node's index, with the cardinality rules applied (SetIgnoreCardinalityRules(false)) and plain
// apostrophes. A node without its stream keeps no element; streams beyond the nodes are not read.
// False, with the tree emptied, after "Corrupted Message File" (no "Tree"), the outline reader's
// message, or "Error restoring message def: <reason>\roperating on:<path> Node#: <i> of <n>".
bool LoadMessageTree(const QvStorageRef& storage, QvTree& tree);

// The header "MsgStats"; an empty encoding list becomes "ER7". Null, after the storage layer's
// message, when the stream is missing or cannot be read.
std::unique_ptr<TMsgStats> LoadProfileHeader(const QvStorageRef& storage);

// The typographic apostrophes of older files (the bytes 0x92 and 0xB4, U+2019 and U+00B4 once
// decoded) in the element's name become "'".
void NormalizeApostrophes(TMsgElement& element);
