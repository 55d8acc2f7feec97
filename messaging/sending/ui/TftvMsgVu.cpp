/*
 * Builds a value set from a cloned message tree: the left tree shows the clone, the right tree
 * shows the value set, and three lists offer table lines, repository values and local values to
 * assign to the selected association. Both trees belong to a QvValueSetBuilder that the
 * constructor opens and done closes; every way of closing the dialog goes through done. The dialog
 * itself forwards input to the builder and then refreshes the value lists and the Save button.
 * Mouse, drag, key and right-click input on the views is caught by a single event filter, and an
 * open inline editor is committed before any action that changes the selection or the set.
 */
#include "messaging/sending/ui/TftvMsgVu.h"

#include "model/element/TMsgElement.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvNodeDelegate.h"
#include "profileview/ui/QvNodeImages.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

// The drag's payload stays empty: this type only marks a drag as started here, while the dragged
// node itself is kept in dragNode_.
const QString kDragMimeType = QStringLiteral("application/x-quorvane-value-set-node");
const QString kOpenSetFilter = QStringLiteral("QVN Value Set (*.mvs)");
const QString kSaveSetFilter = QStringLiteral("QVN Values Set (*.mvs)");
// Repository files are named in either case on the disks they come from.
const QString kRepositoryFilter = QStringLiteral("QVN Values Repository (*.mvr *.MVR)");
// How near to the value set's top or bottom edge a drag scrolls it by a line.
constexpr int kScrollMargin = 15;

// State images of the value set: 1 a repetition, 2 a repeated branch's first occurrence.
const QList<QIcon>& valueSetStateImages() {
    // Index 0 is an empty icon, so a node in state 0 draws no state image.
    static const QList<QIcon> images{QIcon(), QvNodeImages::repetition(),
                                     QvNodeImages::drawn(QvNodeImages::Shape::Page, QColor(Qt::gray))};
    return images;
}

QStringList clipboardLines() {
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // The split accepts any of the three break styles. Example: "a\r\nb\n" splits into "a", "b",
    // "", and the empty last part is then dropped.
    QStringList lines = text.split(breaks);
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        lines.removeLast();  // a closing line break starts no line
    return lines;
}

}  // namespace

TftvMsgVu::TftvMsgVu(const QvValueSetBuilder::Context& context, QWidget* parent)
    : QDialog(parent), builder_(context) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The default reads the system clipboard; ClipboardLines can be replaced, and lbLocValMouseUp
    // does nothing when it is empty.
    ClipboardLines = clipboardLines;
    setupMenus();
    // The builder is opened before the binders are made, because they bind to its clone and value
    // set trees.
    builder_.open();

    cloneBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvMsgClone, builder_.clone());
    cloneBinder_->model()->setImageList(QvNodeImages::images());
    ui.tvMsgClone->setItemDelegate(new QvNodeDelegate(QvNodeImages::stateImages(), ui.tvMsgClone));
    valueSetBinder_ = std::make_unique<QvTreeViewBinder>(ui.tvValSet, builder_.valueSet());
    valueSetBinder_->model()->setImageList(QvNodeImages::images());
    ui.tvValSet->setItemDelegate(new QvNodeDelegate(valueSetStateImages(), ui.tvValSet));
    // The filter sits on the viewports for mouse and drag events, and on the value set view itself
    // for key presses, which reach the view and not its viewport.
    for (QWidget* w : {ui.tvMsgClone->viewport(), ui.tvValSet->viewport(), static_cast<QWidget*>(ui.tvValSet),
                       ui.lbtbl->viewport(), ui.lbmvr->viewport(), ui.lbLocVal->viewport()})
        w->installEventFilter(this);

    connect(cloneBinder_.get(), &QvTreeViewBinder::nodeSelected, this, &TftvMsgVu::tvMsgCloneClick);
    connect(valueSetBinder_.get(), &QvTreeViewBinder::nodeSelected, this, &TftvMsgVu::tvValSetChange);
    connect(ui.tvValSet, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { tvValSetDblClick(QvTreeItemModel::nodeAt(index)); });
    connect(ui.tvValSet, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(Delete1);
        menu.exec(ui.tvValSet->viewport()->mapToGlobal(pos));
    });
    for (QListWidget* list : {ui.lbtbl, ui.lbmvr, ui.lbLocVal}) {
        // Pressing in one list clears the other two, so sbValToTreeClick finds at most one list
        // with a selection.
        connect(list, &QListWidget::itemPressed, this, [this, list] { listClick(list); });
        connect(list, &QListWidget::itemDoubleClicked, this, &TftvMsgVu::sbValToTreeClick);
    }
    connect(ui.sbValToTree, &QPushButton::clicked, this, &TftvMsgVu::sbValToTreeClick);
    connect(ui.sbAddVal, &QPushButton::clicked, this, &TftvMsgVu::sbAddValClick);
    connect(ui.SpeedButton2, &QPushButton::clicked, this, &TftvMsgVu::SpeedButton2Click);
    connect(ui.bbSave, &QPushButton::clicked, this, &TftvMsgVu::bbSaveClick);
    connect(ui.bbIgnore, &QPushButton::clicked, this, &QDialog::reject);

    // The local list starts from the builder's initial values, and SpeedButton2Click resets it to
    // them.
    setListLines(ui.lbLocVal, QvValueSetBuilder::initialLocalValues());
    ResetTreeExpansion(builder_.valueSet());
    refreshSaveButton();
}

TftvMsgVu::~TftvMsgVu() = default;

void TftvMsgVu::setupMenus() {
    QMenu* file = ui.MainMenu1->addMenu(QStringLiteral("File"));
    SavetoProfile1 = file->addAction(QStringLiteral("Save to Profile"), this, &TftvMsgVu::SavetoProfile1Click);
    SavetoFile1 = file->addAction(QStringLiteral("Save to File"), this, &TftvMsgVu::SavetoFile1Click);
    ClearValueSet1 = file->addAction(QStringLiteral("Clear Value Set"), this, &TftvMsgVu::ClearValueSet1Click);
    OpenExternalMVS1 = file->addAction(QStringLiteral("Open External MVS"), this, &TftvMsgVu::OpenExternalMVS1Click);
    OpenValuesRepository1 =
        file->addAction(QStringLiteral("Open Values Repository"), this, &TftvMsgVu::OpenValuesRepository1Click);
    Exit1 = file->addAction(QStringLiteral("Exit"), this, &TftvMsgVu::Exit1Click);
    // Delete1 is not put in the File menu; the value set's context menu uses it, and the Delete
    // key calls its handler directly.
    Delete1 = new QAction(QStringLiteral("Delete"), this);
    connect(Delete1, &QAction::triggered, this, &TftvMsgVu::Delete1Click);
}

// ---- drags ------------------------------------------------------------------------------------------

bool TftvMsgVu::tvMsgCloneMouseDown(QvTreeNode* node) {
    // dragNode_ is left empty when the node cannot be dragged, so no drag starts on the following
    // mouse moves.
    dragNode_ = QvNodeRef(QvValueSetBuilder::canDragFromClone(node) ? node : nullptr);
    dragView_ = ui.tvMsgClone;
    return bool(dragNode_);
}

bool TftvMsgVu::tvValSetDragOver(QvTreeNode* dragged, const QPoint& pos) {
    QScrollBar* bar = ui.tvValSet->verticalScrollBar();
    // Each drag-move within kScrollMargin pixels of the top or bottom scrolls the view by one
    // line, before acceptance is checked, so the view also scrolls over places where nothing can
    // drop.
    if (pos.y() < kScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() > ui.tvValSet->viewport()->height() - kScrollMargin)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (!dragged)
        return false;
    // A clone node is judged by the builder alone, wherever it hovers; a value set node is judged
    // against the node under the pointer. A node from any other tree is refused.
    if (dragged->tree() == &builder_.clone())
        return builder_.acceptsCloneNode(dragged);
    QvTreeNode* target = QvTreeItemModel::nodeAt(ui.tvValSet->indexAt(pos));
    return dragged->tree() == &builder_.valueSet() && QvValueSetBuilder::acceptsMove(dragged, target);
}

void TftvMsgVu::tvValSetDragDrop(QvTreeNode* dragged, QvTreeNode* target) {
    if (!dragged)
        return;
    if (dragged->tree() == &builder_.clone())
        builder_.addElement(dragged);
    else
        builder_.moveAssociation(dragged, target);
    // After a drop, lastSelected_ is cleared, so the next selection change calls leaveValue on
    // nothing.
    lastSelected_.reset();
    refreshSaveButton();
}

void TftvMsgVu::startDrag(QWidget* view, QvTreeNode* node) {
    dragNode_ = QvNodeRef(node);
    auto* data = new QMimeData;
    data->setData(kDragMimeType, QByteArray());
    auto* drag = new QDrag(view);
    drag->setMimeData(data);
    // exec blocks until the drop or the cancel; the drop, handled in eventFilter while exec runs,
    // still needs dragNode_, so it is reset only afterwards.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    dragNode_.reset();
}

// ---- selecting, editing, deleting ---------------------------------------------------------------

void TftvMsgVu::tvMsgCloneClick(QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    // Clicking a clone element selects its association in the value set, when it has one.
    if (QvTreeNode* association = builder_.nodeOfElement(e))
        builder_.valueSet().setSelected(association);
}

void TftvMsgVu::tvValSetChange(QvTreeNode* node) {
    finishEditing();
    // leaveValue runs on the node being left; re-selecting the same node skips it.
    if (QvTreeNode* left = lastSelected_.get(); left && left != node)
        builder_.leaveValue(left);
    lastSelected_ = QvNodeRef(node);
    refreshSaveButton();
    QvTreeNode* association = QvValueSetBuilder::associationOf(node);
    // The association's element is selected in the clone tree, so both trees point at the same
    // element.
    if (const TMsgElement* e = TMsgElement::Of(association); e && e->CloneNode())
        builder_.clone().setSelected(e->CloneNode());
    fillValueLists(association);
}

void TftvMsgVu::fillValueLists(QvTreeNode* association) {
    const TMsgElement* e = TMsgElement::Of(association);
    setListLines(ui.lbmvr, e ? builder_.repositoryValues(*e) : QStringList());
    setListLines(ui.lbtbl, e ? builder_.tableLines(*e) : QStringList());
}

bool TftvMsgVu::tvValSetEditing(QvTreeNode* node) {
    // Only value nodes get an editor; F2 on any other node does nothing but is still consumed.
    if (!QvValueSetBuilder::isValue(node))
        return false;
    finishEditing();
    const QModelIndex index = valueSetBinder_->model()->indexOf(node);
    // The editor is a plain child of the viewport laid over the item's rectangle; its text goes
    // into the node directly when editing finishes.
    editor_ = new QLineEdit(node->text(), ui.tvValSet->viewport());
    editor_->setGeometry(ui.tvValSet->visualRect(index));
    editor_->selectAll();
    editor_->show();
    editor_->setFocus();
    edited_ = QvNodeRef(node);
    connect(editor_, &QLineEdit::editingFinished, this, &TftvMsgVu::finishEditing);
    return true;
}

void TftvMsgVu::finishEditing() {
    if (!editor_)
        return;
    QLineEdit* editor = editor_;
    // editor_ is cleared first, so a nested call, such as editingFinished emitted when the editor
    // hides and loses focus, returns at once.
    editor_ = nullptr;
    if (QvTreeNode* node = edited_.get())
        node->setText(editor->text());
    edited_.reset();
    editor->hide();
    // deleteLater is used because this can run inside the editor's own signal.
    editor->deleteLater();
}

void TftvMsgVu::tvValSetDblClick(QvTreeNode* node) {
    // Delete1Click removes the value set's selected node, which after a double click is the value
    // just clicked.
    if (QvValueSetBuilder::isValue(node))
        Delete1Click();
}

void TftvMsgVu::Delete1Click() {
    finishEditing();
    // The node selected after the deletion becomes lastSelected_ directly, without leaveValue.
    if (builder_.deleteNode(builder_.valueSet().selected()))
        lastSelected_ = QvNodeRef(builder_.valueSet().selected());
    refreshSaveButton();
}

void TftvMsgVu::tvMsgCloneMouseMove(QvTreeNode* node, const QPoint& pos) {
    const TMsgElement* e = TMsgElement::Of(node);
    ui.lbTreePath->setVisible(e != nullptr);
    if (!e)
        return;
    ui.lbTreePath->setText(e->GetSegmentPathRep(QStringLiteral(".")));
    ui.lbTreePath->adjustSize();
    // The label is placed at the viewport's right edge, level with the pointer, in dialog
    // coordinates.
    const QPoint at = ui.tvMsgClone->viewport()->mapTo(this, QPoint(ui.tvMsgClone->viewport()->width(), pos.y()));
    ui.lbTreePath->move(at);
    ui.lbTreePath->raise();
}

void TftvMsgVu::tvValSetMouseMove(QvTreeNode* node, const QPoint& pos) {
    const TMsgElement* e = TMsgElement::Of(QvValueSetBuilder::associationOf(node));
    const QString name = e ? QvValueSetBuilder::fieldName(*e) : QString();
    ui.stVSFN->setVisible(!name.isEmpty());
    if (name.isEmpty())
        return;
    ui.stVSFN->setText(name);
    ui.stVSFN->adjustSize();
    ui.stVSFN->move(ui.tvValSet->viewport()->mapTo(this, QPoint(ui.tvValSet->viewport()->width(), pos.y())));
    ui.stVSFN->raise();
}

// ---- values ------------------------------------------------------------------------------------------

void TftvMsgVu::setListLines(QListWidget* list, const QStringList& lines) {
    list->clear();
    list->addItems(lines);
}

QStringList TftvMsgVu::selectedLines(QListWidget* list) const {
    QStringList lines;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            lines << list->item(row)->text();
    return lines;
}

void TftvMsgVu::listClick(QListWidget* list) {
    for (QListWidget* other : {ui.lbtbl, ui.lbmvr, ui.lbLocVal})
        if (other != list)
            other->clearSelection();
}

void TftvMsgVu::sbValToTreeClick() {
    using Source = QvValueSetBuilder::Source;
    // The source is the first list with a selection, in the order table, repository, local; with
    // no selection anywhere, the local list yields no lines and nothing happens.
    QListWidget* list = !ui.lbtbl->selectedItems().isEmpty()   ? ui.lbtbl
                        : !ui.lbmvr->selectedItems().isEmpty() ? ui.lbmvr
                                                               : ui.lbLocVal;
    const QStringList lines = selectedLines(list);
    QvTreeNode* association = builder_.valueSet().selected();
    // Values are assigned only when the value set's selection is an association.
    if (lines.isEmpty() || !QvValueSetBuilder::isAssociation(association))
        return;
    const Source source = list == ui.lbtbl ? Source::Table : list == ui.lbmvr ? Source::Repository : Source::Local;
    builder_.assignValues(association, lines, source);
    ui.tvValSet->setFocus();
    refreshSaveButton();
}

void TftvMsgVu::sbAddValClick() {
    ui.lbtbl->clearSelection();
    ui.lbmvr->clearSelection();
    QStringList lines;
    QList<int> selected;
    // The builder gets the whole local list, the selected rows, the typed text and the value set's
    // selection; the list is then redrawn from lines.
    for (int row = 0; row < ui.lbLocVal->count(); ++row) {
        lines << ui.lbLocVal->item(row)->text();
        if (ui.lbLocVal->item(row)->isSelected())
            selected << row;
    }
    builder_.addLocalValue(lines, selected, ui.ebLocVal->text(), builder_.valueSet().selected());
    setListLines(ui.lbLocVal, lines);
    refreshSaveButton();
}

void TftvMsgVu::SpeedButton2Click() { setListLines(ui.lbLocVal, QvValueSetBuilder::initialLocalValues()); }

// Called on a right-button release over the local list; an empty clipboard leaves the list as it
// was.
void TftvMsgVu::lbLocValMouseUp() {
    const QStringList lines = ClipboardLines ? ClipboardLines() : QStringList();
    if (!lines.isEmpty())
        setListLines(ui.lbLocVal, lines);
}

// ---- commands ------------------------------------------------------------------------------------

QString TftvMsgVu::askFile(const QString& filter, const QString& suffix, bool save) {
    // Every file dialog starts in LibraryFolder; with no FileDialog set, the command behaves as if
    // cancelled.
    return FileDialog ? FileDialog(LibraryFolder, filter, suffix, save) : QString();
}

void TftvMsgVu::bbSaveClick() {
    // The value sets are switched on before done closes the builder as accepted.
    builder_.switchValueSetsOn();
    done(QDialog::Accepted);
}

void TftvMsgVu::SavetoProfile1Click() {
    finishEditing();
    builder_.saveToProfile();
}

void TftvMsgVu::SavetoFile1Click() {
    finishEditing();
    const QString path = askFile(kSaveSetFilter, QStringLiteral("mvs"), true);
    if (path.isEmpty())
        return;
    try {
        builder_.saveToFile(path);
    } catch (const QvIoError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}

void TftvMsgVu::ClearValueSet1Click() {
    finishEditing();
    // The selection memory and the value lists are cleared only when the builder reports that it
    // cleared the set.
    if (builder_.clearValueSet()) {
        lastSelected_.reset();
        fillValueLists(nullptr);
    }
    refreshSaveButton();
}

void TftvMsgVu::OpenExternalMVS1Click() {
    finishEditing();
    if (!builder_.clearForExternalFile())
        return;
    lastSelected_.reset();
    const QString path = askFile(kOpenSetFilter, QStringLiteral("mvs"), false);
    if (!path.isEmpty()) {
        try {
            builder_.loadFile(path);
        } catch (const QvError& e) {
            QvPrompter::current().showMessage(e.message());
        }
    }
    // Expansion and the Save button are refreshed even when the file dialog was cancelled or the
    // load failed, because the set was already cleared.
    ResetTreeExpansion(builder_.valueSet());
    refreshSaveButton();
}

void TftvMsgVu::OpenValuesRepository1Click() {
    const QString path = askFile(kRepositoryFilter, QStringLiteral("mvr"), false);
    if (path.isEmpty())
        return;
    try {
        builder_.loadRepository(path);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
    // The lists are refilled for the current selection even after a failed load.
    fillValueLists(QvValueSetBuilder::associationOf(builder_.valueSet().selected()));
}

void TftvMsgVu::Exit1Click() {
    // Yes closes as Accepted and No as Rejected, and done passes that result to the builder's
    // close.
    done(QvPrompter::current().askYesNo(QStringLiteral("Save changes?")) ? QDialog::Accepted : QDialog::Rejected);
}

// Save is enabled only while the value set has nodes.
void TftvMsgVu::refreshSaveButton() { ui.bbSave->setEnabled(!builder_.valueSet().isEmpty()); }

// Every close passes through here: the editor is committed, the builder is closed with whether the
// dialog was accepted, and then the base class finishes.
void TftvMsgVu::done(int result) {
    finishEditing();
    builder_.close(result == QDialog::Accepted);
    QDialog::done(result);
}

// ---- events ----------------------------------------------------------------------------------------

bool TftvMsgVu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == ui.tvMsgClone->viewport()) {
        // Only mouse events are read as such: the viewport gets every other kind too.
        const bool isMouse =
            type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
        auto* mouse = isMouse ? static_cast<QMouseEvent*>(event) : nullptr;
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // A left press records its position for the drag distance and arms a drag when the
            // node can be dragged.
            pressPos_ = mouse->position().toPoint();
            tvMsgCloneMouseDown(QvTreeItemModel::nodeAt(ui.tvMsgClone->indexAt(pressPos_)));
        } else if (type == QEvent::MouseMove) {
            const QPoint at = mouse->position().toPoint();
            tvMsgCloneMouseMove(QvTreeItemModel::nodeAt(ui.tvMsgClone->indexAt(at)), at);
            // A drag starts once the pointer moves startDragDistance from the press with the left
            // button held. Example: with a distance of 10, a press at (5,5) and a move to (12,9)
            // give 7+4=11, so the drag starts.
            if (dragNode_ && dragView_ == ui.tvMsgClone && (mouse->buttons() & Qt::LeftButton) &&
                (at - pressPos_).manhattanLength() >= QApplication::startDragDistance())
                startDrag(ui.tvMsgClone, dragNode_.get());
        } else if (type == QEvent::MouseButtonRelease) {
            // Releasing the button disarms the drag.
            dragNode_.reset();
        }
    } else if (watched == ui.tvValSet->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressPos_ = mouse->position().toPoint();
            QvTreeNode* node = QvTreeItemModel::nodeAt(ui.tvValSet->indexAt(pressPos_));
            // Inside the value set, only an association pressed with the left button can be
            // dragged.
            dragNode_ = QvNodeRef(mouse->button() == Qt::LeftButton && QvValueSetBuilder::isAssociation(node) ? node : nullptr);
            dragView_ = ui.tvValSet;
        } else if (type == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            tvValSetMouseMove(QvTreeItemModel::nodeAt(ui.tvValSet->indexAt(at)), at);
            if (dragNode_ && dragView_ == ui.tvValSet && (mouse->buttons() & Qt::LeftButton) &&
                (at - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                startDrag(ui.tvValSet, dragNode_.get());
                // Consumed so that the view does not run its own drag as well.
                return true;
            }
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            const bool ours = drag->mimeData()->hasFormat(kDragMimeType);
            // A drag of ours is entered even where it cannot drop, so that its moves keep coming.
            if (ours && (type == QEvent::DragEnter || tvValSetDragOver(dragNode_.get(), drag->position().toPoint())))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Drag events are consumed here, so the view's default drag handling never accepts or
            // refuses them.
            return true;
        } else if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QPoint at = drop->position().toPoint();
            // The drop re-checks acceptance at the drop point before handing the node to the
            // builder.
            if (drop->mimeData()->hasFormat(kDragMimeType) && tvValSetDragOver(dragNode_.get(), at)) {
                tvValSetDragDrop(dragNode_.get(), QvTreeItemModel::nodeAt(ui.tvValSet->indexAt(at)));
                drop->acceptProposedAction();
            }
            return true;
        }
    } else if (watched == ui.tvValSet && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete and F2 act on the value set's selected node, not on the current index.
        QvTreeNode* node = builder_.valueSet().selected();
        if (key->key() == Qt::Key_Delete) {
            Delete1Click();
            return true;
        }
        if (key->key() == Qt::Key_F2) {
            tvValSetEditing(node);
            return true;
        }
        // Association nodes take no typed keys.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && QvValueSetBuilder::isAssociation(node))
            return true;
    } else if (type == QEvent::MouseMove) {
        for (QListWidget* list : {ui.lbtbl, ui.lbmvr, ui.lbLocVal})
            if (watched == list->viewport()) {
                // The list's tooltip shows the full text of the item under the pointer, so lines
                // too long for the list can be read; it is cleared over empty space.
                const QListWidgetItem* item = list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                list->setToolTip(item ? item->text() : QString());
            }
    } else if (type == QEvent::MouseButtonRelease && watched == ui.lbLocVal->viewport() &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        lbLocValMouseUp();
    }
    // Every event not returned earlier, including those handled above, also reaches the base
    // filter.
    return QDialog::eventFilter(watched, event);
}
