/*
 * Runs the conformance selection dialog over a QvConfSelLists model. The model is filled once, on
 * first show, from the libraries available for the chosen list. Each button hands the selected
 * rows to the model, and showLists then rebuilds both list widgets from the model's texts and
 * enables the buttons from the model's button state. A row that a model call returns is selected
 * again after the rebuild. OK turns the model's chosen entries into lines and stores them in
 * chosen_; Cancel leaves chosen_ as it was passed in.
 */
#include "libraries/ui/TfConfSel.h"

#include "libraries/QvActiveLibraries.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/widgets/QvFormFont.h"

#include <QApplication>

TfConfSel::TfConfSel(const TQVNSettings& settings, QStringList chosen, QWidget* parent)
    : QDialog(parent), settings_(settings), chosen_(std::move(chosen)) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.IncludeBtn, &QPushButton::clicked, this, &TfConfSel::IncludeBtnClick);
    connect(ui.ExcludeBtn, &QPushButton::clicked, this, &TfConfSel::ExcludeBtnClick);
    connect(ui.IncAllBtn, &QPushButton::clicked, this, &TfConfSel::IncAllBtnClick);
    connect(ui.ExAllBtn, &QPushButton::clicked, this, &TfConfSel::ExAllBtnClick);
    // Up and down share one method, and the sign of the step gives the direction.
    connect(ui.sbUp, &QToolButton::clicked, this, [this] { move(-1); });
    connect(ui.sbDown, &QToolButton::clicked, this, [this] { move(1); });
    connect(ui.OKBtn, &QPushButton::clicked, this, &TfConfSel::OKBtnClick);
    connect(ui.CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TfConfSel::showEvent(QShowEvent* event) {
    // filled_ stops later shows from refilling the model, which would throw away the user's moves.
    if (!filled_)
        fill();
    QDialog::showEvent(event);
}

void TfConfSel::fill() {
    filled_ = true;
    // The wait cursor covers only the library scan and is restored before any widget work.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lists_.fill(QvLibraries::available(chosen_, settings_), chosen_);
    QApplication::restoreOverrideCursor();
    const QString folder = LibraryFolder(settings_);
    // With no library folder in the settings, the label shows the program folder instead.
    ui.Label1->setText(folder.isEmpty() ? QvPaths::programDir() : folder);
    showLists(-1, -1);
}

void TfConfSel::showLists(int leftRow, int rightRow) {
    ui.SrcList->clear();
    ui.SrcList->addItems(lists_.leftTexts());
    ui.DstList->clear();
    ui.DstList->addItems(lists_.rightTexts());
    // Focus goes to the left list only when a left row is given, so that row is current in the
    // focused list.
    if (leftRow >= 0) {
        ui.SrcList->setFocus();
        ui.SrcList->setCurrentRow(leftRow);
    }
    if (rightRow >= 0)
        ui.DstList->setCurrentRow(rightRow);
    const QvConfSelLists::Buttons b = lists_.buttons();
    ui.IncludeBtn->setEnabled(b.include);
    ui.IncAllBtn->setEnabled(b.includeAll);
    ui.ExcludeBtn->setEnabled(b.exclude);
    ui.ExAllBtn->setEnabled(b.excludeAll);
    ui.sbUp->setEnabled(b.up);
    ui.sbDown->setEnabled(b.down);
}

QList<int> TfConfSel::selectedRows(const QListWidget* list) const {
    QList<int> rows;
    // Items become row indices because the model works by position, and the widgets are rebuilt
    // after every change.
    for (const QListWidgetItem* item : list->selectedItems())
        rows << list->row(item);
    return rows;
}

void TfConfSel::IncludeBtnClick() {
    const int row = lists_.include(selectedRows(ui.SrcList));
    showLists(row, -1);
}

void TfConfSel::ExcludeBtnClick() {
    const int row = lists_.exclude(selectedRows(ui.DstList));
    showLists(-1, row);
}

void TfConfSel::IncAllBtnClick() {
    lists_.includeAll();
    showLists(-1, -1);
}

void TfConfSel::ExAllBtnClick() {
    lists_.excludeAll();
    showLists(-1, -1);
}

void TfConfSel::move(int step) {
    const int row = ui.DstList->currentRow();
    // With no current row on the right there is nothing to move.
    if (row < 0)
        return;
    showLists(-1, lists_.move(row, step));
}

void TfConfSel::OKBtnClick() {
    // The lines are built only on OK; before that, chosenLines() returns the copy handed to the
    // constructor.
    chosen_ = QvLibraries::chosenLines(lists_.chosen(), settings_);
    accept();
}
