#include "publishing/reports/ui/QvReportTab.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "platform/xml/QvXml.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>

QvTextBrowserSink::QvTextBrowserSink(QTextBrowser* browser) : browser_(browser) {}

void QvTextBrowserSink::reset() {
    shown_.clear();
    if (browser_)
        browser_->clear();
}

void QvTextBrowserSink::showFile(const QString& path) {
    shown_ = path;
    if (!browser_)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        browser_->setPlainText(path + QStringLiteral(": ") + file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Pictures of a page are found beside the file.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + u'/'));
    if (text.contains(QStringLiteral("<html"), Qt::CaseInsensitive))
        browser_->setHtml(text);
    else
        browser_->setPlainText(text);
}

QvReportTab::QvReportTab(QComboBox* cbRpt, QTextEdit* editor, QTextBrowser* wb, TQVNSettings& settings,
                         const QString& settingsFile, QObject* parent)
    : QObject(parent), cbRpt_(cbRpt), editor_(editor), wb_(wb), settings_(settings), settingsFile_(settingsFile),
      sink_(wb) {
    editor_->setLineWrapMode(QTextEdit::NoWrap);
    connect(cbRpt_, &QComboBox::activated, this, [this] { cbRptChange(); });
}

void QvReportTab::LoadCatalogue() {
    LoadReportCatalogue(reports_, settings_, settingsFile_);
    cbRpt_->clear();
    for (const QvReportEntry& entry : std::as_const(reports_))
        cbRpt_->addItem(entry.name);
    cbRpt_->setCurrentIndex(-1);
}

void QvReportTab::tsRepEnter() { runner_.resetActiveStylesheets(settings_); }

TRptFileParamsPtr QvReportTab::SelectedReport() const {
    const int i = cbRpt_->currentIndex();
    return i >= 0 && i < reports_.size() ? reports_[i].params : nullptr;
}

bool QvReportTab::browserInFront() const { return wb_ && !wb_->isHidden(); }

void QvReportTab::tbbredClick() {
    if (browserInFront()) {
        wb_->hide();
        editor_->show();
        editor_->setFocus();
    } else {
        editor_->hide();
        wb_->show();
    }
}

void QvReportTab::cbRptChange() {
    sink_.reset();
    const TRptFileParamsPtr report = SelectedReport();
    if (!report)
        return;
    editor_->clear();
    QvTree* tree = ShownTree ? ShownTree() : nullptr;
    if (!tree || tree->isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Specification must be selected for reporting"));
        return;
    }
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    editor_->setAcceptRichText(report->PlainText == u"N");
    QStringList lines, output;
    runner_.RunReport(*tree, lines, &output, *report, &sink_, Sources ? Sources() : QvReportSources());
    if (report->ResultKind == u"xml") {
        QvXml::Document document;
        editor_->setPlainText(document.loadXml(output.join(QStringLiteral("\r\n"))) ? document.toString()
                                                                                      : output.join(u'\n'));
    } else {
        editor_->setPlainText(lines.join(u'\n'));
    }
    prompter.setBusy(false);
    if (browserInFront())
        wb_->setFocus();
    else
        editor_->setFocus();
}
