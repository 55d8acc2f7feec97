#pragma once
// A connector line of a diagram and the geometry that hit-tests lines and their ends. Points are
// document coordinates: the canvas window's client point plus its scroll position, so a line stays
// fixed to the diagram while the window scrolls.

#include <QPoint>
#include <QtGlobal>

#include <utility>

struct TLineObject {
    QPoint StartPoint;
    QPoint EndPoint;
    qint32 StartShape = -1;  // index of the attached object in the canvas's components; -1 = free end
    qint32 EndShape = -1;
    quint8 Ends = 0;  // which ends carry their decoration: 0 none, 1 start, 2 end, 3 both
    quint8 PenStyle = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot
    quint32 Color = 0;  // 0x00BBGGRR
    qint32 Width = 0;
    quint8 StartDecoration = 0;  // 0 none, 1 arrow head, 2 dot
    quint8 EndDecoration = 0;
};

// What the line options dialog hands to the canvas for lines drawn afterwards.
struct QvLineDefaults {
    quint8 Ends = 0;
    quint8 StartDecoration = 0;
    quint8 EndDecoration = 0;
    bool operator==(const QvLineDefaults&) const = default;
};

// The line through two points as a function of its longer axis.
struct QvLineSlope {
    int mode = 0;  // 0 degenerate (equal points), 1 y of x, 2 x of y
    double slope = 0;
    double intercept = 0;
};

// Attached lines follow both their objects; a line with a free end keeps its points.
bool IsLineAttached(const TLineObject& line);
// The point lies in the square of half-side tolerance around centre, borders included.
bool IsPointNear(QPoint centre, int tolerance, QPoint point);
QvLineSlope LineSlope(QPoint a, QPoint b);
// Within 4 pixels of the segment along its shorter axis, and between its ends along the longer
// one; a zero-length segment is never hit.
bool IsPointOnLine(QPoint point, QPoint a, QPoint b);
// Direction in radians of the vector from q to p, y growing downwards; pi for equal points.
double LineAngle(QPoint p, QPoint q);

namespace QvLines {

// The two base points of an arrow head with its tip at tip, flanks of length at 30 degrees either
// side of the direction angle.
std::pair<QPoint, QPoint> arrowHeadBase(QPoint tip, int length, double angle);

}  // namespace QvLines
