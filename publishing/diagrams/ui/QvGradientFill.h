#pragma once
// The 26 gradient patterns of the shape control, each painted over a whole client area in 256
// steps between two colours. The caller clips the painter to the figure.

#include "publishing/diagrams/TjvShapeType.h"

#include <QSize>
#include <QtGlobal>

class QPainter;

namespace QvGradients {

// The colours at step 0 and at the last step: the brush colour and the gradient colour, the other
// way round for jgdDown, jgdRight, jgdRectOut and jgdCircOut.
std::pair<quint32, quint32> stepEnds(TjvFillDirection pattern, quint32 brushColor, quint32 gradientColor);

// Paints the pattern into the area (0, 0) to (client.width(), client.height()), without
// antialiasing. Band patterns fill exact rows, columns and bands; figure patterns paint without an
// outline. Changes the painter's pen and brush.
void fill(QPainter& painter, QSize client, TjvFillDirection pattern, quint32 brushColor, quint32 gradientColor);

}  // namespace QvGradients
