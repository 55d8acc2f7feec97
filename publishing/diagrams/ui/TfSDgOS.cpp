/*
 * Dialog prefilled with a diagram name whose OK runs accept(), which keeps the dialog open with a
 * message while the name has the reserved prefix; returning without QDialog::accept leaves it open
 * for another try.
 */
#include "publishing/diagrams/ui/TfSDgOS.h"

#include "platform/QvPrompter.h"
#include "publishing/diagrams/QvDiagramStore.h"

TfSDgOS::TfSDgOS(const QString& name, QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    ui.ebName->setText(name);
    connect(ui.buttons, &QDialogButtonBox::accepted, this, &TfSDgOS::accept);
    connect(ui.buttons, &QDialogButtonBox::rejected, this, &TfSDgOS::reject);
}

void TfSDgOS::accept() {
    if (name().startsWith(QvDiagramStore::kNewTitle)) {
        QvPrompter::current().showMessage(QStringLiteral("Select a name that does not begin with \"New Dgm\""));
        return;
    }
    QDialog::accept();
}
