/*
 * Runs the modeless lookup form of the table window, which is deleted on close. Every show or
 * activation refreshes the storage from its lookup source and loads the current table id. When no
 * table loads, it falls back to the code-system index. Choosing a code row hands the code,
 * description and table id to the selected callback, and the window stays open.
 */
#include "libraries/ui/TfTableLk.h"

#include "platform/QvPrompter.h"

#include <QEvent>

TfTableLk::TfTableLk(QvTableLookupSource source, QWidget* parent)
    : QvTableWindow(false, parent), source_(std::move(source)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(windowTitle() + source_.captionSuffix());
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfTableLk::showEvent(QShowEvent* event) {
    QvTableWindow::showEvent(event);
    activate();
}

void TfTableLk::changeEvent(QEvent* event) {
    QvTableWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
}

void TfTableLk::activate() {
    setStorage(source_.storage());
    ui.pnlFile->setVisible(false);
    // An id that does not open is dropped: the next activation shows the index instead of
    // telling again (the message box itself hands the activation back).
    if (!tableId().isEmpty() && LoadTableIntoGrid(storage(), tableId()))
        return;
    // Without a loadable table the index view is shown: only the index button stays, and the grid
    // is cleared and titled for the index.
    setTableId(QString());
    ui.bbSelect->setVisible(false);
    ui.sbIndex->setVisible(true);
    fillCodeSystems(false);
    ui.sgTable->clearContents();
    titleGrid(true);
}

void TfTableLk::tableLoaded(const THL7Table&) {
    // Once a table is loaded, selecting a value is possible again and the filter is hidden.
    ui.bbSelect->setVisible(true);
    ui.sbIndex->setVisible(true);
    ui.ckFilt->setVisible(false);
}

void TfTableLk::bbSelectClick() {
    ui.ckFilt->setVisible(false);
    if (chosenCode().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Select a value from the table"));
        return;
    }
    if (indexView()) {
        indexRowChosen(chosenCode());
        return;
    }
    // Only rows from 1 on hand over a choice, as the editor's loops also start at row 1; with no
    // callback set, nothing happens.
    if (ui.sgTable->currentRow() >= 1 && selected)
        selected(chosenCode(), chosenDescription(), tableId());
}
