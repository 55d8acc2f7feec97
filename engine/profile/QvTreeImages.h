#pragma once
// Which picture of the node image list a profile tree node shows. The element's link status picks
// it (TMsgElement::RefreshNodeImage); a composite element's node shows a closed or an open folder
// by its expansion, set when the view expands or collapses it. A repetition node carries a state
// image as well.

#include "model/element/TMsgElement.h"

class QvTreeNode;

namespace QvTreeImages {

constexpr int kImageCount = 18;
constexpr int kRepetitionStateImage = 3;

// The closed or open folder of a composite link status (dlCnolnk ... dlCoptunlnk); -1 for the
// statuses of primitive elements, whose page picture does not change.
int expansionImage(TDataLinkType status, bool expanded);
// Gives node the folder of its element's status, open or closed; nothing for a node without an
// element or of a primitive status.
void showExpansion(QvTreeNode& node, bool expanded);

}  // namespace QvTreeImages
