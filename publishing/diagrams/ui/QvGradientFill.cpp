#include "publishing/diagrams/ui/QvGradientFill.h"

#include "publishing/diagrams/QvShapeGeometry.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

namespace QvGradientFill {

namespace {

constexpr int kSteps = 256;

// The pattern's geometry in client units; colours come from the steps.
struct Pattern {
    QPainter& painter;
    int Wc, Hc;
    quint32 c1, c2;

    QColor step(int i, int divisor = 255) const {
        return QvDiagramPaint::color(QvShapes::gradientStepColor(c1, c2, i, divisor));
    }
    // A band from (x1, y1) up to (x2, y2) exclusive, painted whole.
    void band(int i, int x1, int y1, int x2, int y2) const {
        if (x2 > x1 && y2 > y1)
            painter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), step(i));
    }
    // A rectangle or ellipse in the box (x1, y1)-(x2, y2) painted without an outline: it covers up
    // to x2 - 2 and y2 - 2.
    void figure(int i, int x1, int y1, int x2, int y2, bool ellipse) const {
        painter.setBrush(step(i));
        const QRectF box = QvDiagramPaint::outline(QPoint(x1, y1), QPoint(x2, y2));
        ellipse ? painter.drawEllipse(box) : painter.drawRect(box);
    }
};

int truncated(double v) { return int(v); }

void horizontalBands(const Pattern& p) {
    for (int i = 0; i < kSteps; ++i)
        p.band(i, 0, qRound(double(i) * p.Hc / kSteps), p.Wc, qRound(double(i + 1) * p.Hc / kSteps));
}

void verticalBands(const Pattern& p) {
    for (int i = 0; i < kSteps; ++i)
        p.band(i, qRound(double(i) * p.Wc / kSteps), 0, qRound(double(i + 1) * p.Wc / kSteps), p.Hc);
}

// Nested figures from the border inwards; the + 2 makes the first, outline-less one cover the area.
void nested(const Pattern& p, bool ellipses) {
    for (int i = 0; i < kSteps; ++i) {
        const double dx = (i + 1) * p.Wc / 510.0;
        const double dy = (i + 1) * p.Hc / 510.0;
        p.figure(i, truncated(dx), truncated(dy), truncated(p.Wc + 2 - dx), truncated(p.Hc + 2 - dy), ellipses);
    }
}

// One-pixel columns (or rows) from both edges to the middle.
void towardsCentre(const Pattern& p, bool columns) {
    const int extent = columns ? p.Wc : p.Hc;
    const int half = extent / 2;
    for (int k = 0; k <= half; ++k) {
        const QColor colour = p.step(k, half);
        for (int at : {k, extent - 1 - k})
            columns ? p.painter.fillRect(at, 0, 1, p.Hc, colour) : p.painter.fillRect(0, at, p.Wc, 1, colour);
    }
}

// Strips across the diagonal from the corner that mirrorX and mirrorY name: (0, 0) unmirrored.
void diagonal(const Pattern& p, bool mirrorX, bool mirrorY) {
    const double d = (p.Wc + p.Hc) / 255.0;
    const auto at = [&](int x, int y) { return QPointF(mirrorX ? p.Wc - x : x, mirrorY ? p.Hc - y : y); };
    p.painter.save();
    p.painter.setClipRect(QRect(0, 0, p.Wc, p.Hc), Qt::IntersectClip);
    for (int i = 0; i < 255; ++i) {
        const int inner = truncated(i * d);
        const int outer = truncated((i + 1) * d);
        p.painter.setBrush(p.step(i));
        p.painter.drawPolygon(QPolygonF({at(inner, 0), at(outer, 0), at(0, outer), at(0, inner)}));
    }
    p.painter.restore();
}

// U-shaped bands: nested rectangles that all reach the open edge.
void uBands(const Pattern& p, TjvFillDirection pattern) {
    for (int i = 0; i < kSteps; ++i) {
        const int deepX = truncated(i * p.Wc / 255.0), sideX = truncated(i * p.Wc / 510.0);
        const int deepY = truncated(i * p.Hc / 255.0), sideY = truncated(i * p.Hc / 510.0);
        switch (pattern) {
        case jgdUright: p.band(i, deepX, sideY, p.Wc, p.Hc - sideY); break;
        case jgdULeft: p.band(i, 0, sideY, p.Wc - deepX, p.Hc - sideY); break;
        case jgdUUp: p.band(i, sideX, 0, p.Wc - sideX, p.Hc - deepY); break;
        default: p.band(i, sideX, deepY, p.Wc - sideX, p.Hc); break;
        }
    }
}

// Nested figures shrinking to the centre: rounded rectangles (the first square-cornered) or ellipses.
void roundedOrRound(const Pattern& p, bool (*rounded)(int step)) {
    for (int i = 0; i < kSteps; ++i) {
        const int dx = truncated(i * p.Wc / 510.0), dy = truncated(i * p.Hc / 510.0);
        p.painter.setBrush(p.step(i));
        const QRectF r = QvDiagramPaint::area(QPoint(dx, dy), QPoint(p.Wc - dx, p.Hc - dy));
        if (!rounded(i))
            p.painter.drawEllipse(r);
        else if (i == 0)
            p.painter.drawRect(r);
        else
            p.painter.drawRoundedRect(r, r.width() / 8, r.height() / 8);
    }
}

// Nested rectangles in each cell of the area split in halves across (and down, for four cells),
// shrinking to the cells' centres.
void cells(const Pattern& p, bool fourCells, double divX, double divY) {
    const QList<int> xs{0, p.Wc / 2, p.Wc};
    const QList<int> ys = fourCells ? QList<int>{0, p.Hc / 2, p.Hc} : QList<int>{0, p.Hc};
    for (int col = 0; col + 1 < xs.size(); ++col)
        for (int row = 0; row + 1 < ys.size(); ++row)
            for (int i = 0; i < kSteps; ++i) {
                const int dx = truncated(i * p.Wc / divX), dy = truncated(i * p.Hc / divY);
                p.band(i, xs[col] + dx, ys[row] + dy, xs[col + 1] - dx, ys[row + 1] - dy);
            }
}

// L-shaped bands along the bottom and one side, converging on the opposite top corner.
void lBands(const Pattern& p, bool towardsRight) {
    for (int i = 0; i < kSteps; ++i) {
        const int dx = truncated(i * p.Wc / 255.0), dy = truncated(i * p.Hc / 255.0);
        towardsRight ? p.band(i, dx, 0, p.Wc, p.Hc - dy) : p.band(i, 0, 0, p.Wc - dx, p.Hc - dy);
    }
}

// Two halves banded in opposite directions: left and right halves top-down and bottom-up, or top
// and bottom halves left-right and right-left.
void halves(const Pattern& p, bool leftAndRight) {
    for (int i = 0; i < kSteps; ++i) {
        if (leftAndRight) {
            const int y1 = truncated(i * p.Hc / 255.0), y2 = truncated((i + 1) * p.Hc / 255.0);
            p.band(i, 0, y1, p.Wc / 2, y2);
            p.band(i, p.Wc / 2, p.Hc - y2, p.Wc, p.Hc - y1);
        } else {
            const int x1 = truncated(i * p.Wc / 255.0), x2 = truncated((i + 1) * p.Wc / 255.0);
            p.band(i, x1, 0, x2, p.Hc / 2);
            p.band(i, p.Wc - x2, p.Hc / 2, p.Wc - x1, p.Hc);
        }
    }
}

// The colours at step 0 and at the last step: the brush colour and the gradient colour, the other
// way round for the patterns that run towards the brush colour.
std::pair<quint32, quint32> stepEnds(TjvFillDirection pattern, quint32 brushColor, quint32 gradientColor) {
    const bool towardsBrush = pattern == jgdDown || pattern == jgdRight || pattern == jgdRectOut || pattern == jgdCircOut;
    return towardsBrush ? std::pair(gradientColor, brushColor) : std::pair(brushColor, gradientColor);
}

}  // namespace

void paint(QPainter& painter, QSize client, TjvFillDirection pattern, quint32 brushColor, quint32 gradientColor) {
    const auto [c1, c2] = stepEnds(pattern, brushColor, gradientColor);
    const Pattern p{painter, client.width(), client.height(), c1, c2};
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    switch (pattern) {
    case jgdUp: case jgdDown: horizontalBands(p); break;
    case jgdLeft: case jgdRight: verticalBands(p); break;
    case jgdRectOut: case jgdRectIn: nested(p, false); break;
    case jgdHorizCenter: towardsCentre(p, true); break;
    case jgdVertCenter: towardsCentre(p, false); break;
    case jgdCircOut: case jgdCircIn: nested(p, true); break;
    case jgdNWSE: diagonal(p, false, false); break;
    case jgdNESW: diagonal(p, true, false); break;
    case jgdSENW: diagonal(p, true, true); break;
    case jgdSWNE: diagonal(p, false, true); break;
    case jgdUright: case jgdULeft: case jgdUUp: case jgdUDown: uBands(p, pattern); break;
    case jgdRCMix: roundedOrRound(p, [](int i) { return i < 63; }); break;
    case jgdRCModulo: roundedOrRound(p, [](int i) { return (i / 10) % 2 == 0; }); break;
    case jgdQuatro: cells(p, true, 1020, 1020); break;
    case jgdDuo: cells(p, false, 1020, 510); break;
    case jgdLNE: lBands(p, true); break;
    case jgdLNW: lBands(p, false); break;
    case jgdUpDown: halves(p, true); break;
    case jgdLeftRight: halves(p, false); break;
    }
}

}  // namespace QvGradientFill
