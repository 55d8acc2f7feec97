/*
 * Paints a canvas's connector lines with QPainter. PaintLines shifts each line by the scroll
 * offset, draws it with its own pen and adds its end decorations filled black. It then draws the
 * red highlight and yellow and lime end squares of the held line. The helpers set only the brush
 * and pen they need, so PaintLines resets the brush to white when it finishes.
 */
#include "publishing/diagrams/ui/QvLinePaintState.h"

#include "publishing/diagrams/ui/QvDiagramPaint.h"

#include <QPainter>
#include <QPolygon>

namespace {

// The canvas draws arrow heads as filled triangles with 10 pixel flanks.
constexpr int kArrowLength = 10;
// Packed colour values in the layout QvDiagramPaint::color reads, the same layout line colours are
// stored in.
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kYellow = 0x00FFFF;
constexpr quint32 kLime = 0x00FF00;

void drawDecorations(QPainter& target, const TLineObject& line, QPoint s, QPoint e, int tolerance) {
    // Ends selects which ends may be decorated: 1 the start, 2 the end, 3 both. A decoration of 1
    // draws an arrow head and 2 a dot, so Ends 2 with StartDecoration 1 draws nothing at the
    // start.
    const bool atStart = line.Ends == 1 || line.Ends == 3;
    const bool atEnd = line.Ends == 2 || line.Ends == 3;
    if (line.StartDecoration == 1 && atStart)
        DrawArrowHead(target, s, kArrowLength, 0, LineAngle(s, e));
    if (line.EndDecoration == 1 && atEnd)
        DrawArrowHead(target, e, kArrowLength, 0, LineAngle(e, s));
    if (line.StartDecoration == 2 && atStart)
        DrawEndDot(target, s, tolerance);
    if (line.EndDecoration == 2 && atEnd)
        DrawEndDot(target, e, tolerance);
}

// Only the brush is set here; the outline uses whatever pen the caller left on the painter.
void drawSquare(QPainter& target, QPoint centre, int halfSide, quint32 fill) {
    target.setBrush(QvDiagramPaint::color(fill));
    const QPoint corner(halfSide, halfSide);
    target.drawRect(QvDiagramPaint::outline(centre - corner, centre + corner));
}

void drawHighlight(QPainter& target, const QvLinePaintState& window) {
    const TLineObject* line = window.current;
    const bool held = window.editState >= 1 && window.editState <= 3;
    // Nothing is highlighted unless the start, end or body is held, and never for a line attached
    // to objects.
    if (!held || !line || IsLineAttached(*line))
        return;
    const QPoint s = line->StartPoint - window.scroll;
    const QPoint e = line->EndPoint - window.scroll;
    target.setPen(QvDiagramPaint::pen(kRed, 3, 0));
    target.drawLine(s, e);
    target.setPen(QvDiagramPaint::pen(kBlack, 1, 0));
    drawSquare(target, s, window.tolerance, kYellow);
    drawSquare(target, e, window.tolerance, kLime);
    target.setBrush(QvDiagramPaint::color(kWhite));
}

}  // namespace

void DrawArrowHead(QPainter& painter, QPoint tip, int length, int style, double angle) {
    const auto [b1, b2] = QvLines::arrowHeadBase(tip, length, angle);
    if (style == 0) {
        painter.drawPolygon(QPolygon({b1, tip, b2}));
        return;
    }
    painter.drawLine(b1, tip);
    painter.drawLine(b2, tip);
}

void DrawEndDot(QPainter& painter, QPoint centre, int radius) {
    const QPoint corner(radius, radius);
    painter.drawEllipse(QvDiagramPaint::outline(centre - corner, centre + corner));
}

void PaintLines(const QvLinePaintState& window, QPainter& target) {
    // Antialiasing is turned off for the whole pass and left off afterwards.
    target.setRenderHint(QPainter::Antialiasing, false);
    for (const TLineObject* line : window.lines) {
        target.setPen(QvDiagramPaint::pen(line->Color, line->Width, line->PenStyle));
        const QPoint s = line->StartPoint - window.scroll;
        const QPoint e = line->EndPoint - window.scroll;
        target.drawLine(s, e);
        target.setBrush(QvDiagramPaint::color(kBlack));
        drawDecorations(target, *line, s, e, window.tolerance);
    }
    target.setBrush(QvDiagramPaint::color(kWhite));
    // With no lines no highlight is drawn, even when a current line is set.
    if (!window.lines.isEmpty())
        drawHighlight(target, window);
}
