/*
 * Builds the registry choice dialog. A box whose post address is empty is disabled, so
 * registerPublic and registerLocal return false for it even if it is checked. Yes is the default
 * button, so Enter accepts.
 */
#include "publishing/export/ui/TfAutoReg.h"

#include "platform/widgets/QvFormFont.h"

#include <QPushButton>

TfAutoReg::TfAutoReg(const QString& publicAddress, const QString& localAddress, QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ui.chkHL7->setEnabled(!publicAddress.isEmpty());
    ui.chkLocal->setEnabled(!localAddress.isEmpty());
    ui.bbAnswer->button(QDialogButtonBox::Yes)->setDefault(true);
    connect(ui.bbAnswer, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbAnswer, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
