/*
 * Base dialog for the table windows. It builds the grid and the type chooser, loads one table from
 * storage_ into the grid, and can switch the grid to an index of all the storage's tables. With
 * editor_ false, the editor panels are hidden, the grid is read-only with single-row selection, a
 * double click selects, and an event filter handles presses on the partly shown bottom row. Each
 * loaded code row gets its own copy of the element in elements_, and the copy's slot is stored on
 * the row's column-0 item. Subclasses supply bbSelectClick and may override readIndex,
 * tableLoaded, indexRowChosen and cellClicked.
 */
#include "libraries/ui/QvTableWindow.h"

#include "libraries/QvTableEditing.h"
#include "model/library/THL7Table.h"
#include "model/text/ModelHelpers.h"
#include "platform/QvPrompter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// A new grid has this many empty rows before any table is loaded.
constexpr int kStartRows = 500;
constexpr int kGrowMargin = 10;  // rows left below the current row before the grid grows
// Column-0 items keep their element's slot in elements_ under this role.
constexpr int kSlotRole = Qt::UserRole;

}  // namespace

QvTableWindow::QvTableWindow(bool editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    ui.setupUi(this);
    ui.sgTable->setRowCount(kStartRows);
    ui.sgTable->verticalHeader()->hide();
    ui.sgTable->horizontalHeader()->setStretchLastSection(true);
    ui.sgTable->setColumnWidth(0, 360);
    ui.ckFilt->setVisible(false);
    ui.stCS->setVisible(false);
    // Each item's data is its position in typeTexts, so chosenType returns a type number; index -1
    // stands for no type.
    for (int type = 0; type < QvTableEditing::typeTexts().size(); ++type)
        ui.cbType->addItem(QvTableEditing::typeTexts().at(type), type);
    ui.cbType->setCurrentIndex(-1);
    connect(ui.sbOpen, &QToolButton::clicked, this, &QvTableWindow::openTypedTable);
    connect(ui.ebTID, &QLineEdit::returnPressed, this, &QvTableWindow::openTypedTable);
    connect(ui.sbIndex, &QPushButton::clicked, this, &QvTableWindow::showIndex);
    connect(ui.bbSelect, &QPushButton::clicked, this, [this] { bbSelectClick(); });
    connect(ui.ckFilt, &QCheckBox::clicked, this, &QvTableWindow::ckFiltClick);
    // A type change updates the code-system display and, while the index is shown with the filter
    // checked, filters again.
    connect(ui.cbType, &QComboBox::currentIndexChanged, this, [this] {
        applyType();
        if (indexView_ && ui.ckFilt->isChecked())
            filterByType();
    });
    connectGrid();
    if (!editor_)
        setupLookupGrid();
}

// The lookups show codes only: whole rows, read-only, no editor controls.
void QvTableWindow::setupLookupGrid() {
    for (QWidget* w : std::initializer_list<QWidget*>{ui.pnlFile, ui.pnlSrc, ui.pnlElem, ui.ckDft, ui.bbBatch,
                                                      ui.bbDelete, ui.bbDelAll, ui.bbRestAll, ui.bbPrint})
        w->setVisible(false);
    ui.sgTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.sgTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.sgTable->setSelectionMode(QAbstractItemView::SingleSelection);
}

QvTableWindow::~QvTableWindow() = default;

void QvTableWindow::connectGrid() {
    // These handlers use only the row; the clicked column is ignored.
    connect(ui.sgTable, &QTableWidget::cellClicked, this, [this](int row) { cellClicked(row); });
    connect(ui.sgTable, &QTableWidget::cellDoubleClicked, this, [this](int row) { cellDoubleClicked(row); });
    // The new current row drives growGrid, so moving down near the end adds empty rows.
    connect(ui.sgTable, &QTableWidget::currentCellChanged, this, [this](int row) { growGrid(row); });
    connect(ui.sgTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &QvTableWindow::headerClicked);
    // The filter is on the viewport because mouse presses reach the viewport, not the table
    // widget.
    ui.sgTable->viewport()->installEventFilter(this);
}

void QvTableWindow::setTableId(const QString& id) {
    tableId_ = id;
    ui.ebTID->setText(id);
}

int QvTableWindow::chosenType() const { return ui.cbType->currentIndex() < 0 ? -1 : ui.cbType->currentData().toInt(); }

QStringList QvTableWindow::readIndex() {
    QStringList lines;
    // With no storage the index is empty.
    if (storage_)
        LoadListFromStream(storage_, QStringLiteral("index"), lines);
    return lines;
}

void QvTableWindow::tableLoaded(const THL7Table&) {}

// By default a chosen index row is loaded as a table from storage_.
void QvTableWindow::indexRowChosen(const QString& id) { LoadTableIntoGrid(storage_, id); }

// ---- the grid -----------------------------------------------------------------------------------------

void QvTableWindow::titleGrid(bool indexTitles) {
    // Index view: "Table Name" and "Table ID". Code view: "Description" with "Code" in the editor
    // or "Value" in the lookups.
    const QString second = indexTitles ? QStringLiteral("Table ID") : editor_ ? QStringLiteral("Code") : QStringLiteral("Value");
    ui.sgTable->setHorizontalHeaderLabels({indexTitles ? QStringLiteral("Table Name") : QStringLiteral("Description"), second});
}

void QvTableWindow::clearHeader() {
    ui.ebName->clear();
    ui.ebOID->clear();
    ui.cbType->setCurrentIndex(-1);
}

QString QvTableWindow::cellText(int row, int column) const {
    const QTableWidgetItem* item = ui.sgTable->item(row, column);
    return item ? item->text() : QString();
}

bool QvTableWindow::rowHasText(int row) const { return !cellText(row, 0).isEmpty() || !cellText(row, 1).isEmpty(); }

THL7TableElement* QvTableWindow::rowElement(int row) const {
    const QTableWidgetItem* item = ui.sgTable->item(row, 0);
    const QVariant slot = item ? item->data(kSlotRole) : QVariant();
    // Null when column 0 has no item or the item carries no slot, as index rows and typed rows do.
    return slot.isValid() ? elements_.at(slot.toInt()).get() : nullptr;
}

THL7TableElement* QvTableWindow::makeRowElement(int row, const THL7TableElement& values) {
    auto element = std::make_unique<THL7TableElement>();
    element->Assign(values);
    // In this code elements_ is only appended to, so a stored slot stays valid; the third copy
    // made gets slot 2.
    elements_.push_back(std::move(element));
    // Giving the row its code is no edit of the row.
    const QSignalBlocker quiet(ui.sgTable);
    QTableWidgetItem* item = ui.sgTable->item(row, 0);
    // fillRow has already put a description item here; an empty row gets a new item to hold the
    // slot.
    if (!item) {
        item = new QTableWidgetItem;
        ui.sgTable->setItem(row, 0, item);
    }
    item->setData(kSlotRole, int(elements_.size() - 1));
    return elements_.back().get();
}

void QvTableWindow::fillRow(int row, const THL7TableElement& element) {
    auto* description = new QTableWidgetItem(element.Description);
    // The editor's tooltip repeats the description; the lookups show QvTableEditing's hint for the
    // element.
    description->setToolTip(editor_ ? element.Description : QvTableEditing::lookupHint(element));
    ui.sgTable->setItem(row, 0, description);
    ui.sgTable->setItem(row, 1, new QTableWidgetItem(element.Code));
    makeRowElement(row, element);
}

bool QvTableWindow::LoadTableIntoGrid(const QvStorageRef& storage, const QString& typed) {
    const QString id = NormaliseTableId(typed);
    if (id.isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Enter a table ID (e.g. 0006) first"));
        return false;
    }
    // Sorting is switched off before filling, because an enabled sort reorders rows while items
    // are being set.
    ui.sgTable->setSortingEnabled(false);
    ui.sgTable->clearContents();
    titleGrid(false);
    ui.ebTID->setText(id);
    clearHeader();
    std::unique_ptr<THL7Table> table;
    // The grid and header are already cleared, so a failed load leaves them empty and tableId_
    // keeps its old value.
    if (!storage || !LoadTable(storage, id, table)) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to locate table ") + id +
                                          QStringLiteral(" in table definition file"));
        return false;
    }
    tableId_ = id;
    ui.ebName->setText(table->Name);
    // A TType that no item carries gives index -1, which means no type.
    ui.cbType->setCurrentIndex(ui.cbType->findData(table->TType));
    ui.ebOID->setText(table->TableOID);
    // Row 0 stays blank and codes start at row 1; elements with empty descriptions are skipped.
    // With 5 elements, 1 of them blank, rows 1 to 4 are filled out of 7.
    ui.sgTable->setRowCount(table->ElementCount() + 2);
    int row = 1;
    for (int i = 0; i < table->ElementCount(); ++i) {
        if (!table->Element(i)->Description.isEmpty())
            fillRow(row++, *table->Element(i));
    }
    ui.sgTable->setCurrentCell(1, 0);
    indexView_ = false;
    // A type filter in the index view may have hidden rows, so all rows are shown again.
    for (int r = 0; r < ui.sgTable->rowCount(); ++r)
        ui.sgTable->setRowHidden(r, false);
    tableLoaded(*table);
    return true;
}

void QvTableWindow::openTypedTable() {
    // The code-system display is updated only after a successful load.
    if (LoadTableIntoGrid(storage_, ui.ebTID->text()))
        applyType();
}

void QvTableWindow::applyType() {
    const int type = chosenType();
    // The chooser is shown when no type is chosen or the type uses one; otherwise the fixed label
    // is shown.
    const bool chooser = type < 0 || QvTableEditing::usesCodeSystemChooser(type);
    ui.stCS->setText(QvTableEditing::codeSystemLabel(type));
    ui.stCS->setVisible(!chooser);
    ui.cbCS->setVisible(chooser);
}

void QvTableWindow::fillCodeSystems(bool sorted) {
    QStringList items = QvTableEditing::codeSystemItems(storage_);
    if (sorted)
        items.sort(Qt::CaseInsensitive);
    ui.cbCS->clear();
    ui.cbCS->addItems(items);
    // No code system is chosen after a refill.
    ui.cbCS->setCurrentIndex(-1);
}

void QvTableWindow::growGrid(int row) {
    // With 500 rows, moving to row 490 adds 10 rows, making 510; row -1 (no current cell) is
    // ignored.
    if (row >= 0 && row >= ui.sgTable->rowCount() - kGrowMargin)
        ui.sgTable->setRowCount(ui.sgTable->rowCount() + kGrowMargin);
}

// In the index view the chosen code is the row's table id.
void QvTableWindow::cellClicked(int row) {
    chosenCode_ = cellText(row, 1);
    chosenDescription_ = cellText(row, 0);
}

void QvTableWindow::cellDoubleClicked(int row) {
    cellClicked(row);
    // In the editor a double click only records the row.
    if (!editor_)
        bbSelectClick();
}

// Index view: by name or by id; code view: by description, or by code as loaded. The items carry
// their code's slot, so the codes move with their rows.
void QvTableWindow::headerClicked(int column) {
    // Sorting is always ascending.
    ui.sgTable->sortItems(column, Qt::AscendingOrder);
}

// ---- the index view -----------------------------------------------------------------------------------

void QvTableWindow::showIndex() {
    // The index is read once per window and kept in index_.
    if (index_.isEmpty())
        index_ = readIndex();
    const QList<QvTableIndexEntry> rows = QvTableEditing::indexRows(storage_, index_);
    ui.sgTable->clearContents();
    titleGrid(true);
    // Entries start at row 1, and the grid keeps at least 2 rows even when the index is empty.
    ui.sgTable->setRowCount(std::max(int(rows.size()) + 1, 2));
    for (int i = 0; i < rows.size(); ++i) {
        ui.sgTable->setRowHidden(i + 1, false);
        ui.sgTable->setItem(i + 1, 0, new QTableWidgetItem(rows.at(i).name));
        ui.sgTable->setItem(i + 1, 1, new QTableWidgetItem(rows.at(i).id));
    }
    // The choice is cleared so that a code picked in the code view is not taken for a table id.
    chosenCode_.clear();
    chosenDescription_.clear();
    indexView_ = true;
    ui.ckFilt->setVisible(true);
    ui.sbIndex->setVisible(false);
}

void QvTableWindow::ckFiltClick(bool checked) {
    // Checking the filter with no type chosen beeps, says why and unchecks the box.
    if (checked && chosenType() < 0) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Select a table type to filter first"));
        ui.ckFilt->setChecked(false);
        return;
    }
    if (checked) {
        filterByType();
        return;
    }
    // Unchecking shows every row from 1 down; row 0 is left as it is.
    for (int row = 1; row < ui.sgTable->rowCount(); ++row)
        ui.sgTable->setRowHidden(row, false);
}

void QvTableWindow::filterByType() {
    QvPrompter::current().setBusy(true);
    const int type = chosenType();
    // Each row loads its own table to compare its type, so filtering costs one table load per
    // listed id; rows without an id keep their visibility.
    for (int row = 1; row < ui.sgTable->rowCount(); ++row) {
        const QString id = cellText(row, 1);
        if (id.isEmpty())
            continue;
        std::unique_ptr<THL7Table> table;
        const bool same = LoadTable(storage_, id, table) && table->TType == type;
        ui.sgTable->setRowHidden(row, !same);
    }
    QvPrompter::current().setBusy(false);
}

// A press on the row only partly shown at the grid's bottom selects the row above it once the
// button is released: the lookups' grid does not scroll under the mouse.
bool QvTableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the lookups' grid viewport is handled here.
    if (editor_ || watched != ui.sgTable->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const int row = ui.sgTable->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        const int bottom = ui.sgTable->rowViewportPosition(row) + ui.sgTable->rowHeight(row);
        // For example, in a 300-pixel viewport, a row at 290 with height 20 ends at 310, so a
        // press on it is recorded; a press on row 0 is never recorded.
        partlyShownPress_ = row >= 1 && bottom > ui.sgTable->viewport()->height() ? row : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && partlyShownPress_ > 0) {
        // The release selects the row above the recorded one and is consumed, so the grid never
        // acts on the partly shown row.
        const int row = partlyShownPress_ - 1;
        partlyShownPress_ = -1;
        ui.sgTable->setCurrentCell(row, 0);
        cellClicked(row);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
