#pragma once
// The profile tree's events: a new selection shows its element, clicks and presses on a node show
// it, the keys the tree answers itself (Enter opens or closes a node; a letter goes on in the edit
// box left last), collapsing and expanding with the folder pictures, the path label under the
// mouse, the tree's pop-up menu (the frame's "Tree" group), the reference drag and the drops that
// move a field. What a drop does is QvTreeDrop's rule; the element's details are shown by the
// frame. Also expanding and collapsing the focused tree, the tree's legend, and the condensed view
// (tvNoNS, a filter over the profile tree that hides its not-supported branches), which it offers
// as QvCondensedView.
//
// Used on the user-interface thread.

#include "editor/ui/QvCondensedView.h"
#include "editor/ui/QvProfilePageWidgets.h"

#include <QObject>

#include <memory>

class QAction;
class QKeyEvent;
class QMimeData;
class QModelIndex;
class QMouseEvent;
class QPoint;
class QvCondensedTreeModel;
class QvMainFrame;
class QvProfileDocument;
class QvTreeNode;
class QvTreeViewBinder;
class TQVNSettings;

class QvTreePart : public QObject {
    Q_OBJECT
public:
    // binder: the one that shows the document's tree in page.tvMsg.
    QvTreePart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
               QvTreeViewBinder& binder, const QvProfilePageWidgets& page, QObject* parent = nullptr);
    ~QvTreePart() override;

    // Set while the whole tree expands or collapses ("Expand Tree", "Collapse Tree"): a collapse
    // then leaves the selection alone.
    bool ExpandingAll = false;
    // Expands or collapses the whole profile tree in one update of the tree, with its folders.
    void SetProfileTreeExpanded(bool expanded);
    // The drag of node: its reference record ("QVNRefRec") and its message note as text.
    std::unique_ptr<QMimeData> ReferenceDragData(QvTreeNode* node);

    void tvMsgChange(QvTreeNode* node);
    void tvMsgClick();
    void tvMsgMouseDown(QMouseEvent* event);
    void tvMsgMouseMove(QvProfileTreeView* tree, const QPoint& pos);
    // True when the key was answered (the view does nothing more with it).
    bool tvMsgKeyDown(QKeyEvent* event);
    bool tvMsgKeyPress(QKeyEvent* event);
    void tvMsgCollapsed(const QModelIndex& index);
    void tvMsgExpanded(const QModelIndex& index);
    bool tvMsgDragOver(QObject* source) const;
    // A drop at pos of the tree's viewport, dragged from source.
    void tvMsgDragDrop(const QPoint& pos, QObject* source);
    void tvMsgEndDrag();

    // "Expand Tree", "Collapse Tree", "Condensed Tree View".
    QAction* Expand = nullptr;
    QAction* Collapse = nullptr;
    QAction* aCondTree = nullptr;
    // Expand and Collapse act on the focused tree view (the profile tree in one update).
    void ExpandExecute();
    void CollapseExecute();
    void sbLegendClick();
    // Shows or hides the condensed tree; hiding it selects the condensed selection in the tree.
    void aCondTreeExecute();
    void tvNoNSChange(QvTreeNode* node);
    // Hides the condensed view before the profile tree is replaced or cleared.
    void hideCondensedView();
    // The condensed tree view is shown: the tree commands are refused.
    bool CondensedTreeView = false;

private:
    void hidePathWhenStale();
    void connectEvents();
    bool batchSelection() const;
    void startReferenceDrag();
    void makeActions();
    void connectCommands();
    void expandFocusedTree(bool expand);

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    const TQVNSettings& settings_;
    QvTreeViewBinder& binder_;
    const QvProfilePageWidgets page_;
    bool dragArmed_ = false;  // the last press in the tree may start a reference drag
    QvCondensedTreeModel* condensed_ = nullptr;  // shown in tvNoNS while the condensed view is
    QvCondensedView condensedView_;
};
