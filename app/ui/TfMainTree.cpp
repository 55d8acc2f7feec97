// The main window's profile tree and element details: showing a node in the element editors, the
// tree's events (selection, clicks, keys, expansion, the reference drag and drops, the path label),
// the editors' exits, and switching between the tabs. What the editors show is worked out by
// QvEditorStates::computeEditorState (editor/QvEditorState.h); what a drop does, by QvTreeDrop.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"

#include "app/ui/WindowServices.h"
#include "editor/QvReferenceRecord.h"
#include "editor/QvTreeDrop.h"
#include "editor/ui/QvNotesPart.h"
#include "editor/ui/QvStructurePart.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvTreeImages.h"
#include "engine/profile/StructureGrammar.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "profileview/ui/QvNodeImages.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace {

// Keys that type into an edit box: every printable character but the blank, and the function
// keys; not the arrows, Enter, Delete, Tab or the blank, which belong to the tree.
bool typesIntoEditBox(const QKeyEvent* event) {
    const int key = event->key();
    return (key > Qt::Key_Space && key <= Qt::Key_ydiaeresis) || (key >= Qt::Key_F1 && key <= Qt::Key_F35);
}

int keyFlags(Qt::KeyboardModifiers modifiers) {
    int flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= QvKeyShift;
    if (modifiers & Qt::AltModifier)
        flags |= QvKeyAlt;
    if (modifiers & Qt::ControlModifier)
        flags |= QvKeyCtrl;
    return flags;
}

bool countsForPress(QvTreeHit part) {
    return part == QvTreeHit::Label || part == QvTreeHit::Icon || part == QvTreeHit::StateIcon ||
           part == QvTreeHit::Indent || part == QvTreeHit::Button;
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------------

void TfMain::setupProfileTree() {
    elementPanel_ = std::make_unique<QvElementEditorPanel>(QvElementEditorWidgets{
        ui.ebName, ui.ebDesc, ui.cbET, ui.cbOT, ui.ckRep, ui.seQuantMin, ui.seQuant, ui.sePos, ui.ckPrim, ui.ckUse, ui.cbDT,
        ui.ebLenMin, ui.ebLen, ui.ebTable, ui.ebDLink, ui.ebExample, ui.ckFV, ui.leRegex, ui.ebRef, ui.ebItem, ui.memImp,
        ui.memHL7, ui.memPred, ui.stExVal, ui.stBogusTable});

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addAction(ui.muDoc);
    pmTree->addAction(ui.aQIP);
    ui.tvMsg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.tvMsg, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTree->popup(ui.tvMsg->viewport()->mapToGlobal(pos)); });
    pmDV = new QMenu(this);
    pmDV->setObjectName(QStringLiteral("pmDV"));
    ui.ebExample->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.ebExample, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmDV->popup(ui.ebExample->mapToGlobal(pos)); });
    connect(ui.muDoc, &QAction::triggered, this, [this] { notesPart_->muDocClick(); });
    connect(ui.aQIP, &QAction::triggered, this, &TfMain::aQIPExecute);

    QvProfileTreeView::Events& events = ui.tvMsg->events;
    events.mouseDown = [this](QMouseEvent* e) { tvMsgMouseDown(e); };
    events.mouseMove = [this](QMouseEvent* e) { tvMsgMouseMove(ui.tvMsg, e->position().toPoint()); };
    events.mouseUp = [this](QMouseEvent* e) { tvMsgMouseUp(e); };
    events.keyDown = [this](QKeyEvent* e) { return tvMsgKeyDown(e); };
    events.keyPress = [this](QKeyEvent* e) { return tvMsgKeyPress(e); };
    events.keyUp = [this](QKeyEvent* e) { tvMsgKeyUp(e); };
    events.startDrag = [this] { startReferenceDrag(); };
    events.dragOver = [this](QDropEvent* e) { return tvMsgDragOver(e->source()); };
    events.dragDrop = [this](QDropEvent* e) { tvMsgDragDrop(e->position().toPoint(), e->source()); };
    ui.tvNoNS->events.mouseMove = [this](QMouseEvent* e) { tvMsgMouseMove(ui.tvNoNS, e->position().toPoint()); };

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) { onFocusChanged(old); });
    currentPage_ = ui.pc1->currentWidget();
    connect(ui.pc1, &QTabWidget::currentChanged, this, &TfMain::onPageChanged);
    setupElementEditing();
    setupTextEditors();
    setupStructureCommands();
}

// Called once the document's tree has its binder.
void TfMain::bindProfileTree() {
    msgBinder_->setMultipleSelection(true);
    msgBinder_->model()->setImageList(QvNodeImages::images());
    msgBinder_->model()->setDragEnabled(true);
    connect(msgBinder_.get(), &QvTreeViewBinder::nodeSelected, this, &TfMain::tvMsgChange);
    // After the binder's own connections: the node's flag is set when these run.
    connect(ui.tvMsg, &QTreeView::collapsed, this, &TfMain::tvMsgCollapsed);
    connect(ui.tvMsg, &QTreeView::expanded, this, &TfMain::tvMsgExpanded);
    connect(ui.tvMsg, &QAbstractItemView::clicked, this, [this] { tvMsgClick(); });
}

// ---- the element details --------------------------------------------------------------------------

QColor TfMain::HighlightColour() const { return QvHighlight::colour(program_.hasSettings() ? Settings().HiliteColor : -1); }

QvEditorContext TfMain::EditorContext() const {
    QvEditorContext context;
    context.batchMode = BatchSelection;
    context.ignoreCardinalityRules = Document().IgnoreCardinalityRules;
    context.hl7FolderKnown = !QvActiveLibraries::program().HL7DocFolder.isEmpty();
    context.comparisonMode = comparisonOn();
    context.dataTreeNodes = dataTreeNodeCount();
    context.autoAdjustLength = Settings().AutoAdjMaxLen;
    if (const TMsgStats* header = CurrentHeader()) {
        context.tables = header->HL7TableStg;
        context.caselessRegex = header->CaselessRegex;
        context.localTables = [header] { return header->HasLocTable() == mlcYes; };
    }
    for (int i = 0; i < ui.cbOT->count(); ++i)
        if (ui.cbOT->itemData(i, Qt::UserRole + 2).toBool())
            context.extensionUsages << ui.cbOT->itemText(i);
    return context;
}

void TfMain::ShowElementDetails(QvTreeNode* node) {
    if (!node)
        return;
    if (BatchSelection) {
        CurrentNode = QvNodeRef(node);
        EditorsFilling = true;
        return;
    }
    const QvEditorState state = QvEditorStates::computeEditorState(node, EditorContext());
    if (!state.fills)
        return;
    node->setStateIndex(state.stateImage);
    EditorsFilling = true;
    CurrentNode = QvNodeRef(node);
    elementPanel_->apply(state, HighlightColour());
    notesPart_->refreshNoteWindows();
    ui.muDoc->setEnabled(state.hl7LookupEnabled);
    ui.aQIP->setEnabled(state.addQipEnabled);
    if (auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node))) {
        TValueSource& source = field->ValueSource();
        if (source.VSLinkIndex() != state.linkIndex)
            source.SetVSLinkIndex(state.linkIndex);
        if (state.dataNodeToSelect >= 0)
            selectDataNode(state.dataNodeToSelect);
    }
    EditorsFilling = false;
    showDataLinkBox(state.dataLinkBoxText);
    if (state.compareAttributes)
        CompareNodeAttributes(node);
    showCaptureNode(node);
    Q_EMIT frame_->elementShown(node);
    // The condensed view shares the elements: their data type is not changed through it.
    if (CondensedTreeView)
        ui.cbDT->setEnabled(false);
}

// ---- tree events -----------------------------------------------------------------------------------

void TfMain::tvMsgChange(QvTreeNode* node) {
    notesPart_->tvMsgChanging();
    ShowElementDetails(node);
}

void TfMain::tvMsgClick() {
    const QvTree& tree = Document().MsgTree;
    QvTreeNode* selected = tree.selected();
    if (!selected)
        return;
    if (tree.selectionCount() > 1 && !BatchSelection)
        EnterBatchSelection();
    else if (BatchSelection && tree.selectionCount() == 1)
        LeaveBatchSelection();
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(selected));
    if (field && field->IsPrimitive() && field->ValueSource().VSLinkIndex() > 0)
        selectDataNode(field->ValueSource().VSLinkIndex());
}

void TfMain::tvMsgMouseDown(QMouseEvent* event) {
    dragArmed_ = false;
    if (!countsForPress(ui.tvMsg->hitTest(event->position().toPoint()).part))
        return;
    if (!BatchSelection)
        ShowElementDetails(Document().MsgTree.selected());
    dragArmed_ = event->button() == Qt::LeftButton;
}

void TfMain::tvMsgMouseMove(QvProfileTreeView* tree, const QPoint& pos) {
    if (BatchSelection)
        return;
    const QvProfileTreeView::Hit hit = tree->hitTest(pos);
    const bool over = hit.part == QvTreeHit::Label || hit.part == QvTreeHit::Icon || hit.part == QvTreeHit::StateIcon ||
                      hit.part == QvTreeHit::Indent;
    const TMsgElement* element = TMsgElement::Of(QvTreeItemModel::nodeAt(hit.index));
    QLabel* label = ui.lbTreePath;
    if (!over || !element || !Settings().ShowMsgTreePaths) {
        label->hide();
        return;
    }
    label->setText(element->GetSegmentPathRep(QStringLiteral(".")));
    label->adjustSize();
    // At the mouse's height, just right of the tree.
    QWidget* parent = label->parentWidget();
    const int x = tree->mapTo(parent, QPoint(tree->width() + 1, 0)).x();
    const int y = tree->viewport()->mapTo(parent, QPoint(0, pos.y())).y();
    label->move(x, y);
    label->show();
    label->raise();
}

bool TfMain::tvMsgKeyDown(QKeyEvent* event) {
    if (LastEditBox && LastEditBox->isEnabled() && typesIntoEditBox(event)) {
        // Typing while the tree has the focus goes on in the box edited last.
        LastEditBox->setFocus(Qt::OtherFocusReason);
        PostKeyStroke(LastEditBox, event->key(), keyFlags(event->modifiers()), event->modifiers() & Qt::KeypadModifier,
                      event->text());
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        notesPart_->muDocClick();
        return true;
    }
    return false;
}

// Enter opens or closes the selected node; no other character searches the tree.
bool TfMain::tvMsgKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QvTreeNode* node = Document().MsgTree.selected()) {
            const QModelIndex index = msgBinder_->model()->indexOf(node);
            ui.tvMsg->setExpanded(index, !ui.tvMsg->isExpanded(index));
        }
        return true;
    }
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

void TfMain::tvMsgKeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && TMsgElement::Of(Document().MsgTree.selected()))
        structurePart_->DelElemExecute();
}

void TfMain::tvMsgCollapsed(const QModelIndex& index) {
    QvTreeNode* node = QvTreeItemModel::nodeAt(index);
    if (!node)
        return;
    QvTreeImages::showExpansion(*node, false);
    if (ExpandingAll)
        return;
    Document().MsgTree.setSelected(node);
    ShowElementDetails(node);
}

void TfMain::tvMsgExpanded(const QModelIndex& index) {
    if (QvTreeNode* node = QvTreeItemModel::nodeAt(index))
        QvTreeImages::showExpansion(*node, true);
}

// The folders are set inside the same update as the expansion flags, so the view is told once.
void TfMain::SetProfileTreeExpanded(bool expanded) {
    const QScopedValueRollback guard(ExpandingAll, true);
    QvTree& tree = Document().MsgTree;
    tree.beginUpdate();
    tree.forEach([expanded](QvTreeNode* node) {
        node->setExpanded(expanded);
        if (node->hasChildren())
            QvTreeImages::showExpansion(*node, expanded);
    });
    tree.endUpdate();
}

// ---- dragging and dropping ---------------------------------------------------------------------------

std::unique_ptr<QMimeData> TfMain::ReferenceDragData(QvTreeNode* node) {
    auto data = std::make_unique<QMimeData>();
    const TMsgElement* element = TMsgElement::Of(node);
    if (!element)
        return data;
    data->setData(QvReferenceRecord::kMimeType, QvReferenceRecord::forNode(*node, Document().ProfilePath).toBytes());
    data->setText(QvText::fromCommaText(MessageNote(*element)).join(u'\n'));
    return data;
}

void TfMain::startReferenceDrag() {
    QvTreeNode* node = Document().MsgTree.selected();
    if (!dragArmed_ || !TMsgElement::Of(node))
        return;
    dragArmed_ = false;
    auto* drag = new QDrag(ui.tvMsg);
    drag->setMimeData(ReferenceDragData(node).release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    tvMsgEndDrag();
}

void TfMain::tvMsgEndDrag() { dragArmed_ = false; }

bool TfMain::tvMsgDragOver(QObject* source) const {
    return source == ui.tvMsg || qobject_cast<QTableWidget*>(source) != nullptr;
}

void TfMain::tvMsgDragDrop(const QPoint& pos, QObject* source) {
    QvTree& tree = Document().MsgTree;
    QvTreeNode* moved = tree.selected();
    if (!moved)
        return;
    if (qobject_cast<QTableWidget*>(source)) {
        notesPart_->stringGridDrop(source, pos);
        return;
    }
    const QvProfileTreeView::Hit hit = ui.tvMsg->hitTest(pos);
    QvTreeNode* target = QvTreeItemModel::nodeAt(hit.index);
    const bool onIcon = hit.part == QvTreeHit::Icon || hit.part == QvTreeHit::StateIcon || hit.part == QvTreeHit::Indent;
    switch (QvTreeDrop::decide(TMsgElement::Of(moved), TMsgElement::Of(target), onIcon)) {
    case QvTreeDrop::Outcome::Ignore:
        return;
    case QvTreeDrop::Outcome::RefuseGroup:
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(kDropOnGroup);
        return;
    case QvTreeDrop::Outcome::RefuseKind:
        QvPrompter::current().beep();
        return;
    case QvTreeDrop::Outcome::Move:
        break;
    }
    if (!tree.move(moved, target, QvAttach::Insert))
        return;
    // Kinds, numbers and texts follow the node's new place; the move is kept like any edit.
    NormaliseProfileTree(tree, Settings().AutoSGConsol);
    ui.ebStruct->setText(StructureTextFromTree(tree.first()));
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
    ShowElementDetails(tree.selected());
}

// ---- the editors' exits ----------------------------------------------------------------------------

// A focus that leaves one of the editors (or a part of it, as the line of a combo box) is its exit.
void TfMain::onFocusChanged(QWidget* old) {
    static const QvElementEditor kExits[] = {
        QvElementEditor::cbET,    QvElementEditor::cbOT,      QvElementEditor::seQuant,  QvElementEditor::cbDT,
        QvElementEditor::ebTable, QvElementEditor::ckRep,     QvElementEditor::ckUse,    QvElementEditor::ebDLink,
        QvElementEditor::ebExample, QvElementEditor::ebLen,   QvElementEditor::ebDesc,   QvElementEditor::memImp,
        QvElementEditor::memPred, QvElementEditor::ebRef,     QvElementEditor::ckFV,     QvElementEditor::ebItem,
        QvElementEditor::memHL7,  QvElementEditor::leRegex,   QvElementEditor::ebLenMin,
    };
    if (!old || !elementPanel_)
        return;
    if (old == ui.ebName) {
        ebNameExit();
        return;
    }
    for (QvElementEditor e : kExits) {
        QWidget* editor = elementPanel_->editor(e);
        if (old == editor || editor->isAncestorOf(old)) {
            ebDescExit(editor);
            return;
        }
    }
}

void TfMain::ebDescExit(QWidget* sender) { LastEditBox = qobject_cast<QLineEdit*>(sender); }

void TfMain::ebNameExit() {
    const TMsgElement* element = TMsgElement::Of(Document().MsgTree.selected());
    if (element && element->Kind() == meSeg)
        ui.ebStruct->setText(StructureTextFromTree(Document().MsgTree.first()));
    LastEditBox = ui.ebName;
}

// ---- page switching -------------------------------------------------------------------------------

// The tab widget has no question before a page is left: a refused change is taken back.
void TfMain::onPageChanged(int index) {
    if (pageSwitching_)
        return;
    QWidget* entered = ui.pc1->widget(index);
    QWidget* left = currentPage_;
    if (left && left != entered && !pc1Changing(left)) {
        const QScopedValueRollback guard(pageSwitching_, true);
        ui.pc1->setCurrentWidget(left);
        return;
    }
    currentPage_ = entered;
    pc1Change(entered);
}

void TfMain::mergeMenu(QMenu* menu, bool merged) {
    if (merged)
        ui.MMain->addMenu(menu);
    else
        ui.MMain->removeAction(menu->menuAction());
    ui.ControlBar1->setVisible(!merged);
}

bool TfMain::pc1Changing(QWidget* page) {
    if (page == ui.tsDef || page == ui.tsData)
        copyDataTreeLeaving(page);
    if (QMenu* menu = frame_->pageMenu(page))
        mergeMenu(menu, false);
    return frame_->mayLeave(page);
}

void TfMain::pc1Change(QWidget* page) {
    // Parts take their menus out before a page of the window merges its own.
    Q_EMIT frame_->pageChanged(page);
    // The link buttons ("Link Data Fields", "Unlink data link") come with the data-link services.
    if (QMenu* menu = frame_->pageMenu(page)) {
        mergeMenu(menu, true);
    } else if (page == ui.tsDef) {
        tsDefShow();
    } else if (page == ui.tsData) {
        tsDataShow();
    }
}

// ---- the element's other views ---------------------------------------------------------------------
// The add dialogs, the data links, the comparison and the capture page follow the element shown.

// The comparison's colouring of the editors; its part is made after the profile tree, which shows
// elements before.
void TfMain::CompareNodeAttributes(QvTreeNode* node) {
    if (comparePart_)
        comparePart_->CompareNodeAttributes(node);
}

void TfMain::colourHeaderChoice(QWidget* control, bool different) {
    if (comparePart_)
        comparePart_->colourHeaderChoice(control, different);
}

bool TfMain::comparisonOn() const { return comparePart_ && comparePart_->comparisonOn(); }
// The captured message's node of the element is selected on the capture page.
void TfMain::showCaptureNode(QvTreeNode* node) {
    const TMsgElement* element = TMsgElement::Of(node);
    QvCaptureAccess* capture = Frame().find<QvCaptureAccess>();
    if (element && element->CapTreeNode() && capture)
        capture->selectCaptureNode(element->CapTreeNode());
}
// The element's example ER7 and XML text; building it keeps it in the element.
QString TfMain::MessageNote(const TMsgElement& element) const {
    return const_cast<TMsgElement&>(element).MessageNote(CurrentHeader());
}
