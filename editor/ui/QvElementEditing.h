#pragma once
// The element editors' state as the editor's parts read it: the node they show and whether a
// change in them is the user's edit. Offered through the frame's registry by the owner of the
// editors.

#include <functional>

class QvTreeNode;
struct QvEditorState;

struct QvElementEditing {
    // The node whose details were shown last; null when none.
    std::function<QvTreeNode*()> currentNode;
    // Several nodes are selected: the editors collect batch values instead of editing one element.
    std::function<bool()> batchSelection;
    // The editors are being filled from a node: their changes are no edits.
    std::function<bool()> filling;
    // Marks the editors as being filled, or no longer: what changes meanwhile is no edit.
    std::function<void(bool)> setFilling;
    // Enters batch-selection mode (true) or leaves it.
    std::function<void(bool)> setBatchSelection;
    // What the editors show of the node shown last, its commands' states among it; null before a
    // node was shown. Read when the frame says an element is shown.
    std::function<const QvEditorState*()> shownState;
};
