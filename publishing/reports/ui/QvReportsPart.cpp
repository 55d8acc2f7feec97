/*
 * Assembles the reports page for the main frame: it writes a blank browser page, builds the page
 * from its form and creates a QvReportTab over the form's report box, editor and browser. The tab
 * gets the document's tree, fresh report sources and the frame's document name through callbacks.
 * A registry button, the page's menu and the offers of the report view and the tab go to the
 * frame, which then drives the tab on page changes and view resets. The order of steps matters:
 * the blank page is recorded in settings before the tab is handed the settings, and view_ holds
 * the page before makeMenu parents the menu to it.
 */
#include "publishing/reports/ui/QvReportsPart.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileLibraries.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvFiles.h"
#include "platform/widgets/QvMainFrame.h"
#include "publishing/reports/ui/QvRegistryButton.h"
#include "publishing/reports/ui/QvReportTab.h"
#include "publishing/reports/ui/TfCustRpt.h"

#include "ui_fReportOptionsPage.h"
#include "ui_fReportPage.h"

#include <QMenu>
#include <QToolBar>
#include <QTextBrowser>

QvReportsPart::QvReportsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                             const QString& settingsFile, QObject* parent)
    : QObject(parent), document_(document), settings_(settings), form_(std::make_unique<Ui::fReportPage>()) {
    makeBlankPage();
    auto* page = new QWidget;
    form_->setupUi(page);
    tab_ = new QvReportTab(form_->cbRpt, form_->Editor, form_->wb, settings, settingsFile, this);
    tab_->ShownTree = [this] { return &document_.MsgTree; };
    tab_->Sources = [this] { return reportSources(); };
    // frame is captured by reference, so this title lookup relies on the frame outliving the tab.
    tab_->ReportTitle = [&frame] { return frame.documentName(); };
    tab_->LoadCatalogue();
    // Inserted at index 0, the tab's tool bar sits above everything else in the page's layout.
    form_->vlRep->insertWidget(0, tab_->MakeToolBar(page));
    // Built after MakeToolBar, since it is handed the tab's StandardToolBar.
    registry_ = new QvRegistryButton(frame, settings, *form_->Editor, tab_->BrowserSink(), *tab_->StandardToolBar, this);
    // The browser waits out of sight until "Browser" brings it in front.
    form_->wb->move(-1000, form_->wb->y());
    // The menu slot stays null until makeMenu fills it on the next line; setPageMenu reads it
    // afterwards.
    view_ = {page, form_->Editor, nullptr};
    makeMenu();
    frame.addPage(page, page->windowTitle(), true);
    frame.setPageMenu(page, view_.menu);
    frame.offer<QvReportView>(&view_);
    frame.offer<QvPackageReports>(tab_);
    frame.addOptionsPage(&QvReportsPart::makeOptionsPage);
    // Only entering this page triggers tsRepEnter; switching to any other page leaves the tab
    // alone.
    connect(&frame, &QvMainFrame::pageChanged, this, [this](QWidget* entered) {
        if (entered == view_.page)
            tab_->tsRepEnter();
    });
    connect(&frame, &QvMainFrame::viewReset, this, [this] {
        // Index -1 leaves the report box with no report selected, matching the now empty editor.
        form_->Editor->clear();
        form_->cbRpt->setCurrentIndex(-1);
    });
}

QvReportsPart::~QvReportsPart() = default;

// The Ui struct is a local holding only pointers; the widgets it creates are children of page, so
// they live on with the returned page.
QWidget* QvReportsPart::makeOptionsPage() {
    auto* page = new QWidget;
    Ui::fReportOptionsPage form;
    form.setupUi(page);
    return page;
}

void QvReportsPart::reloadReports() { tab_->LoadCatalogue(); }

bool QvReportsPart::editCustomReports(QvReportList& custom, int row, QWidget* parent,
                                      const std::function<int(QDialog*)>& exec) {
    // The dialog works on its own copies, so a cancelled run leaves custom and the report box
    // untouched.
    TfCustRpt dialog(StandardReportList(), custom, row, settings_, parent);
    if (exec(&dialog) != QDialog::Accepted)
        return false;
    // Deleted names leave the tab's report box before custom is replaced with the dialog's list.
    tab_->RemoveReports(dialog.DeletedReports);
    custom = dialog.customReports();
    return true;
}

void QvReportsPart::makeBlankPage() {
    // A fresh name in the projects folder, registered with settings and kept as the browser's
    // blank page.
    const QString page = UniqueTempFileName(settings_.ProjectDir, QStringLiteral("tmp"));
    QvFiles::writeTextLines(page,
                            {QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\"><html></html>")});
    settings_.RecordTempFile(page);
    settings_.BrowserBlankPage = page;
}

void QvReportsPart::makeMenu() {
    // Parented to the page, so the menu is deleted with it.
    auto* menu = new QMenu(QStringLiteral("&Reports"), view_.page);
    menu->setObjectName(QStringLiteral("mReports"));
    QvReportTab* tab = tab_;
    menu->addAction(QStringLiteral("&Save"), tab, &QvReportTab::SaveButtonClick);
    menu->addAction(QStringLiteral("Save &As..."), tab, &QvReportTab::SaveButtonClick);
    menu->addAction(QStringLiteral("Clear"), tab, &QvReportTab::muClearClick);
    menu->addAction(QStringLiteral("Select Active &XSL Translations"), tab, &QvReportTab::muXSLTClick);
    // The tab keeps this action so it can enable it later; it starts disabled.
    tab->muAppXSLT = menu->addAction(QStringLiteral("Apply XSL to Report"), tab, &QvReportTab::muAppXSLTClick);
    tab->muAppXSLT->setEnabled(false);
    menu->addAction(QStringLiteral("Apply DTD/Schema to Report"), tab, &QvReportTab::muApplyDTDClick);
    menu->addAction(QStringLiteral("Validate XML doc"), tab, &QvReportTab::muXMLValClick);
    menu->addAction(QStringLiteral("P&rint"), tab, &QvReportTab::PrintButtonClick);
    menu->addAction(QStringLiteral("Print S&etup"), tab, &QvReportTab::muPrintSetClick);
    menu->addAction(QStringLiteral("Open in Desktop &Browser"), tab, &QvReportTab::OpenInDesktopBrowserClick);
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Copy"), tab, &QvReportTab::CopyButtonClick);
    menu->addAction(QStringLiteral("&Paste"), tab, &QvReportTab::PasteButtonClick);
    menu->addAction(QStringLiteral("Cu&t"), tab, &QvReportTab::CutButtonClick);
    menu->addAction(QStringLiteral("&Undo"), tab, &QvReportTab::UndoButtonClick);
    menu->addAction(QStringLiteral("Select A&ll"), tab, &QvReportTab::muSelectAllClick);
    view_.menu = menu;
}

// Built anew on each call through the tab's Sources callback, so a report sees the document's
// headers and libraries as they are when it runs.
QvReportSources QvReportsPart::reportSources() const {
    QvReportSources sources;
    sources.header = document_.CurrentHeader();
    sources.comparison = document_.ComparisonHeader();
    sources.settings = &settings_;
    sources.diagramStore = document_.DiagramStore;
    sources.datatypeNames = document_.Libraries().datatypeNames();
    sources.datatypeFile = document_.Libraries().activeDatatypeFile();
    return sources;
}
