// Connector lines: a new line's fields, and the geometry that hit-tests lines and their ends.
#include "publishing/diagrams/TLineObject.h"

#include <QtMath>

#include <gtest/gtest.h>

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

TEST(LineObject, Geometry) {
    const QPoint a(10, 10);
    const QPoint b(110, 10);
    const QPoint v1(50, 0);
    const QPoint v2(50, 100);
    const QPoint zero(30, 30);
    const struct {
        const char* name;
        bool got, expected;
    } cases[] = {
        {"4 px below a horizontal segment is on it", IsPointOnLine(QPoint(60, 14), a, b), true},
        {"4 px above a horizontal segment is on it", IsPointOnLine(QPoint(60, 6), a, b), true},
        {"5 px below a horizontal segment is not", IsPointOnLine(QPoint(60, 15), a, b), false},
        {"5 px above a horizontal segment is not", IsPointOnLine(QPoint(60, 5), a, b), false},
        {"4 px beside a vertical segment is on it", IsPointOnLine(QPoint(54, 50), v1, v2), true},
        {"5 px beside a vertical segment is not", IsPointOnLine(QPoint(45, 50), v1, v2), false},
        {"an end point is on its segment", IsPointOnLine(b, a, b), true},
        {"one past the start is not on it, however close", IsPointOnLine(QPoint(9, 10), a, b), false},
        {"one past the end is not on it, however close", IsPointOnLine(QPoint(111, 10), a, b), false},
        {"one past a vertical segment's end is not on it", IsPointOnLine(QPoint(50, 101), v1, v2), false},
        {"the ends given the other way round", IsPointOnLine(QPoint(60, 14), b, a), true},
        {"on a 45 degree segment", IsPointOnLine(QPoint(20, 24), QPoint(0, 0), QPoint(40, 40)), true},
        {"5 px off a 45 degree segment", IsPointOnLine(QPoint(20, 25), QPoint(0, 0), QPoint(40, 40)), false},
        {"a zero-length segment is never hit", IsPointOnLine(zero, zero, zero), false},
        {"the end of a zero-length segment is near", IsPointNear(zero, 4, zero), true},
        {"near: a corner of the tolerance square", IsPointNear(zero, 4, QPoint(34, 26)), true},
        {"near: one past the square's side", IsPointNear(zero, 4, QPoint(35, 30)), false},
        {"near: one past the square's top", IsPointNear(zero, 4, QPoint(30, 25)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(LineObject, SlopeFollowsTheLongerAxis) {
    const struct {
        const char* name;
        QPoint a, b;
        int mode;
        double slope, intercept;
    } cases[] = {{"equal points are degenerate", {7, 7}, {7, 7}, 0, 0, 0},
                 {"a vertical segment uses mode 2", {50, 0}, {50, 100}, 2, 0, 50},
                 {"a 45 degree segment uses mode 1", {0, 0}, {40, 40}, 1, 1, 0},
                 {"a flat segment: y of x", {10, 20}, {30, 30}, 1, 0.5, 15},
                 {"a steep segment: x of y", {10, 20}, {20, 60}, 2, 0.25, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QvLineSlope got = LineSlope(c.a, c.b);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_DOUBLE_EQ(got.slope, c.slope);
        EXPECT_DOUBLE_EQ(got.intercept, c.intercept);
    }
}

TEST(LineObject, AngleFromTheSecondPointToTheFirst) {
    const struct {
        const char* name;
        QPoint p, q;
        double angle;
    } cases[] = {{"equal points", {5, 5}, {5, 5}, M_PI},
                 {"to the right", {9, 5}, {5, 5}, 0},
                 {"to the left", {1, 5}, {5, 5}, M_PI},
                 {"downwards", {5, 9}, {5, 5}, M_PI / 2},
                 {"upwards", {5, 1}, {5, 5}, 3 * M_PI / 2},
                 {"down to the right", {9, 9}, {5, 5}, M_PI / 4},
                 {"up to the left", {1, 1}, {5, 5}, -3 * M_PI / 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(LineAngle(c.p, c.q), c.angle);
    }
}

TEST(LineObject, ArrowBaseOfAHorizontalLine) {
    // A line from (10, 50) to (100, 50): at the end the head points right, at the start left;
    // 10 cos 30 degrees rounds to 9, 10 sin 30 degrees is 5.
    const QPoint s(10, 50);
    const QPoint e(100, 50);
    const auto end = QvLines::arrowHeadBase(e, 10, LineAngle(e, s));
    EXPECT_EQ(end.first, QPoint(91, 45));
    EXPECT_EQ(end.second, QPoint(91, 55));
    const auto start = QvLines::arrowHeadBase(s, 10, LineAngle(s, e));
    EXPECT_EQ(start.first, QPoint(19, 55));
    EXPECT_EQ(start.second, QPoint(19, 45));
}
