/*
 * Drives the editing form of the table window in one of three modes. The user first picks a table
 * file. Opening it rebuilds the file's index and enables the table panel, and in Delete mode it
 * goes straight to the index. Each grid row holds a description and a code, plus an element record
 * edited in the element panel. Panel edits also become the defaults for rows made while "Use
 * defaults" is checked. OK saves or deletes through QvTableEditing with the kept index, and after
 * a save the form can be cleared for another table.
 */
#include "libraries/ui/TfTableExt.h"

#include "libraries/QvTableEditing.h"
#include "libraries/ui/TfTblBatch.h"
#include "libraries/ui/TfTblPrt.h"
#include "model/program/TQVNSettings.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvEventFilter.h"
#include "platform/widgets/QvFormStorage.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// The row count the grid is set back to after a save, so the next table starts with this many
// rows.
constexpr int kRowsAfterSave = 25;

// Cell editors of the code grid refuse "=": it separates description and code in the table's lines.
class EqualsRefusingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A key press that types "=" is swallowed (returning true stops it), with a beep and a
        // message; every other event passes on.
        editor->installEventFilter(new QvEventFilter(editor, [](QEvent* event) {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != QStringLiteral("="))
                return false;
            QvPrompter::current().beep();
            QvPrompter::current().showMessage(QStringLiteral("Equals sign (\"=\") not allowed in description or code"));
            return true;
        }));
        return editor;
    }
};

}  // namespace

TfTableExt::TfTableExt(Mode mode, TQVNSettings& settings, QWidget* parent)
    : QvTableWindow(true, parent), mode_(mode), settings_(settings) {
    ui.ckFilt->setText(QStringLiteral("Filter"));
    // The delegate is given the grid as its parent, so the grid owns it.
    ui.sgTable->setItemDelegate(new EqualsRefusingDelegate(ui.sgTable));
    ui.sgTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click on the grid opens the batch add dialog, the same as the Batch button.
    connect(ui.sgTable, &QWidget::customContextMenuRequested, this, &TfTableExt::bbBatchClick);
    connect(ui.bbTFil, &QPushButton::clicked, this, &TfTableExt::bbTFilClick);
    connect(ui.bbBatch, &QPushButton::clicked, this, &TfTableExt::bbBatchClick);
    connect(ui.bbPrint, &QPushButton::clicked, this, &TfTableExt::bbPrintClick);
    connect(ui.bbDelete, &QPushButton::clicked, this, &TfTableExt::bbDeleteClick);
    connect(ui.bbDelAll, &QPushButton::clicked, this, &TfTableExt::bbDelAllClick);
    connect(ui.bbRestAll, &QPushButton::clicked, this, &TfTableExt::bbRestAllClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &TfTableExt::reject);
    // Column 0 edits refresh the description hint. Edits to the current row re-check the element
    // panel, except while addBatchRows is filling rows with panelFilling_ set.
    connect(ui.sgTable, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 0)
            giveHint(row);
        if (!panelFilling_ && row == ui.sgTable->currentRow())
            checkElementPanel(row, false);
    });
    // Both setups listen to application-wide focus changes, so they are connected once, here.
    setupGridEntry();
    setupElementPanel();
}

void TfTableExt::showEvent(QShowEvent* event) {
    QvTableWindow::showEvent(event);
    // The combo boxes get their items only on the first show; a later show would add them a second
    // time.
    if (!activated_)
        activate();
    activated_ = true;
}

void TfTableExt::activate() {
    ui.cbUsage->addItems(QvTableEditing::usageTexts());
    ui.cbSource->addItems(QvTableEditing::sourceTexts());
    titleGrid(false);
    ui.pnlFile->setVisible(true);
    // Until a file is open, the table panel, Print and the element panel stay disabled;
    // openTableFile enables the first two.
    ui.pnlTable->setEnabled(false);
    ui.bbPrint->setEnabled(false);
    ui.pnlElem->setEnabled(false);
    defaults_ = QvTableEditing::newCodeValues(ttHL7, QDate::currentDate());
    // In Delete mode the table fields cannot be typed into; the table is picked from the index
    // that openTableFile shows.
    const bool deleting = mode_ == Delete;
    for (QWidget* w : std::initializer_list<QWidget*>{ui.ebTID, ui.ebName, ui.cbType, ui.cbCS, ui.ebPos})
        w->setEnabled(!deleting);
    // Add mode has no row delete button.
    ui.bbDelete->setVisible(mode_ != Add);
    ui.bbSelect->setText(QStringLiteral("OK"));
    ui.bbClose->setText(QStringLiteral("Cancel"));
}

// ---- the file --------------------------------------------------------------------------------------

void TfTableExt::bbTFilClick() {
    // Without an askFile callback no dialog is shown and nothing is opened.
    const QString path = askFile ? askFile(settings_.LibDir, QStringLiteral("HL7 Table File (*.qvt)")) : QString();
    if (!path.isEmpty())
        openTableFile(path);
}

bool TfTableExt::openTableFile(const QString& path) {
    setStorage(QvTableFiles::open(path));
    // A file that does not open leaves no storage; the path, file label and panels stay as they
    // were.
    if (!storage())
        return false;
    filePath_ = path;
    ui.stFile->setText(QFileInfo(path).fileName());
    // The index is rebuilt on every open and is later passed to the save and delete calls.
    index_ = QvTableEditing::RebuildTableIndex(storage());
    fillCodeSystems(true);
    ui.pnlTable->setEnabled(true);
    ui.bbPrint->setEnabled(true);
    if (mode_ == Delete)
        showIndex();
    return true;
}

// Takes over a loaded table: its name is kept for save and delete, and the default creator becomes
// the source that belongs to its code system and type.
void TfTableExt::tableLoaded(const THL7Table& table) {
    loadedName_ = table.Name;
    ui.cbCS->setCurrentIndex(ui.cbCS->findText(table.CS));
    ui.reSrc->setPlainText(table.SourceList.join(u'\n'));
    defaults_.Creator = QvTableEditing::defaultSource(table.CS, table.TType);
    if (mode_ == Edit)
        ui.ebTID->setEnabled(false);
    // Only external tables tie the name to the code system. An empty name takes the code system
    // text and then matches it; a different name prompts to reset it to that code system's name.
    if (table.TType != ttExternal)
        return;
    const QString chooser = ui.cbCS->currentText();
    if (ui.ebName->text().isEmpty())
        ui.ebName->setText(chooser);
    if (ui.ebName->text() == chooser)
        return;
    QvPrompter::current().beep();
    const QString name = QvTableEditing::codeSystemName(chooser);
    if (QvPrompter::current().askYesNo(QStringLiteral("Reset table name to:\r\t") + name + u'?'))
        ui.ebName->setText(name);
}

// ---- the grid and the element panel --------------------------------------------------------------------

void TfTableExt::cellClicked(int row) {
    QvTableWindow::cellClicked(row);
    // In the index view a click opens the chosen entry. In Edit mode, codes cannot get elements
    // before a table id is set.
    if (indexView()) {
        indexRowChosen(chosenCode());
        return;
    }
    if (mode_ == Edit && tableId().isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Select a table before adding elements"));
        ui.ebTID->setFocus();
        return;
    }
    // A click resets the panel to new-code values before showing the row's own element.
    checkElementPanel(row, true);
}

bool TfTableExt::inGrid(const QWidget* widget) const {
    // True for the grid and for any cell editor inside it; a null widget is never in the grid.
    return widget && (widget == ui.sgTable || ui.sgTable->isAncestorOf(widget));
}

// Entering the grid from another control of the editor (a click, Tab) adds a row when the last one
// has text; moving between the grid and its cell editors, or coming back to the window, is no entry.
void TfTableExt::setupGridEntry() {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move into the grid from another widget of this window counts. A null old widget,
        // one in another window, moves inside the grid and the index view are all ignored.
        if (!inGrid(now) || inGrid(old) || !old || old->window() != this || indexView())
            return;
        // Example: with 25 rows and text in row 24, the grid grows to 26, leaving an empty row to
        // type into.
        if (rowHasText(ui.sgTable->rowCount() - 1))
            ui.sgTable->setRowCount(ui.sgTable->rowCount() + 1);
    });
}

// The editor's hint over a description is the description itself, also for rows typed or added.
void TfTableExt::giveHint(int row) {
    QTableWidgetItem* item = ui.sgTable->item(row, 0);
    if (!item || item->toolTip() == item->text())
        return;
    // setToolTip raises cellChanged, which calls giveHint again; the blocker and the equality
    // check stop that loop.
    const QSignalBlocker quiet(ui.sgTable);
    item->setToolTip(item->text());
}

void TfTableExt::checkElementPanel(int row, bool reset) {
    // The panel is usable only for rows with both a description and a code; a row whose code is
    // empty disables it.
    const bool complete = !cellText(row, 0).isEmpty() && !cellText(row, 1).isEmpty();
    ui.pnlElem->setEnabled(complete);
    if (!complete)
        return;
    ui.stElem->setText(cellText(row, 0));
    if (reset) {
        // With no type chosen, HL7 is selected first, so the new-code values use the HL7 type.
        if (chosenType() < 0)
            ui.cbType->setCurrentIndex(ui.cbType->findData(int(ttHL7)));
        showElement(QvTableEditing::newCodeValues(chosenType(), QDate::currentDate()));
    }
    THL7TableElement* element = rowElement(row);
    // A row without an element gets one built from the panel. When "Use defaults" is checked the
    // panel shows the defaults first; otherwise it uses whatever the panel already shows.
    if (!element) {
        if (ui.ckDft->isChecked())
            showElement(defaults_);
        element = makeRowElement(row, panelValues());
    }
    showElement(*element);
}

void TfTableExt::setupElementPanel() {
    // Entering the panel checks the current row as a click on it does, without the reset.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only an entry into the panel from outside it counts, not moves between its widgets, and
        // never in the index view.
        if (now && ui.pnlElem->isAncestorOf(now) && !(old && ui.pnlElem->isAncestorOf(old)) && !indexView())
            checkElementPanel(ui.sgTable->currentRow(), false);
    });
    // textEdited and activated fire only on user action. dateChanged and textChanged also fire
    // from showElement, which panelFilling_ filters out.
    const auto changed = [this] { panelChanged(); };
    connect(ui.ebDisp, &QLineEdit::textEdited, this, changed);
    connect(ui.cbSource, &QComboBox::activated, this, changed);
    connect(ui.cbUsage, &QComboBox::activated, this, changed);
    connect(ui.dtCreate, &QDateEdit::dateChanged, this, changed);
    connect(ui.ebCreator, &QLineEdit::textEdited, this, changed);
    connect(ui.memInst, &QPlainTextEdit::textChanged, this, changed);
}

void TfTableExt::showElement(const THL7TableElement& element) {
    // panelFilling_ keeps the signals raised here from writing back into the row's element and the
    // defaults.
    panelFilling_ = true;
    ui.ebDisp->setText(element.DisplayName);
    ui.cbSource->setCurrentIndex(element.Creator);
    ui.cbUsage->setCurrentIndex(element.Usage);
    const QDateTime created = QvDayNumbers::toDateTime(element.CreateDate);
    // A create date that converts to no valid date is shown as today.
    ui.dtCreate->setDate(created.isValid() ? created.date() : QDate::currentDate());
    ui.ebCreator->setText(element.CreatorName);
    ui.memInst->setPlainText(element.Instruction.join(u'\n'));
    panelFilling_ = false;
}

THL7TableElement TfTableExt::panelValues() const {
    THL7TableElement values;
    values.DisplayName = ui.ebDisp->text();
    // An empty selection (index -1) is stored as 0.
    values.Creator = std::max(ui.cbSource->currentIndex(), 0);
    values.Usage = std::max(ui.cbUsage->currentIndex(), 0);
    // The date is stored as the day number of its midnight.
    values.CreateDate = QvDayNumbers::fromDateTime(QDateTime(ui.dtCreate->date(), QTime(0, 0)));
    values.CreatorName = ui.ebCreator->text();
    const QString instruction = ui.memInst->toPlainText();
    // An empty memo gives no lines, where split would give one empty line.
    values.Instruction = instruction.isEmpty() ? QStringList() : instruction.split(u'\n');
    return values;
}

// A change in the panel goes into the row's code and becomes the default for "Use defaults".
void TfTableExt::panelChanged() {
    // Ignored while the panel is being filled, or while it is disabled because the current row
    // lacks a description or code.
    if (panelFilling_ || !ui.pnlElem->isEnabled())
        return;
    const THL7TableElement values = panelValues();
    THL7TableElement* element = rowElement(ui.sgTable->currentRow());
    // The fields are copied one by one, so other members of the row's element keep their values.
    // The defaults take the panel values even when the row has no element.
    if (element) {
        element->DisplayName = values.DisplayName;
        element->Creator = values.Creator;
        element->Usage = values.Usage;
        element->CreateDate = values.CreateDate;
        element->CreatorName = values.CreatorName;
        element->Instruction = values.Instruction;
    }
    defaults_ = values;
}

void TfTableExt::bbDeleteClick() {
    const int row = ui.sgTable->currentRow();
    // Rows before 1 and rows without a description are not hidden. The hidden state is passed to
    // the save as each row's deleted flag.
    if (row >= 1 && !cellText(row, 0).isEmpty())
        ui.sgTable->setRowHidden(row, true);
}

void TfTableExt::bbDelAllClick() {
    // Hides every row from 1 on that has text; Restore all shows every row again.
    for (int row = 1; row < ui.sgTable->rowCount(); ++row) {
        if (rowHasText(row))
            ui.sgTable->setRowHidden(row, true);
    }
}

void TfTableExt::bbRestAllClick() {
    for (int row = 1; row < ui.sgTable->rowCount(); ++row)
        ui.sgTable->setRowHidden(row, false);
}

// ---- batch add and the report ------------------------------------------------------------------------

void TfTableExt::bbBatchClick() {
    TfTblBatch batch(this);
    // The batch dialog runs through runDialog when it is set, otherwise modally.
    if ((runDialog ? runDialog(batch) : batch.exec()) != QDialog::Accepted)
        return;
    const THL7TableElement defaults = batch.defaults();
    // With "Use defaults" unticked, rows get new-code values for the chosen type instead.
    addBatchRows(batch.lines(), batch.ui.ckUseDef->isChecked() ? &defaults : nullptr);
}

int TfTableExt::lastDescriptionRow() const {
    // Scans upward for the last description. Example: descriptions in rows 1 to 3 give 3, so a
    // batch starts at row 4; with none it returns 0 and starts at row 1.
    for (int row = ui.sgTable->rowCount() - 1; row >= 1; --row) {
        if (!cellText(row, 0).isEmpty())
            return row;
    }
    return 0;
}

void TfTableExt::addBatchRows(const QStringList& lines, const THL7TableElement* defaults) {
    int row = lastDescriptionRow() + 1;
    // Rows are filled after the last description and the grid grows as needed; panelFilling_ stops
    // cellChanged from checking the panel meanwhile.
    panelFilling_ = true;
    for (const QString& line : lines) {
        if (row >= ui.sgTable->rowCount())
            ui.sgTable->setRowCount(row + 1);
        // The description is the text before the batch separator, and the code is the trimmed text
        // after it.
        const qsizetype at = line.indexOf(QvTableEditing::kBatchSeparator);
        ui.sgTable->setItem(row, 0, new QTableWidgetItem(line.left(at)));
        ui.sgTable->setItem(row, 1, new QTableWidgetItem(line.mid(at + 1).trimmed()));
        makeRowElement(row, defaults ? *defaults : QvTableEditing::newCodeValues(chosenType(), QDate::currentDate()));
        ++row;
    }
    panelFilling_ = false;
}

void TfTableExt::bbPrintClick() {
    TfTblPrt report(*this, this);
    // With an ini, the report keeps its size under the fTblPrt section.
    if (ini)
        QvFormStorage::keepPlacement(*ini, &report, QStringLiteral("fTblPrt\\"), QvFormStorage::Keep::Size);
    runDialog ? runDialog(report) : report.exec();
}

// ---- OK and Cancel --------------------------------------------------------------------------------------

void TfTableExt::bbSelectClick() {
    // OK does nothing before a table file is open.
    if (!storage())
        return;
    if (mode_ == Delete)
        deleteTable();
    else
        saveTable();
}

void TfTableExt::saveTable() {
    QvTableToSave t;
    t.id = ui.ebTID->text();
    t.name = ui.ebName->text();
    t.type = chosenType();
    // No code-system item is saved when none is selected.
    t.codeSystemItem = ui.cbCS->currentIndex() < 0 ? QString() : ui.cbCS->currentText();
    const QString notes = ui.reSrc->toPlainText();
    t.notes = notes.isEmpty() ? QStringList() : notes.split(u'\n');
    t.oid = ui.ebOID->text();
    // Every row from 1 on is passed, hidden ones included with their flag, together with the row's
    // element pointer, which may be null.
    for (int row = 1; row < ui.sgTable->rowCount(); ++row)
        t.rows << QvTableRow{cellText(row, 0), cellText(row, 1), ui.sgTable->isRowHidden(row), rowElement(row)};
    if (!QvTableEditing::SaveTableToFile(storage(), t, loadedName_, mode_ == Edit, index_))
        return;
    // The grid is cleared after each successful save, whatever the answer below; the table fields
    // are cleared only when another table follows.
    resetForNextTable();
    const QString verb = mode_ == Edit ? QStringLiteral("Edit") : QStringLiteral("Add");
    if (!QvPrompter::current().askYesNo(verb + QStringLiteral(" another table?"))) {
        accept();
        return;
    }
    for (QLineEdit* field : {ui.ebTID, ui.ebName, ui.ebPos})
        field->clear();
    ui.cbType->setCurrentIndex(-1);
    ui.cbCS->setCurrentIndex(-1);
    ui.reSrc->clear();
}

void TfTableExt::resetForNextTable() {
    ui.sgTable->clearContents();
    // clearContents keeps the row count, so the count is set back here and hidden rows are shown
    // again.
    ui.sgTable->setRowCount(kRowsAfterSave);
    bbRestAllClick();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.ebTID, ui.ebName, ui.cbType, ui.cbCS, ui.ebPos})
        w->setEnabled(true);
    // Clearing the id also frees the id field, so reject no longer asks in Edit mode.
    setTableId(QString());
    loadedName_.clear();
}

void TfTableExt::deleteTable() {
    // Only a loaded table can be deleted, not an entry of the index view.
    if (tableId().isEmpty() || indexView())
        return;
    const QString name = ui.ebName->text();
    if (!QvPrompter::current().askYesNo(QStringLiteral("Delete Table ") + tableId() + QStringLiteral(" - ") + name +
                                        u'?')) {
        // Declining goes back to the index so another table can be picked.
        showIndex();
        return;
    }
    QvTableEditing::DeleteTableFromFile(storage(), tableId(), loadedName_, index_);
    accept();
}

// Leaving Edit mode with a table open (its id field is then fixed) asks first.
void TfTableExt::reject() {
    if (mode_ == Edit && !ui.ebTID->isEnabled() &&
        !QvPrompter::current().askYesNo(QStringLiteral("Quit without saving?")))
        return;
    QvTableWindow::reject();
}
