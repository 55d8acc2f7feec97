#pragma once
// The control that draws every shape of a diagram: one of 69 figures, filled with its brush or a
// two-colour gradient, outlined with its pen, with a caption or the owner's drawing instead. It
// paints on its parent: its background is transparent. What it shows is one properties record,
// which a stored diagram keeps.

#include "publishing/diagrams/QvShapeGeometry.h"
#include "publishing/diagrams/QvShapeProperties.h"

#include <QWidget>

#include <functional>

class QImage;
class QPainter;

class TjvShapeO : public QWidget {
    Q_OBJECT
public:
    explicit TjvShapeO(QWidget* parent = nullptr);

    const QvShapeProperties& properties() const { return props_; }
    // Each setter stores the value and repaints only when it differs.
    void setProperties(const QvShapeProperties& properties);
    void setShape(TjvShapeType shape);
    void setFillDirection(TjvFillDirection direction);
    void setGradient(bool gradient);
    void setGradientColor(quint32 color);
    void setPen(const QvPenRecord& pen);
    void setBrush(const QvBrushRecord& brush);
    void setCaption(const QString& caption);
    void setCaptionX(qint32 x);
    void setCaptionY(qint32 y);
    void setCaptionCentered(bool centered);
    void setCaptionAngle(qint32 angle);
    void setByUser(bool byUser);
    void setFontRecord(const QvFontRecord& font);

    // The owner's drawing, called instead of the caption when byUser is set; it draws with the
    // painter of the paint under way.
    std::function<void(TjvShapeO& sender, QPainter& painter)> onUserDraw;

    // The figure, then the caption or the owner's drawing, onto painter in the control's
    // coordinates, without antialiasing. Works on a copy of the painter's state.
    void Paint(QPainter& painter);
    // The pen's or the brush's style changed: repaint.
    void StyleChanged();
    // Fills the control's whole client area with the gradient; the caller clips it to the figure.
    void GradientFill(QPainter& painter);
    // The caption: drawn into a white image of the control's size, then copied onto painter without
    // its white pixels (a white caption is invisible). Centred by its unrotated extent when it fits
    // inside frame, else from 5; at (CaptionX, CaptionY) when not centred.
    void DrawCaption(QPainter& painter, const QvPaintFrame& frame);
    // Writes text at (x, y) onto bitmap in the font's colour and style (never struck out), with a
    // cell height of the font's |Height|, rotated by angle degrees counter-clockwise about (x, y).
    static void DrawRotatedText(QImage& bitmap, int x, int y, const QvFontRecord& font, const QString& text, int angle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <typename T>
    void change(T& field, const T& value);
    void paintFigure(QPainter& painter, const QList<QvShapePart>& parts);

    QvShapeProperties props_;
};
