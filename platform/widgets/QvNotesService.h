#pragma once
// The profile editor's notes as other parts reach them through the frame's registry.

#include <QString>

#include <functional>

struct QvNotesService {
    // Opens the notes editor on the selected element at a note kind ("UsageNote", ...; empty: all).
    std::function<void(const QString& kind)> openNotesEditor;
};
