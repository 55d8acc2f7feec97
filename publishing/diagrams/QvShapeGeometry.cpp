/*
 * Turns a shape type and a control size into drawing data. QvPaintFrame::forShape computes the box
 * and its integer fractions once per paint. ShapeParts then tries five tables in turn, each
 * returning nothing for shapes it does not know, until one answers. The first two tables give
 * ellipses, rectangles, rounded rectangles and pies; the other three give vertex lists, wrapped as
 * a single polygon part. gradientStepColor blends two colours channel by channel for gradient
 * fills.
 */
#include "publishing/diagrams/QvShapeGeometry.h"

#include <QtMath>

#include <algorithm>

QvPaintFrame QvPaintFrame::forShape(int width, int height, int penWidth, TjvShapeType shape) {
    QvPaintFrame f;
    // The pen straddles the outline, so the box starts half a pen in. Example: a 100 x 60 control
    // with pen 3 gives L = T = 1, W = 98, H = 58.
    f.L = f.T = penWidth / 2;
    f.W = width - penWidth + 1;
    f.H = height - penWidth + 1;
    // With pen 0, a 100 x 60 control first gets W = 101 and H = 61, then 100 and 60 here.
    if (penWidth == 0) {
        --f.W;
        --f.H;
    }
    f.s = std::min(f.W, f.H);
    // Square figures are centred along the longer side. With W = 98 and H = 58 (s = 58), L moves
    // right by 20 to 21, and W becomes 58.
    if (shape == jstSquare || shape == jstRoundSquare || shape == jstCircle) {
        f.L += (f.W - f.s) / 2;
        f.T += (f.H - f.s) / 2;
        f.W = f.H = f.s;
    }
    // Rt and Bt are the last pixel inside, one less than L + W. Continuing the example, Rt = 21 +
    // 58 - 1 = 78. The polygon and holed tables use them, while roundParts uses the exclusive L +
    // W.
    f.Rt = f.L + f.W - 1;
    f.Bt = f.T + f.H - 1;
    // Fractions truncate, so for W = 58, w3 = 19, w4 = 14 and w16 = 3. A figure's proportions
    // therefore drift slightly at small sizes.
    f.w2 = f.W / 2, f.w3 = f.W / 3, f.w4 = f.W / 4, f.w8 = f.W / 8, f.w16 = f.W / 16;
    f.h2 = f.H / 2, f.h3 = f.H / 3, f.h4 = f.H / 4, f.h8 = f.H / 8, f.h16 = f.H / 16;
    return f;
}

namespace {

using P = QPoint;

// Only the rounded rectangle sets corner; every other helper leaves it empty.
QvShapePart polygon(QList<QPoint> points) { return {QvShapePart::Polygon, std::move(points), {}, false}; }

QvShapePart box(QvShapePart::Kind kind, P a, P b, bool hole = false) { return {kind, {a, b}, {}, hole}; }

QvShapePart ellipse(P a, P b, bool hole = false) { return box(QvShapePart::Ellipse, a, b, hole); }

QvShapePart rectangle(P a, P b, bool hole = false) { return box(QvShapePart::Rectangle, a, b, hole); }

// A pie's box is always the whole frame with an exclusive corner; from and to only give directions
// from its centre.
QvShapePart pie(const QvPaintFrame& f, P from, P to) {
    return {QvShapePart::Pie, {P(f.L, f.T), P(f.L + f.W, f.T + f.H), from, to}, {}, false};
}

// The figures whose parts are whole-box shapes, rounded corners and pies.
QList<QvShapePart> roundParts(TjvShapeType shape, const QvPaintFrame& f) {
    const int L = f.L, T = f.T, W = f.W, H = f.H, w2 = f.w2, h2 = f.h2;
    switch (shape) {
    case jstRectangle: case jstSquare: return {rectangle(P(L, T), P(L + W, T + H))};
    case jstRoundRect: case jstRoundSquare:
        // The corner ellipse is a quarter of the smaller side both ways, so a box with s = 60 gets
        // 15 x 15 corners.
        return {{QvShapePart::RoundRect, {P(L, T), P(L + W, T + H)}, QSize(f.s / 4, f.s / 4), false}};
    case jstEllipse: case jstCircle: return {ellipse(P(L, T), P(L + W, T + H))};
    // Counter-clockwise from the top centre to the bottom centre sweeps the left half. The other
    // bowls swap or turn the two points to keep the right, lower or upper half.
    case jstBowlLeft: return {pie(f, P(L + w2, T), P(L + w2, T + H))};
    case jstBowlRight: return {pie(f, P(L + w2, T + H), P(L + w2, T))};
    case jstBowlDown: return {pie(f, P(L, T + h2), P(L + W, T + h2))};
    case jstBowlUp: return {pie(f, P(L + W, T + h2), P(L, T + h2))};
    default: return {};
    }
}

// The figures made of ellipses and rectangles inside the box, some with holes.
QList<QvShapePart> holedParts(TjvShapeType shape, const QvPaintFrame& f) {
    // These figures take the inclusive Rt and Bt as their exclusive second corner. Their outer
    // parts therefore end one pixel short of the whole-box shapes in roundParts.
    const int L = f.L, T = f.T, Rt = f.Rt, Bt = f.Bt;
    const int w2 = f.w2, w3 = f.w3, w4 = f.w4, w8 = f.w8, h2 = f.h2, h3 = f.h3, h4 = f.h4, h8 = f.h8;
    switch (shape) {
    case jstCloudLeft: return {ellipse(P(L, T), P(Rt - w4, Bt - h4)), ellipse(P(L + w4, T + h4), P(Rt, Bt))};
    case jstCloudRight: return {ellipse(P(L + w4, T), P(Rt, Bt - h4)), ellipse(P(L, T + h4), P(Rt - w4, Bt))};
    case jstDoubleOval: return {ellipse(P(L, T), P(L + w2, Bt)), ellipse(P(L + w2, T), P(Rt, Bt))};
    case jstDoubleOvalV: return {ellipse(P(L, T), P(Rt, T + h2)), ellipse(P(L, T + h2), P(Rt, Bt))};
    // The hole flag only changes gradient fills; otherwise the inner part simply covers the outer
    // one in drawing order.
    case jstTorus: return {ellipse(P(L, T), P(Rt, Bt)), ellipse(P(L + w4, T + h4), P(Rt - w4, Bt - h4), true)};
    case jstFrame:
        return {rectangle(P(L, T), P(Rt, Bt)), rectangle(P(L + w4, T + h4), P(Rt - w4, Bt - h4), true)};
    case jstFrameNarrow:
        return {rectangle(P(L, T), P(Rt, Bt)), rectangle(P(L + w8, T + h8), P(Rt - w8, Bt - h8), true)};
    case jst2HoleHoriz:
        return {ellipse(P(L, T), P(Rt, Bt)), ellipse(P(L + w8, T + h4), P(L + w2 - w8, Bt - h4), true),
                ellipse(P(L + w2 + w8, T + h4), P(Rt - w8, Bt - h4), true)};
    case jst2HoleVert:
        return {ellipse(P(L, T), P(Rt, Bt)), ellipse(P(L + w4, T + h8), P(Rt - w4, T + h2 - h8), true),
                ellipse(P(L + w4, T + h2 + h8), P(Rt - w4, Bt - h8), true)};
    // An ellipse with a rectangle drawn over half of it: this case covers the lower half, so only
    // the upper half stays round.
    case jstPistacheTop: return {ellipse(P(L, T), P(Rt, Bt)), rectangle(P(L, T + h2), P(Rt, Bt))};
    case jstPistacheBottom: return {ellipse(P(L, T), P(Rt, Bt)), rectangle(P(L, T), P(Rt, T + h2))};
    case jstPistacheLeft: return {ellipse(P(L, T), P(Rt, Bt)), rectangle(P(L + w2, T), P(Rt, Bt))};
    case jstPistacheRight: return {ellipse(P(L, T), P(Rt, Bt)), rectangle(P(L, T), P(L + w2, Bt))};
    case jst1Hole: return {rectangle(P(L, T), P(Rt, Bt)), ellipse(P(L + w4, T + h4), P(Rt - w4, Bt - h4), true)};
    case jst1HoleBig:
        return {rectangle(P(L, T), P(Rt, Bt)), ellipse(P(L + w8, T + h8), P(Rt - w8, Bt - h8), true)};
    // Four overlapping lobes, left, top, right and bottom. Each spans half the box one way and the
    // middle third the other.
    case jstflower:
        return {ellipse(P(L, T + h3), P(L + w2, Bt - h3)), ellipse(P(L + w3, T), P(Rt - w3, T + h2)),
                ellipse(P(L + w2, T + h3), P(Rt, Bt - h3)), ellipse(P(L + w3, T + h2), P(Rt - w3, Bt))};
    default: return {};
    }
}

// The vertices of the polygons of the triangles, arrows, bars and chairs.
QList<QPoint> barPoints(TjvShapeType shape, const QvPaintFrame& f) {
    const int L = f.L, T = f.T, Rt = f.Rt, Bt = f.Bt;
    const int w2 = f.w2, w3 = f.w3, w4 = f.w4, w16 = f.w16, h2 = f.h2, h3 = f.h3, h4 = f.h4, h16 = f.h16;
    switch (shape) {
    // The vertices cross: the two diagonals with the right and left sides form two triangles that
    // meet at the centre.
    case jstValve: return {P(L, T), P(Rt, Bt), P(Rt, T), P(L, Bt)};
    case jstValveUp: return {P(L, T), P(Rt, T), P(L, Bt), P(Rt, Bt)};
    case jstHouse: return {P(L + w2, T), P(Rt, T + h2), P(Rt, Bt), P(L, Bt), P(L, T + h2)};
    case jstTriangleRight: return {P(L, T), P(Rt, T + h2), P(L, Bt)};
    case jstTriangleUp: return {P(L + w2, T), P(Rt, Bt), P(L, Bt)};
    case jstTriangleLeft: return {P(Rt, T), P(Rt, Bt), P(L, T + h2)};
    case jstTriangleDown: return {P(L, T), P(Rt, T), P(L + w2, Bt)};
    // The shaft runs h16 above and below the centre line, and the head takes the last quarter of
    // the width. For H = 64 the shaft runs from T + 28 to T + 36.
    case jstArrowRight:
        return {P(L, T + h2 - h16), P(Rt - w4, T + h2 - h16), P(Rt - w4, T), P(Rt, T + h2), P(Rt - w4, Bt),
                P(Rt - w4, T + h2 + h16), P(L, T + h2 + h16)};
    case jstArrowLeft:
        return {P(Rt, T + h2 - h16), P(L + w4, T + h2 - h16), P(L + w4, T), P(L, T + h2), P(L + w4, Bt),
                P(L + w4, T + h2 + h16), P(Rt, T + h2 + h16)};
    case jstArrowUp:
        return {P(L + w2 - w16, Bt), P(L + w2 - w16, T + h4), P(L, T + h4), P(L + w2, T), P(Rt, T + h4),
                P(L + w2 + w16, T + h4), P(L + w2 + w16, Bt)};
    case jstArrowDown:
        return {P(L + w2 - w16, T), P(L + w2 - w16, Bt - h4), P(L, Bt - h4), P(L + w2, Bt), P(Rt, Bt - h4),
                P(L + w2 + w16, Bt - h4), P(L + w2 + w16, T)};
    case jstDiamond: return {P(L + w2, T), P(Rt, T + h2), P(L + w2, Bt), P(L, T + h2)};
    case jstOctagon:
        return {P(L + w3, T), P(Rt - w3, T), P(Rt, T + h3), P(Rt, Bt - h3), P(Rt - w3, Bt), P(L + w3, Bt),
                P(L, Bt - h3), P(L, T + h3)};
    // Points at the top and bottom centres, with the side edges between a quarter down and a
    // quarter up. jstHexagonFlat turns it, with flat top and bottom edges a quarter in from each
    // side.
    case jstHexagon: return {P(L + w2, T), P(Rt, T + h4), P(Rt, Bt - h4), P(L + w2, Bt), P(L, Bt - h4), P(L, T + h4)};
    case jstHexagonFlat: return {P(L + w4, T), P(Rt - w4, T), P(Rt, T + h2), P(Rt - w4, Bt), P(L + w4, Bt), P(L, T + h2)};
    // The outer outline comes first, then the notch. The opening faces up, and the walls and base
    // are each a quarter thick.
    case jstUBarUp:
        return {P(L, T), P(L, Bt), P(Rt, Bt), P(Rt, T), P(Rt - w4, T), P(Rt - w4, Bt - h4), P(L + w4, Bt - h4),
                P(L + w4, T)};
    case jstUBarDown:
        return {P(L, T), P(L, Bt), P(L + w4, Bt), P(L + w4, T + h4), P(Rt - w4, T + h4), P(Rt - w4, Bt), P(Rt, Bt),
                P(Rt, T)};
    case jstUBarLeft:
        return {P(L, T), P(Rt, T), P(Rt, Bt), P(L, Bt), P(L, Bt - h4), P(Rt - w4, Bt - h4), P(Rt - w4, T + h4),
                P(L, T + h4)};
    case jstUBarRight:
        return {P(L, T), P(L, Bt), P(Rt, Bt), P(Rt, Bt - h4), P(L + w4, Bt - h4), P(L + w4, T + h4), P(Rt, T + h4),
                P(Rt, T)};
    // The back is the right quarter, full height. The seat runs from mid-height to Bt - h4, with a
    // gap under it between L + w4 and Rt - w4.
    case jstChairLeft:
        return {P(Rt, T), P(Rt - w4, T), P(Rt - w4, T + h2), P(L, T + h2), P(L, Bt), P(L + w4, Bt),
                P(L + w4, Bt - h4), P(Rt - w4, Bt - h4), P(Rt - w4, Bt), P(Rt, Bt)};
    case jstChairRight:
        return {P(L, T), P(L + w4, T), P(L + w4, T + h2), P(Rt, T + h2), P(Rt, Bt), P(Rt - w4, Bt),
                P(Rt - w4, Bt - h4), P(L + w4, Bt - h4), P(L + w4, Bt), P(L, Bt)};
    default: return {};
    }
}

// The vertices of the polygons of the I, H and L bars, the star, the waggle and the letters.
QList<QPoint> letterPoints(TjvShapeType shape, const QvPaintFrame& f) {
    const int L = f.L, T = f.T, Rt = f.Rt, Bt = f.Bt;
    const int w2 = f.w2, w3 = f.w3, w4 = f.w4, w8 = f.w8, h2 = f.h2, h3 = f.h3, h4 = f.h4, h8 = f.h8;
    switch (shape) {
    // Top and bottom flanges h4 tall, joined by a stem between L + w4 and Rt - w4.
    case jstIBar:
        return {P(L, T), P(Rt, T), P(Rt, T + h4), P(Rt - w4, T + h4), P(Rt - w4, Bt - h4), P(Rt, Bt - h4), P(Rt, Bt),
                P(L, Bt), P(L, Bt - h4), P(L + w4, Bt - h4), P(L + w4, T + h4), P(L, T + h4)};
    case jstHBar:
        return {P(L, T), P(L + w4, T), P(L + w4, T + h4), P(Rt - w4, T + h4), P(Rt - w4, T), P(Rt, T), P(Rt, Bt),
                P(Rt - w4, Bt), P(Rt - w4, Bt - h4), P(L + w4, Bt - h4), P(L + w4, Bt), P(L, Bt)};
    // Eight vertices alternate between the corners and inner points a quarter in, so the edges
    // pinch toward the middle of each side.
    case jst4Point:
        return {P(L, T), P(L + w2, T + h4), P(Rt, T), P(Rt - w4, T + h2), P(Rt, Bt), P(L + w2, Bt - h4), P(L, Bt),
                P(L + w4, T + h2)};
    // Sixteen vertices alternate between edge points and indents an eighth in, giving two dips on
    // each side.
    case jstWaggle:
        return {P(L, T), P(L + w4, T + h8), P(L + w2, T), P(Rt - w4, T + h8), P(Rt, T), P(Rt - w8, T + h4),
                P(Rt, T + h2), P(Rt - w8, Bt - h4), P(Rt, Bt), P(Rt - w4, Bt - h8), P(L + w2, Bt),
                P(L + w4, Bt - h8), P(L, Bt), P(L + w8, Bt - h4), P(L, T + h2), P(L + w8, T + h4)};
    case jstLBarUpLeft: return {P(L, T), P(Rt, T), P(Rt, T + h4), P(L + w4, T + h4), P(L + w4, Bt), P(L, Bt)};
    // The upright of the L bars to the right is h4 wide, not w4: so the figure has always been.
    case jstLBarUpRight: return {P(L, T), P(Rt, T), P(Rt, Bt), P(Rt - h4, Bt), P(Rt - h4, T + h4), P(L, T + h4)};
    case jstLBarLeft: return {P(L, T), P(L, Bt), P(Rt, Bt), P(Rt, Bt - h4), P(L + w4, Bt - h4), P(L + w4, T)};
    case jstLBarRight: return {P(Rt, T), P(Rt, Bt), P(L, Bt), P(L, Bt - h4), P(Rt - h4, Bt - h4), P(Rt - h4, T)};
    case jstMoret:
        return {P(L, T), P(L, T + h4), P(L + w8, T + h4), P(L + w8, Bt - h4), P(L, Bt - h4), P(L, Bt), P(L + w4, Bt),
                P(L + w4, Bt - h8), P(Rt - w4, Bt - h8), P(Rt - w4, Bt), P(Rt, Bt), P(Rt, Bt - h4),
                P(Rt - w8, Bt - h4), P(Rt - w8, T + h4), P(Rt, T + h4), P(Rt, T), P(Rt - w4, T),
                P(Rt - w4, T + h8), P(L + w4, T + h8), P(L + w4, T)};
    case jstZ:
        return {P(L, T), P(L, T + h4), P(Rt - w3, T + h4), P(L, Bt - h4), P(L, Bt), P(Rt, Bt), P(Rt, Bt - h4),
                P(L + w3, Bt - h4), P(Rt, T + h4), P(Rt, T)};
    // The diagonal joins the inner edges a third from the top and a third from the bottom.
    case jstN:
        return {P(L, T), P(L, Bt), P(L + w4, Bt), P(L + w4, T + h3), P(Rt - w4, Bt), P(Rt, Bt), P(Rt, T),
                P(Rt - w4, T), P(Rt - w4, Bt - h3), P(L + w4, T)};
    // All four arms meet at the centre point, which appears four times, so the outline touches
    // itself there.
    case jstMatta:
        return {P(L, T), P(L, T + h4), P(L + w2, T + h2), P(L, Bt - h4), P(L, Bt), P(L + w4, Bt), P(L + w2, T + h2),
                P(Rt - w4, Bt), P(Rt, Bt), P(Rt, Bt - h4), P(L + w2, T + h2), P(Rt, T + h4), P(Rt, T),
                P(Rt - w4, T), P(L + w2, T + h2), P(L + w4, T)};
    default: return {};
    }
}

// The vertices of the cubes, roofs and the pyramid: one outline crossing itself to show the faces.
QList<QPoint> solidPoints(TjvShapeType shape, const QvPaintFrame& f) {
    // One path walks several faces. In jstCubeUpRight, the front square, the side face and the top
    // face are each traced from the corner (Rt - w3, T + h3), so that vertex appears three times.
    const int L = f.L, T = f.T, Rt = f.Rt, Bt = f.Bt, w2 = f.w2, w3 = f.w3, h3 = f.h3;
    switch (shape) {
    case jstCubeUpRight:
        return {P(Rt - w3, T + h3), P(L, T + h3), P(L, Bt), P(Rt - w3, Bt), P(Rt - w3, T + h3), P(Rt, T),
                P(Rt, Bt - h3), P(Rt - w3, Bt), P(Rt - w3, T + h3), P(L, T + h3), P(L + w3, T), P(Rt, T)};
    case jstCubeUpLeft:
        return {P(L + w3, T + h3), P(Rt, T + h3), P(Rt, Bt), P(L + w3, Bt), P(L + w3, T + h3), P(L, T),
                P(L, Bt - h3), P(L + w3, Bt), P(L + w3, T + h3), P(Rt, T + h3), P(Rt - w3, T), P(L, T)};
    case jstCubeDownRight:
        return {P(Rt - w3, Bt - h3), P(L, Bt - h3), P(L, T), P(Rt - w3, T), P(Rt - w3, Bt - h3), P(Rt - w3, T),
                P(Rt, T + h3), P(Rt, Bt), P(Rt - w3, Bt - h3), P(L, Bt - h3), P(L + w3, Bt), P(Rt, Bt)};
    case jstCubeDownLeft:
        return {P(L + w3, Bt - h3), P(Rt, Bt - h3), P(Rt, T), P(L + w3, T), P(L + w3, Bt - h3), P(L + w3, T),
                P(L, T + h3), P(L, Bt), P(L + w3, Bt - h3), P(Rt, Bt - h3), P(Rt - w3, Bt), P(L, Bt)};
    // This is the jstCubeUpRight walk with a front face only h3 tall at the bottom and a top face
    // rising to Bt - 2 * h3.
    case jstCubeHalf:
        return {P(Rt - w3, Bt - h3), P(L, Bt - h3), P(L, Bt), P(Rt - w3, Bt), P(Rt - w3, Bt - h3),
                P(Rt, Bt - 2 * h3), P(Rt, Bt - h3), P(Rt - w3, Bt), P(Rt - w3, Bt - h3), P(L, Bt - h3),
                P(L + w3, Bt - 2 * h3), P(Rt, Bt - 2 * h3)};
    case jstRoofRight:
        return {P(Rt - w3, Bt), P(Rt - w3, T + h3), P(L, Bt), P(Rt - w3, Bt), P(Rt, Bt - h3), P(Rt, T),
                P(Rt - w3, T + h3)};
    case jstRoofLeft:
        return {P(L, T + h3), P(L, Bt), P(Rt - w3, Bt), P(L, T + h3), P(L + w3, T), P(Rt, Bt - h3), P(Rt - w3, Bt)};
    case jstRoofFront:
        return {P(Rt - w3, Bt), P(Rt, T), P(L + w3, T), P(L, Bt), P(Rt - w3, Bt), P(Rt, Bt - h3), P(Rt, T)};
    case jstRoofBack:
        return {P(Rt - w3, Bt), P(Rt - w3, T), P(L, T), P(L, Bt), P(Rt - w3, Bt), P(Rt, Bt - h3), P(Rt - w3, T)};
    case jstPyramid: return {P(Rt - w3, Bt), P(L + w2, T), P(L, Bt), P(Rt - w3, Bt), P(Rt, Bt - h3), P(L + w2, T)};
    default: return {};
    }
}

}  // namespace

// The first table with an answer wins. A shape none of the five knows still yields one part: a
// polygon with no points, not an empty list.
QList<QvShapePart> ShapeParts(TjvShapeType shape, const QvPaintFrame& frame) {
    QList<QvShapePart> parts = roundParts(shape, frame);
    if (parts.isEmpty())
        parts = holedParts(shape, frame);
    if (!parts.isEmpty())
        return parts;
    QList<QPoint> points = barPoints(shape, frame);
    if (points.isEmpty())
        points = letterPoints(shape, frame);
    if (points.isEmpty())
        points = solidPoints(shape, frame);
    return {polygon(points)};
}

namespace QvShapes {

// Channels sit at bits 0, 8 and 16, and the top byte of both inputs is dropped. Example: from
// 0x0000FF to 0xFF0000 at i = 128 of 255, red is 255 - 128 = 127 and blue is 128, giving 0x80007F.
quint32 gradientStepColor(quint32 c1, quint32 c2, int i, int divisor) {
    quint32 colour = 0;
    for (int shift : {0, 8, 16}) {
        const int a = int((c1 >> shift) & 0xFF);
        const int b = int((c2 >> shift) & 0xFF);
        // A divisor of 0 gives c1 without its top byte for every i. The clamp stops an i outside
        // 0..divisor from carrying into the next channel.
        const int step = divisor == 0 ? 0 : qRound(double(i) * (b - a) / divisor);
        colour |= quint32(std::clamp(a + step, 0, 255)) << shift;
    }
    return colour;
}

}  // namespace QvShapes
