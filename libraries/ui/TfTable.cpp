/*
 * Runs the modal lookup form of the table window. Each time it is shown or becomes the active
 * window, it takes the storage and caption suffix from its lookup source and hides the file panel.
 * It loads the caller's table only once. On select, it either passes the choice on from the index
 * view or closes the dialog as accepted.
 */
#include "libraries/ui/TfTable.h"

#include "platform/QvPrompter.h"

#include <QEvent>

TfTable::TfTable(QvTableLookupSource source, QWidget* parent) : QvTableWindow(false, parent), source_(std::move(source)) {
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfTable::showEvent(QShowEvent* event) {
    QvTableWindow::showEvent(event);
    activate();
}

void TfTable::changeEvent(QEvent* event) {
    QvTableWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
}

void TfTable::activate() {
    setWindowTitle(QStringLiteral("QVN HL7 Table") + source_.captionSuffix());
    setStorage(source_.storage());
    ui.pnlFile->setVisible(false);
    // Storage and caption are refreshed on every activation; only the table loading below happens
    // just once.
    if (opened_)
        return;
    // The caller's id is loaded once and fixed; without one the user types it.
    opened_ = true;
    if (!tableId().isEmpty()) {
        LoadTableIntoGrid(storage(), tableId());
        ui.ebTID->setEnabled(false);
        return;
    }
    ui.ebTID->setEnabled(true);
    ui.sbOpen->setVisible(true);
}

void TfTable::bbSelectClick() {
    if (chosenCode().isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Select a value from the table"));
        return;
    }
    // In the index view the chosen code goes to indexRowChosen, and the dialog stays open.
    if (indexView()) {
        indexRowChosen(chosenCode());
        return;
    }
    accept();
}
