#pragma once
// The outline of each figure of the diagram shape control, as data: the drawing box a shape
// computes before it paints, and the parts (polygons, ellipses, rectangles, rounded rectangles,
// pies) that make up its figure in that box.

#include "publishing/diagrams/TjvShapeType.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

// The drawing box of one paint of one shape; made afresh for every paint.
struct QvPaintFrame {
    int L = 0, T = 0;  // left and top of the box
    int W = 0, H = 0;  // its width and height
    int s = 0;  // the smaller of W and H
    int Rt = 0, Bt = 0;  // its right and bottom pixels
    int w2 = 0, w3 = 0, w4 = 0, w8 = 0, w16 = 0;  // W div 2, 3, 4, 8, 16
    int h2 = 0, h3 = 0, h4 = 0, h8 = 0, h16 = 0;  // H div 2, 3, 4, 8, 16

    // The box inside a control of width x height outlined with a pen of penWidth: the pen's
    // half-width in from the top left, the pen's width less (one less again for a pen width of 0).
    // Squares, round squares and circles take the centred square of side s.
    static QvPaintFrame forShape(int width, int height, int penWidth, TjvShapeType shape);
};

// One part of a figure. Rectangles, ellipses and rounded rectangles are given by two corners
// (points[0], points[1]), the second exclusive: the part covers points[0].x() .. points[1].x() - 1.
// A pie has its ellipse's box in points[0] and points[1] and runs counter-clockwise from the
// direction of points[2] to that of points[3], closed through the centre. A polygon's points are
// its vertices in order, closed back to the first.
struct QvShapePart {
    enum Kind { Polygon, Ellipse, Rectangle, RoundRect, Pie };
    Kind kind = Polygon;
    QList<QPoint> points;
    QSize corner;  // width and height of a rounded rectangle's corner ellipse
    bool hole = false;  // cut out of the figure's area when the figure is filled with a gradient

    bool operator==(const QvShapePart&) const = default;
};

// The parts of the figure in drawing order; later parts cover earlier ones.
QList<QvShapePart> ShapeParts(TjvShapeType shape, const QvPaintFrame& frame);

namespace QvShapes {

// Step i of a gradient from c1 to c2 in divisor steps: each of red, green and blue is c1's plus
// round(i * (c2's - c1's) / divisor). Colours are 0x00BBGGRR; step 0 is c1, step divisor c2.
quint32 gradientStepColor(quint32 c1, quint32 c2, int i, int divisor = 255);

}  // namespace QvShapes
