/*
 * Keeps a brush's style in step with its colour and lists the published properties a record writes
 * to a stream, leaving out those still at a new record's values.
 */
#include "publishing/diagrams/QvShapeProperties.h"

void QvBrushRecord::setColor(quint32 color) {
    Color = color;
    // Any other style, such as a hatch, keeps its pattern in the new colour.
    if (Style == kClear)
        Style = kSolid;
}

const QStringList& QvShapeProperties::publishedNames() {
    static const QStringList names{QStringLiteral("Shape"),         QStringLiteral("FillDirection"),
                                   QStringLiteral("Gradient"),      QStringLiteral("GradientColor"),
                                   QStringLiteral("Pen"),           QStringLiteral("Brush"),
                                   QStringLiteral("Caption"),       QStringLiteral("CaptionX"),
                                   QStringLiteral("CaptionY"),      QStringLiteral("CaptionCentered"),
                                   QStringLiteral("CaptionAngle"),  QStringLiteral("byUser"),
                                   QStringLiteral("Font")};
    return names;
}

QStringList QvShapeProperties::storedNames() const {
    // The comparison is against a default-built record, so the stream defaults live only in the
    // member initialisers. Only these four names are ever dropped.
    const QvShapeProperties defaults;
    QStringList names = publishedNames();
    if (Shape == defaults.Shape)
        names.removeOne(QStringLiteral("Shape"));
    if (Gradient == defaults.Gradient)
        names.removeOne(QStringLiteral("Gradient"));
    if (CaptionX == defaults.CaptionX)
        names.removeOne(QStringLiteral("CaptionX"));
    if (CaptionY == defaults.CaptionY)
        names.removeOne(QStringLiteral("CaptionY"));
    return names;
}
