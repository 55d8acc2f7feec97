/*
 * Dialog that shows the stored XML path style when it opens and, through apply after OK, hands the
 * chosen style to the caller. It writes that style to the settings only when the default box is
 * ticked.
 */
#include "publishing/reports/ui/TfPrtSet.h"

#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"

TfPrtSet::TfPrtSet(TQVNSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    (settings_.XMLVerbosePath ? ui.rbVerbose : ui.rbCompact)->setChecked(true);
    connect(ui.bbOK, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbOK, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfPrtSet::apply(bool& reportVerbosePath) const {
    reportVerbosePath = ui.rbVerbose->isChecked();
    if (ui.ckDefault->isChecked())
        settings_.XMLVerbosePath = reportVerbosePath;
}
