#include "app/ui/QvWindowFrame.h"

#include "app/ui/TfMain.h"
#include "editor/ui/TfDocEd.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvTrayIcon.h"

#include <QApplication>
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
              {QStringLiteral("Tree"), window.pmTree}};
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

QString QvWindowFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                               const QString& defaultSuffix) {
    return window_.FileDialog({save, caption, folder, QString(), filter, defaultSuffix});
}

QString QvWindowFrame::askFolder(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(&window_, caption, folder);
}

void QvWindowFrame::openUrl(const QUrl& url) { window_.OpenExternalUrl(url); }

void QvWindowFrame::showHelp(const QString& page) {
    window_.showHelpPage(QUrl::fromLocalFile(QvPaths::findNoCase(window_.Settings().HomeDir, QStringLiteral("Help/") + page)));
}

int QvWindowFrame::execDialog(QDialog* dialog) { return window_.ExecDialog(dialog); }

void QvWindowFrame::showText(const QString& title, const QString& text, int width) {
    // The viewer never wraps, whatever the editors' setting.
    TQVNSettings& settings = window_.Settings();
    const bool wrap = settings.EditorWordWrap;
    settings.EditorWordWrap = false;
    TfDocEd viewer(nullptr, &settings, &window_);
    viewer.setViewer(text, title);
    viewer.setWindowTitle(title);
    viewer.resize(width, viewer.height());
    window_.ExecDialog(&viewer);
    settings.EditorWordWrap = wrap;
}

void QvWindowFrame::mergeMenu(QMenu* menu, bool merged) { window_.mergeMenu(menu, merged); }

void QvWindowFrame::showProfilePage() { window_.ui.pc1->setCurrentWidget(window_.ui.tsDef); }

void QvWindowFrame::offerSave() { window_.ui.tbSave->setEnabled(true); }

bool QvWindowFrame::saveOffered() const { return window_.ui.tbSave->isEnabled(); }

bool QvWindowFrame::saveDocument() {
    return window_.Document().ProfilePath.isEmpty() ? window_.SaveProfileAs(false) : window_.SaveCurrentProfile();
}

void QvWindowFrame::discardDocument(bool keepGeneration) { window_.DiscardDocument(keepGeneration); }

bool QvWindowFrame::openProfile(const QString& path) { return window_.OpenProfilePath(path, false); }

void QvWindowFrame::openProfileCopy(const QString& path) { window_.OpenProfileCopy(path); }

bool QvWindowFrame::importXmlProfile(const QString& path, bool noValidate) {
    return window_.ImportXmlProfile(path, noValidate);
}

void QvWindowFrame::setQuietOpens(bool quiet) { window_.QuietOpens = quiet; }

bool QvWindowFrame::showInTray(int mode, QMenu* menu) {
    // A hidden window could never be reached again without a tray.
    if (!window_.trayObject()->isAvailable()) {
        window_.showMinimized();
        return false;
    }
    window_.trayMenu_ = menu;
    window_.ShowInTray(mode);
    return true;
}

int QvWindowFrame::trayMode() const { return window_.TrayMode; }

void QvWindowFrame::leaveTray(int mode) {
    window_.show();
    if (window_.TrayMode == mode)
        window_.TrayMode = 0;
}

void QvWindowFrame::setTrayPicture(int picture) {
    if (window_.TrayIcon())
        window_.TrayIcon()->setIcon(window_.ilTrayIco.value(picture));
}

void QvWindowFrame::exitFromTray() {
    window_.RemoveTrayIcon();
    if (window_.Terminate)
        window_.Terminate();
    else
        QApplication::quit();
}
