/*
 * Runs a dialog that edits a private copy of the custom reports, each derived from a standard
 * report chosen in cbStdRpt. custom_ and the list widget lbCR are kept row for row, so every add,
 * delete and move changes both at the same index. changed_ marks unsaved edits in the fields;
 * selectionChanged and done ask before dropping them. restoring_ is raised around programmatic row
 * changes so that selectionChanged neither prompts nor reloads the fields. Deleted names collect
 * in DeletedReports for the caller.
 */
#include "publishing/reports/ui/TfCustRpt.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QKeyEvent>

namespace {

// The output types in the order of the radio buttons, keys of the report file-type list.
const QStringList& outputKeys() {
    // The position of each key is the id of its radio button in oft_.
    static const QStringList keys{QStringLiteral("XML"), QStringLiteral("HTML"), QStringLiteral("DTD"),
                                  QStringLiteral("TXT"), QStringLiteral("RTF")};
    return keys;
}

}  // namespace

TfCustRpt::TfCustRpt(const QvReportList& standard, const QvReportList& custom, int selected,
                     const TQVNSettings& settings, QWidget* parent)
    : QDialog(parent), standard_(standard), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // Own copies: Cancel leaves the caller's descriptors as they were.
    for (const QvReportEntry& entry : custom)
        custom_.append({entry.name, std::make_shared<TRptFileParams>(*entry.params)});
    oft_ = new QButtonGroup(this);
    const QList<QRadioButton*> buttons{ui.rbOFTXML, ui.rbOFTHTML, ui.rbOFTDTD, ui.rbOFTTXT, ui.rbOFTRTF};
    for (int i = 0; i < buttons.size(); ++i)
        oft_->addButton(buttons[i], i);
    for (const QvReportEntry& entry : std::as_const(standard_))
        ui.cbStdRpt->addItem(entry.name);
    for (const QvReportEntry& entry : std::as_const(custom_))
        ui.lbCR->addItem(entry.name);
    enableFields(false);
    showReport(nullptr);
    if (selected >= 0 && selected < custom_.size()) {
        ui.lbCR->setCurrentRow(selected);
        row_ = selected;
        showReport(custom_[selected].params);
    }
    if (custom_.size() <= 1) {
        ui.sbDown->setEnabled(false);
        ui.sbUp->setEnabled(true);
    }
    ui.lbCR->installEventFilter(this);
    connect(ui.lbCR, &QListWidget::currentRowChanged, this, &TfCustRpt::selectionChanged);
    connect(ui.cbStdRpt, &QComboBox::activated, this, &TfCustRpt::baseChanged);
    connect(ui.leXSL, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(ui.leRName, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    connect(oft_, &QButtonGroup::idClicked, this, &TfCustRpt::outputTypeClicked);
    connect(ui.sbXSL, &QToolButton::clicked, this, &TfCustRpt::browse);
    connect(ui.sbAdd, &QPushButton::clicked, this, &TfCustRpt::sbAddClick);
    connect(ui.sbDelete, &QPushButton::clicked, this, &TfCustRpt::sbDeleteClick);
    connect(ui.sbUp, &QToolButton::clicked, this, &TfCustRpt::sbUpClick);
    connect(ui.sbDown, &QToolButton::clicked, this, &TfCustRpt::sbDownClick);
    connect(ui.bbOK, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbOK, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TRptFileParamsPtr TfCustRpt::base() const {
    const int i = ui.cbStdRpt->currentIndex();
    // An index of -1 (nothing chosen) or one beyond the list yields null.
    return i >= 0 && i < standard_.size() ? standard_[i].params : nullptr;
}

TRptFileParamsPtr TfCustRpt::selected() const {
    const int i = ui.lbCR->currentRow();
    return i >= 0 && i < custom_.size() ? custom_[i].params : nullptr;
}

// checkedId answers -1 when no button is checked.
int TfCustRpt::outputType() const { return oft_->checkedId(); }

void TfCustRpt::setOutputType(int index) {
    if (QAbstractButton* button = oft_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No type chosen: every button off.
    oft_->setExclusive(false);
    for (QAbstractButton* b : oft_->buttons())
        b->setChecked(false);
    oft_->setExclusive(true);
}

void TfCustRpt::enableFields(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui.leXSL, ui.sbXSL, ui.leRName, ui.rgOFT})
        w->setEnabled(on);
}

void TfCustRpt::showReport(const TRptFileParamsPtr& report) {
    enableFields(report != nullptr);
    if (report) {
        // MatchFixedString compares case-insensitively; when the base is not found the index is -1
        // and the box shows no base.
        ui.cbStdRpt->setCurrentIndex(ui.cbStdRpt->findText(report->BaseReport, Qt::MatchFixedString));
        ui.leXSL->setText(report->XSL);
        ui.leRName->setText(report->ReportName);
        setOutputType(report->fltIndx);
    } else {
        ui.cbStdRpt->setCurrentIndex(-1);
        ui.leXSL->clear();
        ui.leRName->clear();
        setOutputType(-1);
    }
    if (custom_.size() <= 1) {
        ui.sbUp->setEnabled(report != nullptr);
        ui.sbDown->setEnabled(report != nullptr);
    }
}

bool TfCustRpt::abandonEdits() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    return prompter.messageDialog(QStringLiteral("Abandon additions/edits?"), QvPrompter::Kind::Confirmation,
                                  QvPrompter::Buttons::YesNo) == QvPrompter::Answer::Yes;
}

void TfCustRpt::selectionChanged(int row) {
    if (restoring_)
        return;
    // Moving to another row with unsaved edits asks first; on No the old row is put back under
    // restoring_, so this handler does not run again for it.
    if (changed_ && row != row_ && !abandonEdits()) {
        restoring_ = true;
        ui.lbCR->setCurrentRow(row_);
        restoring_ = false;
        return;
    }
    changed_ = false;
    row_ = row;
    showReport(selected());
}

void TfCustRpt::baseChanged() {
    changed_ = true;
    const TRptFileParamsPtr b = base();
    enableFields(b != nullptr);
    // A new report, with no row selected, takes the base's output type; an existing report keeps
    // its own.
    if (b && !selected())
        setOutputType(b->fltIndx);
}

void TfCustRpt::outputTypeClicked() {
    changed_ = true;
    const TRptFileParamsPtr b = base();
    // A type other than the base's needs a stylesheet to convert the output; without an XSL path
    // the choice reverts to the base's type.
    if (b && outputType() >= 0 && outputType() != b->fltIndx && ui.leXSL->text().isEmpty()) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Must name a Style Sheet to transform from Base Report file type"));
        setOutputType(b->fltIndx);
    }
}

void TfCustRpt::browse() {
    const QString filter = QStringLiteral("XSLT files  (*.xsl, *.xslt) (*.xsl *.xslt);;All files (*.*) (*)");
    const QString path =
        AskFile ? AskFile(settings_.LibDir, filter) : QFileDialog::getOpenFileName(this, QString(), settings_.LibDir, filter);
    if (!path.isEmpty()) {
        ui.leXSL->setText(path);
        changed_ = true;
    }
}

void TfCustRpt::sbAddClick() {
    QvPrompter& prompter = QvPrompter::current();
    const QString name = ui.leRName->text().trimmed();
    if (name.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Custom report name required"));
        return;
    }
    TRptFileParamsPtr report = selected();
    // A name that cannot be a stream, or that another report has, would vanish or hide one later.
    const QString problem = QvReports::customNameProblem(name, standard_ + custom_, report);
    if (!problem.isEmpty()) {
        prompter.beep();
        prompter.showMessage(problem);
        return;
    }
    // With no row selected a new report is appended to both lists; otherwise the selected row is
    // renamed in both.
    if (!report) {
        report = std::make_shared<TRptFileParams>();
        report->PreferredDir = 0;
        custom_.append({name, report});
        ui.lbCR->addItem(name);
    } else {
        const int row = ui.lbCR->currentRow();
        custom_[row].name = name;
        ui.lbCR->item(row)->setText(name);
    }
    const TRptFileParamsPtr b = base();
    report->BaseReport = ui.cbStdRpt->currentText();
    report->XSL = ui.leXSL->text();
    report->ReportName = name;
    if (b) {
        // The base supplies the ID, the plain-text flag and a default extension, which a chosen
        // output type then overrides.
        report->RptID = b->RptID;
        report->PlainText = b->PlainText;
        report->ext = b->ext;
    }
    if (outputType() >= 0) {
        const QString key = outputKeys().at(outputType());
        // Example: with the fourth button checked, id 3 gives key "TXT" and the extension ".txt".
        report->ext = u'.' + key.toLower();
        report->fltIndx = TypeFilterIndex(key);
    }
    // After a save nothing is selected and the fields are cleared, ready for the next report.
    restoring_ = true;
    ui.lbCR->setCurrentRow(-1);
    restoring_ = false;
    row_ = -1;
    showReport(nullptr);
    changed_ = false;
}

void TfCustRpt::sbDeleteClick() {
    const int row = ui.lbCR->currentRow();
    if (row < 0 || row >= custom_.size())
        return;
    // Recorded by name so the caller can drop the report from its report box after OK.
    DeletedReports.append(custom_[row].name);
    custom_.removeAt(row);
    restoring_ = true;
    // The item is removed under restoring_, so the row change it causes does not prompt or reload
    // the fields.
    delete ui.lbCR->takeItem(row);
    ui.lbCR->setCurrentRow(-1);
    restoring_ = false;
    row_ = -1;
    changed_ = false;
    showReport(nullptr);
}

void TfCustRpt::move(int step) {
    const int row = ui.lbCR->currentRow();
    const int to = row + step;
    // Example: row 0 with step -1 gives -1 and does nothing, as does the last row with step 1.
    if (row < 0 || to < 0 || to >= custom_.size())
        return;
    custom_.swapItemsAt(row, to);
    restoring_ = true;
    // The widget item moves alongside the swap in custom_, keeping row i of both at the same
    // report.
    ui.lbCR->insertItem(to, ui.lbCR->takeItem(row));
    ui.lbCR->setCurrentRow(to);
    restoring_ = false;
    row_ = to;
}

void TfCustRpt::sbUpClick() { move(-1); }
void TfCustRpt::sbDownClick() { move(1); }

bool TfCustRpt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.lbCR && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        sbDeleteClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfCustRpt::done(int result) {
    // Only OK checks for unsaved edits; Cancel closes without asking.
    if (result == QDialog::Accepted && changed_ && !abandonEdits())
        return;
    QDialog::done(result);
}
