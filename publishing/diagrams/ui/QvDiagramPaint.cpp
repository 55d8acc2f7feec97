/*
 * Turns the diagrams' pen, brush, font and colour records into Qt objects and back. Colours pass
 * through QvFormColors::paintValue and then unpack with the low byte as red. Fonts start from
 * baseFont, which turns antialiasing off. cellFont searches pixel sizes downwards, and textExtent
 * measures with the same font that painting uses.
 */
#include "publishing/diagrams/ui/QvDiagramPaint.h"

#include "publishing/diagrams/QvFormColors.h"

#include <QFontMetrics>

#include <cstdlib>

namespace QvDiagramPaint {

QColor color(quint32 value) {
    const quint32 bgr = QvFormColors::paintValue(value);
    // A paint value of 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QPen pen(quint32 bgr, int width, quint8 style) {
    static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    // A width of 0 or below still draws 1 pixel wide.
    QPen p(color(bgr), std::max(width, 1));
    // Styles 7 and up fall outside the table and draw solid.
    p.setStyle(style < std::size(styles) ? styles[style] : Qt::SolidLine);
    // Wide pens end and join round, as the drawing surface the diagrams were made on drew them.
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

QPen pen(const QvPenRecord& record) { return pen(record.Color, record.Width, record.Style); }

QBrush brush(const QvBrushRecord& record) {
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern,  Qt::NoBrush,       Qt::HorPattern, Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Style 0 is solid, 1 is no fill, and 2 to 7 are hatches; any style past 7 fills solid.
    return QBrush(color(record.Color), record.Style < std::size(styles) ? styles[record.Style] : Qt::SolidPattern);
}

namespace {

QFont baseFont(const QvFontRecord& record) {
    QFont f(record.Name);
    // Without antialiasing, every text pixel is either the text colour or left untouched.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setBold(record.Style & QvFontRecord::kBold);
    f.setItalic(record.Style & QvFontRecord::kItalic);
    f.setUnderline(record.Style & QvFontRecord::kUnderline);
    return f;
}

}  // namespace

quint32 bgr(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

QvFontRecord fontRecord(const QFont& font, quint32 color) {
    QvFontRecord r;
    r.Name = font.family();
    // A pixel-sized font stores minus its pixel size. A point-sized one converts at 96 dpi, so 12
    // pt becomes -16.
    r.Height = font.pixelSize() > 0 ? -font.pixelSize() : -qRound(font.pointSizeF() * 96 / 72);
    r.Style = (font.bold() ? QvFontRecord::kBold : 0) | (font.italic() ? QvFontRecord::kItalic : 0) |
              (font.underline() ? QvFontRecord::kUnderline : 0) | (font.strikeOut() ? QvFontRecord::kStrikeOut : 0);
    r.Color = color;
    return r;
}

QFont font(const QvFontRecord& record) {
    // A positive height is a cell height; that path never sets strike-out. A height of 0 keeps
    // Qt's default size.
    if (record.Height > 0)
        return cellFont(record, record.Height);
    QFont f = baseFont(record);
    f.setStrikeOut(record.Style & QvFontRecord::kStrikeOut);
    if (record.Height < 0)
        f.setPixelSize(-record.Height);
    return f;
}

QFont cellFont(const QvFontRecord& record, int cellHeight) {
    QFont f = baseFont(record);
    if (cellHeight <= 0)
        return f;
    // A face's cell is taller than its pixel size: the largest size whose cell still fits.
    for (int size = cellHeight; size > 1; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).height() <= cellHeight)
            return f;
    }
    f.setPixelSize(1);
    return f;
}

QSize textExtent(const QvFontRecord& record, const QString& text) {
    const QFontMetrics metrics(font(record));
    // The width is the advance width, not the ink bounds, and the height is the full line cell.
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QRectF area(QPoint a, QPoint b) { return QRectF(a, b); }

// Width and height are one less than area gives, so a 1-pixel pen stays inside it. For a=(0,0) and
// b=(10,5), area is 10×5 and the outline rectangle is (0,0,9,4).
QRectF outline(QPoint a, QPoint b) { return QRectF(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1); }

}  // namespace QvDiagramPaint
