/*
 * Implements the main-frame interface for a run without a window: pages, panels and menus handed
 * in are reparented to a hidden holder widget or kept in a map by group name, and most page, tree
 * and editing requests do nothing. File choosers, dialogs, the tray and the remediation list work
 * for real, while opening, closing and discarding a profile act on the shared document and emit
 * the frame's signals. Every request that would bring back the main window or quit goes through
 * end, which exits the event loop with code 0 once.
 */
#include "app/ui/QvServerFrame.h"

#include "app/ui/TfMain.h"
#include "app/ui/WindowServices.h"
#include "editor/ui/TfDocEd.h"
#include "engine/profile/QvProfileDocument.h"
#include "messaging/capture/ui/QvCaptureAccess.h"
#include "messaging/capture/ui/TfRemedList.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

QvServerFrame::QvServerFrame(QvProfileDocument& document, TQVNSettings& settings, const QvFindingList& discrepancies,
                             QList<QIcon> trayPictures)
    : document_(document), settings_(settings), discrepancies_(discrepancies) {
    tray_.setPictures(std::move(trayPictures));
}

QvServerFrame::~QvServerFrame() = default;

void QvServerFrame::end() {
    // The flag keeps a second request, such as leaving the tray and then quitting, from exiting
    // again.
    if (ended_)
        return;
    ended_ = true;
    QCoreApplication::exit(0);
}

// ---- menus and pages: kept, never shown --------------------------------------------------------------

QMenu* QvServerFrame::menu(const QString& group) {
    // The subscript inserts an empty pointer for a new group, so the first request creates the
    // menu and later requests for that group get the same one; the map owns it.
    std::unique_ptr<QMenu>& menu = menus_[group];
    if (!menu)
        menu = std::make_unique<QMenu>(group);
    return menu.get();
}

// Only the parent changes: title, visibility and the leave check are dropped, and the holder
// deletes the page when the frame goes.
void QvServerFrame::addPage(QWidget* page, const QString&, bool, std::function<bool()>) { page->setParent(&holder_); }

void QvServerFrame::setPageVisible(QWidget*, bool) {}

void QvServerFrame::showPage(QWidget*) {}

void QvServerFrame::setPageMenu(QWidget*, QMenu*) {}

// Changing a widget's parent resets its window flags, so the menu's own flags are passed to keep
// it a popup.
void QvServerFrame::addMenu(QMenu* menu) { menu->setParent(&holder_, menu->windowFlags()); }

void QvServerFrame::addStatusPanel(QWidget* panel) { panel->setParent(&holder_); }

void QvServerFrame::addTool(QAction*, const QString&) {}

void QvServerFrame::addOptionsPage(std::function<QWidget*()>) {}

void QvServerFrame::addOptionsSection(const QString&, std::function<QWidget*()>) {}

// The bar and the editor below have no parent and this code never shows them; parts still update
// them as in the main window.
QProgressBar* QvServerFrame::progressBar() { return &progress_; }

QTextEdit* QvServerFrame::reportEditor() { return &report_; }

// ---- the user: dialogs, status, the desktop --------------------------------------------------------------

QvPrompter& QvServerFrame::prompter() { return QvPrompter::current(); }

void QvServerFrame::setStatus(const QString& text) { QvPrompter::current().setStatus(text); }

QString QvServerFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save) {
    // A null parent makes the dialogs top-level windows.
    return save ? QFileDialog::getSaveFileName(nullptr, caption, folder, filter)
                : QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}

QString QvServerFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                               const QString& defaultSuffix) {
    // A dialog object is needed to set the default suffix; a cancelled dialog yields an empty
    // string.
    QFileDialog dialog(nullptr, caption, folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultSuffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QvServerFrame::askFolder(const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(nullptr, caption, folder);
}

void QvServerFrame::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

// Without the Help tab the page opens in the desktop's browser.
void QvServerFrame::showHelp(const QString& page) {
    // The page is looked up with findNoCase under the home folder's "Help" folder.
    openUrl(QUrl::fromLocalFile(QvPaths::findNoCase(settings_.HomeDir, QStringLiteral("Help/") + page)));
}

int QvServerFrame::execDialog(QDialog& dialog) { return dialog.exec(); }

QWidget* QvServerFrame::dialogParent() { return nullptr; }

void QvServerFrame::showText(const QString& title, const QString& text, int width) {
    // The viewer never wraps, whatever the editors' setting.
    const bool wrap = settings_.EditorWordWrap;
    // The shared setting is put back once the modal viewer has closed.
    settings_.EditorWordWrap = false;
    TfDocEd viewer(nullptr, &settings_, nullptr);
    viewer.setViewer(text, title);
    viewer.setWindowTitle(title);
    // Only the width is set; the viewer keeps its own height.
    viewer.resize(width, viewer.height());
    viewer.exec();
    settings_.EditorWordWrap = wrap;
}

void QvServerFrame::showDocument(int, const QString& path) {
    // An existing local file opens as a file address; any other text is opened as an address as it
    // stands, such as a web page.
    openUrl(QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : QUrl(path));
}

void QvServerFrame::showRemediationList() {
    // The list is built once and kept, so later calls show the same window with its state.
    if (!remedList_) {
        remedList_ = std::make_unique<TfRemedList>(discrepancies_);
        remedList_->ParseTree = [this]() -> QvTree* {
            // The capture part is looked up on each call, so the tree is null while there is no
            // capture part.
            QvCaptureAccess* capture = find<QvCaptureAccess>();
            return capture ? &capture->captureTree() : nullptr;
        };
        remedList_->PrintList = [](QListWidget* list, QPrinter& printer) { return PrintListBox(list, printer); };
    }
    // Shown already: showing again would not rebuild it.
    if (remedList_->isVisible())
        remedList_->FormShow();
    else
        remedList_->show();
    remedList_->raise();
}

// ---- the window that is not there, and the tray ------------------------------------------------------------

// Showing the main window again is where a server run ends.
void QvServerFrame::setMainWindowVisible(bool visible) {
    if (visible)
        end();
}

// With no window to hide, and none to minimise where the desktop has no tray.
bool QvServerFrame::showInTray(int mode, QMenu* menu) {
    if (!trayAvailable())
        return false;
    // True tells the caller the tray took over.
    tray_.enter(mode, menu);
    return true;
}

void QvServerFrame::removeTrayIcon() { tray_.remove(); }

bool QvServerFrame::trayActive() const { return tray_.active(); }

bool QvServerFrame::trayAvailable() { return tray_.available(); }

void QvServerFrame::setTrayPicture(int index) { tray_.setPicture(index); }

int QvServerFrame::trayMode() const { return tray_.mode(); }

void QvServerFrame::leaveTray(int mode) {
    tray_.leave(mode);
    // Leaving the tray is the other place a run ends, after the tray state has left the given
    // mode.
    end();
}

void QvServerFrame::quit() { end(); }

// ---- the document: the profile the service validates against ----------------------------------------------

QvShownHeader QvServerFrame::shownHeader() const {
    const TMsgStats* header = document_.CurrentHeader();
    // With no current header every shown field is empty.
    return header ? QvShownHeader{header->SpecName, header->MsgType, header->EventType, header->MsgStruct, header->Version} : QvShownHeader{};
}

QString QvServerFrame::askProfileToOpen() {
    // The chooser starts in the projects folder and appends "qvn" to a name typed without an
    // extension.
    return askFile(TfMain::OpenDialogTitle(), settings_.ProjectDir, TfMain::OpenDialogFilter(), false, QStringLiteral("qvn"));
}

bool QvServerFrame::openProfile(const QString& path) {
    // The path is set before loading, so it names the profile even when loading fails; the signal
    // follows only a successful open.
    document_.ProfilePath = path;
    if (!document_.LoadProfile(path))
        return false;
    document_.finishOpen(path);
    Q_EMIT documentOpened();
    return true;
}

void QvServerFrame::closeDocument() {
    // Each guard may veto: the first that returns false stops the close, later guards are not
    // asked and nothing is discarded.
    for (const auto& guard : std::as_const(discardGuards_))
        if (!guard())
            return;
    discardDocument(false);
}

void QvServerFrame::addDiscardGuard(std::function<bool()> guard) { discardGuards_.append(std::move(guard)); }

void QvServerFrame::discardDocument(bool keepGeneration) {
    // Signals go out in this order: the view reset, the generation drop only when the generation
    // is not kept, then the document drop.
    document_.discard(keepGeneration);
    Q_EMIT viewReset();
    if (!keepGeneration)
        Q_EMIT generationDropped();
    Q_EMIT documentDropped();
}

bool QvServerFrame::saveEnabled() const { return saveEnabled_; }

void QvServerFrame::setSaveEnabled(bool enabled) { saveEnabled_ = enabled; }

void QvServerFrame::saveProfileSnapshot() { document_.SaveProfileSnapshot(); }

void QvServerFrame::restoreProfileSnapshot() { document_.RestoreProfileSnapshot(); }

void QvServerFrame::markModified() {
    // This enables saving, but saveDocument still returns false, so nothing is written.
    document_.ProfileModified = true;
    saveEnabled_ = true;
}

// A server run edits no profile: nothing is saved, imported or made anew, and the open profile's
// views are the service's own.
bool QvServerFrame::saveDocument() { return false; }

void QvServerFrame::openProfileCopy(const QString& path) { openProfile(path); }

bool QvServerFrame::importXmlProfile(const QString&, bool) { return false; }

void QvServerFrame::setQuietOpens(bool) {}

void QvServerFrame::newDocument() {}

// True lets a close go on without asking the user.
bool QvServerFrame::confirmSaveBeforeClose() { return true; }

void QvServerFrame::setDocumentCaption(const QString&) {}

// The name runs to the first dot: "/p/lab.v2.qvn" gives "lab".
QString QvServerFrame::documentName() const { return QFileInfo(document_.ProfilePath).fileName().section(u'.', 0, 0); }

void QvServerFrame::showReportPage() {}

void QvServerFrame::showProfilePage() {}

void QvServerFrame::applyConformanceType(int) {}

void QvServerFrame::showElementDetails(QvTreeNode*) {}

void QvServerFrame::clearProfileTrees(bool) {}

void QvServerFrame::showHeaderTexts(const QList<QPair<QString, QString>>&) {}

// The node comes back unchanged, with no new data type.
QvTreeNode* QvServerFrame::changeElementDataType(QvTreeNode* node, const QString&) { return node; }

void QvServerFrame::correctLengths(bool) {}

void QvServerFrame::refreshTree() {}

void QvServerFrame::refillDataTypes() {}

void QvServerFrame::refillConstantNodes() {}

void QvServerFrame::applyFixedValue() {}

// Server mode shows no window: no pages, no label.
bool QvServerFrame::pagesShown() const { return false; }

void QvServerFrame::setTableLabel(const QColor&, const QString&) {}

// The import pages are never shown in a server run.
void QvServerFrame::resetDocumentView() {}
// A server run shows no import page, whose reconcile is the one caller.
void QvServerFrame::unlinkAllData() {}

void QvServerFrame::showUtilityText(const QString&, const QString&) {}

bool QvServerFrame::internalReviewOpen() { return false; }

// A server run makes no review window.
void QvServerFrame::setInternalReviewWindow(QWidget*) {}
