/*
 * Fills the version combo from the table storage and takes the data type library link of the first
 * active library. There is no OK step: choosing a file in `sbFileClick` saves the whole profile
 * tree there at once, with the chosen version and that link.
 */
#include "libraries/ui/TfProfLib.h"

#include "libraries/QvSegmentLibraries.h"
#include "model/library/LibraryRecords.h"
#include "platform/widgets/QvFormFont.h"

#include <QApplication>
#include <QFileDialog>

TfProfLib::TfProfLib(const QvTree& tree, const QvStorageRef& tables, const QStringList& active,
                     const QString& libraryFolder, QWidget* parent)
    : QDialog(parent), tree_(tree), libraryFolder_(libraryFolder) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    SaveDialog = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder, QStringLiteral("QVN Segment Libs (*.mcf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("mcf"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ui.cbVer->addItems(QvProfileLibrary::versions(tables));
    // This first choice is replaced straight away by the line below.
    ui.cbVer->setCurrentIndex(ui.cbVer->count() > 0 ? 0 : -1);
    LibraryLink = QvProfileLibrary::firstLibraryLink(active, libraryFolder);
    // With no active library nothing is selected. Otherwise the link's version is selected, or
    // nothing when the combo lacks it.
    ui.cbVer->setCurrentIndex(active.isEmpty() ? -1 : ui.cbVer->findText(LibraryLink->Version()));
    connect(ui.sbFile, &QToolButton::clicked, this, &TfProfLib::sbFileClick);
}

TfProfLib::~TfProfLib() = default;

void TfProfLib::sbFileClick() {
    const QString path = SaveDialog(libraryFolder_);
    if (path.isEmpty())
        return;
    ui.leSegLib->setText(path);
    // With no version selected, an empty version is saved.
    const QString version = ui.cbVer->currentIndex() >= 0 ? ui.cbVer->currentText() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The save runs to completion under the wait cursor before the click returns.
    QvProfileLibrary::save(path, tree_, *LibraryLink, version);
    QApplication::restoreOverrideCursor();
}
