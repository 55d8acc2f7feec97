/*
 * Connects the profile tree view's event callbacks and the binder's selection signal to handlers
 * that keep the frame's element details, the path label and batch selection in step with the
 * document's tree, and adds the expand, collapse and condensed-view commands to the frame's menus
 * and tool bar. Selection changes arrive through the binder; presses, moves, keys and drags arrive
 * through the view's Events callbacks, which the destructor clears. The condensed view places a
 * QvCondensedTreeModel over the binder's model in tvNoNS, while ExpandingAll and CondensedTreeView
 * are flags the other handlers read. A drop asks QvTreeDrop whether to move, then normalises the
 * tree and rebuilds the structure text.
 */
#include "editor/ui/QvTreePart.h"

#include "editor/QvReferenceRecord.h"
#include "editor/QvTreeDrop.h"
#include "editor/ui/QvEditCommands.h"
#include "platform/widgets/QvEventFilter.h"
#include "editor/ui/QvElementEditing.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvTreeImages.h"
#include "engine/profile/StructureGrammar.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvNotesService.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "profileview/ui/QvCondensedTreeModel.h"
#include "profileview/ui/QvProfileTreeView.h"
#include "editor/ui/TfLegend.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QToolBar>

namespace {

// The system's "money green", the condensed tree's background.
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// Keys that type into an edit box: every printable character but the blank, and the function
// keys; not the arrows, Enter, Delete, Tab or the blank, which belong to the tree.
bool typesIntoEditBox(const QKeyEvent* event) {
    // Key_Space is 0x20, so the blank itself is excluded, and Key_ydiaeresis ends Latin-1; Qt
    // reports letters by their upper-case code, so typing "a" gives Key_A (0x41) and passes, while
    // Key_Return (0x01000004) falls outside both ranges.
    const int key = event->key();
    return (key > Qt::Key_Space && key <= Qt::Key_ydiaeresis) || (key >= Qt::Key_F1 && key <= Qt::Key_F35);
}

// The parts of a row that count as pressing a node; a press anywhere else neither shows details
// nor arms a drag.
bool countsForPress(QvTreeHit part) {
    return part == QvTreeHit::Label || part == QvTreeHit::Icon || part == QvTreeHit::StateIcon ||
           part == QvTreeHit::Indent || part == QvTreeHit::Button;
}

// The key goes to the box as typed there, delivered before this returns.
void retype(QWidget* box, const QKeyEvent* event) {
    // The press and the release are posted together and the box's posted events are then flushed,
    // so the box already holds the character when the tree's handler returns true.
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, event->key(), event->modifiers(), event->text()));
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, event->key(), event->modifiers(), event->text()));
    QCoreApplication::sendPostedEvents(box, 0);
}

}  // namespace

QvTreePart::QvTreePart(QvMainFrame& frame, QvProfileDocument& document, const TQVNSettings& settings,
                       QvTreeViewBinder& binder, const QvProfilePageWidgets& page, QObject* parent)
    : QObject(parent), frame_(frame), document_(document), settings_(settings), binder_(binder), page_(page) {
    // The tree's pop-up is the frame's shared "Tree" menu; pos arrives in viewport coordinates, so
    // it is mapped from the viewport to global coordinates.
    page.tvMsg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page.tvMsg, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        frame_.menu(QStringLiteral("Tree"))->popup(page_.tvMsg->viewport()->mapToGlobal(pos));
    });
    connectEvents();
    connect(&binder, &QvTreeViewBinder::nodeSelected, this, &QvTreePart::tvMsgChange);
    // After the binder's own connections: the node's flag is set when these run.
    connect(page.tvMsg, &QTreeView::collapsed, this, &QvTreePart::tvMsgCollapsed);
    connect(page.tvMsg, &QTreeView::expanded, this, &QvTreePart::tvMsgExpanded);
    connect(page.tvMsg, &QAbstractItemView::clicked, this, [this] { tvMsgClick(); });
    hidePathWhenStale();
    makeActions();
    connectCommands();
    // The condensed view shares the elements: their data type is not changed through it.
    connect(&frame_, &QvMainFrame::elementShown, this, [this] {
        // Runs each time the frame shows an element, so the data type box stays disabled while the
        // condensed view is up, whatever showing the element did to it.
        if (CondensedTreeView)
            page_.cbDT->setEnabled(false);
    });
    // These lambdas capture this; the destructor withdraws condensedView_ from the frame before
    // the part goes away.
    condensedView_.shown = [this] { return CondensedTreeView; };
    condensedView_.hide = [this] { hideCondensedView(); };
    frame_.offer(&condensedView_);
}

// "Expand Tree" and "Collapse Tree" before "Refresh Tree View" in the tree's pop-up and in Tools/Tree
// Manipulation; "Condensed Tree View" after it in the pop-up, before "Reset Cursor Icon" in Tools and
// after the window's last command on the tool bar.
void QvTreePart::makeActions() {
    // The same QAction is inserted into several menus, so triggering and enabled state are shared
    // between all of them.
    Expand = QvWindows::namedAction(QStringLiteral("Expand"), QStringLiteral("Expand Tree"), this);
    Collapse = QvWindows::namedAction(QStringLiteral("Collapse"), QStringLiteral("Collapse Tree"), this);
    aCondTree = QvWindows::namedAction(QStringLiteral("aCondTree"), QStringLiteral("Condensed Tree View"), this);
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    QAction* refresh = QvWindows::findAction(tree, QStringLiteral("TreeRefresh"));
    tree->insertActions(refresh, {Expand, Collapse});
    tree->insertAction(QvWindows::actionAfter(tree, QStringLiteral("TreeRefresh")), aCondTree);
    QMenu* manipulation = frame_.menu(QStringLiteral("Tools/Tree Manipulation"));
    manipulation->insertActions(QvWindows::findAction(manipulation, QStringLiteral("TreeRefresh")), {Expand, Collapse});
    QMenu* tools = frame_.menu(QStringLiteral("Tools"));
    tools->insertAction(QvWindows::findAction(tools, QStringLiteral("aResetCursor")), aCondTree);
    const QList<QAction*> bar = page_.ControlBar1->actions();
    // The action after ControlBar1Last is the insert position; when ControlBar1Last is last,
    // value() gives nullptr and insertAction appends, and when it is missing, indexOf gives -1, so
    // the position is 0 and the action goes first.
    page_.ControlBar1->insertAction(bar.value(bar.indexOf(page_.ControlBar1Last) + 1), aCondTree);
}

// The tree commands and the pop-up of the condensed tree, which offers those that work on it (the
// marking commands when the structure part put them in the tree's pop-up).
void QvTreePart::connectCommands() {
    connect(Expand, &QAction::triggered, this, &QvTreePart::ExpandExecute);
    connect(Collapse, &QAction::triggered, this, &QvTreePart::CollapseExecute);
    connect(aCondTree, &QAction::triggered, this, &QvTreePart::aCondTreeExecute);
    connect(page_.sbLegend, &QAbstractButton::clicked, this, &QvTreePart::sbLegendClick);
    page_.tvNoNS->setToolTip(QStringLiteral("Condensed Message Tree"));
    auto* condensedMenu = new QMenu(page_.tvNoNS);
    condensedMenu->setObjectName(QStringLiteral("pmNoNS"));
    condensedMenu->addActions({aCondTree, Expand, Collapse});
    const QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    // Only commands actually present in the "Tree" menu are copied into the condensed pop-up; a
    // name that findAction does not find is skipped.
    for (const char* name : {"TreeRefresh", "miMarkSgSegasRep", "muTblCld"})
        if (QAction* command = QvWindows::findAction(tree, QString::fromLatin1(name)))
            condensedMenu->addAction(command);
    page_.tvNoNS->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page_.tvNoNS, &QWidget::customContextMenuRequested, this, [this, condensedMenu](const QPoint& pos) {
        condensedMenu->popup(page_.tvNoNS->viewport()->mapToGlobal(pos));
    });
    // A press on the label toggles the condensed view, and returning true consumes the press.
    page_.Label132->installEventFilter(new QvEventFilter(this, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        aCondTreeExecute();
        return true;
    }));
}

// The path names the node under the mouse: once the mouse has left the tree, or the tree has
// changed under it, the label would name something else or nothing.
void QvTreePart::hidePathWhenStale() {
    const auto hidePath = [this] { page_.lbTreePath->hide(); };
    for (QvProfileTreeView* tree : {page_.tvMsg, page_.tvNoNS}) {
        if (!tree)
            continue;
        // The filter returns false, so the Leave event still reaches the view after the label is
        // hidden.
        tree->viewport()->installEventFilter(new QvEventFilter(this, [hidePath](QEvent* event) {
            if (event->type() == QEvent::Leave)
                hidePath();
            return false;
        }));
    }
    const QAbstractItemModel* model = binder_.model();
    // Any structural change to the model may move another node under the mouse, so each one hides
    // the label until the next mouse move shows it again.
    connect(model, &QAbstractItemModel::rowsRemoved, this, hidePath);
    connect(model, &QAbstractItemModel::rowsInserted, this, hidePath);
    connect(model, &QAbstractItemModel::rowsMoved, this, hidePath);
    connect(model, &QAbstractItemModel::modelReset, this, hidePath);
    connect(model, &QAbstractItemModel::layoutChanged, this, hidePath);
}

QvTreePart::~QvTreePart() {
    // The views can outlive this part, so their callbacks are cleared here; otherwise they would
    // call into a destroyed object.
    frame_.withdraw(&condensedView_);
    QvProfileTreeView::Events& events = page_.tvMsg->events;
    events.mouseDown = nullptr;
    events.mouseMove = nullptr;
    events.keyDown = nullptr;
    events.keyPress = nullptr;
    events.startDrag = nullptr;
    events.dragOver = nullptr;
    events.dragDrop = nullptr;
    page_.tvNoNS->events.mouseMove = nullptr;
}

void QvTreePart::connectEvents() {
    QvProfileTreeView::Events& events = page_.tvMsg->events;
    events.mouseDown = [this](QMouseEvent* e) { tvMsgMouseDown(e); };
    // Both views share one move handler and pass themselves in, so each hit test runs against the
    // view that the mouse is actually over.
    events.mouseMove = [this](QMouseEvent* e) { tvMsgMouseMove(page_.tvMsg, e->position().toPoint()); };
    events.keyDown = [this](QKeyEvent* e) { return tvMsgKeyDown(e); };
    events.keyPress = [this](QKeyEvent* e) { return tvMsgKeyPress(e); };
    events.startDrag = [this] { startReferenceDrag(); };
    events.dragOver = [this](QDropEvent* e) { return tvMsgDragOver(e->source()); };
    events.dragDrop = [this](QDropEvent* e) { tvMsgDragDrop(e->position().toPoint(), e->source()); };
    page_.tvNoNS->events.mouseMove = [this](QMouseEvent* e) { tvMsgMouseMove(page_.tvNoNS, e->position().toPoint()); };
}

bool QvTreePart::batchSelection() const {
    // Batch selection belongs to QvElementEditing; without that part it counts as off.
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    return editing && editing->batchSelection();
}

// ---- tree events -----------------------------------------------------------------------------------

void QvTreePart::tvMsgChange(QvTreeNode* node) {
    // The notes service is told before the details switch to the new node.
    if (const QvNotesService* notes = frame_.find<QvNotesService>())
        notes->selectionLeaving();
    frame_.showElementDetails(node);
}

// A click with several nodes selected enters batch-selection mode; one that leaves one node
// selected ends it.
void QvTreePart::tvMsgClick() {
    const QvTree& tree = document_.MsgTree;
    const QvElementEditing* editing = frame_.find<QvElementEditing>();
    // The mode changes only on a transition: for example, two nodes selected outside batch mode
    // enters it, and a later click that leaves one node selected ends it.
    if (!tree.selected() || !editing)
        return;
    if (tree.selectionCount() > 1 && !editing->batchSelection())
        editing->setBatchSelection(true);
    else if (editing->batchSelection() && tree.selectionCount() == 1)
        editing->setBatchSelection(false);
}

void QvTreePart::tvMsgMouseDown(QMouseEvent* event) {
    // Cleared on every press, so only a press that counts on a node can arm a drag.
    dragArmed_ = false;
    if (!countsForPress(page_.tvMsg->hitTest(event->position().toPoint()).part))
        return;
    // In batch selection a press leaves the details of the batch on show.
    if (!batchSelection())
        frame_.showElementDetails(document_.MsgTree.selected());
    // Only the left button arms the reference drag; a right press still shows the details.
    dragArmed_ = event->button() == Qt::LeftButton;
}

void QvTreePart::tvMsgMouseMove(QvProfileTreeView* tree, const QPoint& pos) {
    if (batchSelection())
        return;
    const QvProfileTreeView::Hit hit = tree->hitTest(pos);
    // The expand button is not in this set, so hovering over it hides the label.
    const bool over = hit.part == QvTreeHit::Label || hit.part == QvTreeHit::Icon || hit.part == QvTreeHit::StateIcon ||
                      hit.part == QvTreeHit::Indent;
    const TMsgElement* element = TMsgElement::Of(QvTreeItemModel::nodeAt(hit.index));
    QLabel* label = page_.lbTreePath;
    if (!over || !element || !settings_.ShowMsgTreePaths) {
        label->hide();
        return;
    }
    label->setText(element->GetSegmentPathRep(QStringLiteral(".")));
    label->adjustSize();
    // At the mouse's height, just right of the tree.
    QWidget* parent = label->parentWidget();
    // x lies one pixel past the tree's right edge and y is the mouse's height, both mapped into
    // the label's parent coordinates.
    const int x = tree->mapTo(parent, QPoint(tree->width() + 1, 0)).x();
    const int y = tree->viewport()->mapTo(parent, QPoint(0, pos.y())).y();
    label->move(x, y);
    label->show();
    label->raise();
}

bool QvTreePart::tvMsgKeyDown(QKeyEvent* event) {
    const QvEditCommands* editing = frame_.find<QvEditCommands>();
    QLineEdit* box = editing ? editing->lastEditBox() : nullptr;
    if (box && box->isEnabled() && typesIntoEditBox(event)) {
        // Typing while the tree has the focus goes on in the box edited last.
        box->setFocus(Qt::OtherFocusReason);
        retype(box, event);
        return true;
    }
    // F1 lies inside typesIntoEditBox's range, so it reaches this point only when no enabled edit
    // box was used last.
    if (event->key() == Qt::Key_F1) {
        if (const QvNotesService* notes = frame_.find<QvNotesService>())
            notes->showStandardDocument();
        return true;
    }
    return false;
}

// Enter opens or closes the selected node; no other character searches the tree.
bool QvTreePart::tvMsgKeyPress(QKeyEvent* event) {
    // Enter returns true even when nothing is selected, so the view never acts on Enter itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QvTreeNode* node = document_.MsgTree.selected()) {
            const QModelIndex index = binder_.model()->indexOf(node);
            page_.tvMsg->setExpanded(index, !page_.tvMsg->isExpanded(index));
        }
        return true;
    }
    // Any printable text is swallowed, which keeps the view's keyboard search from running; arrows
    // carry no text, so they return false and the view moves the selection.
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

void QvTreePart::tvMsgCollapsed(const QModelIndex& index) {
    QvTreeNode* node = QvTreeItemModel::nodeAt(index);
    if (!node)
        return;
    // The folder picture changes on every collapse, including during a whole-tree collapse.
    QvTreeImages::showExpansion(*node, false);
    if (ExpandingAll)
        return;
    // A collapse by the user selects the collapsed node, so collapsing a parent whose child was
    // selected moves the selection to that parent.
    document_.MsgTree.setSelected(node);
    frame_.showElementDetails(node);
}

void QvTreePart::tvMsgExpanded(const QModelIndex& index) {
    if (QvTreeNode* node = QvTreeItemModel::nodeAt(index))
        QvTreeImages::showExpansion(*node, true);
}

// The folders are set inside the same update as the expansion flags, so the view is told once.
void QvTreePart::SetProfileTreeExpanded(bool expanded) {
    // ExpandingAll stays true until this function returns, so the view's collapse signals leave
    // the selection alone.
    const QScopedValueRollback guard(ExpandingAll, true);
    QvTree& tree = document_.MsgTree;
    // Pairing beginUpdate and endUpdate lets the view see all the flag and folder changes as one
    // update.
    tree.beginUpdate();
    tree.forEach([expanded](QvTreeNode* node) {
        node->setExpanded(expanded);
        // Only nodes with children get a folder picture; leaves keep their own.
        if (node->hasChildren())
            QvTreeImages::showExpansion(*node, expanded);
    });
    tree.endUpdate();
}

// ---- dragging and dropping ---------------------------------------------------------------------------

std::unique_ptr<QMimeData> QvTreePart::ReferenceDragData(QvTreeNode* node) {
    auto data = std::make_unique<QMimeData>();
    TMsgElement* element = TMsgElement::Of(node);
    // A node that is not an element yields empty mime data.
    if (!element)
        return data;
    data->setData(QvReferenceRecord::kMimeType, QvReferenceRecord::forNode(*node, document_.ProfilePath).toBytes());
    // Building the example note keeps it in the element.
    data->setText(QvText::fromCommaText(element->MessageNote(document_.CurrentHeader())).join(u'\n'));
    return data;
}

void QvTreePart::startReferenceDrag() {
    QvTreeNode* node = document_.MsgTree.selected();
    // A drag starts only after a left press armed it and only when the selection is an element.
    if (!dragArmed_ || !TMsgElement::Of(node))
        return;
    // The part is disarmed before exec, which runs a nested event loop until the drop or cancel
    // finishes.
    dragArmed_ = false;
    auto* drag = new QDrag(page_.tvMsg);
    drag->setMimeData(ReferenceDragData(node).release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    tvMsgEndDrag();
}

void QvTreePart::tvMsgEndDrag() { dragArmed_ = false; }

bool QvTreePart::tvMsgDragOver(QObject* source) const {
    // Drags from this tree or from any table widget are accepted; every other source is refused.
    return source == page_.tvMsg || qobject_cast<QTableWidget*>(source) != nullptr;
}

void QvTreePart::tvMsgDragDrop(const QPoint& pos, QObject* source) {
    QvTree& tree = document_.MsgTree;
    QvTreeNode* moved = tree.selected();
    if (!moved)
        return;
    // Table drops go to the notes service, but only when the tree has a selection, because the
    // check above returns first.
    if (qobject_cast<QTableWidget*>(source)) {
        if (const QvNotesService* notes = frame_.find<QvNotesService>())
            notes->gridDrop(source, pos);
        return;
    }
    const QvProfileTreeView::Hit hit = page_.tvMsg->hitTest(pos);
    QvTreeNode* target = QvTreeItemModel::nodeAt(hit.index);
    const bool onIcon = hit.part == QvTreeHit::Icon || hit.part == QvTreeHit::StateIcon || hit.part == QvTreeHit::Indent;
    switch (QvTreeDrop::decide(TMsgElement::Of(moved), TMsgElement::Of(target), onIcon)) {
    case QvTreeDrop::Outcome::Ignore:
        return;
    case QvTreeDrop::Outcome::RefuseGroup:
        frame_.prompter().beep();
        frame_.prompter().showMessage(kDropOnGroup);
        return;
    case QvTreeDrop::Outcome::RefuseKind:
        frame_.prompter().beep();
        return;
    case QvTreeDrop::Outcome::Move:
        break;
    }
    // When the tree refuses the move, nothing is normalised or marked modified.
    if (!tree.move(moved, target, QvAttach::Insert))
        return;
    // Kinds, numbers and texts follow the node's new place; the move is kept like any edit.
    NormaliseProfileTree(tree, settings_.AutoSGConsol);
    page_.ebStruct->setText(StructureTextFromTree(tree.first()));
    frame_.markModified();
    frame_.showElementDetails(tree.selected());
}

// ---- expanding, the legend ---------------------------------------------------------------------------

void QvTreePart::expandFocusedTree(bool expand) {
    // The commands act on whichever tree view has the focus; when no tree view has the focus they
    // do nothing.
    auto* view = qobject_cast<QTreeView*>(QApplication::focusWidget());
    if (!view)
        return;
    // The profile tree goes through SetProfileTreeExpanded so node flags and folders change
    // together; any other tree view expands or collapses on its own, with ExpandingAll held during
    // the call.
    if (view == page_.tvMsg) {
        SetProfileTreeExpanded(expand);
    } else {
        const QScopedValueRollback guard(ExpandingAll, true);
        if (expand)
            view->expandAll();
        else
            view->collapseAll();
    }
    // The details are shown again for the selection after expanding or collapsing.
    frame_.showElementDetails(document_.MsgTree.selected());
}

void QvTreePart::ExpandExecute() { expandFocusedTree(true); }

void QvTreePart::CollapseExecute() { expandFocusedTree(false); }

void QvTreePart::sbLegendClick() {
    TfLegend legend(frame_.dialogParent());
    frame_.execDialog(legend);
}

// ---- the condensed view ------------------------------------------------------------------------------

void QvTreePart::aCondTreeExecute() {
    if (CondensedTreeView) {
        hideCondensedView();
        return;
    }
    QvTree& tree = document_.MsgTree;
    if (tree.isEmpty())
        return;
    // The condensed model wraps the binder's model and is owned by this part; hideCondensedView
    // deletes it.
    condensed_ = new QvCondensedTreeModel(binder_.model(), this);
    // setModel creates a new selection model and leaves the old one alive, so the old one is
    // deleted here.
    QItemSelectionModel* previous = page_.tvNoNS->selectionModel();
    page_.tvNoNS->setModel(condensed_);
    delete previous;
    // The connection is made only now because the view's selection model has just been replaced.
    connect(page_.tvNoNS->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { tvNoNSChange(QvCondensedTreeModel::nodeAt(current)); });
    QPalette palette = page_.tvNoNS->palette();
    palette.setColor(QPalette::Base, kMoneyGreen);
    page_.tvNoNS->setPalette(palette);
    page_.cbDT->setEnabled(false);
    page_.rgConf->setEnabled(false);
    // The flag is set before setCurrentIndex below, whose currentChanged reaches tvNoNSChange,
    // which ignores changes while the flag is false.
    CondensedTreeView = true;
    QModelIndex index = condensed_->indexOf(tree.selected());
    // A selected node that the filter hides is not in the condensed model, so the first row is
    // used; if the model has no rows, node stays null and the selection is kept.
    if (!index.isValid())
        index = condensed_->index(0, 0);
    QvTreeNode* node = QvCondensedTreeModel::nodeAt(index);
    if (node)
        tree.setSelected(node);
    page_.tvMsg->hide();
    page_.tvNoNS->show();
    page_.tvNoNS->setCurrentIndex(index);
    page_.tvNoNS->scrollTo(index);
    frame_.showElementDetails(node);
}

void QvTreePart::tvNoNSChange(QvTreeNode* node) {
    // Changes while the view is hidden, or to an invalid index, are ignored.
    if (!CondensedTreeView || !node)
        return;
    document_.MsgTree.setSelected(node);
    frame_.showElementDetails(node);
}

void QvTreePart::hideCondensedView() {
    if (!CondensedTreeView)
        return;
    // The condensed view's current node becomes the tree's selection before the view is torn down.
    if (QvTreeNode* node = QvCondensedTreeModel::nodeAt(page_.tvNoNS->currentIndex()))
        document_.MsgTree.setSelected(node);
    // The flag is cleared first, so any currentChanged during the teardown is ignored by
    // tvNoNSChange.
    CondensedTreeView = false;
    page_.tvNoNS->hide();
    // Emptying the view only drops the filter: the nodes and elements are the profile tree's.
    QItemSelectionModel* selection = page_.tvNoNS->selectionModel();
    page_.tvNoNS->setModel(nullptr);
    delete selection;
    // The filter model is deleted only after the view has let go of it and its selection model.
    delete condensed_;
    condensed_ = nullptr;
    page_.tvMsg->show();
    page_.cbDT->setEnabled(true);
    page_.rgConf->setEnabled(true);
}
