#include "app/ui/QvWindowFrame.h"

#include "app/ui/TfMain.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QFileDialog>
#include <QMenu>
#include <QUrl>

namespace {

// A submenu of "Maint" shows once a part has put a command in it.
void showFilledSubmenus(QMenu* maint) {
    for (QAction* action : maint->actions())
        if (QMenu* submenu = action->menu())
            action->setVisible(!submenu->isEmpty());
}

}  // namespace

QvWindowFrame::QvWindowFrame(TfMain& window) : QvMainFrame(), window_(window) {
    Ui::fMain& ui = window.ui;
    menus_ = {{QStringLiteral("File"), ui.mnuFile},
              {QStringLiteral("Tools"), ui.Tools},
              {QStringLiteral("Maint"), ui.muMaint},
              {QStringLiteral("Maint/Libraries"), ui.muMaintLibraries},
              {QStringLiteral("Maint/HL7 Tables"), ui.muMaintTables},
              {QStringLiteral("Maint/Datatypes"), ui.muMaintDatatypes},
              {QStringLiteral("Maint/Profiles"), ui.muMaintProfiles},
              {QStringLiteral("Code Gen"), ui.muFormat},
              {QStringLiteral("Help"), ui.mnuHelp},
              {QStringLiteral("Tree"), window.pmTree},
              {QStringLiteral("Example"), window.pmDV}};
    QMenu* maint = ui.muMaint;
    connect(maint, &QMenu::aboutToShow, maint, [maint] { showFilledSubmenus(maint); });
    showFilledSubmenus(maint);
}

QMenu* QvWindowFrame::menu(const QString& group) { return menus_.value(group); }

void QvWindowFrame::addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave) {
    // Parts add their pages in the order they show, between the profile's pages and Help.
    QTabWidget* pages = window_.ui.pc1;
    const int index = pages->insertTab(pages->indexOf(window_.ui.tsHelp), page, title);
    pages->setTabVisible(index, visible);
    if (mayLeave)
        leaveChecks_.insert(page, std::move(mayLeave));
}

bool QvWindowFrame::mayLeave(QWidget* page) const {
    const auto check = leaveChecks_.constFind(page);
    return check == leaveChecks_.constEnd() || (*check)();
}

void QvWindowFrame::setPageVisible(QWidget* page, bool visible) {
    QTabWidget* pages = window_.ui.pc1;
    pages->setTabVisible(pages->indexOf(page), visible);
}

void QvWindowFrame::showPage(QWidget* page) {
    setPageVisible(page, true);
    window_.ui.pc1->setCurrentWidget(page);
}

QvPrompter& QvWindowFrame::prompter() { return QvPrompter::current(); }

void QvWindowFrame::setStatus(const QString& text) { QvPrompter::current().setStatus(text); }

QString QvWindowFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save) {
    TfMain::FileDialogRequest request;
    request.save = save;
    request.title = caption;
    request.folder = folder;
    request.filter = filter;
    return window_.FileDialog(request);
}

QString QvWindowFrame::askFolder(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(&window_, caption, folder);
}

void QvWindowFrame::openUrl(const QUrl& url) { window_.OpenExternalUrl(url); }

void QvWindowFrame::showHelp(const QString& page) {
    window_.showHelpPage(QUrl::fromLocalFile(QvPaths::findNoCase(window_.Settings().HomeDir, QStringLiteral("Help/") + page)));
}

int QvWindowFrame::execDialog(QDialog* dialog) { return window_.ExecDialog(dialog); }

void QvWindowFrame::showDocument(int mode, const QString& path) { window_.ShowDocument(mode, path); }

void QvWindowFrame::markModified() { window_.ebSpecnameEnter(); }

void QvWindowFrame::showElementDetails(QvTreeNode* node) { window_.ShowElementDetails(node); }
