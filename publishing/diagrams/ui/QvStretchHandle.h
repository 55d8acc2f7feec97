#pragma once
// The grab handle of the selected diagram object: eight small squares around it, at its corners
// and the middles of its sides. Dragging a square sizes the object; dragging the object itself
// moves it (the canvas forwards those moves). Positions follow the mouse on a grid of 1 pixel.

#include <QRect>
#include <QWidget>

#include <optional>

class QvStretchHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSquare = 6;

    explicit QvStretchHandle(QWidget* parent);

    // Holds the object of that rectangle (parent coordinates); none releases it and hides.
    void attach(std::optional<QRect> target);
    std::optional<QRect> target() const { return target_; }
    // The object itself dragged by delta since the press.
    void moveBy(QPoint delta);
    void beginMove();

Q_SIGNALS:
    // The held object's new rectangle while it is moved or sized.
    void changed(QRect rect);
    // The button went up; modifiers: Shift, Ctrl or Alt were held.
    void released(bool modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QRect> squares() const;  // in the handle's own coordinates, in grip order
    void place();

    std::optional<QRect> target_;
    QRect pressed_;
    QPoint pressPoint_;
    int grip_ = -1;
};
