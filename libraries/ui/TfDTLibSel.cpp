/*
 * Asks for a library path. The line edit holds the proposed or picked path, "..." fills it through
 * askFile, and OK accepts only when the path is not blank; otherwise it rejects, so path() returns
 * empty.
 */
#include "libraries/ui/TfDTLibSel.h"

#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>

TfDTLibSel::TfDTLibSel(const QString& libraryFolder, QWidget* parent)
    : QDialog(parent), libraryFolder_(libraryFolder) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // askFile is public, so a caller can replace this default after construction.
    askFile = [this](const QString& folder, const QString& filter, const QString& suffix) {
        QFileDialog dialog(this, QString(), folder, filter);
        dialog.setDefaultSuffix(suffix);
        // value(0) gives an empty string when no file is selected.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    connect(ui.sbBrowse, &QToolButton::clicked, this, &TfDTLibSel::sbBrowseClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfDTLibSel::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfDTLibSel::sbBrowseClick() {
    const QString chosen =
        askFile(libraryFolder_, QStringLiteral("QVN Data Types (*.mdf);;All (*.*)"), QStringLiteral("mdf"));
    // A cancelled picker leaves the typed path as it was.
    if (!chosen.isEmpty())
        ui.eDTLib->setText(chosen);
}

// Without a path there is nothing to take: OK then answers as Cancel.
void TfDTLibSel::bbOKClick() {
    if (ui.eDTLib->text().trimmed().isEmpty())
        reject();
    else
        accept();
}
