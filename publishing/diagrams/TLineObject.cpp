/*
 * Implements the line geometry: a square hit test for points near a line's ends, a body hit test,
 * the slope form that the body test relies on, and the direction and arrow-head points used to
 * decorate ends. IsPointOnLine calls LineSlope and always measures the distance along the shorter
 * axis, so steep lines are tested as x of y.
 */
#include "publishing/diagrams/TLineObject.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The tolerance of a hit on a line's body; fixed, unlike the canvas's end-point tolerance.
constexpr int kOnLineTolerance = 4;

}  // namespace

bool IsLineAttached(const TLineObject& line) { return line.StartShape >= 0 && line.EndShape >= 0; }

bool IsPointNear(QPoint centre, int tolerance, QPoint point) {
    return std::abs(point.x() - centre.x()) <= tolerance && std::abs(point.y() - centre.y()) <= tolerance;
}

QvLineSlope LineSlope(QPoint a, QPoint b) {
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    if (dx == 0 && dy == 0)
        return {};
    // The longer axis is the variable, so the slope's magnitude stays at most 1; a tie counts as y
    // of x. For a=(0,0), b=(10,3): mode 1, slope 0.3, intercept 0; for b=(2,10): mode 2, slope
    // 0.2, x = 0.2y.
    if (std::abs(dx) >= std::abs(dy)) {
        const double slope = double(dy) / dx;
        return {1, slope, a.y() - a.x() * slope};
    }
    const double slope = double(dx) / dy;
    return {2, slope, a.x() - a.y() * slope};
}

bool IsPointOnLine(QPoint point, QPoint a, QPoint b) {
    const QvLineSlope line = LineSlope(a, b);
    // With the line (0,0)-(10,3), the point (5,2) lies within x 0..10, and its predicted y is
    // qRound(1.5) = 2, which is 0 off, so it is a hit.
    if (line.mode == 1)
        return std::min(a.x(), b.x()) <= point.x() && point.x() <= std::max(a.x(), b.x())
            && std::abs(qRound(point.x() * line.slope + line.intercept) - point.y()) <= kOnLineTolerance;
    if (line.mode == 2)
        return std::min(a.y(), b.y()) <= point.y() && point.y() <= std::max(a.y(), b.y())
            && std::abs(qRound(point.y() * line.slope + line.intercept) - point.x()) <= kOnLineTolerance;
    // Mode 0, from equal points.
    return false;
}

double LineAngle(QPoint p, QPoint q) {
    // Axis-aligned cases return exact constants; equal points take this first branch and give pi.
    if (p.y() == q.y())
        return p.x() > q.x() ? 0 : M_PI;
    if (p.x() == q.x())
        return p.y() > q.y() ? M_PI / 2 : 3 * M_PI / 2;
    return std::atan2(double(p.y() - q.y()), double(p.x() - q.x()));
}

namespace QvLines {

std::pair<QPoint, QPoint> arrowHeadBase(QPoint tip, int length, double angle) {
    // Each base point steps back from the tip by length along the direction turned by plus or
    // minus 30 degrees. For tip (100,50), length 10 and angle 0, the bases are (91,45) and
    // (91,55).
    const auto base = [&](double a) {
        return QPoint(qRound(tip.x() - length * std::cos(a)), qRound(tip.y() - length * std::sin(a)));
    };
    return {base(angle + M_PI / 6), base(angle - M_PI / 6)};
}

}  // namespace QvLines
