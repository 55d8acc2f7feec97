#pragma once
// The published properties of the diagram shape control as one record: what the control shows and
// what a stored diagram keeps of each shape. Colours are 0x00BBGGRR values.

#include "publishing/diagrams/TjvShapeType.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// An outline pen. Style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear, 6 inside frame.
struct QvPenRecord {
    quint32 Color = 0;
    int Width = 1;
    quint8 Style = 0;
    bool operator==(const QvPenRecord&) const = default;
};

// A fill brush. Style: 0 solid, 1 clear, 2 horizontal, 3 vertical, 4 forward diagonal,
// 5 backward diagonal, 6 cross, 7 diagonal cross.
struct QvBrushRecord {
    static constexpr quint8 kSolid = 0;
    static constexpr quint8 kClear = 1;
    quint32 Color = 0xFFFFFF;
    quint8 Style = kSolid;
    // A colour given to a hollow brush makes it solid: a shape given a colour is filled.
    void setColor(quint32 color);
    bool operator==(const QvBrushRecord&) const = default;
};

// A font. Height: a negative value -n is a character of n pixels, a positive one the cell height.
struct QvFontRecord {
    static constexpr quint8 kBold = 1;
    static constexpr quint8 kItalic = 2;
    static constexpr quint8 kUnderline = 4;
    static constexpr quint8 kStrikeOut = 8;
    QString Name = QStringLiteral("Arial");
    int Height = -11;
    quint8 Style = 0;  // kBold | kItalic | kUnderline | kStrikeOut
    quint32 Color = 0;
    bool operator==(const QvFontRecord&) const = default;
};

// Construction values as a new control has them.
struct QvShapeProperties {
    TjvShapeType Shape = jstRectangle;
    TjvFillDirection FillDirection = jgdUp;
    bool Gradient = false;
    quint32 GradientColor = 0;
    QvPenRecord Pen;
    QvBrushRecord Brush;  // its colour is also the gradient's first colour
    QString Caption;
    qint32 CaptionX = 5;  // position from the control's top left when not centred
    qint32 CaptionY = 5;
    bool CaptionCentered = true;
    qint32 CaptionAngle = 0;  // degrees, counter-clockwise
    bool byUser = false;  // the owner's drawing hook replaces the caption
    QvFontRecord Font;

    bool operator==(const QvShapeProperties&) const = default;

    // The published names in their order: "Shape", "FillDirection", ..., "byUser", "Font".
    static const QStringList& publishedNames();
    // The published names a stream holds for this record: all but those at their stream default
    // (Shape jstRectangle, Gradient false, CaptionX and CaptionY 5); the others are always written.
    QStringList storedNames() const;
};
