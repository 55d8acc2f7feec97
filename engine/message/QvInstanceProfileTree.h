#pragma once
// The results tree of an instance profile as the instance-profile window shows it: one node per
// element id in sort order, the presence of a node combined with its children's, and the icons
// that follow from it.

#include <QString>

class QvTree;
class QvTreeNode;
class TMsgInstanceProfile;

namespace QvInstanceProfileTree {

// State image of a repeating element.
constexpr int kRepeatingStateImage = 9;

// Image index: 3 × presence + 0 for a primitive element, 1 for a structure (+1 when expanded,
// added by the view).
int imageIndex(int presence, bool primitive);

// Fills tree (emptied first) with the profile's element ids in SortID order: an id without "." at
// the top level, with two pieces under the last top-level node, three under the last field node,
// four under the last component node; node texts are the ids. Below the top level a node's
// presence is combined with its children's (always only when it and at least one child are,
// never only when it and every child are, else sometimes), then the images are set; repeating
// elements get the state image.
void build(const TMsgInstanceProfile& profile, QvTree& tree);

// Reads a ".mip" file into profile for review: false after a beep and "unable to open Instance
// Profile." when the file cannot be opened or read, and after a beep and "No profile element
// statistics available." when it holds no elements.
bool openProfile(const QString& path, TMsgInstanceProfile& profile);

// The combined presence of a node built by build (its own when it has no children).
int combinedPresence(const TMsgInstanceProfile& profile, const QvTreeNode* node);

}  // namespace QvInstanceProfileTree
