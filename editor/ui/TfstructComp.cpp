/*
 * Gathers an output folder, an XSL stylesheet and a library list. Each browse goes through a
 * replaceable function member. The folder browse starts in ProjectDir and the stylesheet browse in
 * LibDir. The library button is enabled only while libraryDialog is set, which is checked at every
 * show. OK and Cancel only close the dialog, and the opener reads the fields.
 */
#include "editor/ui/TfstructComp.h"

#include "model/library/LibraryRecords.h"
#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>
#include <QFileInfo>

TfstructComp::TfstructComp(const TQVNSettings* settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Both default browsers return an empty string when cancelled, and an empty result leaves the
    // field unchanged.
    folderDialog = [](QWidget* owner, const QString& start) { return QFileDialog::getExistingDirectory(owner, QString(), start); };
    stylesheetDialog = [](QWidget* owner, const QString& start) {
        return QFileDialog::getOpenFileName(owner, QString(), start, QStringLiteral("Stylesheet (*.xsl)"));
    };
    connect(ui.bbFolder, &QPushButton::clicked, this, [this] {
        const QString folder = folderDialog(this, settings_ ? settings_->ProjectDir : QString());
        if (!folder.isEmpty())
            ui.eof->setText(folder);
    });
    connect(ui.bbSS, &QPushButton::clicked, this, [this] {
        const QString file = stylesheetDialog(this, settings_ ? settings_->LibDir : QString());
        if (!file.isEmpty())
            ui.leSS->setText(file);
    });
    connect(ui.bbLibs, &QPushButton::clicked, this, [this] {
        QStringList lines;
        // libraryDialog fills lines and returns true to accept, and only then is the list
        // replaced.
        if (libraryDialog && libraryDialog(lines))
            setLibraries(lines);
    });
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfstructComp::setLibraries(const QStringList& libraryLines) {
    ui.lbLibs->clear();
    // Each line is reduced to the file name of its path; for example, a line whose path is
    // /libs/a.mcf shows as a.mcf.
    for (const QString& line : libraryLines)
        ui.lbLibs->addItem(QFileInfo(QvLibraryFiles::libraryLinePath(line)).fileName());
}

void TfstructComp::showEvent(QShowEvent* event) {
    // This is checked again at every show, so setting libraryDialog after construction still
    // enables the button.
    ui.bbLibs->setEnabled(bool(libraryDialog));
    QDialog::showEvent(event);
}
