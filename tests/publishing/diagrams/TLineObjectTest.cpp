// Connector lines: a new line's fields, and the geometry that hit-tests lines and their ends.
#include "publishing/diagrams/TLineObject.h"

#include <QtMath>

#include <gtest/gtest.h>

// A free end is marked by a shape index of -1, so a new line is unattached at both ends.
TEST(LineObject, ANewLineHasFreeEndsAndEveryOtherFieldZero) {
    const TLineObject line;
    EXPECT_EQ(line.StartPoint, QPoint(0, 0));
    EXPECT_EQ(line.EndPoint, QPoint(0, 0));
    EXPECT_EQ(line.StartShape, -1);
    EXPECT_EQ(line.EndShape, -1);
    EXPECT_EQ(line.Ends, 0);
    EXPECT_EQ(line.PenStyle, 0);
    EXPECT_EQ(line.Color, 0u);
    EXPECT_EQ(line.Width, 0);
    EXPECT_EQ(line.StartDecoration, 0);
    EXPECT_EQ(line.EndDecoration, 0);
}

// Index 0 is the first object, so only -1 counts as free; a line is attached just when neither end
// is -1.
TEST(LineObject, IsAttachedOnlyWithBothEndsOnObjects) {
    const struct {
        const char* name;
        qint32 start, end;
        bool attached;
    } cases[] = {{"both free", -1, -1, false},
                 {"start free", -1, 0, false},
                 {"end free", 3, -1, false},
                 {"both on the first object", 0, 0, true},
                 {"on two objects", 2, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineObject line;
        line.StartShape = c.start;
        line.EndShape = c.end;
        EXPECT_EQ(IsLineAttached(line), c.attached);
    }
}

// Every geometry helper in one table of numbers: hits are 1 or 0, points one row per coordinate.
TEST(LineObject, Geometry) {
    // a and b form a horizontal segment from x 10 to 110; points up to 4 px off it count as on it,
    // 5 px do not, and a point one past either end misses even at distance 1.
    const QPoint a(10, 10);
    const QPoint b(110, 10);
    // v1 and v2 form a vertical segment on x 50, which LineSlope reports as mode 2 with x = 50 for
    // every y.
    const QPoint v1(50, 0);
    const QPoint v2(50, 100);
    // zero also centres the IsPointNear rows: a point must lie within 4 px on each axis, so the
    // corner (34, 26) is near but (35, 30) is not.
    const QPoint zero(30, 30);
    // A line from (10, 50) to (100, 50): at its end the head points right, at its start left;
    // 10 cos 30 degrees rounds to 9, 10 sin 30 degrees is 5.
    const QPoint s(10, 50);
    const QPoint e(100, 50);
    // LineAngle(p, q) gives the direction from q to p with y pointing down, e.g. (5, 9) from (5,
    // 5) is pi / 2; straight up is expected as 3 pi / 2 but up-left as -3 pi / 4, and equal points
    // give pi. Here the angle is 0, so the base lies back toward the start at x 100 - 9 = 91, with
    // y 45 then 55.
    const auto endHead = QvLines::arrowHeadBase(e, 10, LineAngle(e, s));
    // From the start the angle is pi, which mirrors the base to x 10 + 9 = 19 and swaps the order
    // of the two y values to 55 then 45.
    const auto startHead = QvLines::arrowHeadBase(s, 10, LineAngle(s, e));
    // On the 45 degree segment the line's y at x 20 is 20, so (20, 24) is 4 off and (20, 25) 5 off
    // along y, though their perpendicular distances are only about 2.8 and 3.5.
    const struct {
        const char* name;
        // Mode 1 gives y from x and mode 2 x from y: (10, 20) to (30, 30) has slope 10 / 20 = 0.5
        // and intercept 20 - 0.5 * 10 = 15, and (10, 20) to (20, 60) has slope 10 / 40 = 0.25 and
        // intercept 10 - 0.25 * 20 = 5; a 45 degree segment takes mode 1.
        double got, expected;
    } cases[] = {
        {"4 px below a horizontal segment is on it", double(IsPointOnLine(QPoint(60, 14), a, b)), 1},
        {"4 px above a horizontal segment is on it", double(IsPointOnLine(QPoint(60, 6), a, b)), 1},
        {"5 px below a horizontal segment is not", double(IsPointOnLine(QPoint(60, 15), a, b)), 0},
        {"5 px above a horizontal segment is not", double(IsPointOnLine(QPoint(60, 5), a, b)), 0},
        {"4 px beside a vertical segment is on it", double(IsPointOnLine(QPoint(54, 50), v1, v2)), 1},
        {"5 px beside a vertical segment is not", double(IsPointOnLine(QPoint(45, 50), v1, v2)), 0},
        {"an end point is on its segment", double(IsPointOnLine(b, a, b)), 1},
        {"one past the start is not on it, however close", double(IsPointOnLine(QPoint(9, 10), a, b)), 0},
        {"one past the end is not on it, however close", double(IsPointOnLine(QPoint(111, 10), a, b)), 0},
        {"one past a vertical segment's end is not on it", double(IsPointOnLine(QPoint(50, 101), v1, v2)), 0},
        {"the ends given the other way round", double(IsPointOnLine(QPoint(60, 14), b, a)), 1},
        {"4 px off a 45 degree segment", double(IsPointOnLine(QPoint(20, 24), QPoint(0, 0), QPoint(40, 40))), 1},
        {"5 px off a 45 degree segment", double(IsPointOnLine(QPoint(20, 25), QPoint(0, 0), QPoint(40, 40))), 0},
        {"a zero-length segment is never hit", double(IsPointOnLine(zero, zero, zero)), 0},
        {"the end of a zero-length segment is near", double(IsPointNear(zero, 4, zero)), 1},
        {"near: a corner of the tolerance square", double(IsPointNear(zero, 4, QPoint(34, 26))), 1},
        {"near: one past the square's side", double(IsPointNear(zero, 4, QPoint(35, 30))), 0},
        {"near: one past the square's top", double(IsPointNear(zero, 4, QPoint(30, 25))), 0},
        {"equal points are degenerate", double(LineSlope(zero, zero).mode), 0},
        {"a vertical segment uses mode 2", double(LineSlope(v1, v2).mode), 2},
        {"a vertical segment: x is 50 everywhere", double(LineSlope(v1, v2).intercept), 50},
        {"a 45 degree segment uses mode 1", double(LineSlope(QPoint(0, 0), QPoint(40, 40)).mode), 1},
        {"a 45 degree segment's slope", double(LineSlope(QPoint(0, 0), QPoint(40, 40)).slope), 1},
        {"a flat segment: y of x", double(LineSlope(QPoint(10, 20), QPoint(30, 30)).mode), 1},
        {"a flat segment's slope", double(LineSlope(QPoint(10, 20), QPoint(30, 30)).slope), 0.5},
        {"a flat segment's intercept", double(LineSlope(QPoint(10, 20), QPoint(30, 30)).intercept), 15},
        {"a steep segment: x of y", double(LineSlope(QPoint(10, 20), QPoint(20, 60)).mode), 2},
        {"a steep segment's slope", double(LineSlope(QPoint(10, 20), QPoint(20, 60)).slope), 0.25},
        {"a steep segment's intercept", double(LineSlope(QPoint(10, 20), QPoint(20, 60)).intercept), 5},
        {"the angle of equal points is pi", double(LineAngle(QPoint(5, 5), QPoint(5, 5))), M_PI},
        {"to the right", double(LineAngle(QPoint(9, 5), QPoint(5, 5))), 0},
        {"to the left", double(LineAngle(QPoint(1, 5), QPoint(5, 5))), M_PI},
        {"downwards", double(LineAngle(QPoint(5, 9), QPoint(5, 5))), M_PI / 2},
        {"upwards", double(LineAngle(QPoint(5, 1), QPoint(5, 5))), 3 * M_PI / 2},
        {"down to the right", double(LineAngle(QPoint(9, 9), QPoint(5, 5))), M_PI / 4},
        {"up to the left", double(LineAngle(QPoint(1, 1), QPoint(5, 5))), -3 * M_PI / 4},
        {"end head: first base x", double(endHead.first.x()), 91},
        {"end head: first base y", double(endHead.first.y()), 45},
        {"end head: second base x", double(endHead.second.x()), 91},
        {"end head: second base y", double(endHead.second.y()), 55},
        {"start head: first base x", double(startHead.first.x()), 19},
        {"start head: first base y", double(startHead.first.y()), 55},
        {"start head: second base x", double(startHead.second.x()), 19},
        {"start head: second base y", double(startHead.second.y()), 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so integer results must
        // match exactly and the angles must equal the M_PI expressions up to rounding.
        EXPECT_DOUBLE_EQ(c.got, c.expected);
    }
}
