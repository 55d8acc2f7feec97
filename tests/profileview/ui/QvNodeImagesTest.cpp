// The pictures of the profile tree: every index the elements use has its own picture, and the
// legend's colours name them.
#include "profileview/ui/QvNodeImages.h"

#include "engine/profile/QvTreeImages.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>

namespace {

// Icons are compared through their 16 by 16 pixmaps, so two icons count as equal only when they
// draw the same pixels.
QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// Each of the 18 images is compared with every one before it, so no two indexes share a picture;
// among the state images only the repetition index holds a picture, all others are null.
TEST(QvNodeImages, EighteenDistinctPicturesAndTheRepetitionMark) {
    const QList<QIcon>& images = QvNodeImages::images();
    ASSERT_EQ(images.size(), 18);
    for (qsizetype i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(images.at(i).isNull());
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(imageOf(images.at(i)), imageOf(images.at(j))) << "same picture as " << j;
    }
    const QList<QIcon>& states = QvNodeImages::stateImages();
    // The list must reach the repetition index before that index is read.
    ASSERT_GT(states.size(), QvTreeImages::kRepetitionStateImage);
    for (qsizetype i = 0; i < states.size(); ++i)
        EXPECT_EQ(states.at(i).isNull(), i != QvTreeImages::kRepetitionStateImage) << i;
}

// Each legend row pairs one status text with a page, a folder and an open-folder picture, all
// within indexes 3 to 17.
TEST(QvNodeImages, TheLegendColoursEveryPictureOfAStatus) {
    const auto& legend = QvNodeImages::legend();
    const QStringList texts{"Required unlinked", "Required linked", "Not required, but in use with required unlinked child",
                            "Not required but linked", "Not required, not in use, not linked"};
    std::set<int> indexes;
    for (size_t i = 0; i < legend.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(legend[i].text, texts.at(qsizetype(i)));
        for (int index : {legend[i].page, legend[i].folder, legend[i].openFolder}) {
            EXPECT_GE(index, 3);
            EXPECT_LT(index, 18);
            indexes.insert(index);
        }
        // The folder and its page share the legend's colour at the picture's middle.
        const QImage folder = imageOf(QvNodeImages::images().at(legend[i].folder));
        const QImage page = imageOf(QvNodeImages::images().at(legend[i].page));
        // rgb() drops the alpha, so only the colour itself is compared.
        EXPECT_EQ(folder.pixelColor(8, 10).rgb(), legend[i].colour.rgb());
        EXPECT_EQ(page.pixelColor(8, 10).rgb(), legend[i].colour.rgb());
    }
    // Five rows with three pictures each give 15 distinct indexes only if no picture is shared.
    EXPECT_EQ(indexes.size(), 15u) << "each status picture belongs to one colour";
}

}  // namespace
