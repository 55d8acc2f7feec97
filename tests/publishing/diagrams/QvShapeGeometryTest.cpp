// The figures of the shape control as data: the drawing box of a paint, the parts of every figure,
// the gradient's step colours and the identifiers stored in diagrams.
#include "publishing/diagrams/QvShapeGeometry.h"

#include <QSet>

#include <gtest/gtest.h>

// Printed by GoogleTest when two parts differ.
void PrintTo(const QvShapePart& part, std::ostream* os) {
    *os << "{kind " << part.kind << ", {";
    // Each point is written as an (x, y) pair in list order, so a failure shows which vertex of a
    // polygon moved; the corner size and the hole flag follow.
    for (const QPoint& p : part.points)
        *os << '(' << p.x() << ", " << p.y() << ')';
    *os << "}, corner " << part.corner.width() << 'x' << part.corner.height() << (part.hole ? ", hole}" : "}");
}

namespace {

// Short names for the part kinds keep each row of the figure table below on one line.
constexpr auto Polygon = QvShapePart::Polygon;
constexpr auto Ellipse = QvShapePart::Ellipse;
constexpr auto Rectangle = QvShapePart::Rectangle;
constexpr auto RoundRect = QvShapePart::RoundRect;
constexpr auto Pie = QvShapePart::Pie;

// One row of the figure table: a shape type and the exact list of parts ShapeParts must return for
// it, compared in order, so the sequence of parts and of the points within each part is part of
// the expectation.
struct FigureCase {
    TjvShapeType shape;
    QList<QvShapePart> parts;
};

}  // namespace

// Each row gives the control's width, height and pen width, with the frame it must produce. The
// circle and the two squares narrow the box to a centred square of the shorter side, e.g. 100 x 40
// gives a 40 x 40 square at L = (100 - 40) / 2 = 30, while the ellipse keeps the whole box.
TEST(ShapeGeometry, TheFrameOfAPaint) {
    const struct {
        const char* name;
        int width, height, pen;
        TjvShapeType shape;
        // In every row Rt = L + W - 1 and Bt = T + H - 1, and s is the shorter of W and H; the 4
        // px pen row fits L = 4 / 2 = 2, W = 65 - 4 + 1 = 62 and Rt = 2 + 62 - 1 = 63.
        int L, T, W, H, s, Rt, Bt;
    } cases[] = {
        {"a default shape with a 1 px pen", 65, 65, 1, jstRectangle, 0, 0, 65, 65, 65, 64, 64},
        {"a circle takes the centred square", 100, 40, 1, jstCircle, 30, 0, 40, 40, 40, 69, 39},
        {"a round square takes the centred square", 100, 40, 1, jstRoundSquare, 30, 0, 40, 40, 40, 69, 39},
        {"a tall square is centred vertically", 40, 100, 1, jstSquare, 0, 30, 40, 40, 40, 39, 69},
        {"an ellipse keeps the whole box", 100, 40, 1, jstEllipse, 0, 0, 100, 40, 40, 99, 39},
        // The width formula gives 66 for a pen of width 0; such a pen takes one less.
        {"a pen width of 0 gives one less", 65, 65, 0, jstRectangle, 0, 0, 65, 65, 65, 64, 64},
        {"a 4 px pen moves in by half its width", 65, 65, 4, jstRectangle, 2, 2, 62, 62, 62, 63, 63},
    };
    for (const auto& c : cases) {
        // Tags any failure inside this iteration with the case name, since every row runs the same
        // seven checks.
        SCOPED_TRACE(c.name);
        const QvPaintFrame f = QvPaintFrame::forShape(c.width, c.height, c.pen, c.shape);
        // The seven fields are checked one by one, so a failing row reports exactly which value is
        // off.
        EXPECT_EQ(f.L, c.L);
        EXPECT_EQ(f.T, c.T);
        EXPECT_EQ(f.W, c.W);
        EXPECT_EQ(f.H, c.H);
        EXPECT_EQ(f.s, c.s);
        EXPECT_EQ(f.Rt, c.Rt);
        EXPECT_EQ(f.Bt, c.Bt);
    }
}

// The expected fractions of a 120 x 60 box drop the remainder: 120 / 16 = 7.5 gives w16 7, 60 / 8
// = 7.5 gives h8 7 and 60 / 16 = 3.75 gives h16 3.
TEST(ShapeGeometry, TheFractionsOfTheBox) {
    const QvPaintFrame f = QvPaintFrame::forShape(120, 60, 1, jstRectangle);
    EXPECT_EQ(QList<int>({f.w2, f.w3, f.w4, f.w8, f.w16}), QList<int>({60, 40, 30, 15, 7}));
    EXPECT_EQ(QList<int>({f.h2, f.h3, f.h4, f.h8, f.h16}), QList<int>({30, 20, 15, 7, 3}));
}

// Every figure on a 120 x 60 frame at (0, 0) with a 1 px pen: W 120, H 60, Rt 119, Bt 59, w2 60,
// w3 40, w4 30, w8 15, w16 7, h2 30, h3 20, h4 15, h8 7, h16 3 (the squares 60 x 60 from L 30).
// Widths and heights differ, so a w for an h shows.
TEST(ShapeGeometry, EveryFigureOnA120By60Frame) {
    // Single rectangles, round rectangles, ellipses and pies span to L + W and T + H (120, 60),
    // while polygons and multi-part figures reach Rt and Bt (119, 59) at their outer edges; parts
    // with hole set mark cut-outs. As a worked row, the right arrow's shaft spans y 27 to 33, that
    // is h2 - h16 and h2 + h16 = 30 - 3 and 30 + 3, and its head starts at x 89 = Rt - w4 = 119 -
    // 30.
    const FigureCase cases[] = {
        {jstRectangle, {{Rectangle, {{0, 0}, {120, 60}}, {}, false}}},
        {jstSquare, {{Rectangle, {{30, 0}, {90, 60}}, {}, false}}},
        {jstRoundRect, {{RoundRect, {{0, 0}, {120, 60}}, {15, 15}, false}}},
        {jstRoundSquare, {{RoundRect, {{30, 0}, {90, 60}}, {15, 15}, false}}},
        {jstEllipse, {{Ellipse, {{0, 0}, {120, 60}}, {}, false}}},
        {jstCircle, {{Ellipse, {{30, 0}, {90, 60}}, {}, false}}},
        {jstValve, {{Polygon, {{0, 0}, {119, 59}, {119, 0}, {0, 59}}, {}, false}}},
        {jstValveUp, {{Polygon, {{0, 0}, {119, 0}, {0, 59}, {119, 59}}, {}, false}}},
        {jstHouse, {{Polygon, {{60, 0}, {119, 30}, {119, 59}, {0, 59}, {0, 30}}, {}, false}}},
        {jstTriangleRight, {{Polygon, {{0, 0}, {119, 30}, {0, 59}}, {}, false}}},
        {jstTriangleUp, {{Polygon, {{60, 0}, {119, 59}, {0, 59}}, {}, false}}},
        {jstTriangleLeft, {{Polygon, {{119, 0}, {119, 59}, {0, 30}}, {}, false}}},
        {jstTriangleDown, {{Polygon, {{0, 0}, {119, 0}, {60, 59}}, {}, false}}},
        {jstArrowRight, {{Polygon, {{0, 27}, {89, 27}, {89, 0}, {119, 30}, {89, 59}, {89, 33}, {0, 33}}, {}, false}}},
        {jstArrowLeft, {{Polygon, {{119, 27}, {30, 27}, {30, 0}, {0, 30}, {30, 59}, {30, 33}, {119, 33}}, {}, false}}},
        {jstArrowUp, {{Polygon, {{53, 59}, {53, 15}, {0, 15}, {60, 0}, {119, 15}, {67, 15}, {67, 59}}, {}, false}}},
        {jstArrowDown, {{Polygon, {{53, 0}, {53, 44}, {0, 44}, {60, 59}, {119, 44}, {67, 44}, {67, 0}}, {}, false}}},
        {jstDiamond, {{Polygon, {{60, 0}, {119, 30}, {60, 59}, {0, 30}}, {}, false}}},
        {jstOctagon, {{Polygon, {{40, 0}, {79, 0}, {119, 20}, {119, 39}, {79, 59}, {40, 59}, {0, 39}, {0, 20}}, {}, false}}},
        {jst4Point, {{Polygon, {{0, 0}, {60, 15}, {119, 0}, {89, 30}, {119, 59}, {60, 44}, {0, 59}, {30, 30}}, {}, false}}},
        {jstHexagon, {{Polygon, {{60, 0}, {119, 15}, {119, 44}, {60, 59}, {0, 44}, {0, 15}}, {}, false}}},
        {jstHexagonFlat, {{Polygon, {{30, 0}, {89, 0}, {119, 30}, {89, 59}, {30, 59}, {0, 30}}, {}, false}}},
        {jstUBarUp, {{Polygon, {{0, 0}, {0, 59}, {119, 59}, {119, 0}, {89, 0}, {89, 44}, {30, 44}, {30, 0}}, {}, false}}},
        {jstUBarDown, {{Polygon, {{0, 0}, {0, 59}, {30, 59}, {30, 15}, {89, 15}, {89, 59}, {119, 59}, {119, 0}}, {}, false}}},
        {jstUBarLeft, {{Polygon, {{0, 0}, {119, 0}, {119, 59}, {0, 59}, {0, 44}, {89, 44}, {89, 15}, {0, 15}}, {}, false}}},
        {jstUBarRight, {{Polygon, {{0, 0}, {0, 59}, {119, 59}, {119, 44}, {30, 44}, {30, 15}, {119, 15}, {119, 0}}, {}, false}}},
        {jstChairLeft, {{Polygon, {{119, 0}, {89, 0}, {89, 30}, {0, 30}, {0, 59}, {30, 59}, {30, 44}, {89, 44}, {89, 59}, {119, 59}}, {}, false}}},
        {jstChairRight, {{Polygon, {{0, 0}, {30, 0}, {30, 30}, {119, 30}, {119, 59}, {89, 59}, {89, 44}, {30, 44}, {30, 59}, {0, 59}}, {}, false}}},
        {jstBowlLeft, {{Pie, {{0, 0}, {120, 60}, {60, 0}, {60, 60}}, {}, false}}},
        {jstBowlRight, {{Pie, {{0, 0}, {120, 60}, {60, 60}, {60, 0}}, {}, false}}},
        {jstBowlDown, {{Pie, {{0, 0}, {120, 60}, {0, 30}, {120, 30}}, {}, false}}},
        {jstBowlUp, {{Pie, {{0, 0}, {120, 60}, {120, 30}, {0, 30}}, {}, false}}},
        {jstIBar, {{Polygon, {{0, 0}, {119, 0}, {119, 15}, {89, 15}, {89, 44}, {119, 44}, {119, 59}, {0, 59}, {0, 44}, {30, 44}, {30, 15}, {0, 15}}, {}, false}}},
        {jstHBar, {{Polygon, {{0, 0}, {30, 0}, {30, 15}, {89, 15}, {89, 0}, {119, 0}, {119, 59}, {89, 59}, {89, 44}, {30, 44}, {30, 59}, {0, 59}}, {}, false}}},
        {jstWaggle, {{Polygon, {{0, 0}, {30, 7}, {60, 0}, {89, 7}, {119, 0}, {104, 15}, {119, 30}, {104, 44}, {119, 59}, {89, 52}, {60, 59}, {30, 52}, {0, 59}, {15, 44}, {0, 30}, {15, 15}}, {}, false}}},
        {jstCloudLeft, {{Ellipse, {{0, 0}, {89, 44}}, {}, false}, {Ellipse, {{30, 15}, {119, 59}}, {}, false}}},
        {jstCloudRight, {{Ellipse, {{30, 0}, {119, 44}}, {}, false}, {Ellipse, {{0, 15}, {89, 59}}, {}, false}}},
        {jstDoubleOval, {{Ellipse, {{0, 0}, {60, 59}}, {}, false}, {Ellipse, {{60, 0}, {119, 59}}, {}, false}}},
        {jstDoubleOvalV, {{Ellipse, {{0, 0}, {119, 30}}, {}, false}, {Ellipse, {{0, 30}, {119, 59}}, {}, false}}},
        {jstTorus, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Ellipse, {{30, 15}, {89, 44}}, {}, true}}},
        {jstFrame, {{Rectangle, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{30, 15}, {89, 44}}, {}, true}}},
        {jstFrameNarrow, {{Rectangle, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{15, 7}, {104, 52}}, {}, true}}},
        {jstLBarUpLeft, {{Polygon, {{0, 0}, {119, 0}, {119, 15}, {30, 15}, {30, 59}, {0, 59}}, {}, false}}},
        {jstLBarUpRight, {{Polygon, {{0, 0}, {119, 0}, {119, 59}, {104, 59}, {104, 15}, {0, 15}}, {}, false}}},
        {jstLBarLeft, {{Polygon, {{0, 0}, {0, 59}, {119, 59}, {119, 44}, {30, 44}, {30, 0}}, {}, false}}},
        {jstLBarRight, {{Polygon, {{119, 0}, {119, 59}, {0, 59}, {0, 44}, {104, 44}, {104, 0}}, {}, false}}},
        {jst2HoleHoriz, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Ellipse, {{15, 15}, {45, 44}}, {}, true}, {Ellipse, {{75, 15}, {104, 44}}, {}, true}}},
        {jst2HoleVert, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Ellipse, {{30, 7}, {89, 23}}, {}, true}, {Ellipse, {{30, 37}, {89, 52}}, {}, true}}},
        {jstCubeUpRight, {{Polygon, {{79, 20}, {0, 20}, {0, 59}, {79, 59}, {79, 20}, {119, 0}, {119, 39}, {79, 59}, {79, 20}, {0, 20}, {40, 0}, {119, 0}}, {}, false}}},
        {jstCubeUpLeft, {{Polygon, {{40, 20}, {119, 20}, {119, 59}, {40, 59}, {40, 20}, {0, 0}, {0, 39}, {40, 59}, {40, 20}, {119, 20}, {79, 0}, {0, 0}}, {}, false}}},
        {jstCubeDownRight, {{Polygon, {{79, 39}, {0, 39}, {0, 0}, {79, 0}, {79, 39}, {79, 0}, {119, 20}, {119, 59}, {79, 39}, {0, 39}, {40, 59}, {119, 59}}, {}, false}}},
        {jstCubeDownLeft, {{Polygon, {{40, 39}, {119, 39}, {119, 0}, {40, 0}, {40, 39}, {40, 0}, {0, 20}, {0, 59}, {40, 39}, {119, 39}, {79, 59}, {0, 59}}, {}, false}}},
        {jstCubeHalf, {{Polygon, {{79, 39}, {0, 39}, {0, 59}, {79, 59}, {79, 39}, {119, 19}, {119, 39}, {79, 59}, {79, 39}, {0, 39}, {40, 19}, {119, 19}}, {}, false}}},
        {jstRoofRight, {{Polygon, {{79, 59}, {79, 20}, {0, 59}, {79, 59}, {119, 39}, {119, 0}, {79, 20}}, {}, false}}},
        {jstRoofLeft, {{Polygon, {{0, 20}, {0, 59}, {79, 59}, {0, 20}, {40, 0}, {119, 39}, {79, 59}}, {}, false}}},
        {jstRoofFront, {{Polygon, {{79, 59}, {119, 0}, {40, 0}, {0, 59}, {79, 59}, {119, 39}, {119, 0}}, {}, false}}},
        {jstRoofBack, {{Polygon, {{79, 59}, {79, 0}, {0, 0}, {0, 59}, {79, 59}, {119, 39}, {79, 0}}, {}, false}}},
        {jstPyramid, {{Polygon, {{79, 59}, {60, 0}, {0, 59}, {79, 59}, {119, 39}, {60, 0}}, {}, false}}},
        {jstMoret, {{Polygon, {{0, 0}, {0, 15}, {15, 15}, {15, 44}, {0, 44}, {0, 59}, {30, 59}, {30, 52}, {89, 52}, {89, 59}, {119, 59}, {119, 44}, {104, 44}, {104, 15}, {119, 15}, {119, 0}, {89, 0}, {89, 7}, {30, 7}, {30, 0}}, {}, false}}},
        {jstZ, {{Polygon, {{0, 0}, {0, 15}, {79, 15}, {0, 44}, {0, 59}, {119, 59}, {119, 44}, {40, 44}, {119, 15}, {119, 0}}, {}, false}}},
        {jstN, {{Polygon, {{0, 0}, {0, 59}, {30, 59}, {30, 20}, {89, 59}, {119, 59}, {119, 0}, {89, 0}, {89, 39}, {30, 0}}, {}, false}}},
        {jstMatta, {{Polygon, {{0, 0}, {0, 15}, {60, 30}, {0, 44}, {0, 59}, {30, 59}, {60, 30}, {89, 59}, {119, 59}, {119, 44}, {60, 30}, {119, 15}, {119, 0}, {89, 0}, {60, 30}, {30, 0}}, {}, false}}},
        {jstPistacheTop, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{0, 30}, {119, 59}}, {}, false}}},
        {jstPistacheBottom, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{0, 0}, {119, 30}}, {}, false}}},
        {jstPistacheLeft, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{60, 0}, {119, 59}}, {}, false}}},
        {jstPistacheRight, {{Ellipse, {{0, 0}, {119, 59}}, {}, false}, {Rectangle, {{0, 0}, {60, 59}}, {}, false}}},
        {jst1Hole, {{Rectangle, {{0, 0}, {119, 59}}, {}, false}, {Ellipse, {{30, 15}, {89, 44}}, {}, true}}},
        {jst1HoleBig, {{Rectangle, {{0, 0}, {119, 59}}, {}, false}, {Ellipse, {{15, 7}, {104, 52}}, {}, true}}},
        {jstflower, {{Ellipse, {{0, 20}, {60, 39}}, {}, false}, {Ellipse, {{40, 0}, {79, 30}}, {}, false}, {Ellipse, {{60, 20}, {119, 39}}, {}, false}, {Ellipse, {{40, 30}, {79, 59}}, {}, false}}},
    };
    // Every shape value met in the table is collected, so the size check at the end fails if a
    // shape type has no row; a duplicate row would not raise the count.
    QSet<int> seen;
    for (const FigureCase& c : cases) {
        // The shape's stored name, looked up by its enum value, labels each failure.
        SCOPED_TRACE(QvShapes::shapeTypeNames().at(c.shape).toStdString());
        seen.insert(c.shape);
        // The frame is built for each row's own shape because forShape narrows the box for circles
        // and squares, which is why jstSquare starts at x 30.
        EXPECT_EQ(ShapeParts(c.shape, QvPaintFrame::forShape(120, 60, 1, c.shape)), c.parts);
    }
    EXPECT_EQ(seen.size(), QvShapes::kShapeTypeCount);
}

// With the odd size 65 the midpoints fall at 32 and the far edges at Rt = Bt = 64, so the apexes
// sit half a pixel left of the true centre.
TEST(ShapeGeometry, TheFiguresOfA65By65Shape) {
    const QvPaintFrame f = QvPaintFrame::forShape(65, 65, 1, jstDiamond);
    EXPECT_EQ(ShapeParts(jstDiamond, f),
              QList<QvShapePart>({{Polygon, {{32, 0}, {64, 32}, {32, 64}, {0, 32}}, {}, false}}));
    EXPECT_EQ(ShapeParts(jstTriangleUp, f), QList<QvShapePart>({{Polygon, {{32, 0}, {64, 64}, {0, 64}}, {}, false}}));
}

TEST(ShapeGeometry, TheUprightsOfTheBars) {
    // One frame serves all three shapes, since the table above shows these shapes using the full
    // 120 x 60 box.
    const QvPaintFrame f = QvPaintFrame::forShape(120, 60, 1, jstHBar);
    // The uprights lie between the first polygon points that share an x at the top.
    const QList<QPoint> upRight = ShapeParts(jstLBarUpRight, f).first().points;
    // Points 2 and 3 are (119, 59) and (104, 59), so the upper-right L's upright is w8 = 15 wide,
    // half that of the upper-left L.
    EXPECT_EQ(upRight.at(2).x() - upRight.at(3).x(), 15);
    const QList<QPoint> upLeft = ShapeParts(jstLBarUpLeft, f).first().points;
    // Points 0 and 3 are (0, 0) and (30, 15), an upright of w4 = 30.
    EXPECT_EQ(upLeft.at(3).x() - upLeft.at(0).x(), 30);
    const QList<QPoint> hBar = ShapeParts(jstHBar, f).first().points;
    // Both legs of the H bar are w4 = 30 wide: points 0 to 1 on the left and 4 to 5 on the right.
    EXPECT_EQ(hBar.at(1).x() - hBar.at(0).x(), 30);
    EXPECT_EQ(hBar.at(5).x() - hBar.at(4).x(), 30);
}

// A 100 x 40 round square narrows to a 40 x 40 square at x 30; its 10 x 10 corner matches a
// quarter of the side, s / 4 = 10, whereas w8 would be 12, so this row tells the two apart.
TEST(ShapeGeometry, ARoundSquareOf100By40) {
    const QvPaintFrame f = QvPaintFrame::forShape(100, 40, 1, jstRoundSquare);
    EXPECT_EQ(ShapeParts(jstRoundSquare, f), QList<QvShapePart>({{RoundRect, {{30, 0}, {70, 40}}, {10, 10}, false}}));
}

// Each channel moves from c1 toward c2 by i / divisor of its difference: blue 0xFF to 0x00 at 51 /
// 255 gives 255 - 51 = 204 (0xCC) while green 0x00 to 0xFF gives 51 (0x33), and 255 * 16 / 32 =
// 127.5 is expected to round up to 128 (0x80).
TEST(ShapeGeometry, GradientStepColours) {
    const struct {
        const char* name;
        quint32 c1, c2;
        // i runs from 0, which gives c1, to divisor, which gives c2, as the first two rows show.
        int i, divisor;
        quint32 colour;
    } cases[] = {{"step 0 is the first colour", 0x102030, 0xF0E0D0, 0, 255, 0x102030},
                 {"the last step is the second colour", 0x102030, 0xF0E0D0, 255, 255, 0xF0E0D0},
                 {"black to white halfway rounds up", 0x000000, 0xFFFFFF, 128, 255, 0x808080},
                 {"each component on its own", 0x0000FF, 0x00FF00, 51, 255, 0x0033CC},
                 {"downwards", 0xFFFFFF, 0x000000, 1, 255, 0xFEFEFE},
                 {"another divisor", 0x000000, 0x0000FF, 16, 32, 0x000080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QvShapes::gradientStepColor(c.c1, c.c2, c.i, c.divisor), c.colour);
    }
}

// The name lists are indexed by enum value, so a name's position is its stored number: 69 shape
// names end with jstflower at 68 and 26 fill directions end with jgdLeftRight at 25.
TEST(ShapeGeometry, TheStoredIdentifiersInTheirOrder) {
    const QStringList& shapes = QvShapes::shapeTypeNames();
    ASSERT_EQ(shapes.size(), 69);
    const struct {
        int value;
        const char* name;
    } shapeCases[] = {{jstRectangle, "jstRectangle"}, {jstBowlUp, "jstBowlUp"}, {jstTorus, "jstTorus"},
                      {jstLBarUpRight, "jstLBarUpRight"}, {jstMatta, "jstMatta"}, {jstflower, "jstflower"}};
    for (const auto& c : shapeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shapes.at(c.value), QLatin1String(c.name));
        // Looking a name up gives back the same enum value, so the list and the lookup agree for
        // each sampled shape.
        EXPECT_EQ(QvShapes::shapeTypeFromName(QLatin1String(c.name)), std::optional<TjvShapeType>(TjvShapeType(c.value)));
    }
    EXPECT_EQ(jstflower, 68);
    const QStringList& fills = QvShapes::fillDirectionNames();
    ASSERT_EQ(fills.size(), 26);
    EXPECT_EQ(fills.first(), QStringLiteral("jgdUp"));
    EXPECT_EQ(fills.at(jgdCircIn), QStringLiteral("jgdCircIn"));
    EXPECT_EQ(fills.at(jgdUright), QStringLiteral("jgdUright"));
    EXPECT_EQ(fills.last(), QStringLiteral("jgdLeftRight"));
    EXPECT_EQ(jgdLeftRight, 25);
    EXPECT_EQ(QvShapes::fillDirectionFromName(QStringLiteral("jgdQuatro")), std::optional<TjvFillDirection>(jgdQuatro));
    // Lookups match the exact spelling: jstFlower with a capital F is not found, and an empty name
    // finds no fill direction; both give an empty optional rather than a default value.
    EXPECT_FALSE(QvShapes::shapeTypeFromName(QStringLiteral("jstFlower")).has_value());
    EXPECT_FALSE(QvShapes::fillDirectionFromName(QString()).has_value());
}
