#pragma once
// The conformance type's usage check as other parts reach it through the main window's registry:
// adds the elements whose usage is not among the type's choices to findings (and shows them in the
// usage window); true when there are none. The conformance part offers it.

#include <functional>

class QvFindingList;

struct QvUsageCheck {
    std::function<bool(QvFindingList& findings)> run;
};
