#pragma once
// Connector lines painted onto any surface: the window of a diagram, an image or a printer page.
// Lines are not controls: they are drawn straight onto the surface after the objects.

#include "publishing/diagrams/TLineObject.h"

#include <QList>
#include <QPoint>

class QPainter;

// What a canvas hands to PaintLines: its lines in order, its scroll position, its end-point
// tolerance and which line the user holds.
struct QvLinePaintState {
    QList<const TLineObject*> lines;
    QPoint scroll;  // subtracted from the lines' document coordinates
    int tolerance = 4;  // half-side of the end squares, radius of the end dots
    int editState = 0;  // 1, 2, 3: the start, the end or the body of the current line is held
    const TLineObject* current = nullptr;
};

// An arrow head with its tip at tip, flanks of length at 30 degrees either side of angle. Style 0
// fills the triangle with the painter's brush and outlines it with its pen; style 1 draws the two
// flanks only.
void DrawArrowHead(QPainter& painter, QPoint tip, int length, int style, double angle);
// A circle from (c - r) up to (c + r) exclusive, filled with the painter's brush.
void DrawEndDot(QPainter& painter, QPoint centre, int radius);
// Every line with its decorations (outlined in the line's pen, filled black whatever its colour),
// then, on top of them all, the highlight of the held line when that line is not attached: red and
// 3 pixels wide, a yellow square on its start and a lime one on its end.
// Leaves the painter's brush white.
void PaintLines(const QvLinePaintState& window, QPainter& target);
