/*
 * The window is a thin layer over `QvLibrarySet`. Every action goes through `run`, which copies
 * the widgets into `set_->controls`, runs the step, then repaints all widgets from `controls`, so
 * the set's logic only ever reads and writes `controls`. File and folder choices go through
 * replaceable `std::function`s made in `makeDialogs`. The opening step runs on the first show
 * only.
 */
#include "libraries/ui/TfLibSet.h"

#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

// The window's prompter, but for the status texts, which go to the window's status bar.
class TfLibSet::StatusPrompter : public QvPrompter {
public:
    // Passes every call through to the outer prompter except status texts.
    StatusPrompter(QStatusBar* bar, QvPrompter& outer) : bar_(bar), outer_(&outer) {}

    void showMessage(const QString& text) override { outer_->showMessage(text); }
    Answer messageDialog(const QString& text, Kind kind, Buttons buttons) override {
        return outer_->messageDialog(text, kind, buttons);
    }
    void beep() override { outer_->beep(); }
    // The second argument is ignored; each text replaces the status bar's current message.
    void setStatus(const QString& text, int) override { bar_->showMessage(text); }
    void setProgress(int position, int max) override { outer_->setProgress(position, max); }
    void setBusy(bool busy) override { outer_->setBusy(busy); }

private:
    QStatusBar* bar_;
    QvPrompter* outer_;
};

TfLibSet::TfLibSet(TQVNSettings& settings, QvActiveLibraries& libraries, const QString& libraryPath,
                   QvPrompter& prompter, QWidget* parent)
    : QDialog(parent), set_(std::make_unique<QvLibrarySet>(settings, libraries, libraryPath)) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Built after `setupUi`, because it needs the status bar widget.
    prompter_ = std::make_unique<StatusPrompter>(ui.StatusBar1, prompter);
    makeDialogs();
    const bool editing = set_->editing();
    ui.lblFile->setVisible(editing);
    ui.stFile->setVisible(editing);
    // Replace stays hidden until `showControls` finds `replaceFileOffered`.
    ui.rbReplace->setVisible(false);
    connect(ui.bbAdd, &QPushButton::clicked, this, &TfLibSet::bbAddClick);
    connect(ui.bbDel, &QPushButton::clicked, this, &TfLibSet::bbDelClick);
    connect(ui.bbComp, &QPushButton::clicked, this, &TfLibSet::bbCompClick);
    connect(ui.SpeedButton1, &QToolButton::clicked, this, &TfLibSet::SpeedButton1Click);
    connect(ui.bbSave, &QPushButton::clicked, this, &TfLibSet::bbSaveClick);
    connect(ui.bbSaveAs, &QPushButton::clicked, this, &TfLibSet::bbSaveAsClick);
    connect(ui.bbDT, &QPushButton::clicked, this, &TfLibSet::bbDTClick);
    connect(ui.bbDB, &QPushButton::clicked, this, &TfLibSet::bbDBClick);
    connect(ui.rbDatatypes, &QRadioButton::clicked, this, &TfLibSet::rgCompClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfLibSet::bbOKClick);
}

// Closing frees the set, which deletes its work files.
TfLibSet::~TfLibSet() = default;

void TfLibSet::makeDialogs() {
    odAdd = [this](const QString& folder) {
        return QFileDialog::getOpenFileNames(this, QString(), folder, QStringLiteral("Quorvane Files (*.qvn)"));
    };
    odDT = [this](const QString& folder, const QString& proposed) {
        QFileDialog dialog(this, QString(), folder, QStringLiteral("Datatype Files (*.mdf)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("mdf"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    sd = [this](const QString& folder, const QString& proposed) {
        QFileDialog dialog(this, QString(), folder, QStringLiteral("Msg Library Files (*.mcf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("mcf"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    folderDialog = [this](const QString& folder) { return QFileDialog::getExistingDirectory(this, QString(), folder); };
}

void TfLibSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again after hiding or restoring, but the set is opened once only.
    if (opened_)
        return;
    opened_ = true;
    run([this] { set_->open(); });
}

void TfLibSet::run(const std::function<void()>& step) {
    readControls();
    {
        // The scope ends before `showControls`, so only the step itself runs with this window's
        // prompter.
        QvPrompterScope scope(prompter_.get());
        step();
    }
    showControls();
}

void TfLibSet::readControls() {
    QvLibrarySetControls& c = set_->controls;
    // Overwrite maps to 0, Replace to 2 and anything else (Add New) to 1. `showControls` reverses
    // the same mapping.
    c.rgOps = ui.rbOverwrite->isChecked() ? 0 : ui.rbReplace->isChecked() ? 2 : 1;
    c.rgComp = ui.rbDatatypes->isChecked() ? 1 : 0;
    c.chkRepSeg = ui.chkRepSeg->isChecked();
    c.cbFReg = ui.cbFReg->isChecked();
    c.leHL7Ver = ui.leHL7Ver->text();
}

void TfLibSet::showControls() {
    const QvLibrarySetControls& c = set_->controls;
    ui.lbSrc->clear();
    // The list shows file names only. Its rows match `c.lbSrc` by index, which `bbDelClick` relies
    // on.
    for (const QString& path : c.lbSrc)
        ui.lbSrc->addItem(QFileInfo(path).fileName());
    ui.lbSeg->clear();
    ui.lbSeg->addItems(c.lbSeg);
    ui.rbReplace->setVisible(c.replaceFileOffered);
    (c.rgOps == 0 ? ui.rbOverwrite : c.rgOps == 2 ? ui.rbReplace : ui.rbAddNew)->setChecked(true);
    (c.rgComp == 1 ? ui.rbDatatypes : ui.rbConstituents)->setChecked(true);
    ui.chkRepSeg->setChecked(c.chkRepSeg);
    ui.cbFReg->setChecked(c.cbFReg);
    ui.leHL7Ver->setText(c.leHL7Ver);
    ui.stDTF->setText(c.stDTF);
    ui.stHTML->setText(c.stHTML);
    ui.stFile->setText(c.stFile);
    ui.rgOps->setEnabled(c.rgOpsEnabled);
    ui.bbDel->setEnabled(c.bbDel);
    ui.bbComp->setEnabled(c.bbComp);
    ui.bbSave->setEnabled(c.bbSave);
    ui.bbSaveAs->setEnabled(c.bbSaveAs);
}

void TfLibSet::bbAddClick() {
    // A cancelled dialog runs no step, so the controls are neither read nor repainted.
    const QStringList files = odAdd(set_->projectFolder());
    if (!files.isEmpty())
        run([this, files] { set_->addSpecs(files); });
}

void TfLibSet::bbDelClick() {
    // The row is -1 unless the current item is also selected; `deleteSpec` receives that value as
    // it is.
    const int row = ui.lbSrc->currentItem() && ui.lbSrc->currentItem()->isSelected() ? ui.lbSrc->currentRow() : -1;
    run([this, row] { set_->deleteSpec(row); });
}

void TfLibSet::bbCompClick() {
    run([this] { set_->compile(); });
}

void TfLibSet::SpeedButton1Click() {
    run([this] { set_->compileDatatypesOnly(); });
}

void TfLibSet::bbSaveClick() {
    // A library not yet tied to a file is saved through Save As.
    if (!set_->editing()) {
        bbSaveAsClick();
        return;
    }
    run([this] { set_->save(); });
}

void TfLibSet::bbSaveAsClick() {
    run([this] {
        // The dialog opens inside the step, so the set can refuse before the user is asked. It
        // proposes the current library's file name.
        if (!set_->maySaveAs())
            return;
        const QString path = sd(set_->libraryFolder(), QFileInfo(set_->LibraryPath).fileName());
        if (!path.isEmpty())
            set_->saveAs(path);
    });
}

void TfLibSet::bbDTClick() {
    // Unlike Add and Doc Path, a cancelled dialog still runs the step, with an empty path.
    const QString path = odDT(set_->libraryFolder(), set_->LibraryLink.FilePath());
    run([this, path] { set_->attachDatatypes(path); });
}

void TfLibSet::bbDBClick() {
    const QString folder = folderDialog(set_->DocFolder);
    if (!folder.isEmpty())
        run([this, folder] { set_->setDocFolder(folder); });
}

void TfLibSet::rgCompClick() {
    // Only the Datatypes button is connected. Choosing Constituents takes effect when the next
    // step reads the controls.
    run([this] { set_->setDefaultsFrom(1); });
}

void TfLibSet::bbOKClick() {
    bool close = false;
    // The decision is made inside `run`, so the controls are read first. Accepting waits until the
    // repaint is done.
    run([this, &close] { close = set_->mayClose(); });
    if (close)
        accept();
}
