/*
 * Implements the frame interface that the parts use, over the main window TfMain. Nearly every
 * method forwards to the window's form widgets or to its named commands. The constructor maps menu
 * group names to the form's menus and pop-up menus. The frame stores what the parts register:
 * pages placed before Help, leave checks, page menus, options pages and sections, and discard
 * guards. The window later reads these back. File questions, dialogs and tray changes go through
 * the window, so they are parented and shown like the window's own.
 */
#include "app/ui/QvWindowFrame.h"

#include "app/QvProgram.h"
#include "app/ui/TfMain.h"
#include "app/ui/WindowServices.h"
#include "editor/ui/QvConformancePart.h"
#include "editor/ui/QvEditCommands.h"
#include "editor/ui/QvEditPart.h"
#include "editor/ui/QvStructurePart.h"
#include "editor/ui/TfDocEd.h"
#include "messaging/datalinks/QvDataLinks.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvReportView.h"
#include "platform/widgets/QvWidgetHelpers.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace {

// A submenu of "Maint" shows once a part has put a command in it.
void showFilledSubmenus(QMenu* maint) {
    // Only entries that carry a submenu are changed; plain commands keep their visibility. A
    // submenu with no commands hides its entry.
    for (QAction* action : maint->actions())
        if (QMenu* submenu = action->menu())
            action->setVisible(!submenu->isEmpty());
}

}  // namespace

QvWindowFrame::QvWindowFrame(TfMain& window) : QvMainFrame(), window_(window) {
    Ui::fMain& ui = window.ui;
    // Keys are slash-separated group paths that the parts pass to menu(). "Tree" and "Example" map
    // to the window's pop-up menus rather than to menus of the form.
    menus_ = {{QStringLiteral("File"), ui.mnuFile},
              {QStringLiteral("Tools"), ui.Tools},
              {QStringLiteral("Tools/Tree Manipulation"), ui.muTreeManip},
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
    // Checked again on every opening, since parts can add commands after this constructor. The
    // call below covers the state before the first opening.
    connect(maint, &QMenu::aboutToShow, maint, [maint] { showFilledSubmenus(maint); });
    showFilledSubmenus(maint);
    // The double-clicked index is turned into its tree node by the model helper and sent on to
    // whichever part listens.
    connect(ui.tvMsg, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT elementDoubleClicked(QvTreeItemModel::nodeAt(index)); });
}

// An unknown group gives null, so callers must check before adding to it.
QMenu* QvWindowFrame::menu(const QString& group) { return menus_.value(group); }

void QvWindowFrame::addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave) {
    // Parts add their pages in the order they show, between the profile's pages and Help.
    QTabWidget* pages = window_.ui.pc1;
    // Inserting at Help's index puts each new page just ahead of Help, so pages follow in the
    // order they were added. If Help is absent, indexOf gives -1 and insertTab appends.
    const int index = pages->insertTab(pages->indexOf(window_.ui.tsHelp), page, title);
    pages->setTabVisible(index, visible);
    // Pages added without a check get no entry, and mayLeave then lets the user go.
    if (mayLeave)
        leaveChecks_.insert(page, std::move(mayLeave));
}

bool QvWindowFrame::mayLeave(QWidget* page) const {
    const auto check = leaveChecks_.constFind(page);
    // With no check stored for the page, leaving is allowed. Otherwise the part's check decides.
    return check == leaveChecks_.constEnd() || (*check)();
}

void QvWindowFrame::setPageVisible(QWidget* page, bool visible) {
    QTabWidget* pages = window_.ui.pc1;
    pages->setTabVisible(pages->indexOf(page), visible);
}

void QvWindowFrame::showPage(QWidget* page) {
    // Making the page visible first lets showPage reveal a page that was added hidden.
    setPageVisible(page, true);
    window_.ui.pc1->setCurrentWidget(page);
}

void QvWindowFrame::setPageMenu(QWidget* page, QMenu* menu) { pageMenus_.insert(page, menu); }

// The program-wide current prompter, not one owned by this window.
QvPrompter& QvWindowFrame::prompter() { return QvPrompter::current(); }

void QvWindowFrame::setStatus(const QString& text) { QvPrompter::current().setStatus(text); }

QString QvWindowFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save) {
    // Fields left unset keep the request's defaults. The overload below also passes a default
    // suffix.
    TfMain::FileDialogRequest request;
    request.save = save;
    request.title = caption;
    request.folder = folder;
    request.filter = filter;
    return window_.FileDialog(request);
}

QString QvWindowFrame::askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                               const QString& defaultSuffix) {
    // Fields in order: save, title, folder, an empty fourth field, filter and default suffix.
    return window_.FileDialog({save, caption, folder, QString(), filter, defaultSuffix});
}

QString QvWindowFrame::askFolder(const QString& caption, const QString& folder) {
    // Unlike askFile, this goes straight to the Qt folder dialog, parented by the window.
    return QFileDialog::getExistingDirectory(&window_, caption, folder);
}

void QvWindowFrame::openUrl(const QUrl& url) { window_.OpenExternalUrl(url); }

void QvWindowFrame::setDocumentCaption(const QString& path) { window_.SetWindowCaption(path); }

QString QvWindowFrame::documentName() const { return window_.ReportName; }

void QvWindowFrame::addOptionsPage(std::function<QWidget*()> make) { optionsPages_.append(std::move(make)); }

void QvWindowFrame::addOptionsSection(const QString& page, std::function<QWidget*()> make) {
    optionsSections_.append({page, std::move(make)});
}

void QvWindowFrame::showHelp(const QString& page) {
    // The page is looked up under "Help/" in the home folder without regard to case. The file
    // found is given to the help viewer as a local URL.
    window_.showHelpPage(QUrl::fromLocalFile(QvPaths::findNoCase(window_.Settings().HomeDir, QStringLiteral("Help/") + page)));
}

int QvWindowFrame::execDialog(QDialog& dialog) { return window_.ExecDialog(&dialog); }

QWidget* QvWindowFrame::dialogParent() { return &window_; }

void QvWindowFrame::setMainWindowVisible(bool visible) { window_.setVisible(visible); }

void QvWindowFrame::removeTrayIcon() { window_.RemoveTrayIcon(); }

bool QvWindowFrame::trayActive() const { return window_.tray_.active(); }

bool QvWindowFrame::trayAvailable() { return window_.Tray().available(); }

void QvWindowFrame::setTrayPicture(int index) { window_.Tray().setPicture(index); }

void QvWindowFrame::showText(const QString& title, const QString& text, int width) {
    // The viewer never wraps, whatever the editors' setting.
    TQVNSettings& settings = window_.Settings();
    // The shared setting is switched off only while the viewer is built and shown, then restored.
    const bool wrap = settings.EditorWordWrap;
    settings.EditorWordWrap = false;
    TfDocEd viewer(nullptr, &settings, &window_);
    viewer.setViewer(text, title);
    viewer.setWindowTitle(title);
    // The caller chooses the width; the height stays as the viewer set it.
    viewer.resize(width, viewer.height());
    window_.ExecDialog(&viewer);
    settings.EditorWordWrap = wrap;
}

bool QvWindowFrame::saveDocument() {
    // A profile with no path yet goes through Save As; one with a path is saved in place.
    return window_.Document().ProfilePath.isEmpty() ? window_.SaveProfileAs(false) : window_.SaveCurrentProfile();
}

void QvWindowFrame::discardDocument(bool keepGeneration) { window_.DiscardDocument(keepGeneration); }

void QvWindowFrame::openProfileCopy(const QString& path) { window_.OpenProfileCopy(path); }

bool QvWindowFrame::importXmlProfile(const QString& path, bool noValidate) {
    return window_.ImportXmlProfile(path, noValidate);
}

void QvWindowFrame::setQuietOpens(bool quiet) { window_.QuietOpens = quiet; }

bool QvWindowFrame::showInTray(int mode, QMenu* menu) {
    // A hidden window could never be reached again without a tray.
    if (!window_.Tray().available()) {
        // Minimized instead of hidden. false tells the caller that the window did not go into the
        // tray.
        window_.showMinimized();
        return false;
    }
    // TfMain::ShowInTray also sets BatchMode and hides the window.
    window_.ShowInTray(mode, menu);
    return true;
}

int QvWindowFrame::trayMode() const { return window_.tray_.mode(); }

void QvWindowFrame::leaveTray(int mode) {
    // The window is shown before the tray is left, so it can be reached at once.
    window_.show();
    window_.Tray().leave(mode);
}

void QvWindowFrame::quit() {
    // Terminate is a callable member of the window. When set, it takes the place of quitting the
    // application.
    if (window_.Terminate)
        window_.Terminate();
    else
        QApplication::quit();
}

QvShownHeader QvWindowFrame::shownHeader() const {
    const Ui::fMain& ui = window_.ui;
    // The five header boxes as the user currently sees them, including unsaved edits.
    return {ui.ebSpecname->text(), ui.ebMT->text(), ui.ebET->text(), ui.ebStruct->text(), ui.ebVer->text()};
}

QString QvWindowFrame::askProfileToOpen() {
    // Starts in the window's od1Folder, with the window's own open title and filter, and "qvn" as
    // the default suffix.
    return window_.FileDialog({false, TfMain::OpenDialogTitle(), window_.od1Folder, QString(), TfMain::OpenDialogFilter(),
                               QStringLiteral("qvn")});
}

bool QvWindowFrame::openProfile(const QString& path) { return window_.OpenProfilePath(path, false); }

void QvWindowFrame::closeDocument() { window_.CloseDocExecute(); }

// The Save button's enabled state is what TfMain::closeQuery reads to decide whether to ask about
// saving.
bool QvWindowFrame::saveEnabled() const { return window_.ui.tbSave->isEnabled(); }

void QvWindowFrame::setSaveEnabled(bool enabled) { window_.ui.tbSave->setEnabled(enabled); }

void QvWindowFrame::saveProfileSnapshot() { window_.SaveProfileSnapshot(); }

void QvWindowFrame::restoreProfileSnapshot() { window_.RestoreProfileSnapshot(); }
void QvWindowFrame::addMenu(QMenu* menu) {
    // Reparented to the menu bar, keeping its window flags, so the menu is owned by the bar it
    // joins.
    menu->setParent(window_.menuBar(), menu->windowFlags());
    window_.menuBar()->addMenu(menu);
}

void QvWindowFrame::addStatusPanel(QWidget* panel) { window_.ui.sbMain->addWidget(panel); }

QProgressBar* QvWindowFrame::progressBar() { return window_.pbMain(); }

// Relies on the reports part having registered its QvReportView with the frame. Both report
// methods read it through find.
QTextEdit* QvWindowFrame::reportEditor() { return find<QvReportView>()->editor; }

void QvWindowFrame::showReportPage() { showPage(find<QvReportView>()->page); }

void QvWindowFrame::showProfilePage() { window_.ui.pc1->setCurrentWidget(window_.ui.tsDef); }

void QvWindowFrame::applyConformanceType(int type) {
    // The radio index is set first, and then the conformance part's click handler runs as if the
    // user had chosen it.
    QvWindows::setRadioIndex(window_.ui.rgConf, type);
    window_.ConformancePart().rgConfClick();
}

void QvWindowFrame::addTool(QAction* action, const QString& buttonName) {
    window_.ui.ControlBar1->addAction(action);
    // The button that the tool bar makes for the action gets the given object name, so it can be
    // found by that name.
    window_.ui.ControlBar1->widgetForAction(action)->setObjectName(buttonName);
}

void QvWindowFrame::showElementDetails(QvTreeNode* node) { window_.ShowElementDetails(node); }

void QvWindowFrame::newDocument() { window_.NewDocExecute(); }

bool QvWindowFrame::confirmSaveBeforeClose() { return window_.ConfirmSaveBeforeClose(); }

void QvWindowFrame::clearProfileTrees(bool compilable) {
    window_.ClearProfileTrees();
    // After the clearing, which enables it.
    window_.StructurePart().SetCompileMessageEnabled(compilable);
}

void QvWindowFrame::showHeaderTexts(const QList<QPair<QString, QString>>& texts) {
    // Boxes are looked up by object name anywhere under the window. Names that match no line edit
    // are skipped.
    for (const auto& [name, text] : texts)
        if (auto* box = window_.findChild<QLineEdit*>(name))
            box->setText(text);
}

QvTreeNode* QvWindowFrame::changeElementDataType(QvTreeNode* node, const QString& dataType) {
    // The editors show the element first: the replacement takes its values from them.
    window_.Document().MsgTree.setSelected(node);
    window_.ShowElementDetails(node);
    // The edit part replaces the element and returns the node that now stands in the tree.
    return window_.EditPart().ChangeElementDataType(node, dataType);
}

void QvWindowFrame::correctLengths(bool elements) {
    // true corrects element lengths; false corrects the lengths across the message tree.
    if (elements)
        window_.StructurePart().ShowElementLengths(true, false);
    else
        window_.StructurePart().ShowMessageTreeLengths(true, false);
}

void QvWindowFrame::refreshTree() { window_.EditPart().TreeRefreshExecute(); }

void QvWindowFrame::refillDataTypes() { window_.applyDatatypeNames(); }

void QvWindowFrame::refillConstantNodes() { window_.DataLinksPart().fillConstantNodes(); }

void QvWindowFrame::showUtilityText(const QString& text, const QString& title) {
    // A null title keeps the current one; an empty but non-null title clears it.
    if (!title.isNull())
        window_.ui.stRETitle->setText(title);
    window_.ui.reDebugUtil->setPlainText(text);
}

void QvWindowFrame::showRemediationList() { window_.showRemediationWindow(); }

// IntRevWindow is a guarded pointer that TfMain clears when the review window is destroyed.
bool QvWindowFrame::internalReviewOpen() { return !window_.IntRevWindow.isNull(); }

void QvWindowFrame::setInternalReviewWindow(QWidget* window) { window_.SetIntRevWindow(window); }

void QvWindowFrame::showDocument(int mode, const QString& path) { window_.ShowDocument(mode, path); }

// Marking the profile modified reuses the spec-name box's handler.
void QvWindowFrame::markModified() { window_.ebSpecnameEnter(); }

void QvWindowFrame::addDiscardGuard(std::function<bool()> guard) { discardGuards_.append(std::move(guard)); }

bool QvWindowFrame::mayDiscardDocument() const {
    // true when no guard is registered. all_of stops at the first guard that refuses, so later
    // guards are not asked.
    return std::all_of(discardGuards_.cbegin(), discardGuards_.cend(), [](const auto& guard) { return guard(); });
}

void QvWindowFrame::applyFixedValue() {
    // Does nothing when no edit commands have been registered with the frame.
    if (QvEditCommands* commands = find<QvEditCommands>())
        commands->changeFixedValue();
}

bool QvWindowFrame::pagesShown() const { return !window_.ui.pc1->isHidden(); }

void QvWindowFrame::unlinkAllData() { window_.Program().dataLinks().UnlinkAllData(window_.Document().MsgTree); }

void QvWindowFrame::setTableLabel(const QColor& colour, const QString& hint) {
    // A default palette is always applied, so an invalid colour restores the default text colour.
    QPalette palette;
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    window_.ui.stTable->setPalette(palette);
    window_.ui.stTable->setToolTip(hint);
}

void QvWindowFrame::resetDocumentView() { window_.ResetDocumentView(false); }
