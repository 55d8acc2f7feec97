/*
 * Builds the table editor's XML report in a dialog. Each show refills the type, source and usage
 * lists from the editor's combo boxes and resets the filters. sbRptClick turns the selections into
 * filter lines and report XML, shows it as text and, through a temporary file, in the browser
 * view, and only then enables printing. Changing a filter through the connected controls disables
 * printing again, so a print follows a report made with the current filters. sbPrtClick prints
 * whichever page is current.
 */
#include "libraries/ui/TfTblPrt.h"

#include "engine/generation/XslTransform.h"
#include "libraries/QvTableEditing.h"
#include "libraries/ui/TfTableExt.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvPrompter.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace {

// Day 0 of the table dates: no code was made before it.
const QDate kDayZero(1899, 12, 30);

// Row numbers of the selected items in list order; the report takes them as positions in the
// editor's combo boxes.
QList<int> selectedRows(const QListWidget* list) {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected())
            rows << i;
    }
    return rows;
}

// Clearing first keeps repeated shows from adding the items twice.
void copyItems(QListWidget* list, const QComboBox* from) {
    list->clear();
    for (int i = 0; i < from->count(); ++i)
        list->addItem(from->itemText(i));
}

void selectAll(QListWidget* list, bool selected) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
}

}  // namespace

TfTblPrt::TfTblPrt(TfTableExt& editor, QWidget* parent)
    : QDialog(parent), editor_(editor), stylesheet_(editor.settings().XSLSpec) {
    ui.setupUi(this);
    connect(ui.sbRpt, &QPushButton::clicked, this, &TfTblPrt::sbRptClick);
    connect(ui.sbPrt, &QPushButton::clicked, this, &TfTblPrt::sbPrtClick);
    connect(ui.bbClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui.rbAll, &QRadioButton::toggled, this, &TfTblPrt::resetFilters);
    for (QListWidget* list : {ui.lbttyp, ui.lbSource, ui.lbUsage})
        connect(list, &QListWidget::itemClicked, this, &TfTblPrt::filterChanged);
    connect(ui.leCreat, &QLineEdit::textEdited, this, &TfTblPrt::filterChanged);
    connect(ui.dtAft, &QDateEdit::dateChanged, this, &TfTblPrt::filterChanged);
    connect(ui.dtBef, &QDateEdit::dateChanged, this, &TfTblPrt::filterChanged);
}

void TfTblPrt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refilled on every show, so entries added to the editor since the last show appear; every
    // selection is then reset.
    copyItems(ui.lbttyp, editor_.ui.cbType);
    copyItems(ui.lbSource, editor_.ui.cbSource);
    copyItems(ui.lbUsage, editor_.ui.cbUsage);
    resetFilters();
}

void TfTblPrt::resetFilters() {
    // With rbAll checked the type list is enabled and fully selected; otherwise it is disabled
    // with nothing selected and the report covers the editor's open table.
    const bool all = ui.rbAll->isChecked();
    ui.lbttyp->setEnabled(all);
    selectAll(ui.lbttyp, all);
    selectAll(ui.lbSource, true);
    selectAll(ui.lbUsage, true);
    // From day zero to today, so the default dates exclude no code.
    ui.dtAft->setDate(kDayZero);
    ui.dtBef->setDate(QDate::currentDate());
    ui.sbPrt->setEnabled(false);
}

void TfTblPrt::filterChanged() { ui.sbPrt->setEnabled(false); }

// The printed document's name: the file name for all tables, otherwise "id - name" of the open
// table.
QString TfTblPrt::title() const {
    if (ui.rbAll->isChecked())
        return QFileInfo(editor_.filePath()).fileName();
    return editor_.tableId() + QStringLiteral(" - ") + editor_.ui.ebName->text();
}

void TfTblPrt::sbRptClick() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    ui.re->clear();
    ui.wbRpt->clear();
    const QStringList filter = QvTableEditing::ReportFilterLines(
        {selectedRows(ui.lbSource), selectedRows(ui.lbUsage), ui.dtAft->date(), ui.dtBef->date(), ui.leCreat->text()});
    // The index is rebuilt only when empty; assigning through index() stores it in the editor for
    // later runs.
    if (editor_.index().isEmpty())
        editor_.index() = QvTableEditing::RebuildTableIndex(editor_.storage());
    const QvReportRequest request{ui.rbAll->isChecked(), selectedRows(ui.lbttyp), editor_.tableId()};
    const QString xml = QvTableEditing::ReportXml(editor_.storage(), editor_.index(), request, filter);
    ui.re->setPlainText(xml);
    showInBrowser(xml);
    // Printing becomes possible only once a report has been made.
    ui.sbPrt->setEnabled(true);
    prompter.setBusy(false);
}

// The browser view shows the XML, or what the stylesheet makes of it, from a temporary file of the
// projects folder.
void TfTblPrt::showInBrowser(const QString& xml) {
    TQVNSettings& settings = editor_.settings();
    // Each run gets a new unique name, recorded in the settings' temporary-file list.
    reportFile_ = UniqueTempFileName(settings.ProjectDir, QStringLiteral("tmp"));
    settings.RecordTempFile(reportFile_);
    if (!QvTableEditing::WriteReportFile(reportFile_, xml)) {
        QvPrompter::current().showMessage(QStringLiteral("Unable to write ") + reportFile_);
        return;
    }
    // Without a stylesheet the browser shows the written XML as it is.
    if (!stylesheet_.isEmpty()) {
        QString kind;
        QString reason;
        try {
            // A false result becomes an XmlError with the reason, so both failure paths show the
            // same message and leave the browser view empty, as sbRptClick cleared it.
            if (!XslTransformText(xml.split(QStringLiteral("\r\n")), stylesheet_, reportFile_, kind, reason, false))
                throw QvXml::XmlError(reason);
        } catch (const QvXml::XmlError& e) {
            QvPrompter::current().showMessage(QStringLiteral("Unable to translate:\r\r") + e.message());
            return;
        }
    }
    ui.wbRpt->setSource(QUrl::fromLocalFile(reportFile_));
}

void TfTblPrt::sbPrtClick() {
    QvPrompter::current().setBusy(true);
    QPrinter printer;
    printer.setDocName(title());
    // The browser page prints straight to the default printer, which DefaultPrinter may set up;
    // the text page prints only when the PrintDialog hook, or a real print dialog without it, is
    // accepted.
    if (ui.pcRpt->currentWidget() == ui.tsBrowser) {
        if (DefaultPrinter)
            DefaultPrinter(printer);
        ui.wbRpt->print(&printer);
    } else if (PrintDialog ? PrintDialog(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted) {
        ui.re->document()->print(&printer);
    }
    QvPrompter::current().setBusy(false);
}
