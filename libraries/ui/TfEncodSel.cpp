/*
 * Lets the user pick a character set for a text element from table "0211". The constructor fills a
 * two-column grid (description, code). `showEvent` selects the element's current code and enables
 * Remove only when there is one. Select or a double-click records the row's code and description
 * and accepts without touching the element. Remove clears the element's set directly and accepts.
 */
#include "libraries/ui/TfEncodSel.h"

#include "model/element/TMEField.h"
#include "model/library/THL7Table.h"

#include <QHeaderView>

TfEncodSel::TfEncodSel(const QvStorageRef& tables, TMEField& element, QWidget* parent)
    : QDialog(parent), element_(element) {
    ui.setupUi(this);
    ui.vlcs->verticalHeader()->hide();
    ui.vlcs->horizontalHeader()->setStretchLastSection(true);
    std::unique_ptr<THL7Table> table;
    // With no storage, or a failed load, the grid stays empty and Select does nothing.
    if (tables && QvTables::loadTableCodes(tables, QStringLiteral("0211"), table)) {
        ui.vlcs->setRowCount(table->ElementCount());
        for (int i = 0; i < table->ElementCount(); ++i) {
            ui.vlcs->setItem(i, 0, new QTableWidgetItem(table->Element(i)->Description));
            ui.vlcs->setItem(i, 1, new QTableWidgetItem(table->Element(i)->Code));
        }
    }
    connect(ui.bbSelect, &QPushButton::clicked, this, &TfEncodSel::bbSelectClick);
    connect(ui.vlcs, &QTableWidget::cellDoubleClicked, this, &TfEncodSel::bbSelectClick);
    connect(ui.bbRemove, &QPushButton::clicked, this, &TfEncodSel::bbRemoveClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfEncodSel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QString& current = element_.ValueSource().VSCharset;
    ui.bbRemove->setEnabled(!current.isEmpty());
    ui.stCA->setText(current.isEmpty() ? QString() : QStringLiteral("Currently Assigned: ") + current);
    // The loop does nothing when no set is assigned. When several rows carry the same code, each
    // is selected in turn and the last stays current.
    for (int row = 0; !current.isEmpty() && row < ui.vlcs->rowCount(); ++row) {
        if (ui.vlcs->item(row, 1)->text() == current)
            ui.vlcs->selectRow(row);
    }
    ui.vlcs->setFocus();
}

void TfEncodSel::bbSelectClick() {
    const int row = ui.vlcs->currentRow();
    // With no current row, or no code cell, the dialog stays open.
    if (row < 0 || !ui.vlcs->item(row, 1))
        return;
    chosen_ = ui.vlcs->item(row, 1)->text();
    chosenDescription_ = ui.vlcs->item(row, 0)->text();
    accept();
}

void TfEncodSel::bbRemoveClick() {
    // Remove is the only path here that writes to the element itself.
    element_.ValueSource().VSCharset.clear();
    removed_ = true;
    accept();
}
