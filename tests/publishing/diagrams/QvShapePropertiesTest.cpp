// The published properties of the shape control: a new control's values and what a stream keeps.
#include "publishing/diagrams/QvShapeProperties.h"

#include <gtest/gtest.h>

// A default-constructed property set holds the construction values; the caption starts empty,
// centred, unrotated and offset by 5, 5.
TEST(ShapeProperties, ANewShapeHasTheConstructionValues) {
    const QvShapeProperties p;
    EXPECT_EQ(p.Shape, jstRectangle);
    EXPECT_EQ(p.FillDirection, jgdUp);
    EXPECT_FALSE(p.Gradient);
    EXPECT_EQ(p.GradientColor, 0u);
    EXPECT_EQ(p.Pen, (QvPenRecord{0, 1, 0}));
    EXPECT_EQ(p.Brush, (QvBrushRecord{0xFFFFFF, QvBrushRecord::kSolid}));
    EXPECT_TRUE(p.Caption.isEmpty());
    EXPECT_EQ(p.CaptionX, 5);
    EXPECT_EQ(p.CaptionY, 5);
    EXPECT_TRUE(p.CaptionCentered);
    EXPECT_EQ(p.CaptionAngle, 0);
    EXPECT_FALSE(p.byUser);
}

// storedNames lists, in a fixed order, the properties a stream writes; the names in always appear
// whatever their value, while in these rows Shape, Gradient, CaptionX and CaptionY appear only
// when they differ from jstRectangle, false, 5 and 5.
TEST(ShapeProperties, AStreamLeavesOutOnlyTheValuesAtTheirStreamDefault) {
    const QStringList always{"FillDirection", "GradientColor", "Pen", "Brush", "Caption", "CaptionCentered",
                             "CaptionAngle", "byUser", "Font"};
    const struct {
        const char* name;
        void (*change)(QvShapeProperties&);
        QStringList stored;
    } cases[] = {
        {"a new shape", [](QvShapeProperties&) {}, always},
        {"another figure", [](QvShapeProperties& p) { p.Shape = jstCircle; },
         QStringList{"Shape"} + always},
        {"a gradient", [](QvShapeProperties& p) { p.Gradient = true; },
         QStringList{"FillDirection", "Gradient", "GradientColor", "Pen", "Brush", "Caption", "CaptionCentered",
                     "CaptionAngle", "byUser", "Font"}},
        {"a caption placed at (0, 7)", [](QvShapeProperties& p) { p.CaptionX = 0, p.CaptionY = 7; },
         QStringList{"FillDirection", "GradientColor", "Pen", "Brush", "Caption", "CaptionX", "CaptionY",
                     "CaptionCentered", "CaptionAngle", "byUser", "Font"}},
        {"a caption x of 5 is not written", [](QvShapeProperties& p) { p.CaptionX = 5, p.CaptionY = 6; },
         QStringList{"FillDirection", "GradientColor", "Pen", "Brush", "Caption", "CaptionY", "CaptionCentered",
                     "CaptionAngle", "byUser", "Font"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QvShapeProperties p;
        // Each row changes a fresh property set, so no change carries over to the next row.
        c.change(p);
        EXPECT_EQ(p.storedNames(), c.stored);
    }
}

// setColor turns a clear brush solid with the new colour, but a hatched style, here 6, keeps its
// style and only takes the colour.
TEST(ShapeProperties, AColourMakesAHollowBrushSolid) {
    QvBrushRecord brush{0xFFFFFF, QvBrushRecord::kClear};
    brush.setColor(0x00FF00);
    EXPECT_EQ(brush, (QvBrushRecord{0x00FF00, QvBrushRecord::kSolid}));
    QvBrushRecord hatched{0xFFFFFF, 6};
    hatched.setColor(0x0000FF);
    EXPECT_EQ(hatched, (QvBrushRecord{0x0000FF, 6}));
}
