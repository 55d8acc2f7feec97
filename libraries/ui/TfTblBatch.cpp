/*
 * Collects pasted code lines and default attributes for new table codes in a modal dialog. OK
 * hands the edit's lines and the chosen separator to QvTableEditing::ParseBatchLines and, on
 * success, replaces the edit's text with the converted lines before accepting, so lines() then
 * reads the converted form. defaults() builds one element from the source, usage, date, creator
 * name and instruction controls.
 */
#include "libraries/ui/TfTblBatch.h"

#include "libraries/QvTableEditing.h"
#include "model/text/TextRoutines.h"

TfTblBatch::TfTblBatch(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    ui.cbSource->addItems(QvTableEditing::sourceTexts());
    ui.cbUsage->addItems(QvTableEditing::usageTexts());
    ui.cbSource->setCurrentIndex(0);
    ui.cbUsage->setCurrentIndex(0);
    ui.dtCreate->setDate(QDate::currentDate());
    // The other-separator field is editable only while its radio button is checked.
    connect(ui.rbOther, &QRadioButton::toggled, ui.leOther, &QLineEdit::setEnabled);
    connect(ui.bbOK, &QPushButton::clicked, this, &TfTblBatch::bbOKClick);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Empty lines are dropped, so a trailing newline adds no entry.
QStringList TfTblBatch::lines() const { return ui.mUC->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

THL7TableElement TfTblBatch::defaults() const {
    THL7TableElement element;
    element.Creator = ui.cbSource->currentIndex();
    element.Usage = ui.cbUsage->currentIndex();
    // The chosen day is taken at midnight before it becomes a day number.
    element.CreateDate = QvDayNumbers::fromDateTime(QDateTime(ui.dtCreate->date(), QTime(0, 0)));
    element.CreatorName = ui.ebCName->text();
    const QString instruction = ui.memInst->toPlainText();
    // An empty instruction gives an empty list; splitting it would give one empty line.
    element.Instruction = instruction.isEmpty() ? QStringList() : instruction.split(u'\n');
    return element;
}

// A refused input stays as it was, with the dialog open.
void TfTblBatch::bbOKClick() {
    // Tab is checked first, then Other; with neither checked the separator is Comma.
    const QvBatchSeparator separator = ui.rbTab->isChecked()     ? QvBatchSeparator::Tab
                                       : ui.rbOther->isChecked() ? QvBatchSeparator::Other
                                                                 : QvBatchSeparator::Comma;
    const std::optional<QStringList> out = QvTableEditing::ParseBatchLines(
        {ui.mUC->toPlainText().split(u'\n'), separator, ui.leOther->text(), ui.ckTEOrd->isChecked()});
    // A parse that yields nothing leaves the text and the open dialog as they were.
    if (!out)
        return;
    ui.mUC->setPlainText(out->join(u'\n'));
    accept();
}
