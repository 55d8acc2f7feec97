#pragma once
// The 26 gradient patterns of the shape control, each painted over a whole client area in 256
// steps between two colours: from the brush colour to the gradient colour, the other way round for
// jgdDown, jgdRight, jgdRectOut and jgdCircOut. The caller clips the painter to the figure.

#include "publishing/diagrams/TjvShapeType.h"

#include <QSize>
#include <QtGlobal>

class QPainter;

namespace QvGradientFill {

// Paints the pattern into the area (0, 0) to (client.width(), client.height()), without
// antialiasing. Band patterns fill exact rows, columns and bands; figure patterns paint without an
// outline. Changes the painter's pen and brush.
void paint(QPainter& painter, QSize client, TjvFillDirection pattern, quint32 brushColor, quint32 gradientColor);

}  // namespace QvGradientFill
