/*
 * Picks a composite node's open or closed folder image from its element's link status.
 */
#include "engine/profile/QvTreeImages.h"

#include "platform/QvTree.h"

namespace {

// In the order of the composite statuses dlCnolnk, dlCreqlnk, dlCrequnlnk, dlCoptlnk, dlCoptunlnk.
constexpr int kCollapsed[5] = {8, 7, 10, 13, 15};
constexpr int kExpanded[5] = {6, 5, 11, 14, 16};

}  // namespace

int QvTreeImages::expansionImage(TDataLinkType status, bool expanded) {
    // Rows follow the status order from dlCnolnk: dlCreqlnk is row 1, giving image 5 when open or
    // 7 when closed. A status outside the five rows gives -1.
    const int row = int(status) - int(dlCnolnk);
    if (row < 0 || row >= 5)
        return -1;
    return expanded ? kExpanded[row] : kCollapsed[row];
}

void QvTreeImages::showExpansion(QvTreeNode& node, bool expanded) {
    const TMsgElement* element = TMsgElement::Of(&node);
    if (!element)
        return;
    const int image = expansionImage(element->LinkStatus(), expanded);
    if (image >= 0)
        node.setImageIndex(image);
}
