/*
 * A tree view over the profile model that hands its mouse, key and drag events to the callbacks in
 * events, around or instead of the view's own handling, and tells which part of a row a point lies
 * on. hitTest tries the rects from partRect, which takes the state image, image and label from the
 * delegate and works out the expand button and indent from the indentation. The press handler uses
 * it to keep presses beside a node from selecting anything. Drops never go to the model: whether a
 * drag is accepted and what a drop does are left to the dragOver and dragDrop callbacks.
 */
#include "profileview/ui/QvProfileTreeView.h"

#include "platform/widgets/QvTreeItemModel.h"
#include "profileview/ui/QvNodeDelegate.h"
#include "profileview/ui/QvNodeImages.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

QvProfileTreeView::QvProfileTreeView(QWidget* parent)
    : QTreeView(parent), delegate_(new QvNodeDelegate(QvNodeImages::stateImages(), this)) {
    setItemDelegate(delegate_);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // No indicator, since the owner alone decides where a drop goes.
    setDropIndicatorShown(false);
    setMouseTracking(true);
    // The selection stays as visible when the focus is elsewhere (the element editors, mostly).
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

QStyleOptionViewItem QvProfileTreeView::rowOption(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    // Fills font, decoration size and features as the view paints them; the rect is the row's, so
    // regions matches painting.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

QRect QvProfileTreeView::partRect(const QModelIndex& index, QvTreeHit part) const {
    const QRect row = visualRect(index);
    // An invalid index or a row out of sight has no parts.
    if (!index.isValid() || !row.isValid())
        return QRect();
    const QvNodeDelegate::Regions r = delegate_->regions(rowOption(index), index);
    const int branch = indentation();
    switch (part) {
    case QvTreeHit::StateIcon: return r.state;
    case QvTreeHit::Icon: return r.icon;
    case QvTreeHit::Label: return r.label;
    case QvTreeHit::Button:
        // The button fills the indentation step left of the row, and only for a row with children:
        // a row at x 60 with indentation 20 gives 40 to 59.
        return model()->hasChildren(index) ? QRect(row.left() - branch, row.top(), branch, row.height()) : QRect();
    case QvTreeHit::Indent: {
        const int left = columnViewportPosition(0);
        const int right = row.left() - (model()->hasChildren(index) ? branch : 0);
        // Empty when nothing lies left of the button or row, as for a top-level row without
        // children.
        return right > left ? QRect(left, row.top(), right - left, row.height()) : QRect();
    }
    // From just past the label to the row's end; qMax keeps the width from going negative.
    case QvTreeHit::Right: return QRect(r.label.right() + 1, row.top(), qMax(0, row.right() - r.label.right()), row.height());
    case QvTreeHit::Nowhere: break;
    }
    return QRect();
}

QvProfileTreeView::Hit QvProfileTreeView::hitTest(const QPoint& pos) const {
    Hit hit;
    hit.index = indexAt(pos);
    if (!hit.index.isValid())
        return hit;
    // Earlier parts win where rects overlap.
    for (QvTreeHit part : {QvTreeHit::Button, QvTreeHit::Indent, QvTreeHit::StateIcon, QvTreeHit::Icon, QvTreeHit::Label}) {
        if (partRect(hit.index, part).contains(pos)) {
            hit.part = part;
            return hit;
        }
    }
    // A point on the row in no part counts as Right from the row's left edge on, and as Indent
    // before it.
    hit.part = pos.x() >= visualRect(hit.index).left() ? QvTreeHit::Right : QvTreeHit::Indent;
    return hit;
}

QvTreeNode* QvProfileTreeView::nodeAt(const QPoint& pos) const { return QvTreeItemModel::nodeAt(indexAt(pos)); }

// Only a press on a part of a node counts: beside its text, or below the last row, the view
// neither selects nor clears anything (nor does the release that follows).
void QvProfileTreeView::mousePressEvent(QMouseEvent* event) {
    const QvTreeHit part = hitTest(event->position().toPoint()).part;
    // Nowhere also covers a press below the last row, where no index is found.
    pressMissed_ = part == QvTreeHit::Nowhere || part == QvTreeHit::Right;
    if (pressMissed_) {
        // The view still takes the focus, and the accepted event goes no further.
        setFocus(Qt::MouseFocusReason);
        event->accept();
    } else {
        QTreeView::mousePressEvent(event);
    }
    // The callback sees every press, missed or not.
    if (events.mouseDown)
        events.mouseDown(event);
}

void QvProfileTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (events.mouseMove)
        events.mouseMove(event);
    // After a missed press, moves do not reach the view, so no drag selection or drag starts.
    if (!pressMissed_)
        QTreeView::mouseMoveEvent(event);
}

void QvProfileTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (pressMissed_)
        event->accept();
    else
        QTreeView::mouseReleaseEvent(event);
    // Reset on each release, so the next press decides anew.
    pressMissed_ = false;
    if (events.mouseUp)
        events.mouseUp(event);
}

void QvProfileTreeView::keyPressEvent(QKeyEvent* event) {
    // keyDown goes first, then keyPress; either one returning true takes the key from the view's
    // navigation.
    if (events.keyDown && events.keyDown(event))
        return;
    if (events.keyPress && events.keyPress(event))
        return;
    QTreeView::keyPressEvent(event);
}

void QvProfileTreeView::keyReleaseEvent(QKeyEvent* event) {
    // keyUp only listens: the view always gets the release.
    if (events.keyUp)
        events.keyUp(event);
    QTreeView::keyReleaseEvent(event);
}

void QvProfileTreeView::startDrag(Qt::DropActions supportedActions) {
    // A startDrag callback replaces the view's own drag entirely.
    if (events.startDrag)
        events.startDrag();
    else
        QTreeView::startDrag(supportedActions);
}

// Without a dragOver callback every drag is refused.
bool QvProfileTreeView::acceptsDrag(QDropEvent* event) const { return events.dragOver && events.dragOver(event); }

void QvProfileTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Near the top or bottom edge the view scrolls, so a drop can reach rows out of sight.
void QvProfileTreeView::dragMoveEvent(QDragMoveEvent* event) {
    const int y = event->position().toPoint().y();
    // With a margin of 16 in a 400-pixel viewport, scrolling starts above y 16 or below y 384.
    if (hasAutoScroll() && (y < autoScrollMargin() || y > viewport()->height() - autoScrollMargin()))
        startAutoScroll();
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The drop is the owner's alone: the model has no rows to give or take.
void QvProfileTreeView::dropEvent(QDropEvent* event) {
    // Scrolling stops even when the drop is then refused.
    stopAutoScroll();
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    if (events.dragDrop)
        events.dragDrop(event);
    event->acceptProposedAction();
}
