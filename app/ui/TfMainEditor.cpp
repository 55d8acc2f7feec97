// The main window's side of the profile editor: the profile page's widgets handed to the editor's
// parts, the element editors' state offered to them, the parts made with the document, showing a
// node in the element editors, and switching between the tabs. What the editors show is worked out
// by QvEditorStates::computeEditorState (engine/profile/QvEditorState.h).
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"

#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvElementEditing.h"
#include "editor/ui/QvHeaderPart.h"
#include "editor/ui/QvNotesPart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/QvTreePart.h"
#include "libraries/QvActiveLibraries.h"
#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvElementEditorPanel.h"
#include "profileview/ui/QvNodeImages.h"
#include "profileview/ui/QvProfileTreeView.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>

QvProfilePageWidgets TfMain::profilePage() const {
    QvProfilePageWidgets page;
    page.tvMsg = ui.tvMsg;
    page.tvNoNS = ui.tvNoNS;
    page.lbTreePath = ui.lbTreePath;
    page.ebSpecname = ui.ebSpecname;
    page.lrevEgg = ui.lrevEgg;
    page.ebDesc = ui.ebDesc;
    page.ebExample = ui.ebExample;
    page.ebRef = ui.ebRef;
    page.leRegex = ui.leRegex;
    page.memImp = ui.memImp;
    page.memPred = ui.memPred;
    page.memHL7 = ui.memHL7;
    page.cbOT = ui.cbOT;
    page.rgConf = ui.rgConf;
    page.sbEncod = ui.sbEncod;
    page.sbUsageExt = ui.sbUsageExt;
    page.ebMT = ui.ebMT;
    page.ebET = ui.ebET;
    page.ebOrg = ui.ebOrg;
    page.ebVer = ui.ebVer;
    page.ebSver = ui.ebSver;
    page.ebStatus = ui.ebStatus;
    page.ebOC = ui.ebOC;
    page.ebEDesc = ui.ebEDesc;
    page.ebStructID = ui.ebStructID;
    page.ebStruct = ui.ebStruct;
    page.rgRole = ui.rgRole;
    page.sePos = ui.sePos;
    page.lblImp = ui.lblImp;
    page.lblHL7 = ui.lblHL7;
    page.stExVal = ui.stExVal;
    page.lblRef = ui.lblRef;
    page.ControlBar1 = ui.ControlBar1;
    page.ControlBar1Last = ui.tbDTVu;
    page.tbSave = ui.tbSave;
    page.cbDT = ui.cbDT;
    page.ckNORep = ui.ckNORep;
    page.ckNOUse = ui.ckNOUse;
    page.ckNOFV = ui.ckNOFV;
    page.gbHeader = ui.gbHeader;
    page.ckPRule = ui.ckPRule;
    page.ckQryMsg = ui.ckQryMsg;
    page.sbStruct = ui.sbStruct;
    page.sbDisc = ui.sbDisc;
    page.sbLegend = ui.sbLegend;
    page.Label132 = ui.Label132;
    return page;
}

void TfMain::makeEditorParts() {
    // Batch selection is the edit part's, made below.
    elementEditing_ = std::make_unique<QvElementEditing>(QvElementEditing{
        [this] { return CurrentNode.get(); }, [this] { return batchSelection(); }, [this] { return EditorsFilling; },
        [this](bool filling) { EditorsFilling = filling; },
        [this](bool on) { on ? editPart_->EnterBatchSelection() : editPart_->LeaveBatchSelection(); },
        [this] { return shownState_ ? &*shownState_ : nullptr; }});
    frame_->offer(elementEditing_.get());
    const QString wordList = QFileInfo(SettingsPath()).dir().filePath(QStringLiteral("QVNWords.txt"));
    notesPart_ = new QvNotesPart(*frame_, Document(), Settings(), Ini(), program_.activeLibraries(), wordList,
                                 profilePage(), this);
    headerPart_ = new QvHeaderPart(*frame_, Document(), profilePage(), this);
    conformancePart_ = new QvConformancePart(*frame_, Document(), Settings(), Ini(), profilePage(), this);
    editPart_ = new QvEditPart(*frame_, Document(), Settings(), program_.activeLibraries(), QvProgramSwitches::program(),
                               *elementPanel_, profilePage(), this);
    // Erased review notes can take the findings again; the findings window is kept while hidden.
    connect(notesPart_, &QvNotesPart::reviewNotesErased, this, [this] {
        if (remedList_)
            remedList_->ui.sbADDRVNote->setEnabled(true);
    });
}

void TfMain::ebSpecnameEnter() {
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
}

// ---- set-up ---------------------------------------------------------------------------------------

void TfMain::setupProfileTree() {
    elementPanel_ = std::make_unique<QvElementEditorPanel>(QvElementEditorWidgets{
        ui.ebName, ui.ebDesc, ui.cbET, ui.cbOT, ui.ckRep, ui.seQuantMin, ui.seQuant, ui.sePos, ui.ckPrim, ui.ckUse, ui.cbDT,
        ui.ebLenMin, ui.ebLen, ui.ebTable, ui.ebDLink, ui.ebExample, ui.ckFV, ui.leRegex, ui.ebRef, ui.ebItem, ui.memImp,
        ui.memHL7, ui.memPred, ui.stExVal, ui.stBogusTable});

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmDV = new QMenu(this);
    pmDV->setObjectName(QStringLiteral("pmDV"));

    currentPage_ = ui.pc1->currentWidget();
    connect(ui.pc1, &QTabWidget::currentChanged, this, &TfMain::onPageChanged);
    ui.ebSpecname->installEventFilter(new QvEventFilter(this, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        ShowSpecNameHelp();
        return true;
    }));
    setupHelp();
    setupTextEditors();
    setupTreeMenus();
}

// The tree pop-up's two separators, which the editor's parts put their commands around: the
// marking and batch commands follow "sepTreeMarks", the counts and view commands "sepTreeView".
void TfMain::setupTreeMenus() {
    for (const char* name : {"sepTreeMarks", "sepTreeView"})
        pmTree->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// Called once the document's tree has its binder.
void TfMain::bindProfileTree() {
    msgBinder_->setMultipleSelection(true);
    msgBinder_->model()->setImageList(QvNodeImages::images());
    msgBinder_->model()->setDragEnabled(true);
    treePart_ = new QvTreePart(*frame_, Document(), Settings(), *msgBinder_, profilePage(), this);
    // A click on a linked field selects its data node (after the tree part's batch rule).
    connect(ui.tvMsg, &QAbstractItemView::clicked, this, [this] {
        const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(Document().MsgTree.selected()));
        if (field && field->IsPrimitive() && field->ValueSource().VSLinkIndex() > 0)
            dataLinksPart_->selectDataNode(field->ValueSource().VSLinkIndex());
    });
}

// ---- the element details --------------------------------------------------------------------------

QColor TfMain::HighlightColour() const { return QvHighlight::colour(program_.hasSettings() ? Settings().HiliteColor : -1); }

QvEditorContext TfMain::EditorContext() const {
    QvEditorContext context;
    context.batchMode = batchSelection();
    context.ignoreCardinalityRules = Document().IgnoreCardinalityRules;
    context.hl7FolderKnown = !QvActiveLibraries::program().HL7DocFolder.isEmpty();
    context.comparisonMode = comparisonOn();
    context.dataTreeNodes = dataLinksPart_->dataTreeNodeCount();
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
    if (batchSelection()) {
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
    shownState_ = state;
    if (auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(node))) {
        TValueSource& source = field->ValueSource();
        if (source.VSLinkIndex() != state.linkIndex)
            source.SetVSLinkIndex(state.linkIndex);
        if (state.dataNodeToSelect >= 0)
            dataLinksPart_->selectDataNode(state.dataNodeToSelect);
    }
    EditorsFilling = false;
    dataLinksPart_->showDataLinkBox(state.dataLinkBoxText);
    if (state.compareAttributes)
        CompareNodeAttributes(node);
    showCaptureNode(node);
    Q_EMIT frame_->elementShown(node);
}

bool TfMain::batchSelection() const { return editPart_ && editPart_->BatchSelection; }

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
    Q_EMIT frame_->pageLeaving(page);
    if (QMenu* menu = frame_->pageMenu(page))
        mergeMenu(menu, false);
    return frame_->mayLeave(page);
}

void TfMain::pc1Change(QWidget* page) {
    // Parts take their menus out before a page of the window merges its own.
    Q_EMIT frame_->pageChanged(page);
    if (QMenu* menu = frame_->pageMenu(page))
        mergeMenu(menu, true);
}

// ---- the element's other views ---------------------------------------------------------------------
// The add dialogs, the data links, the comparison and the capture page follow the element shown.

// The comparison's colouring of the editors; its part is made after the profile tree, which shows
// elements before.
void TfMain::CompareNodeAttributes(QvTreeNode* node) {
    if (comparePart_)
        comparePart_->CompareNodeAttributes(node);
}

bool TfMain::comparisonOn() const { return comparePart_ && comparePart_->comparisonOn(); }
// The captured message's node of the element is selected on the capture page.
void TfMain::showCaptureNode(QvTreeNode* node) {
    const TMsgElement* element = TMsgElement::Of(node);
    QvCaptureAccess* capture = Frame().find<QvCaptureAccess>();
    if (element && element->CapTreeNode() && capture)
        capture->selectCaptureNode(element->CapTreeNode());
}
