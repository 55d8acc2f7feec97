#include "editor/ui/TfStructSave.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

TfStructSave::TfStructSave(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfStructSave::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfStructSave::bbOKClick() {
    // A store needs a name: the dialog stays open for one.
    if (ui.eName->text().trimmed().isEmpty()) {
        QvPrompter::current().beep();
        return;
    }
    accept();
}
