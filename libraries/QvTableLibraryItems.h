#pragma once
// The constrained table library's menu items follow the "Compile Message" command: the libraries'
// part offers this, and the part that owns the compile command calls it whenever that command's
// state changes (a profile with a tree can be constrained; an empty one can be compiled).

#include <functional>

struct QvTableLibraryItems {
    std::function<void(bool compileEnabled)> SetCompileMessageEnabled;
};
