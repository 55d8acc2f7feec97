#pragma once
// The profile comparison as the other parts reach it through the frame's registry: whether it is
// on, switching it off, the comparison profile's tree (tvComp), the coded elements search, the
// colouring of a header choice that differs from the other profile's and of an element's editors. The comparison's part offers
// it and withdraws it when it goes.

#include <functional>

class QvTree;
class QvTreeNode;
class QWidget;

struct QvComparisonService {
    std::function<bool()> comparisonOn;
    std::function<void()> switchOff;
    std::function<QvTree&()> comparisonTree;
    std::function<void()> searchCodes;
    std::function<void(QWidget* control, bool different)> colourHeaderChoice;
    // Colours the element editors by the differences of node's element from its pair.
    std::function<void(QvTreeNode* node)> compareNodeAttributes;
};
