/*
 * Keeps the generation script's entries in entries_, each as a name with a full path, and mirrors
 * them in the list widget lbScript, where row i always shows entry i. Every edit (add, delete,
 * move up or down) changes entries_ first and then rebuilds the widget or appends to it. On each
 * show, the stored size is restored only the first time, and then FormShow moves entries whose
 * paths no longer exist out of the list and into cbNA, with a warning. The size is written back
 * whenever the dialog finishes, whether by OK or Cancel.
 */
#include "messaging/sending/ui/TfMGScript.h"

#include "messaging/sending/ui/QvDialogSize.h"
#include "model/store/QvShellOp.h"
#include "platform/QvPrompter.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kMGScriptSection = QStringLiteral("fMGScript");
const QString kAddFilter = QStringLiteral("QVN Profile File (*.qvn);;HL7 Conformance Profile (*.xml);;Any File (*.*)");

}  // namespace

TfMGScript::TfMGScript(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    // The default opens a real multi-file dialog parented to this window; when FilesDialog is
    // empty, sbAddClick adds nothing.
    FilesDialog = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileNames(this, QString(), folder, filter);
    };
    connect(ui.sbAdd, &QToolButton::clicked, this, &TfMGScript::sbAddClick);
    connect(ui.sbDel, &QToolButton::clicked, this, &TfMGScript::sbDelClick);
    connect(ui.sbUp, &QToolButton::clicked, this, &TfMGScript::sbUpClick);
    connect(ui.sbDown, &QToolButton::clicked, this, &TfMGScript::sbDownClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // finished is emitted on accept and reject alike, so the size is saved either way.
    connect(this, &QDialog::finished, this, &TfMGScript::saveSize);
}

TfMGScript::~TfMGScript() = default;

void TfMGScript::SetEntries(const QList<TNameValuePair>& entries) {
    entries_ = entries;
    fillList();
}

// The rebuild drops the widget's selection and current row; callers that need a current row set it
// afterwards.
void TfMGScript::fillList() {
    ui.lbScript->clear();
    for (const TNameValuePair& pair : entries_) {
        auto* item = new QListWidgetItem(pair.Name, ui.lbScript);
        // The hint over an item is its full path.
        item->setToolTip(pair.Value);
    }
}

void TfMGScript::showEvent(QShowEvent* event) {
    // sized_ restricts the restore to the first show, so a resize made while the dialog object
    // lives is not undone on a later show.
    if (!sized_) {
        QvDialogSize::restore(Ini, this, kMGScriptSection);
        sized_ = true;
    }
    QDialog::showEvent(event);
    FormShow();
}

void TfMGScript::saveSize() { QvDialogSize::save(Ini, this, kMGScriptSection); }

void TfMGScript::FormShow() {
    QList<TNameValuePair> kept;
    ui.cbNA->clear();
    for (const TNameValuePair& pair : entries_) {
        if (QFileInfo::exists(pair.Value))
            kept.append(pair);
        else
            ui.cbNA->addItem(pair.Value);
    }
    // When every path exists, entries_ and the list stay as they were, and the label and combo
    // keep the visibility the form gave them.
    if (ui.cbNA->count() == 0)
        return;
    // Example: A exists, B is missing, C exists; kept becomes A, C, and cbNA holds B's path.
    entries_ = kept;
    fillList();
    if (HighlightColour.isValid())
        ui.lblNA->setStyleSheet(QStringLiteral("color: %1").arg(HighlightColour.name()));
    ui.lblNA->setVisible(true);
    ui.cbNA->setVisible(true);
    ui.cbNA->setCurrentIndex(0);
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    prompter.showMessage(QStringLiteral("One or more profiles no longer available at stated script location"));
}

void TfMGScript::sbAddClick() {
    // Each chosen path is appended at the end, shown by its StripPath form and selected; nothing
    // stops the same path from being added twice.
    const QStringList files = FilesDialog ? FilesDialog(ProjectFolder, kAddFilter) : QStringList();
    for (const QString& path : files) {
        entries_.append(TNameValuePair(StripPath(path), path));
        auto* item = new QListWidgetItem(StripPath(path), ui.lbScript);
        item->setToolTip(path);
        item->setSelected(true);
    }
}

void TfMGScript::sbDelClick() {
    QList<int> rows;
    for (QListWidgetItem* item : ui.lbScript->selectedItems())
        rows.append(ui.lbScript->row(item));
    if (rows.isEmpty())
        return;
    // Sorting lets removal run from the highest row down, so each removeAt leaves the lower rows
    // still to remove at their indices.
    std::sort(rows.begin(), rows.end());
    // The entry at the index the selection had: the focused item when it is selected, else the first.
    const int current = ui.lbScript->currentRow();
    // Example: five entries, rows 1 and 3 selected, current row 3; at is 3, three entries remain,
    // and min(3, 2) makes the last entry current.
    const int at = rows.contains(current) ? current : rows.first();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        entries_.removeAt(*it);
    fillList();
    if (ui.lbScript->count() == 0)
        return;
    ui.lbScript->setCurrentRow(std::min(at, ui.lbScript->count() - 1));
}

void TfMGScript::move(int by) {
    const int row = ui.lbScript->currentRow();
    const int to = row + by;
    // currentRow is -1 when nothing is current. Example: three entries, row 2 and by +1 give to 3,
    // which is out of range, so the last entry cannot move down.
    if (row < 0 || to < 0 || to >= int(entries_.size()))
        return;
    // The entry is moved in entries_, the widget is rebuilt, and the current row follows the moved
    // entry.
    entries_.move(row, to);
    fillList();
    ui.lbScript->setCurrentRow(to);
}

void TfMGScript::sbUpClick() { move(-1); }

void TfMGScript::sbDownClick() { move(1); }
