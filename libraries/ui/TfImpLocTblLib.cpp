/*
 * `sbFileClick` keeps a path only when `CanImportTableLibrary` accepts it, and OK accepts only
 * once such a path is held.
 */
#include "libraries/ui/TfImpLocTblLib.h"

#include "libraries/QvMasterTables.h"

TfImpLocTblLib::TfImpLocTblLib(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.sbFile, &QPushButton::clicked, this, &TfImpLocTblLib::sbFileClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfImpLocTblLib::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfImpLocTblLib::sbFileClick() {
    // An unset `askFile` behaves like a cancelled dialog.
    const QString path = askFile ? askFile() : QString();
    // A refused file leaves the previous choice as it was.
    if (path.isEmpty() || !QvMasterTables::CanImportTableLibrary(path))
        return;
    accepted_ = path;
    ui.efn->setText(path);
}

void TfImpLocTblLib::bbOKClick() {
    // OK with no accepted file leaves the dialog open.
    if (!accepted_.isEmpty())
        accept();
}
