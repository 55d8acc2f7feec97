#pragma once
// The profile comparison as the other parts reach it through the frame's registry: whether it is
// on, and the colouring of a header choice that differs from the other profile's.

#include <functional>

class QWidget;

struct QvComparisonService {
    std::function<bool()> comparisonOn;
    std::function<void(QWidget* control, bool different)> colourHeaderChoice;
};
