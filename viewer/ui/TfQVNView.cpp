/*
 * Builds the viewer window around two tree views: the element grid tg, fed by a QvElementGridModel
 * over the profile's tree, and the header grid tgSpec, fed by a QStandardItemModel. Alongside them
 * sit the note tabs pc and the note text pane re. Menu and tool bar commands are named QActions
 * that later code finds again through action(), so those object names link building, enabling,
 * saving and restoring. The first showEvent builds the note tabs and the note filter, reads the
 * ini file and applies the stored view. closeEvent copies column widths and note checks into the
 * lists lbCol and lbNotes before saveState writes them. Loading a profile refills the header grid,
 * copies expansion from the tree nodes and selects the first node, and that selection then drives
 * the status path and the note text.
 */
#include "viewer/ui/TfQVNView.h"

#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "viewer/QvBiff5Writer.h"
#include "viewer/SheetExport.h"
#include "viewer/ViewerRows.h"
#include "viewer/ViewerTreeCommands.h"
#include "viewer/ui/QvElementGridModel.h"
#include "viewer/ui/QvGridLineDelegate.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QScrollBar>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace {

// Used only when the constructor gets an empty ini path; it is appended directly to
// QvPaths::programDir(), and no separator is inserted here.
const QString kIniName = QStringLiteral("QVNViewer.ini");
// kForm is the section for single values; the next three keys include their section and hold the
// string lists that saveState writes and restoreState reads back.
const QString kForm = QStringLiteral("FORM\\");
const QString kColumnWidths = QStringLiteral("FORM\\lbCol_Items");
const QString kNoteChecks = QStringLiteral("FORM\\lbNotes_Items");
const QString kRecent = QStringLiteral("FORM\\MRUMan_Items");
// Entry i becomes the hide action named mi<i>, and HideColumns1Click(i) hides grid column i, so
// this order decides which column each caption hides.
const QStringList kHideCaptions{
    QStringLiteral("Message Tree"),
    QStringLiteral("Description"),
    QStringLiteral("Seq"),
    QStringLiteral("Element Type [ETyp]"),
    QStringLiteral("Data Type [DTyp]"),
    QStringLiteral("Usage"),
    QStringLiteral("Repeatable [Rep]"),
    QStringLiteral("Minimum Cardinality [Min]"),
    QStringLiteral("Maximum Cardinality [Max]"),
    QStringLiteral("Table"),
    QStringLiteral("Length [Len]"),
    QStringLiteral("Example Value"),
    QStringLiteral("Reference")};

// Calls QvPrompter::current() anew on each use, so messages go to whichever prompter is current at
// that moment.
QvPrompter& prompter() { return QvPrompter::current(); }

// The rows of a grid as a paged table: the caption row repeats on every page.
void printTable(QPrinter& printer, const QStringList& captions, const QList<QStringList>& rows) {
    // Captions and cell texts are HTML-escaped, so characters such as < or & print as themselves.
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>");
    for (const QString& caption : captions)
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        // Spaces become &nbsp; so the leading spaces that Print1Click uses to indent tree rows are
        // not collapsed by HTML.
        for (const QString& text : row)
            html += QStringLiteral("<td>") + text.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")) +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // QTextDocument::print lays the table out over the printer's pages; the HTML sets no font, so
    // this 7-point Arial applies to every cell.
    QTextDocument document;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    document.setDefaultFont(font);
    document.setHtml(html);
    document.print(&printer);
}

}  // namespace

TfQVNView::TfQVNView(const QString& iniPath, QWidget* parent) : QMainWindow(parent) {
    ui.setupUi(this);
    ini_ = std::make_unique<QvIniFile>(iniPath.isEmpty() ? QvPaths::programDir() + kIniName : iniPath);

    // The model receives profile_.tree() once here; later loads go into profile_ and are shown
    // through this same model, which is never replaced.
    model_ = new QvElementGridModel(profile_.tree(), this);
    ui.tg->setModel(model_);
    // Header sections do not react to clicks.
    ui.tg->header()->setSectionsClickable(false);
    // Each grid has its own delegate; showGridLines gives both the same line switches.
    delegate_ = new QvGridLineDelegate(this);
    ui.tg->setItemDelegate(delegate_);
    // Zero rows and six columns; LoadViewedProfile appends one row only when the profile has a
    // header.
    headerModel_ = new QStandardItemModel(0, 6, this);
    headerModel_->setHorizontalHeaderLabels(QvViewerRows::headerGridCaptions());
    ui.tgSpec->setModel(headerModel_);
    headerDelegate_ = new QvGridLineDelegate(this);
    ui.tgSpec->setItemDelegate(headerDelegate_);
    ui.DCSplitter1->setHandleWidth(5);
    ui.DCSplitter2->setHandleWidth(5);

    // The bar starts hidden with the range 0 to 100; main hands it to the widget prompter.
    pb_ = new QProgressBar(this);
    pb_->setRange(0, 100);
    pb_->hide();
    ui.sbMain->addPermanentWidget(pb_);

    // The path hint is a child of pnlMid, so tgMouseMove can place it in pnlMid coordinates over
    // the grid.
    auto* path = new QLabel(ui.pnlMid);
    path->setObjectName(QStringLiteral("pnlPath"));
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    path->setFont(bold);
    path->setStyleSheet(QStringLiteral("QLabel { color: #0066cc; background: #ffffe1; border: 1px solid gray; }"));
    path->hide();
    pnlPath_ = path;
    // A tree view's mouse events arrive at its viewport, so the filter is installed there;
    // eventFilter passes moves on to tgMouseMove.
    ui.tg->viewport()->installEventFilter(this);

    // The menus must exist first: buildToolBar looks actions up by name and uses pmNotes_.
    // EnableMenuTree(false) then starts the window in the no-profile state.
    buildMenus();
    buildToolBar();
    EnableMenuTree(false);

    connect(ui.tg->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { tgChange(); });
    // Expansion done in the view is written back to the tree nodes, so syncExpansion, which sets
    // the view from those nodes, keeps what the user opened or closed.
    connect(ui.tg, &QTreeView::expanded, this, [](const QModelIndex& i) {
        if (QvTreeNode* n = QvTreeItemModel::nodeAt(i))
            n->setExpanded(true);
    });
    connect(ui.tg, &QTreeView::collapsed, this, [](const QModelIndex& i) {
        if (QvTreeNode* n = QvTreeItemModel::nodeAt(i))
            n->setExpanded(false);
    });
    // Switching note tabs refills the note text for the same row.
    connect(ui.pc, &QTabWidget::currentChanged, this, [this] { reEnter(); });
    // The three dialog hooks are public members set to real dialogs here, and other code can
    // replace them after construction.
    confirmPrint = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Selection"));
        return dialog.exec() == QDialog::Accepted;
    };
    chooseOpenFile = [this] {
        QFileDialog dialog(this);
        dialog.setDefaultSuffix(QStringLiteral("qvn"));
        dialog.setNameFilters({QStringLiteral("QVN File (*.qvn)"), QStringLiteral("HL7 Conf Profile (*.xml)")});
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Only the first selected file is returned; value(0) gives an empty string when nothing is
        // selected.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    chooseExportFile = [this](const QString& proposed) {
        // The proposed name (the header's SpecName, or empty) is joined to the program folder to
        // form the starting path.
        QFileDialog dialog(this, QString(), QvPaths::programDir() + proposed, QStringLiteral("Excel file (*.xls)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

TfQVNView::~TfQVNView() {
    // The models observe the profile's tree: they go before it.
    delete model_;
    model_ = nullptr;
}

// Returns the first QAction descendant with that object name, or nullptr; callers here use the
// result directly, so each name they pass must be one given in buildMenus or buildToolBar.
QAction* TfQVNView::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

void TfQVNView::buildMenus() {
    // add creates a named action and connects it only when slot is non-null. It goes into
    // commands_ unless command is false, which keeps it out of EnableMenuTree's switching.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, void (TfQVNView::*slot)(),
                      bool command = true) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        if (command)
            commands_ << a;
        return a;
    };
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    add(fileMenu_, "Open1", QStringLiteral("&Open"), &TfQVNView::Open1Click, false);
    add(fileMenu_, "Exit1", QStringLiteral("&Exit"), nullptr, false);
    // Exit has no member slot, so it is wired to close(), which runs closeEvent and saves state.
    connect(action(QStringLiteral("Exit1")), &QAction::triggered, this, &QWidget::close);
    add(fileMenu_, "ExporttoExcel1", QStringLiteral("Export to Excel"), &TfQVNView::ExporttoExcel1Click);
    add(fileMenu_, "Print1", QStringLiteral("&Print"), &TfQVNView::Print1Click);
    fileMenu_->addSeparator();
    // Recent Files acts as a caption; rebuildRecentMenu appends the file entries after it, at the
    // end of the File menu.
    recentCaption_ = add(fileMenu_, "RecentFiles1", QStringLiteral("Recent Files"), nullptr);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QMenu* lines = view->addMenu(QStringLiteral("&Grid Lines"));
    // A submenu's own action is put in commands_ so the whole submenu greys out when no profile is
    // open.
    commands_ << lines->menuAction();
    // The three line choices are checkable; showGridLines writes the state of lines_ back to all
    // three.
    add(lines, "Horizontal1", QStringLiteral("Horizontal"), &TfQVNView::Horizontal1Click)->setCheckable(true);
    add(lines, "Vertical1", QStringLiteral("Vertical"), &TfQVNView::Vertical1Click)->setCheckable(true);
    add(lines, "Both1", QStringLiteral("Both"), &TfQVNView::Both1Click)->setCheckable(true);
    QMenu* hide = view->addMenu(QStringLiteral("&Hide Columns"));
    hide->menuAction()->setObjectName(QStringLiteral("HideColumns1"));
    commands_ << hide->menuAction();
    // Each hide action is connected with its index, so column i's visibility follows action i.
    for (int i = 0; i < kHideCaptions.size(); ++i) {
        QAction* a = hide->addAction(kHideCaptions[i]);
        a->setObjectName(QStringLiteral("mi%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { HideColumns1Click(i); });
        hideColumns_ << a;
        commands_ << a;
    }
    // Show Element Path stays out of commands_ and is therefore usable before any profile is open.
    QAction* path = add(view, "ElementPath1", QStringLiteral("Show Element &Path"), nullptr, false);
    path->setCheckable(true);
    QMenu* tree = view->addMenu(QStringLiteral("Show &Tree"));
    commands_ << tree->menuAction();
    add(tree, "ExpandAll1", QStringLiteral("E&xpand All"), &TfQVNView::ExpandAll1Click);
    add(tree, "CollapseAll1", QStringLiteral("C&ollapse All"), &TfQVNView::CollapseAll1Click);
    add(tree, "Exandinuseonly1", QStringLiteral("Exand In &Use Only"), &TfQVNView::Exandinuseonly1Click);
    add(tree, "Expand1level1", QStringLiteral("&Expand 1 Level"), &TfQVNView::Expand1level1Click);
    add(tree, "Collapse1level1", QStringLiteral("&Collapse 1 Level"), &TfQVNView::Collapse1level1Click);

    // Any Note starts checked; BuildNoteFilterMenu appends one checkable item per note kind on the
    // first show.
    pmNotes_ = new QMenu(this);
    pmNotes_->setObjectName(QStringLiteral("pmNotes"));
    anyNote_ = pmNotes_->addAction(QStringLiteral("Any Note"));
    anyNote_->setObjectName(QStringLiteral("AnyNote1"));
    anyNote_->setCheckable(true);
    anyNote_->setChecked(true);
}

void TfQVNView::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar reuses the menu actions, so a button shares its action's enabled and checked
    // state.
    for (const char* name : {"Open1", "Print1", "Exit1", "ExporttoExcel1", "Expand1level1", "Collapse1level1"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    const std::pair<const char*, const char*> checks[] = {
        {"tbGrid", "Both1"}, {"tbHorz", "Horizontal1"}, {"tbVert", "Vertical1"}};
    // Each check button is renamed after its action is added, because widgetForAction has a widget
    // only once the action is on the bar.
    for (const auto& [button, item] : checks) {
        bar->addAction(action(QString::fromLatin1(item)));
        bar->widgetForAction(action(QString::fromLatin1(item)))->setObjectName(QString::fromLatin1(button));
    }
    bar->addSeparator();
    auto* filter = new QToolButton(bar);
    filter->setObjectName(QStringLiteral("ToolButton6"));
    filter->setText(QStringLiteral("Notes"));
    filter->setToolTip(QStringLiteral("Document type to find"));
    filter->setMenu(pmNotes_);
    filter->setPopupMode(QToolButton::InstantPopup);
    // addWidget returns the action standing for the Notes button; putting it in commands_ disables
    // the button when no profile is open.
    commands_ << bar->addWidget(filter);
    QAction* down = bar->addAction(QStringLiteral("Down"));
    down->setObjectName(QStringLiteral("ToolButton7"));
    down->setToolTip(QStringLiteral("search notes down"));
    connect(down, &QAction::triggered, this, &TfQVNView::ToolButton7Click);
    QAction* up = bar->addAction(QStringLiteral("Up"));
    up->setObjectName(QStringLiteral("ToolButton8"));
    up->setToolTip(QStringLiteral("Search notes up"));
    connect(up, &QAction::triggered, this, &TfQVNView::ToolButton8Click);
    // Down and Up are not made through add, so they are put in commands_ here.
    commands_ << down << up;
}

// noteItems_ stays empty until the first show, so a call before then switches only commands_ and
// Any Note.
void TfQVNView::EnableMenuTree(bool enabled) {
    for (QAction* a : commands_)
        a->setEnabled(enabled);
    for (QAction* a : noteItems_)
        a->setEnabled(enabled);
    anyNote_->setEnabled(enabled);
    recentCaption_->setEnabled(false);  // a caption, never a command
}

void TfQVNView::rebuildRecentMenu() {
    // The old entries are removed and deleted before the current list is appended, so rebuilding
    // never leaves earlier entries behind.
    for (QAction* a : recentActions_)
        fileMenu_->removeAction(a);
    qDeleteAll(recentActions_);
    recentActions_.clear();
    for (const QString& path : recent_.items()) {
        QAction* a = new QAction(path, fileMenu_);
        // The path is captured by value, so each entry opens its own file even after recent_
        // changes.
        connect(a, &QAction::triggered, this, [this, path] { MRUManClick(path); });
        fileMenu_->addAction(a);
        recentActions_ << a;
    }
}

// ---- showing and closing ----

void TfQVNView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Setup runs only on the first show; later shows only reach the base class.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Order matters: the tabs and filter items must exist before ApplyStoredView sets note checks
    // by position. restoreState must also fill the actions, lbCol and lbNotes before
    // ApplyStoredView reads them.
    BuildNoteTabs();
    BuildNoteFilterMenu();
    ui.pc->setCurrentIndex(0);
    // Open is not in commands_, so EnableMenuTree never changes it.
    action(QStringLiteral("Open1"))->setEnabled(true);
    restoreState();
    ApplyStoredView();
}

void TfQVNView::BuildNoteTabs() {
    // Each kind reads "name=caption". The part before the first '=' becomes the page's object
    // name, which reEnter and HighlightNoteTabs pass on as the note kind, and everything after it
    // becomes the tab text.
    const QStringList kinds = NoteKinds();
    // With fewer tabs than kinds, a tab is added for every kind; otherwise the existing tabs are
    // only made visible.
    if (ui.pc->count() < kinds.size()) {
        for (const QString& kind : kinds) {
            auto* page = new QWidget(ui.pc);
            page->setObjectName(kind.section(u'=', 0, 0));
            ui.pc->addTab(page, kind.section(u'=', 1));
        }
    } else {
        for (int i = 0; i < ui.pc->count(); ++i)
            ui.pc->setTabVisible(i, true);
    }
    HighlightNoteTabs();
    // -1 means no current tab, and reEnter then shows nothing.
    if (ui.pc->currentIndex() < 0)
        ui.pc->setCurrentIndex(0);
}

void TfQVNView::BuildNoteFilterMenu() {
    for (const QString& kind : NoteKinds()) {
        // This is the same split as for the tabs, so a filter item's object name matches the name
        // of its tab page.
        QAction* a = pmNotes_->addAction(kind.section(u'=', 1));
        a->setObjectName(kind.section(u'=', 0, 0));
        a->setCheckable(true);
        // New items take Any Note's enabled state, so they agree with whether a profile is open.
        a->setEnabled(anyNote_->isEnabled());
        noteItems_ << a;
    }
}

void TfQVNView::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: the column widths and the note filter go into their carriers first.
    ui.lbCol->clear();
    // One width per model column, in column order; ApplyStoredView reads them back by index.
    for (int c = 0; c < model_->columnCount(); ++c)
        ui.lbCol->addItem(QString::number(ui.tg->columnWidth(c)));
    ui.lbNotes->clear();
    // The list holds "T" or "F", first for Any Note and then for each filter item in menu order,
    // the order in which ApplyStoredView maps them back.
    ui.lbNotes->addItem(anyNote_->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    for (QAction* a : noteItems_)
        ui.lbNotes->addItem(a->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    // A failed save is reported, and the window still closes.
    try {
        saveState();
    } catch (const QvError& e) {
        prompter().showMessage(e.message());
    }
    event->accept();
}

namespace {

// Returns the texts of all items in list order; an empty list gives an empty QStringList.
QStringList listItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

}  // namespace

void TfQVNView::saveState() {
    ini_->beginUpdate();
    // pnlTop is the outer splitter's first pane, and pnlMid and pnlBot are the inner splitter's
    // two panes. value() gives 0 for a missing pane, which restoreState treats as unset.
    const QList<int> outer = ui.DCSplitter1->sizes();
    const QList<int> inner = ui.DCSplitter2->sizes();
    ini_->writeInteger(kForm, QStringLiteral("pnlTop.Height"), outer.value(0));
    ini_->writeInteger(kForm, QStringLiteral("pnlMid.Height"), inner.value(0));
    ini_->writeInteger(kForm, QStringLiteral("pnlBot.Height"), inner.value(1));
    // Each check is stored under FORM as <objectName>.Checked, for example Both1.Checked.
    for (const char* name : {"Both1", "Horizontal1", "Vertical1", "ElementPath1"})
        ini_->writeBool(kForm, QString::fromLatin1(name) + QStringLiteral(".Checked"),
                        action(QString::fromLatin1(name))->isChecked());
    // Hide actions use their mi<i> names, so each key follows its caption's position in
    // kHideCaptions.
    for (QAction* a : hideColumns_)
        ini_->writeBool(kForm, a->objectName() + QStringLiteral(".Checked"), a->isChecked());
    ini_->writeStringList(kColumnWidths, listItems(ui.lbCol));
    ini_->writeStringList(kNoteChecks, listItems(ui.lbNotes));
    ini_->writeStringList(kRecent, recent_.items());
    ini_->endUpdate();
}

void TfQVNView::restoreState() {
    const int top = ini_->readInteger(kForm, QStringLiteral("pnlTop.Height"), 0);
    const int mid = ini_->readInteger(kForm, QStringLiteral("pnlMid.Height"), 0);
    const int bot = ini_->readInteger(kForm, QStringLiteral("pnlBot.Height"), 0);
    // Sizes apply only when all three are positive, so an ini without them keeps the form's
    // layout. For example, 120, 300 and 150 give the outer splitter {120, 450} and the inner one
    // {300, 150}.
    if (top > 0 && mid > 0 && bot > 0) {
        ui.DCSplitter1->setSizes({top, mid + bot});
        ui.DCSplitter2->setSizes({mid, bot});
    }
    for (const char* name : {"Both1", "Horizontal1", "Vertical1", "ElementPath1"}) {
        QAction* a = action(QString::fromLatin1(name));
        // A missing key keeps the action's current check.
        a->setChecked(ini_->readBool(kForm, QString::fromLatin1(name) + QStringLiteral(".Checked"), a->isChecked()));
    }
    // lines_ takes the three restored checks together; the delegates change only when
    // ApplyStoredView runs the click handlers.
    lines_.setChecks(action(QStringLiteral("Horizontal1"))->isChecked(), action(QStringLiteral("Vertical1"))->isChecked(),
                     action(QStringLiteral("Both1"))->isChecked());
    for (QAction* a : hideColumns_)
        a->setChecked(ini_->readBool(kForm, a->objectName() + QStringLiteral(".Checked"), false));
    // lbCol and lbNotes carry the stored widths and note checks until ApplyStoredView reads them.
    ui.lbCol->clear();
    ui.lbCol->addItems(ini_->readStringList(kColumnWidths));
    ui.lbNotes->clear();
    ui.lbNotes->addItems(ini_->readStringList(kNoteChecks));
    recent_.setItems(ini_->readStringList(kRecent));
    rebuildRecentMenu();
}

void TfQVNView::ApplyStoredView() {
    // The click handlers run with the restored checks and push lines_ into the delegates and
    // menus.
    Horizontal1Click();
    Vertical1Click();
    for (int i = 0; i < hideColumns_.size(); ++i)
        HideColumns1Click(i);
    // Widths apply by index up to the shorter of lbCol and the model's column count; extra stored
    // widths are ignored.
    for (int i = 0; i < ui.lbCol->count() && i < model_->columnCount(); ++i) {
        const QString text = ui.lbCol->item(i)->text();
        bool ok = false;
        // "80" gives a width of 80; "abc" fails and is reported with its text.
        const int width = text.toInt(&ok);
        if (!ok) {
            // A width that is no number is reported; the rest of the stored view still applies.
            prompter().showMessage(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
            continue;
        }
        ui.tg->setColumnWidth(i, width);
    }
    // With stored checks, Any Note is cleared and then only the "T" entries are checked; "F"
    // entries and items past the list keep their state. For example, F,T over Any Note, A, B
    // leaves Any Note off, A on and B unchanged.
    if (ui.lbNotes->count() > 0) {
        anyNote_->setChecked(false);
        const QList<QAction*> items = QList<QAction*>{anyNote_} + noteItems_;
        for (int i = 0; i < ui.lbNotes->count() && i < items.size(); ++i)
            if (ui.lbNotes->item(i)->text() == u"T")
                items[i]->setChecked(true);
    }
}

// ---- opening ----

void TfQVNView::LoadViewedProfile(const QString& path) {
    // The note text is cleared first, so nothing from the previous profile remains even when
    // loading fails.
    ui.re->clear();
    // The global function loads into profile_; on failure the recent list, header grid and
    // selection are left as they were.
    const bool opened = ::LoadViewedProfile(path, profile_);
    if (!opened)
        return;
    recent_.add(path);
    rebuildRecentMenu();
    // The header grid is rebuilt as at most one row of bold, read-only cells.
    headerModel_->removeRows(0, headerModel_->rowCount());
    if (profile_.header()) {
        QList<QStandardItem*> cells;
        for (const QString& text : QvViewerRows::headerRow(profile_.header())) {
            auto* cell = new QStandardItem(text);
            QFont bold = cell->font();
            bold.setBold(true);
            cell->setFont(bold);
            cell->setEditable(false);
            cells << cell;
        }
        headerModel_->appendRow(cells);
    }
    // The view takes each node's stored expansion before a row is selected, because selectNode
    // then expands that row's ancestors.
    syncExpansion();
    // Selecting the first node leads through tgChange to the status path and note text; an empty
    // tree leaves re cleared.
    if (QvTreeNode* first = profile_.tree().first())
        selectNode(first);
    else
        ui.re->clear();
    fitUnstoredView();
}

// With no stored view the name column shows the names of the rows in sight whole, and the header
// grid takes the height of its rows; the splitter stays for the user to move.
void TfQVNView::fitUnstoredView() {
    // Only the name column is fitted, and only when no widths are stored.
    if (ui.lbCol->count() == 0)
        ui.tg->resizeColumnToContents(0);
    // Returns early when a top height is stored or the window is not visible.
    if (ini_->readInteger(kForm, QStringLiteral("pnlTop.Height"), 0) > 0 || !isVisible())
        return;
    QTreeView* grid = ui.tgSpec;
    const int rows = grid->model()->rowCount();
    // Every row is taken to be as tall as row 0. For example, 1 row of 20 px, a 24 px header, no
    // scroll bar and a 1 px frame give 24 + 20 + 0 + 2 = 46.
    const int rowsHeight = rows > 0 ? rows * static_cast<QAbstractItemView*>(grid)->sizeHintForRow(0) : 0;
    const int scrollBar = grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->height() : 0;
    const int height = grid->header()->sizeHint().height() + rowsHeight + scrollBar + 2 * grid->frameWidth();
    const QList<int> sizes = ui.DCSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The top pane gets that height and the lower pane the rest of the current total, never below
    // 0; for example, a total of 600 with height 46 gives {46, 554}.
    ui.DCSplitter1->setSizes({height, qMax(total - height, 0)});
}

void TfQVNView::Open1Click() {
    // An unset hook or a cancelled dialog gives an empty path, and nothing happens.
    const QString path = chooseOpenFile ? chooseOpenFile() : QString();
    if (path.isEmpty())
        return;
    LoadViewedProfile(path);
    EnableMenuTree(true);
}

void TfQVNView::MRUManClick(const QString& name) {
    // Stored paths are trimmed before loading, so surrounding spaces are dropped.
    LoadViewedProfile(name.trimmed());
    EnableMenuTree(true);
}

// ---- rows and notes ----

QvTreeNode* TfQVNView::selectedNode() const { return QvTreeItemModel::nodeAt(ui.tg->currentIndex()); }

void TfQVNView::selectNode(QvTreeNode* node) {
    // Every ancestor is expanded first so the row can be seen, and the expanded signal records
    // this on those nodes.
    const QModelIndex index = model_->indexOf(node);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ui.tg->expand(p);
    // When the index changes, currentChanged fires and so does tgChange.
    ui.tg->setCurrentIndex(index);
    ui.tg->scrollTo(index);
}

void TfQVNView::tgChange() {
    QvTreeNode* node = selectedNode();
    const TMsgElement* e = TMsgElement::Of(node);
    // The status bar shows the element's dotted path, or is cleared for a node that is not an
    // element.
    ui.sbMain->showMessage(e ? e->GetPath(QStringLiteral("."), false) : QString());
    reEnter();
}

void TfQVNView::reEnter() {
    QvTreeNode* node = selectedNode();
    QWidget* tab = ui.pc->currentWidget();
    // With no tab or no row the note text is left as it was; a node that is not an element leaves
    // it empty.
    if (tab && node) {
        ui.re->clear();
        if (const TMsgElement* e = TMsgElement::Of(node)) {
            QStringList lines;
            // The page's object name is the note kind, and ShowElementNote fills lines with that
            // kind's note.
            ShowElementNote(tab->objectName(), *e, lines);
            ui.re->setPlainText(lines.join(u'\n'));
        }
    }
    // The tab colours are refreshed every time.
    HighlightNoteTabs();
}

void TfQVNView::HighlightNoteTabs() {
    const TMsgElement* e = TMsgElement::Of(selectedNode());
    // For a row that is not an element, the tabs keep their previous colours.
    if (!e)
        return;
    const QColor highlight = palette().color(QPalette::Highlight);
    for (int i = 0; i < ui.pc->count(); ++i) {
        const bool has = ElementHasNote(*e, ui.pc->widget(i)->objectName());
        // A tab gets the palette's highlight colour when the element has a note of its kind, and
        // the normal text colour otherwise.
        ui.pc->tabBar()->setTabTextColor(i, has ? highlight : palette().color(QPalette::WindowText));
    }
}

void TfQVNView::FindNoteNode(bool down) {
    QvTree& tree = profile_.tree();
    // An empty tree has nothing to search.
    if (tree.isEmpty())
        return;
    // With no row selected, the search starts from the first node going down or the last going up.
    if (!selectedNode())
        selectNode(down ? tree.first() : tree.last());
    QvNoteFilter filter;
    // The filter is built fresh from the menu checks: Any Note plus one (name, checked) pair per
    // kind, keyed by the same names as the tabs.
    filter.anyNote = anyNote_->isChecked();
    for (QAction* a : noteItems_)
        filter.kinds << qMakePair(a->objectName(), a->isChecked());
    // When nothing matches, the selection stays where it was.
    if (QvTreeNode* found = ::FindNoteNode(selectedNode(), down, filter))
        selectNode(found);
}

void TfQVNView::ToolButton7Click() { FindNoteNode(true); }

void TfQVNView::ToolButton8Click() { FindNoteNode(false); }

// ---- view commands ----

void TfQVNView::showGridLines() {
    // lines_ is the only source for the three checks and both delegates; the viewports are updated
    // because the delegates read the switches only while painting.
    const bool h = lines_.horizontal();
    const bool v = lines_.vertical();
    action(QStringLiteral("Horizontal1"))->setChecked(h);
    action(QStringLiteral("Vertical1"))->setChecked(v);
    action(QStringLiteral("Both1"))->setChecked(lines_.both());
    delegate_->setLines(h, v);
    headerDelegate_->setLines(h, v);
    ui.tg->viewport()->update();
    ui.tgSpec->viewport()->update();
}

void TfQVNView::Horizontal1Click() {
    // The action is already toggled when triggered fires, so its check is the new state wanted;
    // lines_ reconciles it with the other two choices.
    lines_.horizontalClicked(action(QStringLiteral("Horizontal1"))->isChecked());
    showGridLines();
}

void TfQVNView::Vertical1Click() {
    lines_.verticalClicked(action(QStringLiteral("Vertical1"))->isChecked());
    showGridLines();
}

void TfQVNView::Both1Click() {
    lines_.bothClicked(action(QStringLiteral("Both1"))->isChecked());
    showGridLines();
}

void TfQVNView::HideColumns1Click(int column) {
    // value(column) gives nullptr beyond the last hide action, so such a column is shown.
    ui.tg->setColumnHidden(column, hideColumns_.value(column) && hideColumns_[column]->isChecked());
}

void TfQVNView::syncExpansion() {
    // Only nodes with children are set, because leaves have nothing to expand.
    profile_.tree().forEach([this](QvTreeNode* node) {
        if (node->hasChildren())
            ui.tg->setExpanded(model_->indexOf(node), node->isExpanded());
    });
    ui.tg->viewport()->update();
}

void TfQVNView::ExpandAll1Click() {
    // The tree commands change only the nodes' flags; syncExpansion carries the flags over to the
    // view.
    QvViewerTreeCommands::expandAllNodes(profile_.tree());
    syncExpansion();
}

void TfQVNView::CollapseAll1Click() {
    QvViewerTreeCommands::collapseAllNodes(profile_.tree());
    syncExpansion();
}

void TfQVNView::Exandinuseonly1Click() {
    QvViewerTreeCommands::expandInUseOnly(profile_.tree());
    syncExpansion();
}

void TfQVNView::Expand1level1Click() {
    ExpandOneLevel(profile_.tree());
    syncExpansion();
}

void TfQVNView::Collapse1level1Click() {
    CollapseOneLevel(profile_.tree());
    syncExpansion();
}

bool TfQVNView::eventFilter(QObject* watched, QEvent* event) {
    // Mouse moves on tg's viewport are handled here but not consumed; the base class decides the
    // return value.
    if (watched == ui.tg->viewport() && event->type() == QEvent::MouseMove)
        tgMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QMainWindow::eventFilter(watched, event);
}

void TfQVNView::tgMouseMove(const QPoint& pos) {
    // With the option off, every move hides the hint.
    if (!action(QStringLiteral("ElementPath1"))->isChecked()) {
        pnlPath_->hide();
        return;
    }
    const QModelIndex index = ui.tg->indexAt(pos);
    const TMsgElement* e = TMsgElement::Of(QvTreeItemModel::nodeAt(index));
    // The hint shows only over the name column of an element row, and only when the point lies
    // inside that cell's rectangle.
    if (!index.isValid() || index.column() != 0 || !e || !ui.tg->visualRect(index).contains(pos)) {
        pnlPath_->hide();
        return;
    }
    auto* label = static_cast<QLabel*>(pnlPath_);
    label->setText(e->GetPath(QStringLiteral("."), false));
    // pos is in viewport coordinates; adding the viewport's offset inside pnlMid gives the label's
    // position in its parent.
    const QPoint grid = ui.tg->viewport()->mapTo(ui.pnlMid, QPoint(0, 0));
    // The width is 1.5 times the text's advance; for example, 200 px of text gives 300.
    const int width = label->fontMetrics().horizontalAdvance(label->text()) * 3 / 2;
    // The hint sits half a name column right of the pointer and 10 px below it.
    label->setGeometry(pos.x() + grid.x() + ui.tg->columnWidth(0) / 2, pos.y() + grid.y() + 10, width,
                       label->sizeHint().height());
    label->show();
    label->raise();
}

// ---- print and export ----

QvSheetGrid TfQVNView::sheetGrid(bool elements) const {
    QvSheetGrid grid;
    QTreeView* view = elements ? ui.tg : ui.tgSpec;
    const QStringList captions = elements ? QvViewerRows::elementGridCaptions() : QvViewerRows::headerGridCaptions();
    // The advance of 'W' is the character unit sent with each column, at least 1.
    const int w = std::max(1, view->fontMetrics().horizontalAdvance(u'W'));
    for (int c = 0; c < captions.size(); ++c)
        grid.columns << QvSheetColumn{captions[c], view->columnWidth(c), w, !view->isColumnHidden(c)};
    if (elements) {
        grid.elementGrid = true;
        grid.rows = QvSheetExport::elementRows(profile_.tree());
    } else if (profile_.header()) {
        grid.rows << QvSheetRow{QvViewerRows::headerRow(profile_.header()), -1, false};
    }
    return grid;
}

void TfQVNView::ExporttoExcel1Click() {
    // Nothing is exported for an empty tree.
    if (profile_.tree().isEmpty())
        return;
    const QString path = chooseExportFile(profile_.header() ? profile_.header()->SpecName : QString());
    if (path.isEmpty())
        return;
    // The busy state is cleared on both the failing and the normal path.
    prompter().setBusy(true);
    try {
        QvBiff5Writer sheet(QvSheetExport::exportSheetFormats());
        // One empty row between the header and the tree.
        const int r = ExportGridToSheet(sheetGrid(false), sheet, 0);
        ExportGridToSheet(sheetGrid(true), sheet, r + 1);
        sheet.save(path);
    } catch (const QvError& e) {
        prompter().setBusy(false);
        prompter().showMessage(e.message());
        return;
    }
    prompter().setBusy(false);
}

void TfQVNView::Print1Click() {
    // shown keeps only the columns not hidden in the given view, in order, for the captions and
    // for each row's texts.
    auto shown = [](const QTreeView* view, const QvSheetGrid& grid, QStringList& captions, QList<QStringList>& rows) {
        for (int c = 0; c < grid.columns.size(); ++c)
            if (!view->isColumnHidden(c))
                captions << grid.columns[c].caption;
        // In the first column, rows of kind meFld and above are indented by 3 × (kind − 2) spaces,
        // which printTable keeps as &nbsp;.
        for (const QvSheetRow& row : grid.rows) {
            QStringList texts;
            for (int c = 0; c < grid.columns.size(); ++c)
                if (!view->isColumnHidden(c))
                    texts << (c == 0 && row.kind >= meFld ? QString((row.kind - 2) * 3, u' ') : QString()) +
                                 row.texts.value(c);
            rows << texts;
        }
    };
    QStringList captions;
    QList<QStringList> rows;
    shown(ui.tgSpec, sheetGrid(false), captions, rows);
    // Cancelling the print dialog skips the header table.
    if (confirmPrint(printer_))
        printTable(printer_, captions, rows);
    captions.clear();
    rows.clear();
    shown(ui.tg, sheetGrid(true), captions, rows);
    printTable(printer_, captions, rows);
}
