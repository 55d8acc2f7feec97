#pragma once
// The profile comparison as the other parts reach it through the frame's registry: whether it is
// on, switching it off, the comparison profile's tree (tvComp), the coded elements search and the
// colouring of a header choice that differs from the other profile's. The comparison's part offers
// it and withdraws it when it goes.

#include <functional>

class QvTree;
class QWidget;

struct QvComparisonService {
    std::function<bool()> comparisonOn;
    std::function<void()> switchOff;
    std::function<QvTree&()> comparisonTree;
    std::function<void()> searchCodes;
    std::function<void(QWidget* control, bool different)> colourHeaderChoice;
};
