#pragma once
// Replacing one data type by another throughout a profile tree ("Swap Datatype"). Not thread-safe.

#include <QString>

#include <functional>

class QvTree;
class QvTreeNode;

// Every node whose element's data type is from exactly is collected first, in tree order. Then,
// with the tree's updates suspended, each collected node still in the tree is selected and
// re-created by replace (the window's ChangeElementDataType with the data type to), and the new
// node's element gets back the in-use state, repetition flag and usage of the old one; stepped is
// called after each. A node that an earlier replacement took away is skipped. Returns how many
// nodes were replaced.
int SwapDataType(QvTree& tree, const QString& from, const std::function<QvTreeNode*(QvTreeNode*)>& replace,
                 const std::function<void()>& stepped = {});
