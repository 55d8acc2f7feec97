/*
 * A tool window for browsing segment libraries and picking segments to add to a profile, or only
 * viewing them in view-only mode. `selector_` holds the library files, one entry per tab, each
 * tab's segments and tick states, and the ordered Selected list. The widgets are rebuilt from it
 * after each change. `filling_` blocks the Qt signals raised while code fills lists, so only user
 * actions reach the handlers. A chosen segment is loaded into the window's own scratch tree, and
 * its notes appear in tabs shown only for the notes it has.
 */
#include "libraries/ui/TfSegSelect.h"

#include "engine/profile/QvProfileTree.h"
#include "libraries/ui/TfFindSeg.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/QvTreeViewBinder.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>

namespace {

// The annotation tabs: note key and caption ("MessageNote" is never shown here).
const QList<std::pair<QString, QString>>& noteTabs() {
    // The order here gives each note tab's index in `pcNotes` and in `noteKeys`, so the two always
    // agree.
    static const QList<std::pair<QString, QString>> tabs{
        {QStringLiteral("HL7Usage"), QStringLiteral("Local")},       {QStringLiteral("UsageNote"), QStringLiteral("Implementation")},
        {QStringLiteral("Predicate"), QStringLiteral("Predicate")},  {QStringLiteral("DesignNote"), QStringLiteral("Design")},
        {QStringLiteral("OtherNote"), QStringLiteral("Other")},      {QStringLiteral("Regex"), QStringLiteral("Regex")},
        {QStringLiteral("ReviewNote"), QStringLiteral("Review")},    {QStringLiteral("LongDescription"), QStringLiteral("Description")}};
    return tabs;
}

}  // namespace

TfSegSelect::TfSegSelect(const QString& libraryFolder, bool viewOnly, QWidget* parent)
    : QDialog(parent, Qt::Tool), libraryFolder_(libraryFolder), viewOnly_(viewOnly) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    selector_.LibraryFolder = libraryFolder;
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("mmSegSel"));
    QMenu* file = menu_->addMenu(QStringLiteral("File"));
    miOpen = file->addAction(QStringLiteral("Open"));
    miSearch = file->addAction(QStringLiteral("Search..."));
    layout()->setMenuBar(menu_);
    ui.stSegLib->clear();
    ui.stDTLib->clear();
    ui.stSegDesc->clear();
    makeNoteTabs();
    // The binder shows the scratch tree, and the destructor resets it before clearing that tree.
    binder_ = std::make_unique<QvTreeViewBinder>(ui.tvSeg, scratch_);
    OpenDialog = [this](const QString& folder) {
        return QFileDialog::getOpenFileNames(this, QString(), folder, QStringLiteral("QVN Segment Library (*.mcf)"));
    };
    // Runs a child dialog modally and returns its result; replacing it lets `SearchClick` work
    // without a real modal loop.
    RunDialog = [](QDialog& dialog) { return dialog.exec(); };
    connect(miOpen, &QAction::triggered, this, &TfSegSelect::OpenClick);
    connect(miSearch, &QAction::triggered, this, &TfSegSelect::SearchClick);
    connect(ui.pcLibs, &QTabWidget::currentChanged, this, &TfSegSelect::showTab);
    connect(ui.lbSegs, &QListWidget::currentRowChanged, this, &TfSegSelect::showSegment);
    connect(ui.clbSegs, &QListWidget::currentRowChanged, this, &TfSegSelect::showSegment);
    connect(ui.clbSegs, &QListWidget::itemChanged, this, &TfSegSelect::clbSegsChange);
    connect(ui.pcNotes, &QTabWidget::currentChanged, this, &TfSegSelect::showNote);
    connect(ui.sbSelSeg, &QPushButton::clicked, this, &TfSegSelect::sbSelSegClick);
    // The clicked item is turned into its row before the handler sees it.
    connect(ui.lbSelSeg, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { lbSelSegClick(ui.lbSelSeg->row(item)); });
    connect(ui.sbUp, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(ui.sbDwn, &QToolButton::clicked, this, [this] { moveSelected(1); });
    connect(ui.sbDel, &QToolButton::clicked, this, &TfSegSelect::sbDelClick);
    connect(ui.sbAddSegs, &QPushButton::clicked, this, &TfSegSelect::sbAddSegsClick);
    connect(ui.sbClose, &QPushButton::clicked, this, &QDialog::accept);
}

// The scratch tree's elements are the window's: a profile tree never owns them.
TfSegSelect::~TfSegSelect() {
    binder_.reset();
    QvProfileTree::clear(scratch_);
}

const QStringList& TfSegSelect::noteKeys() {
    // Built once, on first use, from the tab table.
    static const QStringList keys = [] {
        QStringList out;
        for (const auto& [key, caption] : noteTabs())
            out << key;
        return out;
    }();
    return keys;
}

void TfSegSelect::makeNoteTabs() {
    for (const auto& [key, caption] : noteTabs()) {
        auto* page = new QWidget;
        page->setObjectName(key);
        // Every note tab starts hidden, and `showSegment` reveals those the segment has.
        ui.pcNotes->setTabVisible(ui.pcNotes->addTab(page, caption), false);
    }
}

void TfSegSelect::showEvent(QShowEvent* event) {
    showMode();
    // Library files supplied before the first show get their tabs here.
    if (!selector_.LibraryFiles.isEmpty())
        buildTabs();
    showTab(ui.pcLibs->currentIndex());
    QDialog::showEvent(event);
}

void TfSegSelect::showMode() {
    menu_->show();
    ui.gbSel->setVisible(!viewOnly_);
    ui.sbAddSegs->setVisible(!viewOnly_);
    ui.lbSegs->setVisible(viewOnly_);
    ui.clbSegs->setVisible(!viewOnly_);
    if (!viewOnly_)
        ui.clbSegs->clear();
}

void TfSegSelect::buildTabs() {
    // `first` is the count before building, so only new entries get tabs. For example, with 2
    // entries and one new library, a single tab named "TS2" is added.
    const int first = int(selector_.LibraryEntries.size());
    // A zero result adds no tabs and leaves the current tab alone.
    if (selector_.buildTabs() == 0)
        return;
    // Adding the first tab fires `currentChanged`; `filling_` makes `showTab` ignore it until all
    // tabs exist.
    filling_ = true;
    for (int i = first; i < selector_.LibraryEntries.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TS") + QString::number(i));
        // The caption is the base name cut to 10 characters, so "Quorvane_v25_ADT.mcf" becomes
        // "Quorvane_v".
        ui.pcLibs->addTab(page, QFileInfo(selector_.LibraryEntries.at(i).path).completeBaseName().left(10));
    }
    filling_ = false;
    // Building always ends on the first tab, even when the new tabs come after older ones.
    ui.pcLibs->setCurrentIndex(0);
    showTab(0);
}

// Each mode has its own list: view-only uses the plain list, selecting mode uses the checkable
// one.
QListWidget* TfSegSelect::segmentList() const { return viewOnly_ ? ui.lbSegs : ui.clbSegs; }

void TfSegSelect::showTab(int tab) {
    // Calls made while filling, and indexes outside the entries (such as -1 when there are no
    // tabs), are ignored.
    if (filling_ || tab < 0 || tab >= selector_.LibraryEntries.size())
        return;
    const QvSegmentLibraryTab& entry = selector_.LibraryEntries.at(tab);
    ui.stSegLib->setText(QFileInfo(entry.path).fileName());
    ui.stDTLib->setText(entry.datatypeLibrary);
    QListWidget* list = segmentList();
    // Blocks the row changes raised while the list is cleared and refilled, so `showSegment` does
    // not load segments in between.
    filling_ = true;
    list->clear();
    list->addItems(entry.segments);
    filling_ = false;
    int row = 0;
    const int current = ui.lbSelSeg->currentRow();
    // If the current Selected entry comes from this tab, its segment becomes the current row;
    // otherwise row 0 does.
    if (current >= 0 && current < selector_.Selected.size() && selector_.Selected.at(current).tab == tab)
        row = selector_.Selected.at(current).segment;
    // This runs after filling ends, so the row change reaches `showSegment`.
    list->setCurrentRow(entry.segments.isEmpty() ? -1 : row);
    showTicks(tab);
}

void TfSegSelect::showTicks(int tab) {
    if (viewOnly_)
        return;
    // Keeps these programmatic tick changes from reaching `clbSegsChange` and the selector.
    filling_ = true;
    const QStringList& states = selector_.LibraryEntries.at(tab).states;
    for (int row = 0; row < ui.clbSegs->count(); ++row) {
        QListWidgetItem* item = ui.clbSegs->item(row);
        const QString state = states.value(row);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // A row whose state is "D" is shown but cannot be changed. An empty state leaves it
        // unticked, and any other state ticks it; rows past the end of `states` count as empty.
        if (state != u"D")
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(state.isEmpty() ? Qt::Unchecked : Qt::Checked);
    }
    filling_ = false;
}

void TfSegSelect::showSegment(int row) {
    const int tab = ui.pcLibs->currentIndex();
    if (filling_ || row < 0 || tab < 0 || tab >= selector_.LibraryEntries.size())
        return;
    const QvSegmentLibraryTab& entry = selector_.LibraryEntries.at(tab);
    ui.reSeg->clear();
    // The segment is loaded into the scratch tree; `shown_` may be null when nothing could be
    // shown.
    shown_ = ShowLibrarySegment(scratch_, entry.path, entry.segments.value(row));
    const TMsgElement* segment = TMsgElement::Of(shown_);
    if (shown_)
        shown_->setExpanded(true);
    ui.stSegDesc->setText(segment ? segment->Description() : QString());
    int firstNote = -1;
    // Each note tab is shown only when the segment has that note. The first one shown becomes
    // current.
    for (int i = 0; i < noteKeys().size(); ++i) {
        const bool has = segment && HasStringProperty(*segment, noteKeys().at(i));
        ui.pcNotes->setTabVisible(i, has);
        if (has && firstNote < 0)
            firstNote = i;
    }
    // A segment with no notes leaves the note text cleared.
    if (firstNote >= 0) {
        ui.pcNotes->setCurrentIndex(firstNote);
        showNote(firstNote);
    }
}

void TfSegSelect::showNote(int tab) {
    const TMsgElement* segment = TMsgElement::Of(shown_);
    // Hidden tabs and a missing segment leave the text as it is.
    if (!segment || tab < 0 || !ui.pcNotes->isTabVisible(tab))
        return;
    QStringList lines;
    GetNoteLines(*segment, noteKeys().at(tab), lines);
    ui.reSeg->setPlainText(lines.join(u'\n'));
}

void TfSegSelect::clbSegsChange(QListWidgetItem* item) {
    if (filling_)
        return;
    // Only user ticks get this far; they are recorded for the current tab and row.
    selector_.setTicked(ui.pcLibs->currentIndex(), ui.clbSegs->row(item), item->checkState() == Qt::Checked);
}

void TfSegSelect::showSelected(int current) {
    ui.lbSelSeg->clear();
    for (const QvSelectedSegment& item : selector_.Selected)
        ui.lbSelSeg->addItem(item.name);
    ui.lbSelSeg->setCurrentRow(current);
}

void TfSegSelect::sbSelSegClick() {
    // The ticked segments move into Selected. The current tab is then redrawn so its ticks show
    // the new states.
    selector_.takeTicked();
    showSelected(ui.lbSelSeg->currentRow());
    showTab(ui.pcLibs->currentIndex());
}

void TfSegSelect::lbSelSegClick(int row) {
    if (row < 0 || row >= selector_.Selected.size())
        return;
    const int tab = selector_.Selected.at(row).tab;
    // Re-selecting the current tab fires no `currentChanged`, so `showTab` is called directly to
    // jump to that segment.
    if (ui.pcLibs->currentIndex() == tab)
        showTab(tab);
    else
        ui.pcLibs->setCurrentIndex(tab);
}

void TfSegSelect::moveSelected(int step) {
    const int row = selector_.moveSelected(ui.lbSelSeg->currentRow(), step);
    // A negative result means nothing moved, and the list is left as it is.
    if (row >= 0)
        showSelected(row);
}

void TfSegSelect::sbDelClick() {
    const int row = ui.lbSelSeg->currentRow();
    if (row < 0)
        return;
    selector_.removeSelected(row);
    // After a removal no row is current, so `showTab` falls back to row 0.
    showSelected(-1);
    showTab(ui.pcLibs->currentIndex());
}

void TfSegSelect::sbAddSegsClick() {
    // Adding needs `ProfileTree` to be set; without it the click does nothing.
    if (!ProfileTree)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QvTreeNode* last = selector_.addSelected(*ProfileTree, IgnoreCardinalityRules);
    QApplication::restoreOverrideCursor();
    showSelected(-1);
    // The signal is sent only when something was added, with the last node added.
    if (last)
        Q_EMIT segmentsAdded(last);
}

void TfSegSelect::OpenClick() {
    const QStringList files = OpenDialog(libraryFolder_);
    if (files.isEmpty())
        return;
    // `buildTabs` adds tabs only for the entries it creates beyond the existing ones.
    selector_.LibraryFiles << files;
    buildTabs();
}

void TfSegSelect::SearchClick() {
    // Passing no active list and hiding the list buttons gives the search form a plain OK.
    TfFindSeg search(libraryFolder_, nullptr, this);
    search.hideListButtons();
    if (RunDialog(search) != QDialog::Accepted)
        return;
    bool appended = false;
    for (const QString& line : search.selectedFound()) {
        const QString path = QvLibraryFiles::libraryLinePath(line);
        // Libraries already listed are skipped, so each file gets at most one tab from here.
        if (selector_.LibraryFiles.contains(path))
            continue;
        selector_.LibraryFiles << path;
        appended = true;
    }
    // Tabs are rebuilt only when a new library was added.
    if (appended)
        buildTabs();
}
