// Which folder a composite node shows closed and open, by its link status.
#include "engine/profile/QvTreeImages.h"

#include "model/element/LinkStatus.h"
#include "tests/ElementTestProfile.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a link status with the folder images expected when collapsed and when expanded.
// The rows for the three dlP statuses expect -1 in both states, so expansionImage gives those
// statuses no folder.
TEST(QvTreeImages, FoldersFollowTheStatusAndTheExpansion) {
    const struct {
        TDataLinkType status;
        int collapsed, expanded;
    } rows[] = {
        {dlCnolnk, 8, 6}, {dlCreqlnk, 7, 5}, {dlCrequnlnk, 10, 11}, {dlCoptlnk, 13, 14}, {dlCoptunlnk, 15, 16},
        {dlPnolnk, -1, -1}, {dlPreqlnk, -1, -1}, {dlPoptunlnk, -1, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.status));
        EXPECT_EQ(QvTreeImages::expansionImage(r.status, false), r.collapsed);
        EXPECT_EQ(QvTreeImages::expansionImage(r.status, true), r.expanded);
    }
}

TEST(QvTreeImages, ANodeTakesTheFolderOfItsExpansionAPageKeepsItsImage) {
    // The link status table is set up before the profile is built and before any element's
    // LinkStatus is read.
    InitLinkStatusTable();
    ElementTestProfile profile;
    QvTreeNode* cx = profile.node(QStringLiteral("PID.2"));
    const TDataLinkType status = TMsgElement::Of(cx)->LinkStatus();
    // PID.2 must report a status at or after dlCnolnk in the enumeration, the statuses the first
    // test maps to folders, before its images are compared.
    ASSERT_GE(int(status), int(dlCnolnk));
    QvTreeImages::showExpansion(*cx, true);
    EXPECT_EQ(cx->imageIndex(), QvTreeImages::expansionImage(status, true));
    QvTreeImages::showExpansion(*cx, false);
    EXPECT_EQ(cx->imageIndex(), QvTreeImages::expansionImage(status, false));

    // PID.1 is a leaf. Asking it to show as expanded leaves the image it already had.
    QvTreeNode* leaf = profile.node(QStringLiteral("PID.1"));
    const int page = leaf->imageIndex();
    QvTreeImages::showExpansion(*leaf, true);
    EXPECT_EQ(leaf->imageIndex(), page);
}

}  // namespace
