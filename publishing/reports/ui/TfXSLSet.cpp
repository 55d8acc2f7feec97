/*
 * Dialog for the three report stylesheets. Each field starts from the runner's active stylesheet,
 * or from the settings' default when that is empty. A browse button fills a field from a file
 * chosen under the library folder. apply copies the fields back into the runner, and the ticked
 * ones into the settings.
 */
#include "publishing/reports/ui/TfXSLSet.h"

#include "model/program/TQVNSettings.h"
#include "platform/widgets/QvFormFont.h"
#include "publishing/reports/QvReportRunner.h"

#include <QFileDialog>

TfXSLSet::TfXSLSet(const QvReportRunner& runner, TQVNSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    ui.setupUi(this);
    QvFormFont::apply(this);
    // An empty active path falls back to the default, so a runner that has not chosen a stylesheet
    // yet shows the stored one.
    const auto start = [](const QString& active, const QString& fallback) { return active.isEmpty() ? fallback : active; };
    ui.leSpec->setText(start(runner.ActiveSpecStylesheet, settings_.XSLSpec));
    ui.leMsg->setText(start(runner.ActiveMessageStylesheet, settings_.XSLMsgEx));
    ui.leComp->setText(start(runner.ActiveComparisonStylesheet, settings_.XSLComp));
    connect(ui.sbSpec, &QToolButton::clicked, this, [this] { browse(ui.leSpec, QStringLiteral("XSL Spec")); });
    connect(ui.sbMsg, &QToolButton::clicked, this, [this] { browse(ui.leMsg, QStringLiteral("XSL Msg")); });
    connect(ui.sbComp, &QToolButton::clicked, this, [this] { browse(ui.leComp, QStringLiteral("XSL Comp")); });
    connect(ui.bbOK, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui.bbOK, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfXSLSet::browse(QLineEdit* field, const QString& subFolder) {
    // The start folder is LibDir plus the sub-folder, with one slash added when LibDir lacks it.
    // With an empty LibDir it is the sub-folder alone, such as "XSL Spec".
    QString folder = settings_.LibDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    folder += subFolder;
    const QString filter = QStringLiteral("XML StyleSheet (*.XSL *.xsl)");
    const QString path = AskFile ? AskFile(folder, filter) : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    // A cancelled choice leaves the field's text as it was.
    if (!path.isEmpty())
        field->setText(path);
}

void TfXSLSet::apply(QvReportRunner& runner) const {
    runner.ActiveSpecStylesheet = ui.leSpec->text();
    runner.ActiveMessageStylesheet = ui.leMsg->text();
    runner.ActiveComparisonStylesheet = ui.leComp->text();
    if (ui.ckSpec->isChecked())
        settings_.XSLSpec = runner.ActiveSpecStylesheet;
    if (ui.ckMsg->isChecked())
        settings_.XSLMsgEx = runner.ActiveMessageStylesheet;
    if (ui.ckComp->isChecked())
        settings_.XSLComp = runner.ActiveComparisonStylesheet;
}
