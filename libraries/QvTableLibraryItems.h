#pragma once
// What the table commands share with the part of the "Compile Message" command, offered by the
// libraries' part: the constrained table library's menu items follow the compile command (a
// profile with a tree can be constrained; an empty one can be compiled), and closing the table
// file page resets that part's "Discrepancy Log" button.

#include <functional>

struct QvTableLibraryItems {
    // Called by the compile command's part whenever that command's state changes.
    std::function<void(bool compileEnabled)> SetCompileMessageEnabled;
    // Filled by the compile command's part: disables "Discrepancy Log".
    std::function<void()> resetDiscrepancyLog;
};
