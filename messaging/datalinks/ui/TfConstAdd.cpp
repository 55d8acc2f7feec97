/*
 * Drives the add-constant dialog. Prepare fills the name and value, then unlinks the selected
 * element through UnlinkElement and remembers whether it was linked. OK with a name hands name,
 * value and kind to AddAndLink. A rejection links the element again if Prepare unlinked it.
 */
#include "messaging/datalinks/ui/TfConstAdd.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

TfConstAdd::TfConstAdd(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfConstAdd::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &TfConstAdd::bbCanClick);
}

void TfConstAdd::Prepare(const QString& linkText, const QString& typed, const QString& example) {
    ui.ebCName->setText(linkText + typed);
    ui.ebCName->deselect();
    // The caret goes to the end, so further typing lands after the typed text.
    ui.ebCName->setCursorPosition(int(ui.ebCName->text().size()));
    ui.ebCVal->setText(example);
    wasLinked_ = UnlinkElement && UnlinkElement();
}

int TfConstAdd::Kind() const {
    if (ui.rbConstant->isChecked())
        return 0;
    return ui.rbExecutable->isChecked() ? 1 : 2;
}

void TfConstAdd::bbOKClick() {
    if (!ui.ebCName->text().isEmpty()) {
        if (AddAndLink)
            AddAndLink(ui.ebCName->text(), ui.ebCVal->text(), Kind());
        accept();
        return;
    }
    // The Yes answer closes through done(), which does not pass through the reject() override, so
    // the element stays unlinked, unlike with Cancel.
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    // Yes closes with the link removed; No stays.
    if (prompter.messageDialog(kEmptyConstantName, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNo) ==
        QvPrompter::Answer::Yes)
        done(QDialog::Rejected);
}

void TfConstAdd::bbCanClick() { reject(); }

void TfConstAdd::reject() {
    // reject() also runs for Escape and the window's close button, and only an element that
    // Prepare unlinked is linked again.
    if (wasLinked_ && Relink)
        Relink();
    QDialog::reject();
}
