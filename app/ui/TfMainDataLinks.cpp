// What the main window does for the data sources and data links: the "Data Sources" page and the
// data-link window it hosts, the link actions, the link editor ebDLink, and the data-source trees
// following the document and the page switches. The rules are QvDataLinks' and QvDataSources'.
#include "app/ui/TfMain.h"
#include "app/ui/QvWindowFrame.h"

#include "editor/ui/QvEditCommands.h"
#include "engine/validation/TQVNDB.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinkEdit.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/datalinks/ui/TfConstAdd.h"
#include "messaging/datalinks/ui/TfData.h"
#include "model/element/TMEField.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Returns the node's element only when it is a TMEField that reports itself primitive; any other
// element gives nullptr. Callers can therefore test the result as a bool.
const TMEField* primitiveField(const QvTreeNode* node) {
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    return field && field->IsPrimitive() ? field : nullptr;
}

}  // namespace

// Creates the Data Sources page widget over the program's data links and database and puts it
// first in the page's layout, then creates the floating TfData window. Both share one
// ShowLinkedElement callback, which selects the element in the message tree and shows its details.
void TfMain::setupDataSourcesTab() {
    DataSourcesTab = new QvDataSourcesTab(program_.dataLinks(), QVNDB(), ui.tsData);
    ui.vlData->insertWidget(0, DataSourcesTab);
    DataSourcesTab->ShowLinkedElement = [this](QvTreeNode* element) {
        program_.document()->MsgTree.setSelected(element);
        ShowElementDetails(element);
    };
    fData = new TfData(program_.dataLinks(), this);
    fData->Link = [this] { LinkElementToData(); };
    fData->ShowLinkedElement = DataSourcesTab->ShowLinkedElement;
    // MainFrame and ConformanceTop are read on demand, so TfData gets the window's geometry as it
    // is when asked. ConformanceTop is the conformance group's top edge in window coordinates.
    fData->MainFrame = [this] { return frameGeometry(); };
    fData->ConformanceTop = [this] { return ui.rgConf->mapTo(this, QPoint(0, 0)).y(); };
}

// Adds the link actions to the tree's context menu after a separator; a null member leaves an
// action unconnected. The two lookup actions are added but disabled. Link and unlink also go onto
// the toolbar. ebDLink is then wrapped in a QvDataLinkEdit whose callbacks lead back to the
// window's handlers.
void TfMain::setupDataLinkActions() {
    const auto action = [this](QAction*& slot, const char* name, const QString& text, void (TfMain::*run)()) {
        slot = new QAction(text, this);
        slot->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(slot, &QAction::triggered, this, run);
        pmTree->addAction(slot);
    };
    pmTree->addSeparator();
    action(aGetDBVal, "aGetDBVal", QStringLiteral("Link Data"), &TfMain::aGetDBValExecute);
    action(aUnlnk, "aUnlnk", QStringLiteral("Un-Link Data"), &TfMain::aUnlnkExecute);
    action(UnLinkALLdata1, "UnLinkALLdata1", QStringLiteral("Un-Link ALL data"), &TfMain::UnLinkALLdata1Click);
    // Both open the table lookup, which comes with the table windows; the steps after its OK are
    // QvDataLinks::ApplyCodeSystemValue.
    action(aGetTableVal, "aGetTableVal", QStringLiteral("Show Table"), nullptr);
    action(aGetCodeSysVal, "aGetCodeSysVal", QStringLiteral("Code System Values"), nullptr);
    for (QAction* lookup : {aGetTableVal, aGetCodeSysVal}) {
        lookup->setEnabled(false);
        lookup->setToolTip(QStringLiteral("Not available in this version: the table lookup"));
    }
    ui.ControlBar1->addAction(aGetDBVal);
    ui.ControlBar1->addAction(aUnlnk);
    // Renames the tool buttons the toolbar made for the two actions just added, so they can be
    // found by name.
    ui.ControlBar1->widgetForAction(aGetDBVal)->setObjectName(QStringLiteral("tbDLink"));
    ui.ControlBar1->widgetForAction(aUnlnk)->setObjectName(QStringLiteral("tdDUnlink"));
    aGetDBVal->setToolTip(QStringLiteral("Link Data Fields"));
    aUnlnk->setToolTip(QStringLiteral("Unlink data link"));

    auto* edit = new QvDataLinkEdit(ui.ebDLink, this);
    edit->PrimitiveSelected = [this] { return selectedElementIsPrimitive(); };
    // A data node counts as a field only at Level 2 of the data-source tree. No selection, or a
    // node whose data is not a TDataNode, gives false.
    edit->FieldSelected = [this] {
        const QvTreeNode* node = program_.dataLinks().Dsel.selected();
        const auto* data = node ? dynamic_cast<const TDataNode*>(node->data()) : nullptr;
        return data && data->Level == 2;
    };
    edit->Dropped = [this] { ebDLinkDragDrop(); };
    edit->Entered = [this] { ebDLinkEnter(); };
    edit->KeyTyped = [this](const QString& typed) { ebDLinkKeyPress(typed); };
}

void TfMain::refreshProgramConstants() { program_.refreshConstants(); }

// Refreshes the program's constants and rebuilds the constant nodes in Dsel. It records Dsel's
// first top-level node as ConstantsRoot, and only then lets the Data Sources page copy the master
// tree, so the copy already contains the new constants.
void TfMain::fillConstantNodes() {
    refreshProgramConstants();
    QvDataLinks::FillConstantNodes(program_.dataLinks().Dsel, program_.dataLinks().Constants);
    program_.dataLinks().ConstantsRoot = QvNodeRef(program_.dataLinks().Dsel.topLevel(0));
    DataSourcesTab->CopyFromMaster();
}

// A QvError while filling the aliases is shown as a message instead of propagating. The constant
// nodes are filled in either case.
void TfMain::fillDataSources() {
    try {
        DataSourcesTab->FillAliases(Ini(), program_.programFolder());
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
    fillConstantNodes();
}

void TfMain::resetDataTrees() {
    // The working copy shares the master's data: it lets go first, then the master frees it.
    DataSourcesTab->Sources().ForgetWorkingCopy();
    program_.dataLinks().Clear();
}

void TfMain::linksLoaded() {
    DataSourcesTab->CopyFromMaster();
    DataSourcesTab->LinksLoaded();
}

// Receives the page being left. Leaving the definition page refreshes the Data Sources copy from
// the master Dsel. Leaving the Data Sources page writes its copy back to the master and hides
// TfData. Each direction is skipped when its source tree is empty, so an empty tree never
// overwrites the other.
void TfMain::copyDataTreeLeaving(QWidget* page) {
    if (page == ui.tsDef && !program_.dataLinks().Dsel.isEmpty()) {
        DataSourcesTab->CopyFromMaster();
    } else if (page == ui.tsData && !DataSourcesTab->Sources().Data.isEmpty()) {
        DataSourcesTab->CopyToMaster();
        fData->hide();
    }
}

// Expands every node of the master data tree whenever the definition page is shown.
void TfMain::tsDefShow() { program_.dataLinks().Dsel.forEach([](QvTreeNode* n) { n->setExpanded(true); }); }

void TfMain::tsDataShow() { DataSourcesTab->tsDataShow(); }

// The optional always holds a value here: the master data tree's count.
std::optional<int> TfMain::dataTreeNodeCount() const { return program_.dataLinks().Dsel.count(); }

// An index with no node leaves the selection as it was.
void TfMain::selectDataNode(int index) {
    if (QvTreeNode* node = program_.dataLinks().Dsel.nodeAt(index))
        program_.dataLinks().Dsel.setSelected(node);
}

void TfMain::showDataLinkBox(const QString& text) { fData->ui.ebLink->setText(text); }

bool TfMain::selectedElementIsPrimitive() const { return primitiveField(Document().MsgTree.selected()); }

// Marks the profile modified and enables Save even when nothing gets linked, because the early
// returns for an empty data tree or an empty link come after it. The link and its example reach
// the editors only when a non-empty link is produced.
void TfMain::LinkElementToData() {
    Document().ProfileModified = true;
    ui.tbSave->setEnabled(true);
    if (program_.dataLinks().Dsel.isEmpty())
        return;
    const QvLinkShown shown = program_.dataLinks().LinkElementToData(Document().MsgTree, false);
    if (shown.link.isEmpty())
        return;
    ui.ebDLink->setText(shown.link);
    ui.ebExample->setText(shown.example);
}

// Without a selected element TfData is not opened. Otherwise it is shown, raised above other
// windows and given focus.
void TfMain::aGetDBValExecute() {
    if (!Document().MsgTree.selected())
        return;
    fData->show();
    fData->raise();
    fData->activateWindow();
    fData->setFocus();
}

// The data links are pointed at the selected element's link node before unlinking, and the link
// editor is cleared afterwards.
void TfMain::aUnlnkExecute() {
    QvTreeNode* node = Document().MsgTree.selected();
    program_.dataLinks().SelectLinkNodeOf(node);
    program_.dataLinks().UnlinkElementData(Document().MsgTree);
    ui.ebDLink->clear();
}

// Asks before removing every field link. The busy state covers only the unlink, and the selected
// element's details are redrawn afterwards.
void TfMain::UnLinkALLdata1Click() {
    if (!QvPrompter::current().askYesNo(QStringLiteral("This will remove all field data links. OK?")))
        return;
    QvPrompter::current().setBusy(true);
    program_.dataLinks().UnlinkAllData(Document().MsgTree);
    QvPrompter::current().setBusy(false);
    ShowElementDetails(Document().MsgTree.selected());
}

// A drop acts like a double click on TfData's tree, then runs ebSpecnameEnter.
void TfMain::ebDLinkDragDrop() {
    fData->tvDselDblClick();
    ebSpecnameEnter();
}

// After ebSpecnameEnter, a primitive field whose link index is 0 or more has that data node
// selected; a negative index selects nothing.
void TfMain::ebDLinkEnter() {
    ebSpecnameEnter();
    const auto* field = primitiveField(Document().MsgTree.selected());
    if (field && field->ValueSource().VSLinkIndex() >= 0)
        selectDataNode(field->ValueSource().VSLinkIndex());
}

// Each typed key opens TfConstAdd with the current link text, the typed text and the example.
// UnlinkElement succeeds only for a primitive field whose value source is valued. AddAndLink adds
// a named constant, links the element and updates the fixed value. Relink only links again.
void TfMain::ebDLinkKeyPress(const QString& typed) {
    TfConstAdd dialog(this);
    dialog.UnlinkElement = [this] {
        QvTreeNode* node = Document().MsgTree.selected();
        const auto* field = primitiveField(node);
        if (!field || !field->ValueSource().VSValued)
            return false;
        program_.dataLinks().SelectLinkNodeOf(node);
        program_.dataLinks().UnlinkElementData(Document().MsgTree);
        DataSourcesTab->ebCVal->clear();
        return true;
    };
    dialog.AddAndLink = [this](const QString& name, const QString& value, int kind) {
        program_.dataLinks().AddNamedConstant(name, value, true, kind);
        LinkElementToData();
        frame_->find<QvEditCommands>()->changeFixedValue();
    };
    dialog.Relink = [this] { LinkElementToData(); };
    dialog.Prepare(ui.ebDLink->text(), typed, ui.ebExample->text());
    ExecDialog(&dialog);
}
