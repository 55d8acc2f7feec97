#pragma once
// The choice of the active segment libraries ("Select Conformance Lib") as other parts reach it
// through the frame's registry: runs the selection window; true when the user chose with OK.

#include <functional>

struct QvLibrarySelection {
    std::function<bool()> select;
};
