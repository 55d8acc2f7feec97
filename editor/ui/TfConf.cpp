/*
 * Edits a profile header's conformance data: acknowledgement types and mode, query status and
 * mode, five use-case texts shown as 20-row grids, the HL7 OID and a list of associated profiles.
 * FormActivate copies the header into the controls on every show, and bbOKClick writes all of them
 * back before accepting, so cancelling leaves the header untouched. The association table keeps a
 * fixed row 0 whose ellipsis button adds entries through TfAssocProf. restoring_ hides the code's
 * own table changes from vleamStringsChange, and ExecDialog and OpenFile wrap the modal dialogs so
 * they can be replaced.
 */
#include "editor/ui/TfConf.h"

#include "editor/QvUseCaseText.h"
#include "editor/ui/TfAssocProf.h"
#include "model/element/ConformanceIds.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvFormFont.h"
#include "platform/widgets/TfUseCase.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QToolButton>

namespace {

// Only the first 20 rows of each use-case text are shown, and bbOKClick writes back exactly 20.
constexpr int kUseCaseRows = 20;
// The combo index is stored directly as TMsgAckType, so the order of these entries must match that
// enum.
const QStringList kAcks = {QStringLiteral("AL"), QStringLiteral("NE"), QStringLiteral("SU"), QStringLiteral("ER")};

// Gives empty text for a cell that has no item.
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

TfConf::TfConf(TMsgStats& header, TQVNSettings* settings, QWidget* parent)
    : QDialog(parent), header_(header), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    ExecDialog = [](QDialog* dialog) { return dialog->exec(); };
    OpenFile = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    ui.cbApp->addItems(kAcks);
    ui.cbAcc->addItems(kAcks);
    ui.sgAct->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    for (QTableWidget* grid : {ui.sgPreCond, ui.sgPostCond, ui.sgFlow, ui.sgEvent})
        grid->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Description")});
    // Cells are never edited in place; a double click opens the text editor instead.
    for (QTableWidget* grid : useCaseGrids()) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this, grid](int row, int column) { sgActDblClick(grid, row, column); });
    }
    ui.vleam->setHorizontalHeaderLabels({QStringLiteral("OID"), QStringLiteral("File")});
    // The dialog filters the table's keys itself; see eventFilter.
    ui.vleam->installEventFilter(this);
    connect(ui.vleam, &QTableWidget::cellChanged, this, [this](int row, int) { vleamStringsChange(row); });
    connect(ui.cbApp, &QComboBox::currentIndexChanged, this, &TfConf::cbAccChange);
    connect(ui.cbAcc, &QComboBox::currentIndexChanged, this, &TfConf::cbAccChange);
    connect(ui.rgAckMode0, &QRadioButton::toggled, this, &TfConf::cbAccChange);
    connect(ui.sbAssQ, &QPushButton::clicked, this, &TfConf::sbAssQClick);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfConf::bbOKClick);
    // lblQMsg also saves and closes, just like OK.
    connect(ui.lblQMsg, &QPushButton::clicked, this, &TfConf::bbOKClick);
    connect(ui.bbCan, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QTableWidget*> TfConf::useCaseGrids() const {
    return {ui.sgAct, ui.sgPreCond, ui.sgPostCond, ui.sgFlow, ui.sgEvent};
}

// Refilled on every show, so edits from an earlier cancelled showing are dropped.
void TfConf::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TfConf::FormActivate() {
    // The query group is enabled only when the header has a query status; sbQ is checked for mQ,
    // and sbR for anything else.
    const bool query = header_.QueryStatus != mQNon;
    ui.gbQry->setEnabled(query);
    (header_.QueryStatus == mQ ? ui.sbQ : ui.sbR)->setChecked(true);
    (header_.QueryMode == mqmBatch ? ui.sbBatch : header_.QueryMode == mqmBoth ? ui.sbBoth : ui.sbRT)->setChecked(true);
    ui.cbApp->setCurrentIndex(header_.ApplicationAck);
    ui.cbAcc->setCurrentIndex(header_.AcceptAck);
    (header_.AckMode == mAckImmediate ? ui.rgAckMode1 : ui.rgAckMode0)->setChecked(true);
    // The order matches useCaseGrids and the pointer array in bbOKClick; all three must agree.
    const QString texts[] = {header_.Actors, header_.PreConditions, header_.PostConditions, header_.Flows,
                             header_.DerivativeEvents};
    const QList<QTableWidget*> grids = useCaseGrids();
    for (int g = 0; g < grids.size(); ++g) {
        QTableWidget* grid = grids[g];
        grid->clearContents();
        // Numbered grids get 1 to 20 in the key column first, and a parsed row then overwrites
        // both of its cells; the actor grid keeps empty keys.
        if (grid != ui.sgAct)
            for (int row = 0; row < kUseCaseRows; ++row)
                setCell(grid, row, 0, QString::number(row + 1));
        const std::vector<QvUseCaseRow> rows = QvUseCaseText::rows(texts[g]);
        for (int row = 0; row < int(rows.size()) && row < kUseCaseRows; ++row) {
            setCell(grid, row, 0, rows[size_t(row)].key);
            setCell(grid, row, 1, rows[size_t(row)].text);
        }
    }
    // The readable identifier goes in the label and its numeric form in the tooltip.
    const QvProfileId staticId = BuildStaticProfileId(
        header_.HL7TableStg, header_.OrgName, header_.Version, QvProfileHeader::roleTypeText(header_.Role),
        header_.SpecVersion, header_.OrderControl, header_.EventType, header_.MsgType);
    ui.stStatic->setText(staticId.text);
    ui.stStatic->setToolTip(staticId.numeric);
    cbAccChange();
    assocFile_ = header_.QueryAssocSpec;
    ui.stAssQ->setText(QFileInfo(assocFile_).fileName());
    ui.ebOID->setText(header_.HL7OID);
    // restoring_ stays true for the rest of the method, so rebuilding the table does not reach
    // vleamStringsChange.
    QScopedValueRollback<bool> restoring(restoring_, true);
    ui.vleam->setRowCount(0);
    ui.vleam->setRowCount(1);
    resetFirstAssociation();
    // An entry containing '=' is split into name and value parts; an entry without it becomes a
    // row with an empty OID.
    for (const QString& entry : QvText::fromCommaText(header_.QueryAssocSpec))
        appendAssociation(entry.contains(u'=') ? GetNamePart(entry) : QString(),
                          entry.contains(u'=') ? GetValuePart(entry) : entry);
    showAssociationHint();
}

// Built from the current controls rather than the header, so the identifier follows the combos and
// the ack mode as they change; mode 1 means immediate.
void TfConf::cbAccChange() {
    const QvProfileId id = BuildDynamicProfileId(header_.HL7TableStg, header_.OrgName, header_.Version,
                                                 ui.rgAckMode1->isChecked() ? 1 : 0, ui.cbAcc->currentIndex(),
                                                 ui.cbApp->currentIndex());
    ui.stSDyn->setText(id.text);
    ui.stSDyn->setToolTip(id.numeric);
}

void TfConf::sgActDblClick(QTableWidget* grid, int row, int column) {
    if (row < 0)
        return;
    // The number column of the numbered grids cannot be edited.
    if (column == 0 && grid != ui.sgAct) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Can edit text only"));
        return;
    }
    // New text lands in the first free row: after the last row whose text is filled.
    if (cellText(grid, row, column).isEmpty()) {
        // For example, double-clicking empty row 7 while rows 0 to 2 hold text edits row 3. The
        // test looks at the text column even when the key column was clicked.
        while (row > 0 && cellText(grid, row - 1, 1).isEmpty())
            --row;
    }
    // Without settings, the editor gets no word wrap and a highlight colour of -1.
    TfUseCase editor(settings_ && settings_->EditorWordWrap, settings_ ? settings_->HiliteColor : -1, this);
    editor.setText(cellText(grid, row, column));
    // Cancelling keeps the cell as it was.
    if (ExecDialog(&editor) != QDialog::Accepted)
        return;
    setCell(grid, row, column, editor.text());
}

void TfConf::sbAssQClick() {
    // The dialog starts at the last chosen file, or else at the project folder.
    const QString folder = assocFile_.isEmpty() ? (settings_ ? settings_->ProjectDir : QString()) : assocFile_;
    const QString file = OpenFile(folder, QStringLiteral("Quorvane Specs (*.qvn)"));
    if (file.isEmpty())
        return;
    assocFile_ = file;
    ui.stAssQ->setText(QFileInfo(file).fileName());
}

// Row 0 is the fixed entry row: two read-only cells, "New" and "(none)", with an ellipsis button
// placed over the file cell.
void TfConf::resetFirstAssociation() {
    QScopedValueRollback<bool> restoring(restoring_, true);
    auto* oid = new QTableWidgetItem(QStringLiteral("New"));
    oid->setFlags(oid->flags() & ~Qt::ItemIsEditable);
    ui.vleam->setItem(0, 0, oid);
    auto* none = new QTableWidgetItem(QStringLiteral("(none)"));
    none->setFlags(none->flags() & ~Qt::ItemIsEditable);
    ui.vleam->setItem(0, 1, none);
    auto* ellipsis = new QToolButton;
    ellipsis->setObjectName(QStringLiteral("vleamEllipsis"));
    ellipsis->setText(QStringLiteral("..."));
    connect(ellipsis, &QToolButton::clicked, this, &TfConf::vleamEditButtonClick);
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(ellipsis);
    ui.vleam->setCellWidget(0, 1, cell);
}

void TfConf::appendAssociation(const QString& oid, const QString& file) {
    // The guard keeps this insertion from reaching vleamStringsChange.
    QScopedValueRollback<bool> restoring(restoring_, true);
    const int row = ui.vleam->rowCount();
    ui.vleam->insertRow(row);
    ui.vleam->setItem(row, 0, new QTableWidgetItem(oid));
    ui.vleam->setItem(row, 1, new QTableWidgetItem(file));
    showAssociationHint();
}

// The sub-dialog uses this dialog's OpenFile, and on OK its OID and file become a new row.
void TfConf::vleamEditButtonClick() {
    TfAssocProf dialog(settings_ ? settings_->ProjectDir : QString(), this);
    dialog.OpenFile = OpenFile;
    dialog.ProfileRegistry = settings_ ? &settings_->ProfileDiretory : nullptr;
    if (ExecDialog(&dialog) == QDialog::Accepted)
        appendAssociation(dialog.ui.leOID->text(), dialog.ui.leFile->text());
}

void TfConf::vleamStringsChange(int row) {
    if (restoring_)
        return;
    // A user edit of row 0 rebuilds that row, so the entry row cannot be changed by hand.
    if (row == 0) {
        resetFirstAssociation();
        return;
    }
    showAssociationHint();
}

void TfConf::showAssociationHint() {
    // Row 0 is not counted; for example, three rows give the count 2.
    const int rows = ui.vleam->rowCount() - 1;
    ui.vleam->setToolTip(rows == 0 ? QStringLiteral("Enter a new association")
                                   : QStringLiteral("Enter new association, or scroll to view existing: ")
                                         + QString::number(rows));
}

bool TfConf::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui.vleam || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = ui.vleam->currentRow();
    // '=' is refused in every row, and any text key is refused on row 0.
    if (key->text() == u"=" || (row == 0 && !key->text().isEmpty())) {
        QvPrompter::current().beep();
        return true;
    }
    // Delete asks before removing a row below row 0, and the key is consumed either way.
    if (key->key() == Qt::Key_Delete && row > 0) {
        if (QvPrompter::current().askYesNo(QStringLiteral("Delete entire entry?"))) {
            ui.vleam->removeRow(row);
            showAssociationHint();
        }
        return true;
    }
    return false;
}

void TfConf::bbOKClick() {
    header_.ApplicationAck = TMsgAckType(ui.cbApp->currentIndex());
    header_.AcceptAck = TMsgAckType(ui.cbAcc->currentIndex());
    QString* texts[] = {&header_.Actors, &header_.PreConditions, &header_.PostConditions, &header_.Flows,
                        &header_.DerivativeEvents};
    const QList<QTableWidget*> grids = useCaseGrids();
    for (int g = 0; g < grids.size(); ++g) {
        std::vector<QvUseCaseRow> rows;
        // All 20 rows are collected, empty ones included.
        for (int row = 0; row < kUseCaseRows; ++row)
            rows.push_back({cellText(grids[g], row, 0), cellText(grids[g], row, 1)});
        *texts[g] = QvUseCaseText::text(rows, grids[g] == ui.sgAct);
    }
    QStringList associations;
    // Row 0 is skipped. A row without an OID is saved as the bare file name and any other as
    // oid=file, the two forms FormActivate reads back.
    for (int row = 1; row < ui.vleam->rowCount(); ++row) {
        const QString oid = cellText(ui.vleam, row, 0);
        const QString file = cellText(ui.vleam, row, 1);
        associations << (oid.isEmpty() ? file : oid + u'=' + file);
    }
    // No associations give an empty string.
    header_.QueryAssocSpec = associations.isEmpty() ? QString() : QvText::commaText(associations);
    header_.AckMode = ui.rgAckMode1->isChecked() ? mAckImmediate : mAckDeferred;
    header_.HL7OID = ui.ebOID->text();
    // A disabled query group saves no query status and mode mqmNA, whatever the radios show.
    if (ui.gbQry->isEnabled()) {
        header_.QueryStatus = ui.sbQ->isChecked() ? mQ : mQResp;
        header_.QueryMode = ui.sbBatch->isChecked() ? mqmBatch : ui.sbBoth->isChecked() ? mqmBoth : mqmRT;
    } else {
        header_.QueryStatus = mQNon;
        header_.QueryMode = mqmNA;
    }
    accept();
}
