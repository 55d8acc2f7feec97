#pragma once
// Small helpers for tests that build and inspect trees.

#include "platform/QvTree.h"

// The last node in preorder whose text is text; null when none.
inline QvTreeNode* findByText(const QvTree& tree, const QString& text) {
    QvTreeNode* found = nullptr;
    tree.forEach([&](QvTreeNode* n) {
        if (n->text() == text)
            found = n;
    });
    return found;
}
