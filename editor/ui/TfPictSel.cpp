/*
 * Lets the user pick a picture file and previews it in Image1. The load button goes through the
 * replaceable openDialog, and only a file that loads as a pixmap becomes both the shown picture
 * and the remembered file name. OK and Close just end the dialog, so the opener reads fileName()
 * after accept.
 */
#include "editor/ui/TfPictSel.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>

TfPictSel::TfPictSel(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // The default opener offers only existing files, filtered to common picture extensions. It
    // returns an empty string when the dialog is cancelled or nothing is selected.
    openDialog = [](QWidget* owner) {
        QFileDialog dialog(owner);
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.setNameFilter(QStringLiteral("Pictures (*.jpg *.jpeg *.bmp *.png *.gif);;All files (*)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    connect(ui.btnLoad, &QPushButton::clicked, this, &TfPictSel::btnLoadClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfPictSel::loadPicture(const QString& path) {
    QPixmap picture;
    if (!picture.load(path)) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to load picture ") + path);
        return false;
    }
    ui.Image1->setPixmap(picture);
    // fileName_ changes only after a successful load, so a failed file keeps both the earlier
    // picture and the earlier name.
    fileName_ = path;
    return true;
}

void TfPictSel::btnLoadClick() {
    // When no openDialog is set, the click does nothing.
    const QString path = openDialog ? openDialog(this) : QString();
    if (!path.isEmpty())
        loadPicture(path);
}
