#pragma once
// What the comparison offers the main window's other parts through the frame's registry: whether
// comparison mode is on, switching it off, the comparison profile's tree (tvComp) and the coded
// elements search. The comparison's part fills it and withdraws it when it goes.

#include <functional>

class QvTree;

struct QvComparisonAccess {
    std::function<bool()> comparisonOn;
    std::function<void()> switchOff;
    std::function<QvTree&()> comparisonTree;
    std::function<void()> searchCodes;
};
