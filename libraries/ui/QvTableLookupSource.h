#pragma once
// Where the table lookups read: the master table storage (the working copy, or the profile's
// constrained table library once installed), taken again at each activation, and the suffix of
// their caption.

#include "platform/QvCompoundFile.h"

#include <QString>

#include <functional>

struct QvTableLookupSource {
    std::function<QvStorageRef()> storage;
    std::function<QString()> captionSuffix;
};
