#pragma once
// The report tab's logic over its widgets (cbRpt, Editor, wb of the main window's page tsRep): the
// catalogue in the report box, running the chosen report into the editor, showing result files
// in the browser (HTML rendered, everything else as text) and the browser toggle. The rules live
// in the report services; this class reads widgets, calls them and shows what comes back.

#include "publishing/export/QvPackageReports.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "publishing/reports/QvReportRunner.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAction;
class QComboBox;
class QSpinBox;
class QTextCharFormat;
class QToolBar;
class QDialog;
class QPrinter;
class QTextBrowser;
class QTextEdit;
class QvTree;
class TQVNSettings;

// Shows report files in a QTextBrowser; loading is synchronous, so nothing ever waits for it.
class QvTextBrowserSink : public QvReportBrowser {
public:
    explicit QvTextBrowserSink(QTextBrowser* browser);
    void reset() override;
    void showFile(const QString& path) override;
    // The file shown last; empty after a reset.
    const QString& shownFile() const { return shown_; }
    // Told after every reset.
    std::function<void()> afterReset;

private:
    QPointer<QTextBrowser> browser_;
    QString shown_;
};

class QvReportTab : public QObject, public QvPackageReports {
    Q_OBJECT
public:
    QvReportTab(QComboBox* cbRpt, QTextEdit* editor, QTextBrowser* wb, TQVNSettings& settings,
                const QString& settingsFile, QObject* parent = nullptr);

    // What a report is produced from: the tree shown and the document's sources, asked at each run.
    std::function<QvTree*()> ShownTree;
    std::function<QvReportSources()> Sources;

    // Refills the report box from the catalogue (at window creation and after the options dialog).
    void LoadCatalogue();
    // Takes the named reports (without case) out of the report box and its list, which run in step.
    void RemoveReports(const QStringList& names);
    // On every entry into the tab: the active stylesheets come back from the settings.
    void tsRepEnter();
    // Runs the report chosen in the report box.
    void cbRptChange();
    // A package's report: see QvPackageReports. The editor keeps the report's text.
    QStringList reportNames() const override;
    QString writeReport(const QString& name, const QString& stem) override;
    // Brings the browser in front of the editor, or back out of sight.
    void tbbredClick();
    bool browserInFront() const;

    // What the save dialog is asked: folder, proposed name, Qt filter with the report's type
    // selected, default suffix. Answers the chosen path; empty when cancelled.
    struct SaveRequest {
        QString folder, fileName, filter, selectedFilter, defaultSuffix;
    };
    std::function<QString(const SaveRequest&)> AskSavePath;

    // Save and Save As: with an HTML result in front, the shown file is copied; otherwise the
    // editor's text is written, as rich text for ".rtf" (after "OK to overwrite" for an existing
    // file; only Yes goes on). The file is replaced whole or not at all.
    void SaveButtonClick();
    // Prints the browser's page when it is in front, else the editor's text.
    void PrintTo(QPrinter& printer);
    // The print dialog, then PrintTo.
    void PrintButtonClick();

    // "Clear": the browser back to its blank page, the editor emptied.
    void muClearClick();
    // The active stylesheets dialog; then, for a selected report, the offer to run it again with
    // the active stylesheet.
    void muXSLTClick();
    // Attach a stylesheet to the selected report and apply it to the editor's text, or remove it
    // for the next run.
    void muAppXSLTClick();
    // Validate the editor's text against a DTD or schema chosen for the selected report, or
    // leave the report's own out of its next run.
    void muApplyDTDClick();
    // Validates the editor's text against the selected report's DTD or schema.
    void muXMLValClick();
    // The XML path style of the example message reports.
    void muPrintSetClick();

    // Runs a dialog of the tab; true when it was accepted. exec() unless replaced (tests answer
    // for the user here).
    std::function<bool(QDialog&)> ExecDialog;
    // "Apply XSL to Report" of the tab's menu: enabled while an XML report is chosen.
    QPointer<QAction> muAppXSLT;

    // The tab's tool bar, made once into parent: save, print, the report box (moved in), the
    // editing commands, the font and paragraph formatting, "Clear" and the browser toggle.
    QToolBar* MakeToolBar(QWidget* parent);
    QToolBar* StandardToolBar = nullptr;
    QAction* SaveButton = nullptr;
    QAction* PrintButton = nullptr;
    QAction* CutButton = nullptr;
    QAction* CopyButton = nullptr;
    QAction* PasteButton = nullptr;
    QAction* UndoButton = nullptr;
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;    // tag 0
    QAction* CenterAlign = nullptr;  // tag 2
    QAction* RightAlign = nullptr;   // tag 1
    QAction* BulletsButton = nullptr;
    QAction* ClearButton = nullptr;
    QAction* tbbred = nullptr;

    // Set while the tool bar mirrors the editor's selection: the formatting handlers do nothing.
    bool UpdateLock = false;

    // Editing: to the browser when it is in front, else to the editor.
    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void UndoButtonClick();
    void muSelectAllClick();
    // Formatting of the selection, or of what is typed next when nothing is selected.
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void AlignClick(int tag);
    void BulletsButtonClick();
    // The tool bar follows the editor's selection, under the update lock.
    void EditorSelectionChange();

    // Opens the file the browser shows in the desktop's web browser; nothing when none is shown.
    void OpenInDesktopBrowserClick();
    // How a URL is opened on the desktop (QDesktopServices unless replaced).
    std::function<bool(const QUrl&)> OpenUrl;
    // The title of the printed report (the main window's report name).
    std::function<QString()> ReportTitle;

    QvReportList& Reports() { return reports_; }
    QvTextBrowserSink& BrowserSink() { return sink_; }
    QvReportRunner& Runner() { return runner_; }
    const QvTextBrowserSink& Browser() const { return sink_; }
    // The selected report's descriptor; null when none.
    TRptFileParamsPtr SelectedReport() const;

private:
    bool execDialog(QDialog& dialog);
    void applyReference(const QString& kind);
    void mergeFormat(const QTextCharFormat& format);
    void enableFormatting(bool on);

    QPointer<QComboBox> cbRpt_;
    QPointer<QTextEdit> editor_;
    QPointer<QTextBrowser> wb_;
    TQVNSettings& settings_;
    QString settingsFile_;
    QvReportList reports_;
    QvReportRunner runner_;
    QvTextBrowserSink sink_;
};
