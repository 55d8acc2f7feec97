#pragma once
// The comparison profile: a second profile loaded beside the open one, its tree (the window's
// hidden tvComp) held by a document of its own, and the pairing of the open profile's elements
// with its elements. The header is read into the open document's comparison header, bound to the
// comparison tree, so nothing of the load reaches the open profile's tree or header fields.
//
// Headless: the window shows the mode and the status panels (QvComparisonPanels.h). Messages go
// through the calling thread's prompter. Used on one thread, like the trees.

#include "engine/profile/QvProfileDocument.h"

#include <QString>
#include <QStringList>

class QvProfileLibraries;
class TQVNSettings;

inline const QString kLoadingComparisonSpec = QStringLiteral("Loading Comparison Spec...");
inline const QString kUnableToCompare = QStringLiteral("Unable to establish a comparison");

// The pairing walk: every message, group and segment node of msg, in tree order, is paired with
// the first node of those kinds of comp, at or after a cursor, whose name is equal without case;
// the cursor moves past a found node and stays where it was otherwise. Each element's compare list
// is attributes, else settingsAttributes, else the default keys; an empty attributes takes the
// first element's list. A paired node's children are paired position by position
// (SetComparisonTree) sharing attributes, which must outlive the pairing. A segment inside a group
// is visited again, so its pairing by name wins over the group's positional one.
void PairProfileTrees(QvTree& msg, QvTree& comp, QStringList& attributes, const QStringList& settingsAttributes);

class QvComparisonProfile {
public:
    QvComparisonProfile(TQVNSettings& settings, QvProfileLibraries& libraries);

    // tvComp: the comparison profile's tree. Its elements are freed with this object.
    QvTree& tree() { return document_.MsgTree; }
    const QvTree& tree() const { return document_.MsgTree; }
    // The file the last successful load read; empty when none was.
    const QString& path() const { return path_; }

    // Reads the profile at path into the open document's comparison header and this tree, without
    // pairing: the header becomes the open header's ComparisonSpec; a compact profile is rebuilt
    // with a library list of its own (the active list stays); lengths are recomputed when the
    // settings ask for it and the header's repetition cardinality is applied to this tree. False,
    // after the storage layer's or the reader's message, when the file cannot be opened or its
    // header or tree read. The caller says kUnableToCompare.
    bool load(const QString& path, QvProfileDocument& open);
    // Frees the tree's elements; the open profile's elements forget their comparison nodes as the
    // nodes go.
    void clear();

private:
    bool readTree(const QvStorageRef& root, QvProfileDocument& open, TMsgStats& header);

    TQVNSettings& settings_;
    QvProfileDocument document_;
    QString path_;
};
