#pragma once
// The profile editor's notes as other parts reach them through the frame's registry.

#include <QString>

#include <functional>

struct QvNotesService {
    // Opens the notes editor on the selected element at a note kind ("UsageNote", ...; empty: all).
    std::function<void(const QString& kind)> openNotesEditor;
    // Shows the reference index of an attribute kind (1 usage, 2 repeatability, 4 data type,
    // 8 reference); nothing in batch-selection mode.
    std::function<void(int kind)> showAttributeIndex;
};
