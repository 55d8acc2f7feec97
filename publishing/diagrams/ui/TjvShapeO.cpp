/*
 * Paints one diagram shape as a widget. ShapeParts turns the current shape and a paint frame into
 * parts. If a gradient is set, it is painted through a clip of the parts' combined area. Each part
 * is then stroked with the pen and, without a gradient, filled with the brush. Last come the
 * caption or the owner's callback. Every setter goes through an equality check that repaints only
 * on a real change, and paintEvent simply forwards to Paint. The caption is rendered into a white
 * image and keyed onto the painter, so only its non-white pixels land on the shape.
 */
#include "publishing/diagrams/ui/TjvShapeO.h"

#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/QvGradientFill.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A new shape's size.
constexpr int kSide = 65;

// A pie's angle in Qt's degrees for the direction from the ellipse's centre to point: the angle
// on the unit circle that the ellipse's axes stretch onto that direction.
double pieAngle(const QRectF& box, QPoint point) {
    // Dividing each offset by its radius maps the ellipse onto a unit circle. The y offset is
    // negated because screen y grows downward while Qt's angles turn counter-clockwise. Example:
    // for box (0,0,100,50), point (50,0) gives atan2(25/25, 0) = 90 degrees. Radii are clamped to
    // 1 so a flat box never divides by zero.
    const QPointF c = box.center();
    const double rx = std::max(box.width() / 2, 1.0);
    const double ry = std::max(box.height() / 2, 1.0);
    return qRadiansToDegrees(std::atan2(-(point.y() - c.y()) / ry, (point.x() - c.x()) / rx));
}

// Start and span, in sixteenths of a degree, of the counter-clockwise arc of a pie part.
std::pair<int, int> pieArc(const QRectF& box, const QvShapePart& part) {
    // Points 2 and 3 give the arc's start and end directions. The span is pushed into (0, 360], so
    // equal points give a full circle. Example: start 350 and end 10 give span -340 + 360 = 20,
    // returned as (5600, 320) in sixteenths.
    const double start = pieAngle(box, part.points.at(2));
    double span = pieAngle(box, part.points.at(3)) - start;
    while (span <= 0)
        span += 360;
    return {qRound(start * 16), qRound(span * 16)};
}

// The outline path of a part given by two corners, the second exclusive.
QRectF outlineOf(const QvShapePart& part) { return QvDiagramPaint::outline(part.points.at(0), part.points.at(1)); }

// Same two corners as outlineOf, but through QvDiagramPaint::area; partArea builds the clip from
// this while drawPart strokes the outline rectangle.
QRectF areaOf(const QvShapePart& part) { return QvDiagramPaint::area(part.points.at(0), part.points.at(1)); }

// Draws with whatever pen and brush paintFigure set. Polygons use odd-even fill here, while
// partArea uses winding fill.
void drawPart(QPainter& painter, const QvShapePart& part) {
    switch (part.kind) {
    case QvShapePart::Polygon: painter.drawPolygon(QPolygon(part.points), Qt::OddEvenFill); break;
    case QvShapePart::Rectangle: painter.drawRect(outlineOf(part)); break;
    case QvShapePart::Ellipse: painter.drawEllipse(outlineOf(part)); break;
    case QvShapePart::RoundRect:
        // corner holds the corner ellipse's full size and Qt takes radii, so both are halved: a
        // corner of 20x10 gives radii 10 and 5.
        painter.drawRoundedRect(outlineOf(part), part.corner.width() / 2.0, part.corner.height() / 2.0);
        break;
    case QvShapePart::Pie: {
        // The angles are measured on the same rectangle that is drawn, so the pie's edges meet its
        // start and end points.
        const auto [start, span] = pieArc(outlineOf(part), part);
        painter.drawPie(outlineOf(part), start, span);
        break;
    }
    }
}

// The area a part covers, its polygons in winding fill.
QPainterPath partArea(const QvShapePart& part) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (part.kind) {
    // Closing the polygon's subpath makes it a closed area for the union and subtraction in
    // figureArea.
    case QvShapePart::Polygon: path.addPolygon(QPolygonF(QPolygon(part.points))); path.closeSubpath(); break;
    case QvShapePart::Rectangle: path.addRect(areaOf(part)); break;
    case QvShapePart::Ellipse: path.addEllipse(areaOf(part)); break;
    case QvShapePart::RoundRect:
        path.addRoundedRect(areaOf(part), part.corner.width() / 2.0, part.corner.height() / 2.0);
        break;
    case QvShapePart::Pie: {
        const auto [start, span] = pieArc(areaOf(part), part);
        // Starting at the centre, arcTo adds a line out to the arc, and closeSubpath returns to
        // the centre: a wedge. arcTo takes degrees, so the rounded sixteenths are divided back
        // (320 gives 20).
        path.moveTo(areaOf(part).center());
        path.arcTo(areaOf(part), start / 16.0, span / 16.0);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

// The figure's area: the union of its parts with the holes cut out.
QPainterPath figureArea(const QList<QvShapePart>& parts) {
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const QvShapePart& part : parts)
        area = part.hole ? area.subtracted(partArea(part)) : area.united(partArea(part));
    return area;
}

// Copies the pixels of caption that are not white onto painter.
void drawKeyed(QPainter& painter, const QImage& caption) {
    // The conversion gives the image an alpha channel. Only exactly white pixels become
    // transparent; DrawRotatedText turns text antialiasing off, so glyph edges are not blended
    // towards white.
    QImage keyed = caption.convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == white)
                line[x] = qRgba(0, 0, 0, 0);
    }
    // The image is the control's size, so it is drawn at the origin with no scaling.
    painter.drawImage(0, 0, keyed);
}

}  // namespace

TjvShapeO::TjvShapeO(QWidget* parent) : QWidget(parent) {
    resize(kSide, kSide);
    setAutoFillBackground(false);
    // With no system background the parent shows through wherever the figure and caption leave
    // pixels unpainted.
    setAttribute(Qt::WA_NoSystemBackground);
}

template <typename T>
void TjvShapeO::change(T& field, const T& value) {
    // T needs operator==. setProperties compares the whole record, so an identical record causes
    // no repaint.
    if (field == value)
        return;
    field = value;
    update();
}

void TjvShapeO::setProperties(const QvShapeProperties& properties) { change(props_, properties); }
void TjvShapeO::setShape(TjvShapeType shape) { change(props_.Shape, shape); }
void TjvShapeO::setFillDirection(TjvFillDirection direction) { change(props_.FillDirection, direction); }
void TjvShapeO::setGradient(bool gradient) { change(props_.Gradient, gradient); }
void TjvShapeO::setGradientColor(quint32 color) { change(props_.GradientColor, color); }
void TjvShapeO::setCaption(const QString& caption) { change(props_.Caption, caption); }
void TjvShapeO::setCaptionX(qint32 x) { change(props_.CaptionX, x); }
void TjvShapeO::setCaptionY(qint32 y) { change(props_.CaptionY, y); }
void TjvShapeO::setCaptionCentered(bool centered) { change(props_.CaptionCentered, centered); }
void TjvShapeO::setCaptionAngle(qint32 angle) { change(props_.CaptionAngle, angle); }
void TjvShapeO::setByUser(bool byUser) { change(props_.byUser, byUser); }
void TjvShapeO::setFontRecord(const QvFontRecord& font) { change(props_.Font, font); }

void TjvShapeO::setPen(const QvPenRecord& pen) {
    if (props_.Pen == pen)
        return;
    props_.Pen = pen;
    // Same check-then-store as change, but the repaint goes through StyleChanged.
    StyleChanged();
}

void TjvShapeO::setBrush(const QvBrushRecord& brush) {
    if (props_.Brush == brush)
        return;
    props_.Brush = brush;
    StyleChanged();
}

void TjvShapeO::StyleChanged() { update(); }

void TjvShapeO::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Paint(painter);
}

void TjvShapeO::Paint(QPainter& painter) {
    painter.save();
    // Antialiasing is switched off for the figure and the owner's drawing. The save and restore
    // around it give the caller's painter back unchanged.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The frame depends on size, pen width and shape, and the same frame feeds both ShapeParts and
    // the caption's centring test.
    const QvPaintFrame frame = QvPaintFrame::forShape(width(), height(), props_.Pen.Width, props_.Shape);
    paintFigure(painter, ShapeParts(props_.Shape, frame));
    // With byUser set and no onUserDraw, nothing is drawn over the figure.
    if (!props_.byUser)
        DrawCaption(painter, frame);
    else if (onUserDraw)
        onUserDraw(*this, painter);
    painter.restore();
}

void TjvShapeO::paintFigure(QPainter& painter, const QList<QvShapePart>& parts) {
    // The gradient goes first, clipped to the figure's area inside its own save and restore, so
    // the clip does not reach the outlines or the caption.
    if (props_.Gradient) {
        painter.save();
        painter.setClipPath(figureArea(parts));
        GradientFill(painter);
        painter.restore();
    }
    painter.setPen(QvDiagramPaint::pen(props_.Pen));
    // With a gradient the parts get no brush, so the outlines are drawn over the gradient without
    // covering it.
    painter.setBrush(props_.Gradient ? QBrush(Qt::NoBrush) : QvDiagramPaint::brush(props_.Brush));
    for (const QvShapePart& part : parts)
        drawPart(painter, part);
}

void TjvShapeO::GradientFill(QPainter& painter) {
    // The gradient runs from the brush colour to GradientColor across the whole control; only the
    // clip in paintFigure shapes it.
    QvGradientFill::paint(painter, size(), props_.FillDirection, props_.Brush.Color, props_.GradientColor);
}

void TjvShapeO::DrawCaption(QPainter& painter, const QvPaintFrame& frame) {
    if (props_.Caption.isEmpty())
        return;
    const QFontMetrics metrics(QvDiagramPaint::font(props_.Font));
    const int tw = metrics.horizontalAdvance(props_.Caption);
    const int th = metrics.height();
    // Centred only when the text fits the frame, else placed at 5. Example: width 65, tw 40 and Rt
    // at least 40 give x = (65 - 40) / 2 = 12.
    int x = frame.Rt >= tw ? (width() - tw) / 2 : 5;
    int y = frame.Bt >= th ? (height() - th) / 2 : 5;
    if (!props_.CaptionCentered)
        x = props_.CaptionX, y = props_.CaptionY;
    // A white RGB image of the control's size; drawKeyed later turns its white into transparency.
    QImage bitmap(size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    DrawRotatedText(bitmap, x, y, props_.Font, props_.Caption, props_.CaptionAngle);
    drawKeyed(painter, bitmap);
}

void TjvShapeO::DrawRotatedText(QImage& bitmap, int x, int y, const QvFontRecord& font, const QString& text, int angle) {
    QvFontRecord face = font;
    // The face name is cut to 31 characters on a copy, so the caller's record is untouched.
    face.Name.truncate(31);
    // Height can be negative, so its magnitude is passed as the cell height.
    const QFont cell = QvDiagramPaint::cellFont(face, std::abs(font.Height));
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(cell);
    painter.setPen(QvDiagramPaint::color(font.Color));
    painter.translate(x, y);
    // Qt's rotate turns clockwise on screen, so negating makes a positive angle turn
    // counter-clockwise about (x, y); for example, 90 makes the text run upward.
    painter.rotate(-angle);
    // Drawing at the ascent puts the top of the text cell, not the baseline, at (x, y).
    painter.drawText(0, QFontMetrics(cell).ascent(), text);
}
