// The help browser on the Help tab, the Help menu's web links and About, and resetting the cursor.
// The browser shows only the shipped help pages; addresses of the web open in the desktop's browser.
#include "app/ui/TfMain.h"

#include "editor/ui/TfAbout.h"

#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolBar>
#include <QUrl>

namespace {

// Our own pages for the three links, used while the settings name none.
const QString kRegistryAddress = QStringLiteral("https://www.hl7.org/");
// openWebLink uses these only while the matching settings field is empty, and then writes them
// into that field.
const QString kUpdatesAddress = QStringLiteral("https://quorvane.example.org/downloads");
const QString kForumAddress = QStringLiteral("https://quorvane.example.org/forum");

// Only http and https count as web addresses. Any other scheme, local help files included, is
// shown in wbHelp.
bool isWebAddress(const QUrl& url) { return url.scheme() == u"http" || url.scheme() == u"https"; }

}  // namespace

void TfMain::setupHelp() {
    OpenExternalUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto* bar = new QToolBar(ui.tsHelp);
    connect(bar->addAction(QStringLiteral("Home")), &QAction::triggered, this, &TfMain::tbHomeClick);
    connect(bar->addAction(QStringLiteral("Back")), &QAction::triggered, this, &TfMain::tbBackClick);
    connect(bar->addAction(QStringLiteral("Foreward")), &QAction::triggered, this, &TfMain::tbFwdClick);
    connect(bar->addAction(QStringLiteral("Close Help tab")), &QAction::triggered, this, &TfMain::ToolButton24Click);
    // The action is kept on the bar but never enabled.
    QAction* cancel = bar->addAction(QStringLiteral("Cancel navigation"));
    cancel->setEnabled(false);
    cancel->setToolTip(QStringLiteral("Help pages load at once: there is never a navigation to cancel"));
    ToolButton29 = bar->addAction(QStringLiteral("Refresh"));
    connect(ToolButton29, &QAction::triggered, this, &TfMain::ToolButton29Click);
    ui.vlHelp->insertWidget(0, bar);
    ui.wbHelp->setOpenExternalLinks(false);
    // With link following turned off, the browser never navigates on a click by itself: every
    // anchor goes through loadHelp, which sends web addresses to OpenExternalUrl.
    ui.wbHelp->setOpenLinks(false);
    connect(ui.wbHelp, &QTextBrowser::anchorClicked, this, &TfMain::loadHelp);
    ui.QVNHelp1->setEnabled(true);
    connect(ui.QVNHelp1, &QAction::triggered, this, &TfMain::QVNHelp1Click);
    muRegProf = ui.mnuHelp->addAction(QStringLiteral("&Register Profile with HL7"), this, &TfMain::muRegProfClick);
    muQVNUpd = ui.mnuHelp->addAction(QStringLiteral("QVN &Updates/Downloads"), this, &TfMain::muQVNUpdClick);
    muQVNList = ui.mnuHelp->addAction(QStringLiteral("QVN Users &Forum"), this, &TfMain::muQVNListClick);
    connect(ui.Aout1, &QAction::triggered, this, &TfMain::Aout1Click);
    // A busy cursor left over by a failed step.
    connect(ui.aResetCursor, &QAction::triggered, this, [] {
        // Each restoreOverrideCursor pops one level of the cursor stack, so the loop clears
        // however many overrides were stacked.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
}

void TfMain::Aout1Click() {
    TfAbout about(this);
    ExecDialog(&about);
}

void TfMain::ToolButton29Click() { ui.wbHelp->reload(); }

void TfMain::loadHelp(const QUrl& url) {
    if (isWebAddress(url)) {
        OpenExternalUrl(url);
        return;
    }
    // The busy state wraps setSource, which loads the page before returning.
    QvPrompter::current().setBusy(true);
    ui.wbHelp->setSource(url);
    QvPrompter::current().setBusy(false);
}

void TfMain::showHelpTab() {
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsHelp), true);
    ui.pc1->setCurrentWidget(ui.tsHelp);
}

void TfMain::showHelpPage(const QUrl& page) {
    showHelpTab();
    loadHelp(page);
}

// When the tab widget is hidden, a new document is made first so the Help tab can be shown. Save
// is then disabled for that document.
void TfMain::QVNHelp1Click() {
    if (!ui.pc1->isVisible()) {
        NewDocExecute();
        ui.tbSave->setEnabled(false);
    }
    showHelpTab();
    tbHomeClick();
}

// The page is loaded before the tab is shown, the reverse of showHelpPage's order, and the result
// is the same.
void TfMain::ShowSpecNameHelp() {
    QUrl page = QUrl::fromLocalFile(QvPaths::findNoCase(Settings().HomeDir, QStringLiteral("Help/ExplanationsPage.htm")));
    page.setFragment(QStringLiteral("SpecDef"));
    loadHelp(page);
    showHelpTab();
}

// Each page has its section in the pages' help, under an anchor named as the page's object.
void TfMain::keyPressEvent(QKeyEvent* event) {
    QWidget* page = ui.pc1->currentWidget();
    // F1 on the Help tab itself, with no current page, or while the tab widget is hidden, goes to
    // the default key handling.
    if (event->key() != Qt::Key_F1 || !page || page == ui.tsHelp || !ui.pc1->isVisible()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // For example, F1 on tsDef opens Pages.htm at the anchor tsDef. The path is found under
    // HomeDir regardless of case.
    QUrl section = QUrl::fromLocalFile(QvPaths::findNoCase(Settings().HomeDir, QStringLiteral("Help/Pages.htm")));
    section.setFragment(page->objectName());
    showHelpPage(section);
}

void TfMain::tbHomeClick() {
    loadHelp(QUrl::fromLocalFile(QvPaths::findNoCase(Settings().HomeDir, QStringLiteral("Help/default.htm"))));
}

// Back is refused while the home page is shown, matched case-insensitively on the source path.
void TfMain::tbBackClick() {
    if (!ui.wbHelp->source().toString().toLower().contains(QStringLiteral("/help/default.htm")))
        ui.wbHelp->backward();
}

void TfMain::tbFwdClick() { ui.wbHelp->forward(); }

// Hides the Help tab and always returns to tsDef, not to the page shown before help.
void TfMain::ToolButton24Click() {
    ui.pc1->setTabVisible(ui.pc1->indexOf(ui.tsHelp), false);
    ui.pc1->setCurrentWidget(ui.tsDef);
}

// When the settings field is empty, the fallback is written into Settings itself, so later calls
// find it set. The Help tab is shown even though the link opens outside the window.
void TfMain::openWebLink(QString TQVNSettings::*key, const QString& fallback) {
    if (!ui.pc1->isVisible()) {
        NewDocExecute();
        ui.tbSave->setEnabled(false);
    }
    showHelpTab();
    QString& address = Settings().*key;
    if (address.isEmpty())
        address = fallback;
    OpenExternalUrl(QUrl(address));
}

void TfMain::muRegProfClick() { openWebLink(&TQVNSettings::URLRegistry, kRegistryAddress); }
void TfMain::muQVNUpdClick() { openWebLink(&TQVNSettings::URLQVNUpd, kUpdatesAddress); }
void TfMain::muQVNListClick() { openWebLink(&TQVNSettings::URLToolForum, kForumAddress); }
