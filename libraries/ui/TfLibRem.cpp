/*
 * The message is stored until `showEvent` reveals the memo. OK turns the reminder setting off only
 * when the box is ticked and settings were given, then accepts.
 */
#include "libraries/ui/TfLibRem.h"

#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"

TfLibRem::TfLibRem(TQVNSettings* settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.memMsg->hide();
    connect(ui.bbOK, &QPushButton::clicked, this, &TfLibRem::bbOKClick);
}

void TfLibRem::setMessage(const QString& message) { message_ = message; }

void TfLibRem::showEvent(QShowEvent* event) {
    // The memo is hidden in the constructor and shown only for a non-empty message.
    if (!message_.isEmpty()) {
        ui.memMsg->setPlainText(message_);
        ui.memMsg->show();
    }
    QDialog::showEvent(event);
}

void TfLibRem::bbOKClick() {
    // With null settings the tick is ignored, and the dialog still closes.
    if (ui.ckNoSHow->isChecked() && settings_)
        settings_->ShowLibReminder = false;
    accept();
}
