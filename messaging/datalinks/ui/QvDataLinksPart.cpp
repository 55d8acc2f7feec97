/*
 * Wires the data links into the main window. It builds the Data Sources page and the data-link
 * window, adds the three Tree-menu commands, and hooks the link editor and the table-lookup
 * callbacks. As pages change, it keeps the master tree (links.Dsel) and the page's working copy in
 * step. Commands act on the selected element of the document's MsgTree through context_.links, and
 * ebDLink and ebExample show the resulting link and example text.
 */
#include "messaging/datalinks/ui/QvDataLinksPart.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvTableValueHooks.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinkEdit.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/datalinks/ui/TfConstAdd.h"
#include "messaging/datalinks/ui/TfData.h"
#include "model/element/TMEField.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvNotesService.h"

#include "ui_fConstantsOptionsPage.h"
#include "ui_fDataPage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Returns the node's element only when it is a TMEField that is primitive; any other element gives
// null.
const TMEField* primitiveField(const QvTreeNode* node) {
    const auto* field = dynamic_cast<const TMEField*>(TMsgElement::Of(node));
    return field && field->IsPrimitive() ? field : nullptr;
}

}  // namespace

QvDataLinksPart::QvDataLinksPart(QvMainFrame& frame, const QvDataLinksPartContext& context,
                                 const QvDataLinkWidgets& widgets, QObject* parent)
    : QObject(parent), frame_(frame), context_(context), widgets_(widgets) {
    // makePage must come before makeDataWindow: the latter copies
    // DataSourcesTab->ShowLinkedElement, which is empty until makePage sets it.
    makePage();
    makeDataWindow();
    makeCommands();
    hookLinkEditor();
    hookTableLookup();
    connect(&frame, &QvMainFrame::pageLeaving, this, &QvDataLinksPart::copyDataTreeLeaving);
    connect(&frame, &QvMainFrame::pageChanged, this, &QvDataLinksPart::pageEntered);
    // Passed as a static function, so each call makes a fresh page that holds no part state.
    frame.addOptionsPage(&QvDataLinksPart::makeOptionsPage);
}

QWidget* QvDataLinksPart::makeOptionsPage() {
    // The form object is a local; setupUi parents its widgets to page, so they outlive it.
    auto* page = new QWidget;
    Ui::fConstantsOptionsPage form;
    form.setupUi(page);
    return page;
}

// The page and the data-link window show the data links' trees: they go with the part, before the
// links.
QvDataLinksPart::~QvDataLinksPart() {
    // page_ is a QPointer: if the frame's page control has already deleted the page, data() is
    // null and the delete does nothing.
    delete page_.data();
    delete fData;
}

void QvDataLinksPart::makePage() {
    page_ = new QWidget;
    Ui::fDataPage form;
    form.setupUi(page_);
    // The tab is a child of page_, so it goes when the page does.
    DataSourcesTab = new QvDataSourcesTab(context_.links, context_.db, page_);
    form.vlData->insertWidget(0, DataSourcesTab);
    // Runs on a right click on a linked node in the data tree: it selects the linked element in
    // the message tree, then shows its details.
    DataSourcesTab->ShowLinkedElement = [this](QvTreeNode* element) {
        context_.document.MsgTree.setSelected(element);
        frame_.showElementDetails(element);
    };
    // A double click in the query box opens the notes editor on the implementation note.
    DataSourcesTab->MbQuery->viewport()->installEventFilter(new QvEventFilter(DataSourcesTab, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick)
            if (const QvNotesService* notes = frame_.find<QvNotesService>())
                notes->openNotesEditor(QStringLiteral("UsageNote"));
        return false;
    }));
    frame_.addPage(page_, page_->windowTitle(), true);
}

void QvDataLinksPart::makeDataWindow() {
    // dialogParent may be null; fData is then made without a parent, and the placement hooks below
    // are never set.
    QWidget* window = frame_.dialogParent();
    fData = new TfData(context_.links, window);
    fData->Link = [this] { LinkElementToData(); };
    fData->ShowLinkedElement = DataSourcesTab->ShowLinkedElement;
    // Without a main window the data-link window stays where it was made.
    if (!window || !widgets_.rgConf)
        return;
    // Both hooks are evaluated when fData calls them, so they read the window's and rgConf's
    // positions at that moment.
    fData->MainFrame = [window] { return window->frameGeometry(); };
    fData->ConformanceTop = [this, window] { return widgets_.rgConf->mapTo(window, QPoint(0, 0)).y(); };
}

void QvDataLinksPart::makeCommands() {
    QMenu* tree = frame_.menu(QStringLiteral("Tree"));
    // Makes a named action owned by the part, connects it to the member function and appends it to
    // the Tree menu.
    const auto action = [this, tree](const char* name, const QString& text, void (QvDataLinksPart::*run)()) {
        auto* made = new QAction(text, this);
        made->setObjectName(QString::fromLatin1(name));
        connect(made, &QAction::triggered, this, run);
        tree->addAction(made);
        return made;
    };
    tree->addSeparator();
    aGetDBVal = action("aGetDBVal", QStringLiteral("Link Data"), &QvDataLinksPart::aGetDBValExecute);
    aUnlnk = action("aUnlnk", QStringLiteral("Un-Link Data"), &QvDataLinksPart::aUnlnkExecute);
    UnLinkALLdata1 = action("UnLinkALLdata1", QStringLiteral("Un-Link ALL data"), &QvDataLinksPart::UnLinkALLdata1Click);
    frame_.addTool(aGetDBVal, QStringLiteral("tbDLink"));
    frame_.addTool(aUnlnk, QStringLiteral("tdDUnlink"));
    aGetDBVal->setToolTip(QStringLiteral("Link Data Fields"));
    aUnlnk->setToolTip(QStringLiteral("Unlink data link"));
}

void QvDataLinksPart::hookLinkEditor() {
    // The filter object is a child of the part, so it lives as long as the part.
    auto* edit = new QvDataLinkEdit(widgets_.ebDLink, this);
    edit->PrimitiveSelected = [this] { return selectedElementIsPrimitive(); };
    // A field is a data node at level 2; any other node, or no selection, makes the drag refused.
    edit->FieldSelected = [this] {
        const QvTreeNode* node = context_.links.Dsel.selected();
        const auto* data = node ? dynamic_cast<const TDataNode*>(node->data()) : nullptr;
        return data && data->Level == 2;
    };
    edit->Dropped = [this] { ebDLinkDragDrop(); };
    edit->Entered = [this] { ebDLinkEnter(); };
    edit->KeyTyped = [this](const QString& typed) { ebDLinkKeyPress(typed); };
}

// ---- the data-source trees ----------------------------------------------------------------------------

void QvDataLinksPart::fillConstantNodes() {
    // Constants are read again first, so the rebuilt constant nodes use the current settings; the
    // page's copy is refreshed last so it gets the new root.
    context_.refreshConstants();
    QvDataLinks::FillConstantNodes(context_.links.Dsel, context_.links.Constants);
    context_.links.ConstantsRoot = QvNodeRef(context_.links.Dsel.topLevel(0));
    DataSourcesTab->CopyFromMaster();
}

void QvDataLinksPart::fillDataSources() {
    // A failure to read the aliases is only shown as a message; the constant nodes are filled
    // either way.
    try {
        DataSourcesTab->FillAliases(context_.ini, context_.programFolder);
    } catch (const QvError& e) {
        frame_.prompter().showMessage(e.message());
    }
    fillConstantNodes();
}

void QvDataLinksPart::resetDataTrees() {
    // The working copy shares the master's data: it lets go first, then the master frees it.
    DataSourcesTab->Sources().ForgetWorkingCopy();
    context_.links.Clear();
}

void QvDataLinksPart::resetLinks() {
    context_.links.Queries.clear();
    fillConstantNodes();
}

void QvDataLinksPart::linksLoaded() {
    DataSourcesTab->CopyFromMaster();
    DataSourcesTab->LinksLoaded();
}

void QvDataLinksPart::releaseDataCopy() { DataSourcesTab->Sources().ForgetWorkingCopy(); }

void QvDataLinksPart::constantsChanged() {
    QvTree& master = context_.links.Dsel;
    // An empty master leaves ConstantsRoot empty instead of reading top-level node 0.
    context_.links.ConstantsRoot = QvNodeRef(master.topLevelCount() ? master.topLevel(0) : nullptr);
    DataSourcesTab->CopyFromMaster();
}

void QvDataLinksPart::copyDataTreeLeaving(QWidget* page) {
    // Leaving the profile page copies a non-empty master into the page's tree; leaving the Data
    // Sources page copies a non-empty working tree back and hides the data-link window. An empty
    // tree is never copied, so it can't wipe out the other side.
    if (page == widgets_.profilePage && !context_.links.Dsel.isEmpty()) {
        DataSourcesTab->CopyFromMaster();
    } else if (page == page_ && !DataSourcesTab->Sources().Data.isEmpty()) {
        DataSourcesTab->CopyToMaster();
        fData->hide();
    }
}

void QvDataLinksPart::pageEntered(QWidget* page) {
    // The profile page shows the master fully expanded; the Data Sources page collapses its
    // working tree.
    if (page == widgets_.profilePage)
        context_.links.Dsel.forEach([](QvTreeNode* n) { n->setExpanded(true); });
    else if (page == page_)
        DataSourcesTab->tsDataShow();
}

std::optional<int> QvDataLinksPart::dataTreeNodeCount() const { return context_.links.Dsel.count(); }

void QvDataLinksPart::selectDataNode(int index) {
    // Selects only when nodeAt finds a node; otherwise the selection stays as it was.
    if (QvTreeNode* node = context_.links.Dsel.nodeAt(index))
        context_.links.Dsel.setSelected(node);
}

void QvDataLinksPart::showDataLinkBox(const QString& text) { fData->ui.ebLink->setText(text); }

bool QvDataLinksPart::selectedElementIsPrimitive() const {
    return primitiveField(context_.document.MsgTree.selected());
}

// ---- the commands -------------------------------------------------------------------------------------

void QvDataLinksPart::LinkElementToData() {
    // The document is marked modified before the checks, so even a link that is refused marks it.
    frame_.markModified();
    if (context_.links.Dsel.isEmpty())
        return;
    const QvLinkShown shown = context_.links.LinkElementToData(context_.document.MsgTree, false);
    // An empty link text means nothing was linked, and the editors keep what they showed.
    if (shown.link.isEmpty())
        return;
    widgets_.ebDLink->setText(shown.link);
    widgets_.ebExample->setText(shown.example);
}

// Codes chosen in the table lookups may become named constants, and the element linked to them.
void QvDataLinksPart::hookTableLookup() {
    auto* hooks = frame_.find<QvTableValueHooks>();
    if (!hooks)
        return;
    // Shared by both hooks: an empty link leaves the editors as they are.
    const auto show = [this](const QvLinkShown& shown) {
        if (shown.link.isEmpty())
            return;
        widgets_.ebDLink->setText(shown.link);
        widgets_.ebExample->setText(shown.example);
    };
    // The constant is always added; it is linked to the selected element only when link is true.
    hooks->addConstant = [this, show](const QString& description, const QString& code, bool link) {
        context_.links.AddNamedConstant(description, code, true, 0);
        if (link)
            show(context_.links.LinkElementToData(context_.document.MsgTree, false));
    };
    hooks->canTakeCodeSystemValue = [this] {
        return QvDataLinks::CanTakeCodeSystemValue(context_.document.MsgTree.selected());
    };
    hooks->applyCodeSystemValue = [this, show](const QString& code, const QString& description, bool addConstant,
                                               bool autoLink) {
        // Only the linked part of the result is shown in the editors.
        show(context_.links.ApplyCodeSystemValue(context_.document.MsgTree, code, description, addConstant, autoLink)
                 .linked);
    };
}

void QvDataLinksPart::aGetDBValExecute() {
    // Nothing happens without a selected element; otherwise the window is shown, brought to the
    // front and given focus.
    if (!context_.document.MsgTree.selected())
        return;
    fData->show();
    fData->raise();
    fData->activateWindow();
    fData->setFocus();
}

void QvDataLinksPart::aUnlnkExecute() {
    QvTreeNode* node = context_.document.MsgTree.selected();
    // The element's link node is selected before UnlinkElementData runs; the link editor is
    // emptied afterwards, whatever the unlink did.
    context_.links.SelectLinkNodeOf(node);
    context_.links.UnlinkElementData(context_.document.MsgTree);
    widgets_.ebDLink->clear();
}

void QvDataLinksPart::UnLinkALLdata1Click() {
    QvPrompter& prompter = frame_.prompter();
    // Answering no leaves every link in place.
    if (!prompter.askYesNo(QStringLiteral("This will remove all field data links. OK?")))
        return;
    prompter.setBusy(true);
    context_.links.UnlinkAllData(context_.document.MsgTree);
    prompter.setBusy(false);
    // The selected element's details are shown again after the links are removed.
    frame_.showElementDetails(context_.document.MsgTree.selected());
}

void QvDataLinksPart::ebDLinkDragDrop() {
    // Runs the same handler as a double click in the data-link window's tree.
    fData->tvDselDblClick();
    frame_.markModified();
}

void QvDataLinksPart::ebDLinkEnter() {
    frame_.markModified();
    const auto* field = primitiveField(context_.document.MsgTree.selected());
    // A negative VSLinkIndex means no link node; only a linked primitive field moves the data
    // tree's selection.
    if (field && field->ValueSource().VSLinkIndex() >= 0)
        selectDataNode(field->ValueSource().VSLinkIndex());
}

void QvDataLinksPart::ebDLinkKeyPress(const QString& typed) {
    // The dialog lives on the stack; its hooks capture this and msg by reference, and both outlive
    // execDialog.
    TfConstAdd dialog(frame_.dialogParent());
    QvTree& msg = context_.document.MsgTree;
    // Unlinks only a primitive field whose value source is valued, and reports whether it did.
    dialog.UnlinkElement = [this, &msg] {
        QvTreeNode* node = msg.selected();
        const auto* field = primitiveField(node);
        if (!field || !field->ValueSource().VSValued)
            return false;
        context_.links.SelectLinkNodeOf(node);
        context_.links.UnlinkElementData(msg);
        DataSourcesTab->ebCVal->clear();
        return true;
    };
    dialog.AddAndLink = [this](const QString& name, const QString& value, int kind) {
        context_.links.AddNamedConstant(name, value, true, kind);
        LinkElementToData();
        frame_.applyFixedValue();
    };
    dialog.Relink = [this] { LinkElementToData(); };
    // Prepare gets the current link text, the typed key and the example text.
    dialog.Prepare(widgets_.ebDLink->text(), typed, widgets_.ebExample->text());
    frame_.execDialog(dialog);
}
