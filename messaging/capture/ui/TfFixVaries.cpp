/*
 * Works through the VARIES work list one entry at a time. The front entry is always the one on
 * show. Each show runs FormShow, which fills the data type list and presents the front entry. OK
 * disposes of that entry, either through the QPD grid or through the chosen type. It then removes
 * the entry and presents the next one, or accepts after the last. Whether the grid is hidden is
 * the mode switch between those two kinds of disposal.
 */
#include "messaging/capture/ui/TfFixVaries.h"

#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

namespace {

// Column indices of sgQPD.
enum Column { Position = 0, DataType = 1, Description = 2, Length = 3 };

// Beeps and tells the user; callers then return without changing anything, so the dialog stays on
// the entry.
void refuse(const QString& text) {
    QvPrompter::current().beep();
    QvPrompter::current().showMessage(text);
}

// A cell that was never set has no item and reads as empty text.
QString cellText(const QTableWidget& grid, int row, int column) {
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

// Staying on top lets the user look at the profile in the main window while the dialog is open.
TfFixVaries::TfFixVaries(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.sgQPD->setHorizontalHeaderLabels(
        {QStringLiteral("Position"), QStringLiteral("Data type"), QStringLiteral("Description"), QStringLiteral("Length")});
    // The grid and its label stay hidden until an entry lies in a QPD.
    ui.sgQPD->hide();
    ui.lQPD->hide();
    connect(ui.bbOK, &QPushButton::clicked, this, &TfFixVaries::bbOKClick);
    connect(ui.cbDT, &QComboBox::activated, this, &TfFixVaries::cbDTClick);
    connect(ui.sgQPD, &QTableWidget::cellDoubleClicked, this, &TfFixVaries::sgQPDDblClick);
}

TfFixVaries::~TfFixVaries() = default;

void TfFixVaries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so each opening reloads the type list and presents the current front
    // entry.
    FormShow();
}

void TfFixVaries::FormShow() {
    ui.cbDT->clear();
    if (Varies)
        for (const std::shared_ptr<const TDataTypes>& record : Varies->DataTypes)
            if (record)
                ui.cbDT->addItem(record->DT);
    // With no preselection, disposeEntry sees index -1 as "nothing chosen".
    ui.cbDT->setCurrentIndex(-1);
    PresentVariesEntry();
}

void TfFixVaries::PresentVariesEntry() {
    // An empty work list presents nothing.
    if (!Varies || Varies->entries().isEmpty())
        return;
    QvPrompter::current().beep();
    QvTreeNode* node = Varies->entries().first().node.get();
    const TMsgElement* e = TMsgElement::Of(node);
    if (!e)
        return;
    if (Varies->ShowNode)
        Varies->ShowNode(node);
    // ChangeElementDataType returns a new node, so the repetition flag is kept here and copied
    // onto that node in disposeEntry.
    presentedIsRep_ = e->IsRep();
    ui.stNode->setText(e->GetPathRep(QStringLiteral(".")) + QStringLiteral(" - ") + e->Name());
    // An entry counts as a QPD parameter when its parent node's text is QPD.
    if (node->parent() && node->parent()->text() == u"QPD")
        FillQpdGrid();
}

void TfFixVaries::FillQpdGrid() {
    ui.sgQPD->show();
    ui.lQPD->show();
    // Without a capture tree the grid gets zero rows.
    const QList<QvQpdRow> rows = CaptureTree ? QvVaries::qpdGridRows(*CaptureTree) : QList<QvQpdRow>();
    // The titles are the grid's header; its rows are the data rows, one per user parameter.
    ui.sgQPD->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* position = new QTableWidgetItem(rows.at(row).position);
        position->setFlags(position->flags() & ~Qt::ItemIsEditable);
        ui.sgQPD->setItem(row, Position, position);
        // The data type comes from the list only: typing into its column is ignored.
        auto* type = new QTableWidgetItem;
        type->setFlags(type->flags() & ~Qt::ItemIsEditable);
        ui.sgQPD->setItem(row, DataType, type);
        ui.sgQPD->setItem(row, Description, new QTableWidgetItem);
        ui.sgQPD->setItem(row, Length, new QTableWidgetItem);
    }
}

int TfFixVaries::currentDataRow() const {
    const int row = ui.sgQPD->currentRow();
    // currentRow answers -1 when no cell is current; anything out of range is also turned into -1.
    return row >= 0 && row < ui.sgQPD->rowCount() ? row : -1;
}

void TfFixVaries::writeChosenType(int row) {
    const QString name = ui.cbDT->currentText();
    // A name with no record still goes into the type column, but its description and length stay
    // empty.
    const std::shared_ptr<const TDataTypes> record = Varies ? Varies->dataType(name) : nullptr;
    ui.sgQPD->item(row, DataType)->setText(name);
    ui.sgQPD->item(row, Description)->setText(record ? record->Name : QString());
    ui.sgQPD->item(row, Length)->setText(record ? QString::number(record->MaxLength) : QString());
}

void TfFixVaries::cbDTClick() {
    // Outside QPD mode the combo only records a choice that OK reads later.
    if (ui.sgQPD->isHidden())
        return;
    const int row = currentDataRow();
    if (row < 0) {
        refuse(QStringLiteral("Select a field position for this data type"));
        return;
    }
    writeChosenType(row);
}

void TfFixVaries::sgQPDDblClick() {
    const int row = currentDataRow();
    // The type check comes first, so a double click with no type chosen is refused even when no
    // row is current.
    if (ui.cbDT->currentIndex() < 0) {
        refuse(QStringLiteral("Select a data type for this field"));
        return;
    }
    if (row >= 0)
        writeChosenType(row);
}

bool TfFixVaries::StoreQpdParameters() {
    QList<QvQpdRow> rows;
    for (int row = 0; row < ui.sgQPD->rowCount(); ++row)
        rows.append({cellText(*ui.sgQPD, row, Position), cellText(*ui.sgQPD, row, DataType),
                     cellText(*ui.sgQPD, row, Description), cellText(*ui.sgQPD, row, Length)});
    QStringList lines;
    // A false result from qpdParameterLines keeps the dialog on the entry. On success the rows'
    // data types, as they stand after the call, are written back into the grid.
    if (!Varies || !QvVaries::qpdParameterLines(rows, *Varies, lines))
        return false;
    for (int row = 0; row < rows.size(); ++row)
        ui.sgQPD->item(row, DataType)->setText(rows.at(row).dataType);
    if (QpdParameterList)
        QpdParameterList->append(lines);
    return true;
}

// The data type chosen for the entry shown, or ST for "Ignore" once confirmed; false keeps the
// dialog on the entry.
bool TfFixVaries::disposeEntry() {
    QString type = ui.cbDT->currentIndex() >= 0 ? ui.cbDT->currentText() : QString();
    // Without a chosen type, disposal needs "Ignore" ticked.
    if (type.isEmpty() && !ui.ckbIgnore->isChecked()) {
        refuse(QStringLiteral("Select a disposition for the VARIES data type"));
        return false;
    }
    if (ui.ckbIgnore->isChecked()) {
        if (!QvPrompter::current().askYesNo(QStringLiteral("This data type will be treated as an ST - OK?"))) {
            // Declining unticks Ignore and keeps the entry, so the user can pick a type instead.
            ui.ckbIgnore->setChecked(false);
            return false;
        }
        type = QStringLiteral("ST");
        // If ST is not in the list, findText gives -1 and the combo shows no choice.
        ui.cbDT->setCurrentIndex(ui.cbDT->findText(type));
    }
    QvTreeNode* node = Varies->entries().first().node.get();
    if (node && Varies->ChangeElementDataType) {
        if (TMsgElement* made = TMsgElement::Of(Varies->ChangeElementDataType(node, type)))
            made->SetIsRep(presentedIsRep_);
    }
    return true;
}

void TfFixVaries::bbOKClick() {
    if (!Varies || Varies->entries().isEmpty()) {
        accept();
        return;
    }
    // A visible grid means a QPD entry, stored through the grid; otherwise the chosen type
    // disposes of it. A false result from either leaves the entry in place.
    if (!ui.sgQPD->isHidden() ? !StoreQpdParameters() : !disposeEntry())
        return;
    // The entry leaves the work list only after it was settled. Position cells are kept, and the
    // other grid columns are emptied before the next entry.
    Varies->entries().removeFirst();
    ui.ckbIgnore->setChecked(false);
    for (int row = 0; row < ui.sgQPD->rowCount(); ++row)
        for (int column = DataType; column <= Length; ++column)
            ui.sgQPD->item(row, column)->setText(QString());
    ui.sgQPD->hide();
    ui.lQPD->hide();
    if (Varies->entries().isEmpty()) {
        accept();
        return;
    }
    PresentVariesEntry();
}
