/*
 * The repository dialog loads the registry from the settings into a private copy on its first
 * show, drops entries whose files are gone, and mirrors that copy in a two-column grid of
 * identifier and file. Adding reads each chosen file's header for its identifier, and deleting
 * removes the selected row. OK or "Save and Close" writes the copy back to the settings, and
 * closing by any route stores the window size in the ini file.
 */
#include "messaging/service/ui/TfQVNProfReg.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "platform/QvIniFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

const QString kProfRegSection = QStringLiteral("fQVNProfReg");
const QString kAddCaption = QStringLiteral("Add Profile ...");
const QString kProfileFilter = QStringLiteral("Quorvane Profile (*.qvn)");

}  // namespace

TfQVNProfReg::TfQVNProfReg(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    // The default opens the real multi-file picker parented to this dialog; FilesDialog can be
    // replaced after construction, and sbAddClick calls whatever is set then.
    FilesDialog = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileNames(this, caption, QString(), filter);
    };
    connect(ui.sbAdd, &QToolButton::clicked, this, &TfQVNProfReg::sbAddClick);
    connect(ui.sbDelete, &QToolButton::clicked, this, &TfQVNProfReg::sbDeleteClick);
    connect(ui.cbCB, &QToolButton::clicked, this, &TfQVNProfReg::cbCBClick);
    connect(ui.SpeedButton1, &QToolButton::clicked, this, &TfQVNProfReg::SpeedButton1Click);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfQVNProfReg::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted for accept and reject alike, so the size is saved however the dialog
    // closes.
    connect(this, &QDialog::finished, this, &TfQVNProfReg::saveSize);
}

TfQVNProfReg::~TfQVNProfReg() = default;

void TfQVNProfReg::FormCreate() {
    registry_ = QvProfileRegistry::fromSettings(*Settings);
    registry_.pruneMissing();
    fillGrid();
    if (!CurrentId.isEmpty()) {
        ui.leUUID->setText(CurrentId);
        ui.leProfile->setText(QFileInfo(CurrentPath).fileName());
    }
    if (Ini)
        resize(Ini->readInteger(kProfRegSection, QStringLiteral("Width"), width()),
               Ini->readInteger(kProfRegSection, QStringLiteral("Height"), height()));
    created_ = true;
}

void TfQVNProfReg::showEvent(QShowEvent* event) {
    // FormCreate runs once, on the first show, so CurrentId, Settings and Ini must be set before
    // show() is called.
    if (!created_)
        FormCreate();
    QDialog::showEvent(event);
    FormShow();
}

void TfQVNProfReg::FormShow() {
    selectId(ui.leUUID->text());
    ui.VLProfReg->setFocus();
}

void TfQVNProfReg::fillGrid() {
    ui.VLProfReg->setRowCount(registry_.size());
    for (int row = 0; row < registry_.size(); ++row) {
        const QString& entry = registry_.entries().at(row);
        // Each entry has the form "id=path", e.g. "A1=c:/p.qvn" gives "A1" and "c:/p.qvn"; an
        // entry without '=' shows its whole text as the identifier, because left(-1) returns the
        // whole string, and leaves the file cell empty.
        const qsizetype equals = entry.indexOf(u'=');
        ui.VLProfReg->setItem(row, 0, new QTableWidgetItem(entry.left(equals)));
        ui.VLProfReg->setItem(row, 1, new QTableWidgetItem(equals < 0 ? QString() : entry.mid(equals + 1)));
    }
}

void TfQVNProfReg::selectId(const QString& id) {
    const int row = registry_.indexOf(id);
    if (row >= 0)
        ui.VLProfReg->selectRow(row);
}

int TfQVNProfReg::selectedRow() const {
    const QModelIndexList rows = ui.VLProfReg->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfQVNProfReg::sbAddClick() {
    const QStringList files = FilesDialog ? FilesDialog(kAddCaption, kProfileFilter) : QStringList();
    if (files.isEmpty())
        return;
    // One wait cursor covers every chosen file; files that fail to read are skipped and the loop
    // goes on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& path : files)
        AddProfileFile(path);
    QGuiApplication::restoreOverrideCursor();
}

bool TfQVNProfReg::AddProfileFile(const QString& path) {
    const std::unique_ptr<TMsgStats> header = ReadProfileStats(path, nullptr);
    if (!header)
        return false;
    const int before = registry_.size();
    registry_.add(header->QVNProfileID, path);
    // The grid is rebuilt only when the registry grew; an identifier already listed leaves the
    // size unchanged, so its existing row is just selected.
    if (registry_.size() != before)
        fillGrid();
    selectId(header->QVNProfileID);
    ui.VLProfReg->setFocus();
    return true;
}

void TfQVNProfReg::sbDeleteClick() {
    const int row = selectedRow();
    // With no selected row there is nothing to remove.
    if (row < 0 || registry_.size() == 0)
        return;
    registry_.removeAt(row);
    fillGrid();
}

// All entries go to the clipboard, one "id=path" line each.
void TfQVNProfReg::cbCBClick() { QApplication::clipboard()->setText(registry_.entries().join(u'\n')); }

void TfQVNProfReg::bbOKClick() {
    registry_.store(*Settings);
    accept();
}

// Behaves exactly like OK: stores the copy and accepts.
void TfQVNProfReg::SpeedButton1Click() { bbOKClick(); }

void TfQVNProfReg::saveSize() {
    if (!Ini)
        return;
    Ini->writeInteger(kProfRegSection, QStringLiteral("Width"), width());
    Ini->writeInteger(kProfRegSection, QStringLiteral("Height"), height());
}
