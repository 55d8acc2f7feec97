#pragma once
// "QVN Auto Profile Registration": which registries the profile goes to. Each box is offered only
// when its registry has a post address.

#include "ui_fAutoReg.h"

#include <QDialog>

class TfAutoReg : public QDialog {
    Q_OBJECT
public:
    TfAutoReg(const QString& publicAddress, const QString& localAddress, QWidget* parent = nullptr);

    bool registerPublic() const { return ui.chkHL7->isEnabled() && ui.chkHL7->isChecked(); }
    bool registerLocal() const { return ui.chkLocal->isEnabled() && ui.chkLocal->isChecked(); }

    Ui::fAutoReg ui;
};
