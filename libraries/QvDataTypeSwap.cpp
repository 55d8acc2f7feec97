/*
 * Replaces the nodes of one data type across a profile tree while keeping each node's usage,
 * repetition and in-use state. nodesOfType gathers the matches as QvNodeRef handles before any
 * change; SwapDataType then calls replace on each inside one beginUpdate/endUpdate pair, and
 * QvKeptState carries the old element's state onto the new one.
 */
#include "libraries/QvDataTypeSwap.h"

#include "model/element/TMsgElement.h"
#include "platform/QvTree.h"

#include <vector>

namespace {

// Restores what a re-created element's defaults would change.
struct QvKeptState {
    bool inUse;
    bool isRep;
    TMEOption usage;

    explicit QvKeptState(const TMsgElement& element)
        : inUse(element.InUse()), isRep(element.IsRep()), usage(element.Optionality()) {}
    // The usage first: its cardinality rules and link count must not undo the flags.
    void applyTo(TMsgElement& element) const {
        element.SetOptionality(usage);
        element.SetIsRep(isRep);
        element.SetInUse(inUse);
    }
};

std::vector<QvNodeRef> nodesOfType(const QvTree& tree, const QString& dataType) {
    std::vector<QvNodeRef> found;
    tree.forEach([&](QvTreeNode* node) {
        if (const TMsgElement* element = TMsgElement::Of(node); element && element->DataType() == dataType)
            found.emplace_back(node);
    });
    return found;
}

}  // namespace

int SwapDataType(QvTree& tree, const QString& from, const std::function<QvTreeNode*(QvTreeNode*)>& replace,
                 const std::function<void()>& stepped) {
    // The matches are collected before anything changes, as each replacement alters the tree a
    // walk would still be running over.
    const std::vector<QvNodeRef> nodes = nodesOfType(tree, from);
    int count = 0;
    tree.beginUpdate();
    for (const QvNodeRef& ref : nodes) {
        QvTreeNode* node = ref.get();
        if (!node)
            continue;
        tree.setSelected(node);
        const QvKeptState kept(*TMsgElement::Of(node));
        QvTreeNode* made = replace(node);
        // A replacement without an element gets no state back and is not counted, though stepped
        // still runs for it.
        if (TMsgElement* element = TMsgElement::Of(made)) {
            kept.applyTo(*element);
            ++count;
        }
        if (stepped)
            stepped();
    }
    tree.endUpdate();
    return count;
}
