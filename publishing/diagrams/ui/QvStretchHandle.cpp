/*
 * Shows eight black grip squares just outside a held rectangle and turns drags into new rectangles
 * reported through changed. The drags are either on the squares themselves or moves forwarded from
 * the canvas. The widget spans the rectangle plus kSquare on each side and is masked to the
 * squares, so presses elsewhere reach the controls beneath. A press records the rectangle and the
 * global mouse point, and each move rebuilds the rectangle from that record, so offsets never
 * accumulate.
 */
#include "publishing/diagrams/ui/QvStretchHandle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace {

// Which sides of the rectangle each grip moves: left, top, right, bottom.
struct Grip {
    bool left, top, right, bottom;
};
// Listed clockwise from the top-left, in the same order as squares() returns them.
constexpr Grip kGrips[] = {{true, true, false, false},  {false, true, false, false}, {false, true, true, false},
                           {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
                           {true, false, false, true},  {true, false, false, false}};

}  // namespace

QvStretchHandle::QvStretchHandle(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void QvStretchHandle::attach(std::optional<QRect> target) {
    target_ = target;
    grip_ = -1;
    if (!target_) {
        hide();
        return;
    }
    place();
    show();
    raise();
}

void QvStretchHandle::place() {
    setGeometry(target_->adjusted(-kSquare, -kSquare, kSquare, kSquare));
    QRegion mask;
    for (const QRect& square : squares())
        mask += square;
    setMask(mask);
    update();
}

QList<QRect> QvStretchHandle::squares() const {
    const int w = width() - kSquare;
    const int h = height() - kSquare;
    // For a 100 x 50 target the widget is 112 x 62, so w is 106 and the top middle square starts
    // at x 53.
    const QPoint corners[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    QList<QRect> result;
    for (const QPoint& corner : corners)
        result.append(QRect(corner, QSize(kSquare, kSquare)));
    return result;
}

void QvStretchHandle::beginMove() {
    if (target_)
        pressed_ = *target_;
}

void QvStretchHandle::moveBy(QPoint delta) {
    if (!target_)
        return;
    target_ = pressed_.translated(delta);
    place();
    Q_EMIT changed(*target_);
}

void QvStretchHandle::mousePressEvent(QMouseEvent* event) {
    const QList<QRect> grips = squares();
    for (grip_ = 0; grip_ < grips.size() && !grips[grip_].contains(event->position().toPoint()); ++grip_) {
    }
    if (grip_ == grips.size() || !target_)
        grip_ = -1;
    pressed_ = target_.value_or(QRect());
    // Global coordinates are used because place() moves the widget during the drag, and local
    // points would shift with it.
    pressPoint_ = event->globalPosition().toPoint();
}

void QvStretchHandle::mouseMoveEvent(QMouseEvent* event) {
    if (grip_ < 0)
        return;
    const QPoint d = event->globalPosition().toPoint() - pressPoint_;
    const Grip& g = kGrips[grip_];
    QRect r = pressed_;
    // Each side stops at the opposite one: with left 10, right 50 and a drag of 60 to the right,
    // left becomes 50 and the rectangle is one pixel wide.
    if (g.left)
        r.setLeft(std::min(r.left() + d.x(), r.right()));
    if (g.top)
        r.setTop(std::min(r.top() + d.y(), r.bottom()));
    if (g.right)
        r.setRight(std::max(r.right() + d.x(), r.left()));
    if (g.bottom)
        r.setBottom(std::max(r.bottom() + d.y(), r.top()));
    target_ = r;
    place();
    Q_EMIT changed(r);
}

void QvStretchHandle::mouseReleaseEvent(QMouseEvent* event) {
    grip_ = -1;
    Q_EMIT released(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void QvStretchHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const QRect& square : squares())
        painter.fillRect(square, Qt::black);
}
