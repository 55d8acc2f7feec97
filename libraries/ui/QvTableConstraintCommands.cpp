/*
 * Runs the constrained table library's three menu items and its "Table Constraint" page. Two
 * binders tie the page's trees to session_.master and session_.local. Selecting a node fills two
 * grids: table attributes in leLocTbl and code attributes in leLocElements. Edits made in the
 * grids go back into the session through tableEdited and codeEdited. The flags filling_ and
 * addingBatch_ stop change signals raised while the code itself fills the grids from writing into
 * the session. Menu enablement comes from SetCompileMessageEnabled and showTableState, which read
 * the master tables' flags. OK saves through QvMasterTables and closes the page; Cancel abandons
 * the session.
 */
#include "libraries/ui/QvTableConstraintCommands.h"

#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvTableEditing.h"
#include "libraries/ui/TfImpLocTblLib.h"
#include "libraries/ui/TfTblBatch.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvHighlightColour.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvTreeItemModel.h"
#include "platform/widgets/QvTreeViewBinder.h"
#include "profileview/ui/QvNodeDelegate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTimer>

namespace {

// What a drag from the master tree carries: the drop copies the master tree's selection.
const QString kMasterNodesMime = QStringLiteral("application/x-quorvane-master-table-nodes");

// fillGrid pairs each label with the value at the same index, so this order must match the list
// the session's tableRows returns; kTableNameRow points at "Table Name".
const QStringList kTableRows{QStringLiteral("Table ID"), QStringLiteral("Table Name"), QStringLiteral("Table Type"),
                             QStringLiteral("Code System"), QStringLiteral("deprecated"), QStringLiteral("Notes"),
                             QStringLiteral("Main Lib")};
// showCode and the pick lists address rows by QvCodeRow, so each label must sit at the index of
// the QvCodeRow value that names it.
const QStringList kCodeRows{QStringLiteral("Code"),        QStringLiteral("Description"), QStringLiteral("Display Name"),
                            QStringLiteral("Source"),      QStringLiteral("Usage"),       QStringLiteral("Ceate Date"),
                            QStringLiteral("Creator"),     QStringLiteral("Deprecated"),  QStringLiteral("Instruction"),
                            QStringLiteral("Member Main Table")};
constexpr int kTableNameRow = 1;

// Source and Usage take their values from the combo boxes in column 1, and Deprecated and
// MemberMainTable can't be edited; every other code row takes typed text.
bool editableCodeRow(int row) {
    const auto r = QvCodeRow(row);
    return r != QvCodeRow::Source && r != QvCodeRow::Usage && r != QvCodeRow::Deprecated &&
           r != QvCodeRow::MemberMainTable;
}

// Maps a point in the view's viewport to the tree node under it, through the view's model index.
QvTreeNode* nodeAtPoint(QTreeView* view, const QPoint& point) {
    return QvTreeItemModel::nodeAt(view->indexAt(point));
}

// Copies the tree's selection vector into the QList the session calls take.
QList<QvTreeNode*> selectionOf(const QvTree& tree) {
    const std::vector<QvTreeNode*> nodes = tree.selectionList();
    return QList<QvTreeNode*>(nodes.begin(), nodes.end());
}

}  // namespace

QvTableConstraintCommands::QvTableConstraintCommands(QvMainFrame& frame, const QvTableCommandsContext& context,
                                                     QvTableConstraintPage& page, QObject* parent)
    : QObject(parent), frame_(frame), context_(context), page_(page) {
    makeActions();
    connectPage();
    // Each newly opened document refreshes the import and removal items and the "Table" label.
    connect(&frame_, &QvMainFrame::documentOpened, this, &QvTableConstraintCommands::showTableState);
}

QvTableConstraintCommands::~QvTableConstraintCommands() {
    // The binders go before the trees they watch.
    delete masterBinder_;
    delete localBinder_;
}

void QvTableConstraintCommands::makeActions() {
    QMenu* tables = frame_.menu(QStringLiteral("Maint/HL7 Tables"));
    const auto item = [&](const char* name, const QString& text, void (QvTableConstraintCommands::*handler)()) {
        QAction* action = tables->addAction(text, this, handler);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(false);  // no profile yet: SetCompileMessageEnabled decides
        return action;
    };
    muConstTblLib = item("muConstTblLib", QStringLiteral("Create/Edit Constrained Table Lib"),
                         &QvTableConstraintCommands::muConstTblLibClick);
    muImpConstTblLib = item("muImpConstTblLib", QStringLiteral("Import Constrained Table Lib"),
                            &QvTableConstraintCommands::muImpConstTblLibClick);
    muRemConTblLib = item("muRemConTblLib", QStringLiteral("Remove Constrained Tbl Lib"),
                          &QvTableConstraintCommands::muRemConTblLibClick);
}

void QvTableConstraintCommands::connectPage() {
    Ui::tsTblConst& ui = page_.ui;
    const QStyle* style = QApplication::style();
    const QList<QIcon> states{style->standardIcon(QStyle::SP_DialogApplyButton),
                              style->standardIcon(QStyle::SP_DialogYesButton),
                              style->standardIcon(QStyle::SP_MessageBoxWarning)};
    // Both trees allow multiple selection because the copy and delete commands work on the whole
    // selection.
    masterBinder_ = new QvTreeViewBinder(ui.tvParenttbl, session_.master);
    localBinder_ = new QvTreeViewBinder(ui.tvLocTbl, session_.local);
    for (QvTreeViewBinder* binder : {masterBinder_, localBinder_}) {
        binder->setMultipleSelection(true);
        binder->view()->setItemDelegate(new QvNodeDelegate(states, binder->view()));
    }
    connect(masterBinder_, &QvTreeViewBinder::nodeSelected, this, &QvTableConstraintCommands::showNode);
    connect(localBinder_, &QvTreeViewBinder::nodeSelected, this, &QvTableConstraintCommands::localSelected);

    // Releasing the mouse selects the linked table; a press in the master tree starts a drag at once.
    ui.tvParenttbl->viewport()->installEventFilter(new QvEventFilter(this, [this](QEvent* e) {
        QTreeView* view = page_.ui.tvParenttbl;
        if (e->type() == QEvent::MouseButtonRelease)
            selectLinked(nodeAtPoint(view, static_cast<QMouseEvent*>(e)->position().toPoint()));
        // The drag starts on a zero-delay timer, after the press has reached the view, so the view
        // first selects the pressed node; the mime data is only a marker, and the drop reads the
        // master tree's selection itself.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            QTimer::singleShot(0, view, [view] {
                auto* drag = new QDrag(view);
                auto* data = new QMimeData;
                data->setData(kMasterNodesMime, QByteArrayLiteral("1"));
                drag->setMimeData(data);
                drag->exec(Qt::CopyAction);
            });
        // Returning false passes every event on, so clicks still select nodes normally.
        return false;
    }));
    ui.tvLocTbl->setAcceptDrops(true);
    ui.tvLocTbl->viewport()->setAcceptDrops(true);
    ui.tvLocTbl->viewport()->installEventFilter(new QvEventFilter(this, [this](QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            selectLinked(nodeAtPoint(page_.ui.tvLocTbl, static_cast<QMouseEvent*>(e)->position().toPoint()));
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(e);
            // Only drags that carry the master marker are accepted; any other drag falls through
            // to the view.
            if (!drag->mimeData()->hasFormat(kMasterNodesMime))
                return false;
            // Accepting on every move as well as on enter keeps the drop allowed while the cursor
            // crosses rows.
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop:
            if (!static_cast<QDropEvent*>(e)->mimeData()->hasFormat(kMasterNodesMime))
                return false;
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            // The drop position is not used: the copy goes through sbCopyElemClick, like the
            // button.
            tvLocTblDragDrop();
            return true;
        default: return false;
        }
    }));
    // This filter sits on the view rather than its viewport because key presses go to the view;
    // Delete is consumed after it removes the selected elements.
    ui.tvLocTbl->installEventFilter(new QvEventFilter(this, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Delete)
            return false;
        sbDelFldClick();
        return true;
    }));

    // The code editor's two read-only pick lists.
    ui.leLocElements->setRowCount(int(kCodeRows.size()));
    for (const auto& [row, texts] : {std::pair{int(QvCodeRow::Source), QvTableEditing::sourceTexts()},
                                     std::pair{int(QvCodeRow::Usage), QvTableEditing::usageTexts()}}) {
        auto* pick = new QComboBox;
        pick->setEditable(false);
        pick->addItems(texts);
        ui.leLocElements->setCellWidget(row, 1, pick);
        // textActivated fires only on the user's choice, not on setCurrentText, so showing a code
        // in the pick lists writes nothing back.
        connect(pick, &QComboBox::textActivated, this, [this, row](const QString& text) { codeEdited(row, text); });
    }
    resetEditors();
    connect(ui.leLocTbl, &QTableWidget::itemChanged, this, &QvTableConstraintCommands::tableEdited);
    // Column 0 holds the labels, so only column 1 changes are passed on.
    connect(ui.leLocElements, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 1)
            codeEdited(item->row(), item->text());
    });
    connect(ui.chkNTV, &QCheckBox::clicked, this, &QvTableConstraintCommands::chkNTVClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QvTableConstraintCommands::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QvTableConstraintCommands::bbCanClick);
    connect(ui.sbSaveLoctbl, &QPushButton::clicked, this, &QvTableConstraintCommands::sbSaveLoctblClick);
    connect(ui.sbAddFld, &QPushButton::clicked, this, &QvTableConstraintCommands::sbAddFldClick);
    connect(ui.sbDelFld, &QPushButton::clicked, this, &QvTableConstraintCommands::sbDelFldClick);
    connect(ui.sbCopyElem, &QPushButton::clicked, this, &QvTableConstraintCommands::sbCopyElemClick);
    connect(ui.sbBatchElem, &QPushButton::clicked, this, &QvTableConstraintCommands::sbBatchElemClick);
}

TMsgStats* QvTableConstraintCommands::header() const { return context_.document.CurrentHeader(); }

// ---- menu items ---------------------------------------------------------------------------------------

void QvTableConstraintCommands::muConstTblLibClick() {
    // The page opens even without a profile; the trees are filled only when there is a header, and
    // only the file name of the HL7 table setting is passed.
    frame_.prompter().setBusy(true);
    frame_.showPage(&page_);
    if (header())
        session_.FillTableConstraintTrees(context_.document.MsgTree, *header(),
                                          QFileInfo(context_.settings.HL7Table).fileName());
    showChanged();
    frame_.prompter().setBusy(false);
}

void QvTableConstraintCommands::muImpConstTblLibClick() {
    TfImpLocTblLib dialog(frame_.dialogParent());
    // Offers .qvn and .qvt files from the library folder, with qvn as the default extension.
    dialog.askFile = [this] {
        return frame_.askFile(QString(), context_.settings.LibDir,
                              QStringLiteral("QVN Table Container Files (*.qvn *.qvt);;Quorvane File (*.qvn);;"
                                             "QVN Table library File (*.qvt)"),
                              false, QStringLiteral("qvn"));
    };
    if (frame_.execDialog(dialog) != QDialog::Accepted)
        return;
    context_.tables.ImportLocalTableLib(dialog.filePath(), header());
    // The import changes the master tables' flags, so the items and the label are read again.
    showTableState();
}

void QvTableConstraintCommands::muRemConTblLibClick() {
    context_.tables.RemoveLocalTableLib(header(), context_.document.ComparisonHeader());
    showTableState();
}

// With enabled true, all three items are turned off; with false, "Create/Edit" comes on and the
// import item follows the header, while the removal item is left as it was.
void QvTableConstraintCommands::SetCompileMessageEnabled(bool enabled) {
    muConstTblLib->setEnabled(!enabled);
    if (enabled) {
        muImpConstTblLib->setEnabled(false);
        muRemConTblLib->setEnabled(false);
    } else {
        muImpConstTblLib->setEnabled(!header() || !header()->LocalTableStg);
    }
}

void QvTableConstraintCommands::showTableState() {
    // "Create/Edit" acts as the gate: while it is off, the master tables' flags can't turn import
    // or removal on.
    const bool tablesOn = muConstTblLib->isEnabled();
    muImpConstTblLib->setEnabled(tablesOn && context_.tables.importLibEnabled);
    muRemConTblLib->setEnabled(tablesOn && context_.tables.removeLibEnabled);
    // An invalid colour and an empty text clear the label.
    if (context_.tables.localTablesInUse)
        frame_.setTableLabel(QvHighlight::colour(context_.settings.GetHiliteContrastColor()),
                             QStringLiteral("Localized Table Library in Use"));
    else
        frame_.setTableLabel(QColor(), QString());
}

// ---- the page's buttons -------------------------------------------------------------------------------

void QvTableConstraintCommands::bbOKClick() {
    // On failure the save may name a node that blocks it; that node is selected and the page stays
    // open.
    QvTreeNode* unnamed = nullptr;
    if (!context_.tables.SaveLocalTableLibrary(session_.local, header(), &unnamed)) {
        if (unnamed)
            selectLocal(unnamed);
        return;
    }
    showTableState();
    closePage();
}

void QvTableConstraintCommands::bbCanClick() { closePage(); }

// Only hides the page; switching the frame to the profile page is left to closePage.
void QvTableConstraintCommands::abandon() {
    session_.clear();
    shownLocal_.reset();
    resetEditors();
    showChanged();
    frame_.setPageVisible(&page_, false);
}

// closing() reports true only during abandon and the switch to the profile page.
void QvTableConstraintCommands::closePage() {
    closing_ = true;
    abandon();
    frame_.showProfilePage();
    closing_ = false;
}

void QvTableConstraintCommands::sbSaveLoctblClick() {
    // A save dialog with qvt as the default extension; a cancel returns an empty path and nothing
    // is written.
    const QString path = frame_.askFile(QString(), context_.settings.LibDir,
                                        QStringLiteral("QVN Table Library (*.qvt);;All Files (*.*)"), true,
                                        QStringLiteral("qvt"));
    if (!path.isEmpty())
        QvTableFiles::save(path, session_.local);
}

void QvTableConstraintCommands::sbAddFldClick() {
    // A null result means nothing was added and nothing changes; otherwise the Code cell opens for
    // typing, so the new element gets its code first.
    QvTreeNode* added = session_.addNewTableElement(session_.local.selected(), QDateTime::currentDateTime());
    if (!added)
        return;
    showChanged();
    selectLocal(added);
    QTableWidget* grid = page_.ui.leLocElements;
    grid->setCurrentCell(int(QvCodeRow::Code), 1);
    grid->editItem(grid->item(int(QvCodeRow::Code), 1));
}

void QvTableConstraintCommands::sbDelFldClick() {
    // Zero deleted leaves the editors as they are; otherwise the shown node may be gone, so
    // shownLocal_ is dropped before the grids are cleared.
    if (session_.deleteTableElements(selectionOf(session_.local)) == 0)
        return;
    shownLocal_.reset();
    resetEditors();
    showChanged();
}

void QvTableConstraintCommands::sbCopyElemClick() {
    // The session returns the node to select after the copy; null selects nothing, but the change
    // mark is still refreshed.
    QvTreeNode* target = session_.CopyMasterTableElements(selectionOf(session_.master));
    if (target)
        selectLocal(target);
    showChanged();
}

void QvTableConstraintCommands::tvLocTblDragDrop() { sbCopyElemClick(); }

void QvTableConstraintCommands::sbBatchElemClick() {
    // A batch needs a selected local node; the defaults are passed only when the "use default" box
    // is checked.
    QvTreeNode* node = session_.local.selected();
    if (!node)
        return;
    TfTblBatch dialog(frame_.dialogParent());
    if (frame_.execDialog(dialog) != QDialog::Accepted)
        return;
    const THL7TableElement defaults = dialog.defaults();
    // showCode's setFlags calls run after fillGrid has cleared filling_ and raise itemChanged;
    // while set, this flag keeps them from writing each added code's values back.
    addingBatch_ = true;
    const QList<QvTreeNode*> added = session_.addBatchElements(
        node, dialog.lines(), dialog.ui.ckUseDef->isChecked() ? &defaults : nullptr, QDateTime::currentDateTime());
    for (QvTreeNode* code : added)
        selectLocal(code);
    addingBatch_ = false;
    showChanged();
}

void QvTableConstraintCommands::chkNTVClick() {
    // Applies to the shown local node; only showTable enables the checkbox, so it acts on tables.
    session_.setNoLookup(shownLocal_.get(), page_.ui.chkNTV->isChecked());
}

// ---- selection and editors ----------------------------------------------------------------------------

void QvTableConstraintCommands::selectLocal(QvTreeNode* node) {
    // The node is recorded as shown before it is displayed, so later grid edits go to it.
    session_.local.setSelected(node);
    shownLocal_.assign(node);
    showNode(node);
}

void QvTableConstraintCommands::localSelected(QvTreeNode* node) {
    // Leaving a code that lacks a code or a description is refused. For example, an element made
    // by Add whose Code cell was left empty pins the selection until it is filled or deleted.
    QvTreeNode* left = shownLocal_.get();
    const THL7TableElement* code = QvTableFiles::nodeTableElement(left);
    if (left && left != node && code && (code->Code.isEmpty() || code->Description.isEmpty())) {
        frame_.prompter().beep();
        frame_.prompter().showMessage(
            QStringLiteral("Table Element must have a code and description. Delete entire element node otherwise"));
        session_.local.setSelected(left);
        return;
    }
    shownLocal_.assign(node);
    showNode(node);
}

void QvTableConstraintCommands::selectLinked(QvTreeNode* node) {
    // Follows the clicked node up to its table node, then to that table's link in the other tree,
    // and selects the linked node there; nothing happens when there is no link.
    QvTreeNode* table = QvTableConstraint::tableNodeOf(node);
    auto* data = table ? dynamic_cast<QvTableNodeData*>(table->data()) : nullptr;
    QvTreeNode* linked = data ? data->link.get() : nullptr;
    if (linked)
        linked->tree()->setSelected(linked);
}

void QvTableConstraintCommands::showNode(QvTreeNode* node) {
    // Code nodes from either tree show in the code grid, but table nodes only from the local tree;
    // a master table node leaves the grids as they were.
    if (QvTableFiles::nodeTableElement(node))
        showCode(node);
    else if (node && node->tree() == &session_.local)
        showTable(node);
}

void QvTableConstraintCommands::showTable(QvTreeNode* node) {
    auto* data = dynamic_cast<QvTableNodeData*>(node->data());
    if (!data)
        return;
    Ui::tsTblConst& ui = page_.ui;
    fillGrid(ui.leLocTbl, kTableRows, QvTableConstraint::tableRows(data->table(), data->mainLibMember));
    // Only the Table Name row stays editable, and the whole grid is disabled for tables that
    // belong to the main library.
    for (int row = 0; row < ui.leLocTbl->rowCount(); ++row)
        if (row != kTableNameRow)
            ui.leLocTbl->item(row, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    ui.leLocTbl->setEnabled(!data->mainLibMember);
    ui.chkNTV->setEnabled(true);
    ui.chkNTV->setChecked(data->table().NoLookup);
    // A default element supplies the default Source and Usage texts for the pick lists while no
    // code is shown.
    THL7TableElement reset;
    fillGrid(ui.leLocElements, kCodeRows, {});
    ui.leLocElements->setEnabled(false);
    // The static_cast relies on connectPage having put a QComboBox in each of these cells.
    static_cast<QComboBox*>(ui.leLocElements->cellWidget(int(QvCodeRow::Source), 1))->setCurrentText(reset.CreatorText());
    static_cast<QComboBox*>(ui.leLocElements->cellWidget(int(QvCodeRow::Usage), 1))->setCurrentText(reset.UsageText());
}

void QvTableConstraintCommands::showCode(QvTreeNode* node) {
    Ui::tsTblConst& ui = page_.ui;
    // values is read with at() by QvCodeRow, so the session's list must reach the Usage row,
    // unlike fillGrid's value(), which tolerates a short list.
    const QStringList values = session_.codeRows(node);
    fillGrid(ui.leLocElements, kCodeRows, values);
    for (int row = 0; row < ui.leLocElements->rowCount(); ++row)
        if (!editableCodeRow(row))
            ui.leLocElements->item(row, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    static_cast<QComboBox*>(ui.leLocElements->cellWidget(int(QvCodeRow::Source), 1))
        ->setCurrentText(values.at(int(QvCodeRow::Source)));
    static_cast<QComboBox*>(ui.leLocElements->cellWidget(int(QvCodeRow::Usage), 1))
        ->setCurrentText(values.at(int(QvCodeRow::Usage)));
    // The static_cast assumes any node that nodeTableElement recognised carries
    // QvTableElementNodeData; master codes and main-table members are shown read-only.
    const auto* data = static_cast<const QvTableElementNodeData*>(node->data());
    ui.leLocElements->setEnabled(node->tree() == &session_.local && !data->mainTableMember);
    ui.chkNTV->setEnabled(false);
}

void QvTableConstraintCommands::fillGrid(QTableWidget* grid, const QStringList& names, const QStringList& values) {
    // setItem raises itemChanged, which the edit handlers ignore while this flag is set.
    filling_ = true;
    grid->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto* name = new QTableWidgetItem(names.at(row));
        name->setFlags(Qt::ItemIsEnabled);
        grid->setItem(row, 0, name);
        // value() gives an empty string past the end of the list, so an empty list leaves a blank
        // grid with its labels.
        grid->setItem(row, 1, new QTableWidgetItem(values.value(row)));
    }
    filling_ = false;
}

void QvTableConstraintCommands::resetEditors() {
    Ui::tsTblConst& ui = page_.ui;
    fillGrid(ui.leLocTbl, kTableRows, {});
    fillGrid(ui.leLocElements, kCodeRows, {});
    ui.leLocTbl->setEnabled(false);
    ui.leLocElements->setEnabled(false);
    ui.chkNTV->setChecked(false);
    ui.chkNTV->setEnabled(false);
}

void QvTableConstraintCommands::tableEdited(QTableWidgetItem* item) {
    // Only the Table Name cell reaches the session; showTable makes the other rows read-only.
    if (filling_ || item->column() != 1 || item->row() != kTableNameRow)
        return;
    session_.setTableName(shownLocal_.get(), item->text());
}

void QvTableConstraintCommands::codeEdited(int row, const QString& text) {
    if (filling_ || addingBatch_)
        return;
    session_.setCodeAttribute(shownLocal_.get(), QvCodeRow(row), text);
}

void QvTableConstraintCommands::showChanged() {
    // The local tree's label is bold while the session holds unsaved local changes.
    QFont font = page_.ui.lbLocTbl->font();
    font.setBold(session_.localChanged);
    page_.ui.lbLocTbl->setFont(font);
}
