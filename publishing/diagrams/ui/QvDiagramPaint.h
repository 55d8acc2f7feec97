#pragma once
// The diagram records' colours, pens, brushes and fonts as Qt paints them. Diagrams are drawn
// without antialiasing, text included, so that every pixel is either a figure's colour or left as
// it was: captions are keyed on white and tests check single pixels.

#include "publishing/diagrams/QvShapeProperties.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QString>

namespace QvDiagramPaint {

// A 0x00BBGGRR value or a system colour (painted in its classic default).
QColor color(quint32 bgr);
// The 0x00BBGGRR value of a colour.
quint32 bgr(const QColor& color);
// A pen of the line and outline styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 clear, 6 inside frame (solid here). A width below 1 draws 1 pixel wide.
QPen pen(quint32 bgr, int width, quint8 style);
QPen pen(const QvPenRecord& record);
QBrush brush(const QvBrushRecord& record);

// The font of the record: a height of -n is a pixel size of n, a positive one the cell height.
QFont font(const QvFontRecord& record);
// The record of a font the user chose, in the given colour: its pixel height as -n.
QvFontRecord fontRecord(const QFont& font, quint32 color);
// The font with a cell height (QFontMetrics::height()) of at most cellHeight pixels, as near as
// the face's sizes allow; never struck out.
QFont cellFont(const QvFontRecord& record, int cellHeight);

// Width and height of text in the record's font, as a drawing surface measures it: the canvas's
// measure for fitting shapes, labels and picture captions to their text.
QSize textExtent(const QvFontRecord& record, const QString& text);

// The area of a box whose second corner is exclusive: from a up to b - 1 in each direction.
QRectF area(QPoint a, QPoint b);
// The path a pen outlines so that a 1 pixel pen covers exactly that area.
QRectF outline(QPoint a, QPoint b);

}  // namespace QvDiagramPaint
