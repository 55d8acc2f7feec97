/*
 * Implements the report tab. QvTextBrowserSink shows result files in a QTextBrowser, and
 * QvReportTab keeps the report list and the report box in step. It runs the chosen report through
 * its QvReportRunner into the editor, then writes, saves or prints the result. Each run takes its
 * input from the ShownTree and Sources callbacks. Dialogs, the save path and URL opening go
 * through callbacks that can be replaced, with Qt used when they are unset. The formatting widgets
 * exist only after MakeToolBar; EditorSelectionChange mirrors the editor's format into them under
 * UpdateLock so that the handlers do not write it back.
 */
#include "publishing/reports/ui/QvReportTab.h"

#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "platform/widgets/QvXmlErrorDisplay.h"
#include "platform/xml/QvXml.h"
#include "publishing/export/XmlValidation.h"
#include "publishing/reports/ui/QvRtfWriter.h"
#include "publishing/reports/ui/TfDTDApply.h"
#include "publishing/reports/ui/TfPrtSet.h"
#include "publishing/reports/ui/TfXSLSet.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextList>
#include <QToolBar>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>

// A null browser is allowed, and QPointer also turns null if the browser is deleted; the sink then
// only records the shown path.
QvTextBrowserSink::QvTextBrowserSink(QTextBrowser* browser) : browser_(browser) {}

namespace {

// The report file-type list as a Qt filter: "XML Files(*.xml) (*.xml)" and so on.
QStringList qtFileTypes() {
    // Entries keep their order, so an index into this list matches fltIndx and TypeFilterIndex.
    // For an entry "HTML=Web Page|*.htm;*.html" the description is everything after the first '='
    // up to '|', and the patterns become "*.htm *.html", giving "Web Page (*.htm *.html)".
    QStringList filters;
    for (const QString& type : QvReports::fileTypes()) {
        const QString description = type.section(u'=', 1).section(u'|', 0, 0);
        const QString patterns = type.section(u'|', 1).replace(u';', u' ');
        filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

QString askWithDialog(const QvReportTab::SaveRequest& r) {
    QString selected = r.selectedFilter;
    // The dialog appends defaultSuffix when the typed name has no suffix. The result is empty when
    // the user cancels or selects no file.
    QFileDialog dialog(nullptr, QString(), r.folder + r.fileName, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(r.defaultSuffix);
    dialog.selectNameFilter(selected);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
}

}  // namespace

void QvTextBrowserSink::reset() {
    // The path is forgotten first, so shownFile() is empty even when no browser is attached.
    // afterReset runs last, once the browser is blank.
    shown_.clear();
    if (browser_)
        browser_->clear();
    if (afterReset)
        afterReset();
}

void QvTextBrowserSink::showFile(const QString& path) {
    // The path is recorded before any check, so shownFile() names it even when it could not be
    // read.
    shown_ = path;
    if (!browser_)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file shows its path and the error text in place of the page.
        browser_->setPlainText(path + QStringLiteral(": ") + file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Pictures of a page are found beside the file.
    browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + u'/'));
    // Any text containing "<html", in any case, is rendered as HTML; everything else, XML
    // included, is shown as plain text.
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
    // activated fires only on a user's choice and not on setCurrentIndex, so LoadCatalogue and
    // writeReport can select a report without running it.
    connect(cbRpt_, &QComboBox::activated, this, [this] { cbRptChange(); });
}

void QvReportTab::LoadCatalogue() {
    LoadReportCatalogue(reports_, settings_, settingsFile_);
    cbRpt_->clear();
    for (const QvReportEntry& entry : std::as_const(reports_))
        cbRpt_->addItem(entry.name);
    // No report is selected after a reload, so nothing runs until the user picks one.
    cbRpt_->setCurrentIndex(-1);
}

void QvReportTab::RemoveReports(const QStringList& names) {
    for (const QString& name : names) {
        // The loop runs backwards so that removing an entry does not shift those still to be
        // checked. Every match is removed, duplicates included, and the same index is removed from
        // the box, which holds one item per list entry in the same order.
        for (qsizetype i = reports_.size() - 1; i >= 0; --i) {
            if (reports_[i].name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            reports_.removeAt(i);
            cbRpt_->removeItem(int(i));
        }
    }
}

void QvReportTab::tsRepEnter() {
    // The font box exists only after MakeToolBar.
    if (FontName) {
        // Only names not yet listed: the list is kept from one entry to the next.
        const QSignalBlocker blocker(FontName);
        // The current text is kept because sorting reorders the items, and the blocker keeps these
        // changes from signalling.
        const QString current = FontName->currentText();
        for (const QString& family : QFontDatabase::families())
            if (FontName->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                FontName->addItem(family);
        FontName->model()->sort(0);
        FontName->setCurrentText(current);
    }
    EditorSelectionChange();
    runner_.resetActiveStylesheets(settings_);
}

TRptFileParamsPtr QvReportTab::SelectedReport() const {
    const int i = cbRpt_->currentIndex();
    // An index of -1, meaning nothing is chosen, or one past the list gives null.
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
    // The browser is cleared even when no report is chosen.
    sink_.reset();
    const TRptFileParamsPtr report = SelectedReport();
    if (!report)
        return;
    editor_->clear();
    // The menu item is disabled first, so it stays off if the run stops for lack of a tree.
    if (muAppXSLT)
        muAppXSLT->setEnabled(false);
    QvTree* tree = ShownTree ? ShownTree() : nullptr;
    if (!tree || tree->isEmpty()) {
        QvPrompter::current().showMessage(QStringLiteral("Specification must be selected for reporting"));
        return;
    }
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    // The item is enabled for an extension of ".xml" or "xml" in any case.
    if (muAppXSLT)
        muAppXSLT->setEnabled(report->ext.compare(QStringLiteral(".XML"), Qt::CaseInsensitive) == 0 ||
                              report->ext.compare(QStringLiteral("XML"), Qt::CaseInsensitive) == 0);
    enableFormatting(report->RptID == 1);
    // A long report paints once, at the end.
    const bool frozen = settings_.SupresstxtScroll;
    if (frozen)
        editor_->setUpdatesEnabled(false);
    // Rich text is accepted only when PlainText is exactly "N"; any other value, empty included,
    // keeps the editor plain.
    editor_->setAcceptRichText(report->PlainText == u"N");
    QStringList lines, output;
    // Sources is asked again at every run; when it is unset an empty QvReportSources is passed.
    runner_.RunReport(*tree, lines, &output, *report, &sink_, Sources ? Sources() : QvReportSources());
    // An XML result comes back in output. It is joined with CRLF for the parser and re-indented;
    // when it does not parse, it is joined with bare newlines as produced. Any other kind shows
    // lines.
    if (report->ResultKind == u"xml") {
        QvXml::Document document;
        editor_->setPlainText(document.loadXml(output.join(QStringLiteral("\r\n"))) ? document.toString()
                                                                                      : output.join(u'\n'));
    } else {
        editor_->setPlainText(lines.join(u'\n'));
    }
    // Updates come back on before busy ends, so the editor paints once with the full text.
    if (frozen)
        editor_->setUpdatesEnabled(true);
    prompter.setBusy(false);
    if (browserInFront())
        wb_->setFocus();
    else
        editor_->setFocus();
}

QStringList QvReportTab::reportNames() const {
    QStringList names;
    for (int i = 0; i < cbRpt_->count(); ++i)
        names.append(cbRpt_->itemText(i));
    return names;
}

QString QvReportTab::writeReport(const QString& name, const QString& stem) {
    // MatchFixedString without MatchCaseSensitive compares the name without case.
    const int at = cbRpt_->findText(name, Qt::MatchFixedString);
    QvTree* tree = ShownTree ? ShownTree() : nullptr;
    // An empty path means nothing was written: the name is unknown, or there is no tree or only an
    // empty one.
    if (at < 0 || at >= reports_.size() || !tree || tree->isEmpty())
        return {};
    {
        // Blocked so that selecting the report here does not notify listeners of the box.
        const QSignalBlocker quiet(cbRpt_);
        cbRpt_->setCurrentIndex(at);
    }
    TRptFileParams& report = *reports_[at].params;
    editor_->clear();
    editor_->setAcceptRichText(report.PlainText == u"N");
    // The kind names this run's transform, not an earlier one's.
    report.ResultKind.clear();
    QStringList lines, output;
    runner_.RunReport(*tree, lines, &output, report, &sink_, Sources ? Sources() : QvReportSources());
    QString path;
    QByteArray bytes;
    // With a transform result, the kind becomes the extension: stem "out" and kind "html" give
    // "out.html", holding output joined with CRLF. Otherwise the report's own extension is used
    // lower-cased, ".TXT" giving "out.txt", and the editor's text is written as RTF when PlainText
    // is "N", else with newlines turned into CRLF.
    if (!report.ResultKind.isEmpty()) {
        path = stem + u'.' + report.ResultKind;
        bytes = output.join(QStringLiteral("\r\n")).toUtf8();
    } else {
        editor_->setPlainText(lines.join(u'\n'));
        path = stem + report.ext.toLower();
        bytes = report.PlainText == u"N" ? QvRtfWriter::toRtf(*editor_->document())
                                         : editor_->toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    }
    // A failed write throws QvError; its message is shown and an empty path answers.
    try {
        QvFiles::writeFileAtomically(path, bytes);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
        return {};
    }
    return path;
}

void QvReportTab::SaveButtonClick() {
    const TRptFileParamsPtr report = SelectedReport();
    if (!report)
        return;
    SaveRequest request;
    request.folder = report->PreferredDir == 0   ? settings_.HomeDir
                     : report->PreferredDir == 1 ? settings_.LibDir
                                                 : settings_.ProjectDir;
    const QvReportSources sources = Sources ? Sources() : QvReportSources();
    // Without a header the proposed name is "Untitled". With one, only the file-name part of the
    // proposed name is kept, because the folder comes from the report's PreferredDir.
    request.fileName = sources.header ? QFileInfo(QvReports::proposedSaveName(*sources.header)).fileName()
                                      : QStringLiteral("Untitled");
    const QStringList types = qtFileTypes();
    request.filter = types.join(QStringLiteral(";;"));
    // The shown file is copied only when the browser is in front and holds a file. An HTML result
    // then preselects the HTML type and suffix instead of the report's own.
    const bool copyShown = browserInFront() && !sink_.shownFile().isEmpty();
    const int type = copyShown && report->ResultKind == u"html" ? TypeFilterIndex(QStringLiteral("HTML")) : report->fltIndx;
    // value() gives an empty filter for an index outside the list, such as -1 when TypeFilterIndex
    // finds no HTML entry.
    request.selectedFilter = types.value(type);
    // mid(1) drops the dot: ".XML" gives "xml".
    request.defaultSuffix = copyShown && report->ResultKind == u"html" ? QStringLiteral("html") : report->ext.mid(1).toLower();
    const QString path = AskSavePath ? AskSavePath(request) : askWithDialog(request);
    if (path.isEmpty())
        return;
    QvPrompter& prompter = QvPrompter::current();
    if (QFileInfo::exists(path) &&
        prompter.messageDialog(QStringLiteral("OK to overwrite ") + path, QvPrompter::Kind::Confirmation,
                               QvPrompter::Buttons::YesNoCancel) != QvPrompter::Answer::Yes)
        return;
    QByteArray bytes;
    // The shown file is copied byte for byte, whatever suffix the user chose.
    if (copyShown) {
        QFile shown(sink_.shownFile());
        if (!shown.open(QIODevice::ReadOnly)) {
            prompter.showMessage(QStringLiteral("Cannot read ") + shown.fileName() + QStringLiteral(": ") + shown.errorString());
            return;
        }
        bytes = shown.readAll();
    } else if (QFileInfo(path).suffix().compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0) {
        bytes = QvRtfWriter::toRtf(*editor_->document());
    } else {
        bytes = editor_->toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    }
    try {
        QvFiles::writeFileAtomically(path, bytes);
    } catch (const QvError& e) {
        prompter.showMessage(e.message());
        return;
    }
    // The window's caption keeps naming the profile: a report file is not the open document.
    if (!copyShown)
        editor_->document()->setModified(false);
}

void QvReportTab::PrintButtonClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, editor_);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void QvReportTab::PrintTo(QPrinter& printer) {
    if (browserInFront()) {
        wb_->print(&printer);
    } else {
        // Only the editor's printout gets a document name, and only when ReportTitle is set.
        if (ReportTitle)
            printer.setDocName(ReportTitle());
        editor_->print(&printer);
    }
}

bool QvReportTab::execDialog(QDialog& dialog) {
    return ExecDialog ? ExecDialog(dialog) : dialog.exec() == QDialog::Accepted;
}

void QvReportTab::muClearClick() {
    sink_.reset();
    editor_->clear();
}

void QvReportTab::muXSLTClick() {
    TfXSLSet dialog(runner_, settings_, editor_->window());
    // The dialog's choices reach the runner only when it is accepted; the offer to rerun comes
    // either way when a report is selected.
    if (execDialog(dialog))
        dialog.apply(runner_);
    const TRptFileParamsPtr report = SelectedReport();
    if (!report)
        return;
    const QString question = QStringLiteral("Changes will not take effect until the stylesheets are applied\r and the reports are run.\r\r"
                                            "Would you like to apply the style sheet and re-run \rthe ") +
                             cbRpt_->currentText() + QStringLiteral(" report now?");
    if (QvPrompter::current().messageDialog(question, QvPrompter::Kind::Confirmation, QvPrompter::Buttons::YesNo) ==
        QvPrompter::Answer::Yes) {
        // Clearing the report's own stylesheet makes the rerun use the active one of its kind.
        report->XSL.clear();
        cbRptChange();
    }
}

void QvReportTab::muAppXSLTClick() { applyReference(QStringLiteral("XSL")); }

void QvReportTab::muApplyDTDClick() {
    QvPrompter& prompter = QvPrompter::current();
    prompter.setBusy(true);
    applyReference(QStringLiteral("DTD"));
    prompter.setBusy(false);
}

void QvReportTab::applyReference(const QString& kind) {
    const TRptFileParamsPtr report = SelectedReport();
    // The dialog opens even with no report selected, but nothing is applied unless the dialog is
    // accepted and a report exists.
    TfDTDApply dialog(kind, report, settings_, editor_->window());
    if (!execDialog(dialog) || !report)
        return;
    dialog.apply();
    QvPrompter& prompter = QvPrompter::current();
    prompter.setStatus(QStringLiteral("Applying ") + kind + QStringLiteral(" to report"));
    const QStringList lines = editor_->toPlainText().split(u'\n');
    // For XSL, either the report's reference is dropped or the editor's text is transformed now
    // with report->XSL, and the result goes to the sink.
    if (kind == u"XSL") {
        if (dialog.removeReference())
            report->XSL.clear();
        else
            runner_.transform(lines, report->XSL, nullptr, *report, &sink_, settings_);
    } else {
        // For a DTD, the text is validated unless removal was asked, with each parse error marked
        // in the editor. The report's DTD is cleared in both cases.
        if (!dialog.removeReference())
            ValidateMessageXml(lines, report->DTD, true,
                               [this](const QvXml::ParseError& error) { ShowXmlParseErrorAt(error, editor_); });
        report->DTD.clear();
    }
    prompter.setStatus(QString());
}

void QvReportTab::muXMLValClick() {
    const TRptFileParamsPtr report = SelectedReport();
    QvPrompter& prompter = QvPrompter::current();
    if (!report || report->DTD.isEmpty()) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("Select a DTD for the report first"));
        return;
    }
    prompter.setBusy(true);
    // Validation uses the editor's current text, edits included, not the text of the last run.
    ValidateProfileXml(editor_->toPlainText().split(u'\n'), report->DTD, true);
    prompter.setBusy(false);
}

void QvReportTab::muPrintSetClick() {
    TfPrtSet dialog(settings_, editor_->window());
    if (execDialog(dialog))
        dialog.apply(runner_.ReportVerbosePath);
}

QToolBar* QvReportTab::MakeToolBar(QWidget* parent) {
    // Later calls return the existing bar, so the widgets and connections are made once and parent
    // is used only the first time.
    if (StandardToolBar)
        return StandardToolBar;
    StandardToolBar = new QToolBar(parent);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    QToolBar* bar = StandardToolBar;
    // A button without a hint uses its text as its tooltip.
    const auto button = [bar](const QString& name, const QString& text, const QString& hint) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        action->setToolTip(hint.isEmpty() ? text : hint);
        return action;
    };
    SaveButton = button(QStringLiteral("SaveButton"), QStringLiteral("Save"), QStringLiteral("Save Report to File"));
    PrintButton = button(QStringLiteral("PrintButton"), QStringLiteral("Print"), QStringLiteral("Print Report"));
    cbRpt_->setToolTip(QStringLiteral("Select Report Type"));
    bar->addWidget(cbRpt_);
    bar->addSeparator();
    CutButton = button(QStringLiteral("CutButton"), QStringLiteral("Cut"), {});
    CopyButton = button(QStringLiteral("CopyButton"), QStringLiteral("Copy"), {});
    PasteButton = button(QStringLiteral("PasteButton"), QStringLiteral("Paste"), {});
    UndoButton = button(QStringLiteral("UndoButton"), QStringLiteral("Undo"), {});
    bar->addSeparator();
    FontName = new QComboBox(bar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    bar->addWidget(FontName);
    // The spin box's arrows are the size's up-down control.
    FontSize = new QSpinBox(bar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 400);
    bar->addWidget(FontSize);
    BoldButton = button(QStringLiteral("BoldButton"), QStringLiteral("B"), QStringLiteral("Bold"));
    ItalicButton = button(QStringLiteral("ItalicButton"), QStringLiteral("I"), QStringLiteral("Italic"));
    UnderlineButton = button(QStringLiteral("UnderlineButton"), QStringLiteral("U"), QStringLiteral("Underline"));
    LeftAlign = button(QStringLiteral("LeftAlign"), QStringLiteral("Left"), QStringLiteral("Align Left"));
    CenterAlign = button(QStringLiteral("CenterAlign"), QStringLiteral("Center"), QStringLiteral("Center"));
    RightAlign = button(QStringLiteral("RightAlign"), QStringLiteral("Right"), QStringLiteral("Align Right"));
    BulletsButton = button(QStringLiteral("BulletsButton"), QStringLiteral("Bullets"), {});
    // These actions are checkable so that EditorSelectionChange can show the selection's state on
    // them.
    for (QAction* a : {BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign, BulletsButton})
        a->setCheckable(true);
    bar->addSeparator();
    ClearButton = button(QStringLiteral("ClearButton"), QStringLiteral("Clear"), {});
    tbbred = button(QStringLiteral("tbbred"), QStringLiteral("Browser"), {});
    connect(SaveButton, &QAction::triggered, this, &QvReportTab::SaveButtonClick);
    connect(PrintButton, &QAction::triggered, this, &QvReportTab::PrintButtonClick);
    connect(CutButton, &QAction::triggered, this, &QvReportTab::CutButtonClick);
    connect(CopyButton, &QAction::triggered, this, &QvReportTab::CopyButtonClick);
    connect(PasteButton, &QAction::triggered, this, &QvReportTab::PasteButtonClick);
    connect(UndoButton, &QAction::triggered, this, &QvReportTab::UndoButtonClick);
    connect(FontName, &QComboBox::textActivated, this, &QvReportTab::FontNameChange);
    connect(FontSize, &QSpinBox::valueChanged, this, &QvReportTab::FontSizeChange);
    connect(BoldButton, &QAction::triggered, this, &QvReportTab::BoldButtonClick);
    connect(ItalicButton, &QAction::triggered, this, &QvReportTab::ItalicButtonClick);
    connect(UnderlineButton, &QAction::triggered, this, &QvReportTab::UnderlineButtonClick);
    connect(LeftAlign, &QAction::triggered, this, [this] { AlignClick(0); });
    connect(CenterAlign, &QAction::triggered, this, [this] { AlignClick(2); });
    connect(RightAlign, &QAction::triggered, this, [this] { AlignClick(1); });
    connect(BulletsButton, &QAction::triggered, this, &QvReportTab::BulletsButtonClick);
    connect(ClearButton, &QAction::triggered, this, &QvReportTab::muClearClick);
    connect(tbbred, &QAction::triggered, this, &QvReportTab::tbbredClick);
    // Both signals keep the bar in step with the cursor and its format.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &QvReportTab::EditorSelectionChange);
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, &QvReportTab::EditorSelectionChange);
    // The formatting buttons start disabled until cbRptChange runs a report whose RptID is 1.
    enableFormatting(false);
    return bar;
}

void QvReportTab::enableFormatting(bool on) {
    // Buttons not yet made are skipped.
    for (QAction* a : {BoldButton, ItalicButton, UnderlineButton, LeftAlign, CenterAlign, RightAlign, BulletsButton})
        if (a)
            a->setEnabled(on);
}

void QvReportTab::CutButtonClick() {
    // A QTextBrowser is read-only by default, so cut, paste and undo act only while the editor is
    // in front.
    if (!browserInFront())
        editor_->cut();
}

void QvReportTab::CopyButtonClick() {
    if (browserInFront())
        wb_->copy();
    else
        editor_->copy();
}

void QvReportTab::PasteButtonClick() {
    if (!browserInFront())
        editor_->paste();
}

void QvReportTab::UndoButtonClick() {
    if (!browserInFront())
        editor_->undo();
}

void QvReportTab::muSelectAllClick() {
    if (browserInFront())
        wb_->selectAll();
    else
        editor_->selectAll();
}

void QvReportTab::mergeFormat(const QTextCharFormat& format) {
    // With a selection Qt applies it there, else to what is typed next.
    editor_->mergeCurrentCharFormat(format);
}

void QvReportTab::FontNameChange() {
    // An empty font name is ignored.
    if (UpdateLock || !FontName || FontName->currentText().isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({FontName->currentText()});
    mergeFormat(format);
}

void QvReportTab::FontSizeChange() {
    if (UpdateLock || !FontSize)
        return;
    QTextCharFormat format;
    format.setFontPointSize(FontSize->value());
    mergeFormat(format);
}

void QvReportTab::BoldButtonClick() {
    if (UpdateLock || !BoldButton)
        return;
    QTextCharFormat format;
    // The button's checked state after the click chooses bold or normal.
    format.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

void QvReportTab::ItalicButtonClick() {
    if (UpdateLock || !ItalicButton)
        return;
    QTextCharFormat format;
    format.setFontItalic(ItalicButton->isChecked());
    mergeFormat(format);
}

void QvReportTab::UnderlineButtonClick() {
    if (UpdateLock || !UnderlineButton)
        return;
    QTextCharFormat format;
    format.setFontUnderline(UnderlineButton->isChecked());
    mergeFormat(format);
}

void QvReportTab::AlignClick(int tag) {
    if (UpdateLock)
        return;
    // Tag 0 gives left, 2 gives centre and any other value gives right. The bar is then refreshed
    // so that exactly one of the three alignment buttons shows checked.
    editor_->setAlignment(tag == 0 ? Qt::AlignLeft : tag == 2 ? Qt::AlignHCenter : Qt::AlignRight);
    EditorSelectionChange();
}

void QvReportTab::BulletsButtonClick() {
    if (UpdateLock || !BulletsButton)
        return;
    QTextCursor cursor = editor_->textCursor();
    // Checked makes the cursor's paragraph a disc-list item. Unchecked takes it out of its list
    // and resets its indent to zero; nothing happens when it is not in a list.
    if (BulletsButton->isChecked()) {
        cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        list->remove(cursor.block());
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
}

void QvReportTab::EditorSelectionChange() {
    // This must return before MakeToolBar, because the lines below use the tool bar widgets
    // without checking them.
    if (!StandardToolBar)
        return;
    // While the lock is set, the formatting handlers return at once, so mirroring the format never
    // writes it back to the editor.
    UpdateLock = true;
    const QTextCharFormat format = editor_->currentCharFormat();
    // Any weight at or above Bold shows as bold.
    BoldButton->setChecked(format.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(format.fontItalic());
    UnderlineButton->setChecked(format.fontUnderline());
    BulletsButton->setChecked(editor_->textCursor().currentList() != nullptr);
    const QFont font = format.font();
    {
        const QSignalBlocker blocker(FontSize);
        // A format with no point size of its own falls back to the editor's font, and the size is
        // rounded: 10.4 pt shows 10.
        FontSize->setValue(qRound(font.pointSizeF() > 0 ? font.pointSizeF() : editor_->font().pointSizeF()));
    }
    {
        const QSignalBlocker blocker(FontName);
        FontName->setCurrentText(font.families().isEmpty() ? editor_->font().family() : font.families().first());
    }
    // Only the horizontal bits count. Left is checked whenever neither right nor centre is set, so
    // justified text shows as left.
    const Qt::Alignment alignment = editor_->alignment() & Qt::AlignHorizontal_Mask;
    LeftAlign->setChecked(!(alignment & (Qt::AlignRight | Qt::AlignHCenter)));
    RightAlign->setChecked(alignment & Qt::AlignRight);
    CenterAlign->setChecked(alignment & Qt::AlignHCenter);
    UpdateLock = false;
}

void QvReportTab::OpenInDesktopBrowserClick() {
    const QString shown = sink_.shownFile();
    if (shown.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(shown);
    if (OpenUrl)
        OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}
