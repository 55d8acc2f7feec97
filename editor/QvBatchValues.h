#pragma once
// Batch selection: one set of attribute values applied to every selected node of the profile tree.
// The main window reads its editors into QvBatchValues while the mode is on; the rules of which
// value reaches which kind of element live here.
//
// Refusals beep and show their text through the calling thread's prompter and change nothing.

#include "model/element/TMsgElement.h"

#include <QString>

#include <functional>

class QvRegex;
class QvTree;
class QvTreeNode;

struct QvBatchValues {
    bool usageChosen = false;  // an entry of cbOT is chosen
    TMEOption usage = meRequired;
    QString dataType;          // the chosen entry of cbDT; empty for none
    bool repeatable = false;   // ckRep
    bool notRepeatable = false;  // ckNORep
    bool inUse = false;        // ckUse
    bool notInUse = false;     // ckNOUse
    bool fixed = false;        // ckFV
    bool notFixed = false;     // ckNOFV
    QString length;            // ebLen as typed
    QString reference;         // ebRef as typed
    QString pattern;           // leRegex as typed
};

// At least one value is given; a length of "0" does not count.
bool BatchValuesEntered(const QvBatchValues& values);

// Replaces a field node by one of the data type and returns the new node (null: unchanged).
using QvBatchDataTypeChange = std::function<QvTreeNode*(QvTreeNode* node, const QString& dataType)>;

// Applies the values to the tree's selected nodes, visited in tree order, each becoming the
// primary selected node in turn. regex is the window's engine, used to check the pattern. Returns
// false after a refusal (nothing changed; the mode stays on), true once the values were applied.
bool ApplyBatchParameters(QvTree& tree, const QvBatchValues& values, QvRegex& regex,
                          const QvBatchDataTypeChange& changeDataType);
