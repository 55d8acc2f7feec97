/*
 * Runs a dialog that attaches a DTD or schema, or an XSL stylesheet, to the report selected on the
 * reports page, with kind_ choosing which of the two it handles. The constructor shows the report
 * in a disabled box and fills the file field with the report's current reference of that kind.
 * done insists on a report and a path, and the caller then calls apply, which writes either the
 * path or the report's do-not-apply flag.
 */
#include "publishing/reports/ui/TfDTDApply.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvFormFont.h"

#include <QFileDialog>

TfDTDApply::TfDTDApply(const QString& kind, TRptFileParamsPtr report, const TQVNSettings& settings, QWidget* parent)
    : QDialog(parent), kind_(kind), report_(std::move(report)), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    setWindowTitle(QStringLiteral("QVN Apply ") + kind_);
    ui.lbRpt->setText(QStringLiteral("Select a report to apply ") + kind_ + QStringLiteral(" to:"));
    ui.lbFile->setText(QStringLiteral("Select ") + kind_ + QStringLiteral(" file to apply"));
    // The report it applies to is the one selected on the reports page: shown, not chosen here.
    if (report_)
        ui.cbRpt->addItem(report_->ReportName);
    ui.cbRpt->setEnabled(false);
    ui.cbRpt->show();
    ui.ckValidate->hide();
    // The reference of the dialog's own kind is the one that can be removed.
    const QString current = !report_ ? QString() : kind_ == u"XSL" ? report_->XSL : report_->DTD;
    ui.leFile->setText(current);
    // The remove option shows only when a reference exists; removeReference also checks that it is
    // visible, so a hidden, checked box is ignored.
    ui.ckRemove->setVisible(!current.isEmpty());
    connect(ui.sbFile, &QToolButton::clicked, this, &TfDTDApply::browse);
    connect(ui.bbOK, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbOK, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfDTDApply::browse() {
    if (!report_) {
        QvPrompter::current().showMessage(QStringLiteral("Select a report to apply DTD to first"));
        return;
    }
    const bool xsl = kind_ == u"XSL";
    // For XSL the dialog starts at the current stylesheet path; for DTD it starts in the library
    // folder.
    const QString start = xsl ? report_->XSL : settings_.LibDir;
    const QString filter = xsl ? QStringLiteral("XSLT StyleSheet (*.xsl);;XSLT Transform (*.xslt)")
                               : QStringLiteral("XML DTD (*.dtd) , XML Schema (*.xsd) (*.dtd *.xsd);;"
                                                "XSLT StyleSheet (*.xsl) , XSLT Transform (*.xslt) (*.xsl *.xslt)");
    const QString suffix = xsl ? QStringLiteral("xsl") : QString();
    QString path;
    if (AskFile) {
        path = AskFile(start, filter, suffix);
    } else {
        QFileDialog dialog(this, QString(), start, filter);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (!path.isEmpty())
        ui.leFile->setText(path);
}

void TfDTDApply::done(int result) {
    // The field already holds the current reference, so OK without browsing passes this check
    // whenever a reference exists.
    if (result == QDialog::Accepted && (!report_ || ui.leFile->text().isEmpty())) {
        QvPrompter& prompter = QvPrompter::current();
        prompter.beep();
        prompter.showMessage(QStringLiteral("Select \".dtd\" file and a report to apply it to"));
        return;
    }
    QDialog::done(result);
}

void TfDTDApply::apply() const {
    if (!report_)
        return;
    const bool xsl = kind_ == u"XSL";
    // Removing sets the one-shot flag of the dialog's kind and leaves the stored path as it was;
    // otherwise the field's path replaces the stored one.
    if (removeReference())
        (xsl ? report_->DoNotApplyXSL : report_->DoNotApplyDTD) = true;
    else
        (xsl ? report_->XSL : report_->DTD) = ui.leFile->text();
}
