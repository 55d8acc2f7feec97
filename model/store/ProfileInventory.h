#pragma once
// The inventory of a profile file: one "name=checksum" line per part, in a fixed order, then the
// checksum of the whole file, so that two profiles, or two versions of one, can be compared part by
// part. The file's named lock is held while it is read, so an inventory never reads a profile that
// another instance is loading or compacting.

#include <QString>
#include <QStringList>

#include <memory>

class QvTree;

// How long an inventory waits for the profile's lock, which another instance holds while it loads,
// saves or compacts the file. Tests that hold the lock elsewhere pass a shorter wait.
inline constexpr int kInventoryLockWaitMs = 5000;

// The lines stored with the profile at its last save, or, with recount or when none are stored, the
// lines counted now: "MsgStats=", "ConformanceFiles=", ... "Reviews=", then "Overall=". A part the
// file does not hold has nothing after "=". Null, after a beep and a message, when the file's lock
// stays taken for lockWaitMs or the file is no profile. The caller owns the list.
std::unique_ptr<QStringList> ProfileInventory(const QString& path, bool recount,
                                              int lockWaitMs = kInventoryLockWaitMs);
// ProfileInventory that also shows a count in tree: the tree is emptied first, and a recount adds a
// top-level node "name=checksum" ("name=<None>" when missing) per part, a storage part with one node
// per element below it.
std::unique_ptr<QStringList> ProfileInventoryTree(const QString& path, QvTree& tree, bool recount,
                                                  int lockWaitMs = kInventoryLockWaitMs);
