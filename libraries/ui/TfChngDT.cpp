/*
 * Dialog for replacing data types. The type to replace is either typed in ebDT or picked from the
 * unknown list cbUnk, and its replacement is picked from cbDT. sbSwap hands both to swap, removes
 * the used replacement from cbDT and drops the replaced type from the caller's unknown list. Both
 * combo boxes are refilled from dataTypes_ and unknown_ each time the dialog is shown.
 */
#include "libraries/ui/TfChngDT.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

TfChngDT::TfChngDT(const QStringList& dataTypes, QStringList& unknown, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), dataTypes_(dataTypes), unknown_(unknown) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.ebDT, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so the cursor is saved and put back around the
        // upper-casing.
        const int cursor = ui.ebDT->cursorPosition();
        ui.ebDT->setText(text.toUpper());
        ui.ebDT->setCursorPosition(cursor);
        // Typing clears the unknown-list choice, and choosing from the unknown list clears the
        // typed text.
        ui.cbUnk->setCurrentIndex(-1);
    });
    connect(ui.cbUnk, &QComboBox::activated, this, [this] { ui.ebDT->clear(); });
    connect(ui.sbSwap, &QPushButton::clicked, this, &TfChngDT::sbSwapClick);
    connect(ui.sbDone, &QPushButton::clicked, this, &QDialog::accept);
}

void TfChngDT::showEvent(QShowEvent* event) {
    ui.cbDT->clear();
    ui.cbDT->addItems(dataTypes_);
    ui.cbDT->setCurrentIndex(-1);
    ui.cbUnk->clear();
    ui.cbUnk->addItems(unknown_);
    ui.cbUnk->setCurrentIndex(-1);
    QDialog::showEvent(event);
}

void TfChngDT::sbSwapClick() {
    // markModified, when set, runs before the inputs are checked.
    if (markModified)
        markModified();
    // Typed text takes precedence over the unknown-list choice.
    const QString from = ui.ebDT->text().isEmpty() ? ui.cbUnk->currentText() : ui.ebDT->text();
    const QString to = ui.cbDT->currentText();
    if (from.isEmpty() || to.isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Select a datatype to replace, and select a replacement for it"));
        return;
    }
    swap(from, to);
    ui.cbDT->removeItem(ui.cbDT->currentIndex());
    ui.cbDT->setCurrentIndex(-1);
    // The type leaves the caller's list now, but the items already in cbUnk change only when the
    // dialog is next shown.
    unknown_.removeAll(from);
    ui.cbUnk->setFocus();
}
