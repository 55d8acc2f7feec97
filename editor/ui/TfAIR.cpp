/*
 * Shows the attribute, its existing text and the cell text, and reports the chosen radio button as
 * an Action; OK accepts and Cancel rejects.
 */
#include "editor/ui/TfAIR.h"

TfAIR::TfAIR(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfAIR::setTexts(const QString& attribute, const QString& existing, const QString& cell) {
    ui.stAtt->setText(attribute);
    ui.reExist->setPlainText(existing);
    ui.reCell->setPlainText(cell);
}

TfAIR::Action TfAIR::action() const {
    if (ui.rbAdd->isChecked())
        return Add;
    // Add wins when it is checked; Insert is reported when neither Add nor Replace is checked.
    return ui.rbReplace->isChecked() ? Replace : Insert;
}
