#pragma once
// The tree view of a profile tree: one row height for every node (profiles reach tens of thousands
// of nodes), no editing in place, the selection kept visible without the focus, the mouse tracked,
// rows dragged and dropped under the owner's rules, and state images drawn by its delegate.
//
// The view does not decide what its events mean: the owner answers them through Events (each may
// be left empty; the view then behaves as a plain tree view). Key and mouse events reach the owner
// in the order the user makes them; a mouse press reaches it after the view has moved its
// selection. A press that hits no part of a node (right of its text, below the last row) selects
// nothing and clears nothing.

#include <QTreeView>

#include <functional>

class QvNodeDelegate;
class QvTreeNode;

// What a point of the view's viewport lies on.
enum class QvTreeHit { Nowhere, Indent, Button, StateIcon, Icon, Label, Right };

class QvProfileTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit QvProfileTreeView(QWidget* parent = nullptr);

    struct Events {
        std::function<void(QMouseEvent*)> mouseDown;
        std::function<void(QMouseEvent*)> mouseMove;
        std::function<void(QMouseEvent*)> mouseUp;
        // A key went down; true: answered, the view does nothing with it.
        std::function<bool(QKeyEvent*)> keyDown;
        // The key's typed character (or Enter) comes next; true: answered.
        std::function<bool(QKeyEvent*)> keyPress;
        std::function<void(QKeyEvent*)> keyUp;
        // The view detected a drag of its rows; the owner starts it (empty: the view's own drag).
        std::function<void()> startDrag;
        // What may be dropped here; true accepts.
        std::function<bool(QDropEvent*)> dragOver;
        std::function<void(QDropEvent*)> dragDrop;
    };
    Events events;

    struct Hit {
        QModelIndex index;
        QvTreeHit part = QvTreeHit::Nowhere;
    };
    // What the viewport point pos lies on: a row's indent (left of it, its expand button aside),
    // its expand button, state image, image, label (the text itself) or the space right of it.
    Hit hitTest(const QPoint& pos) const;
    // The node at a viewport point, on any part of its row.
    QvTreeNode* nodeAt(const QPoint& pos) const;
    // The rectangle of a part of the row of index, in viewport coordinates (empty when the row
    // is not shown or has no such part).
    QRect partRect(const QModelIndex& index, QvTreeHit part) const;

    QvNodeDelegate* nodeDelegate() const { return delegate_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStyleOptionViewItem rowOption(const QModelIndex& index) const;
    bool acceptsDrag(QDropEvent* event) const;

    QvNodeDelegate* delegate_;
    bool pressMissed_ = false;  // the last press hit no part of a node
};
