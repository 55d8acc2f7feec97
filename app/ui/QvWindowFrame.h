/*
 * Declares the frame that the parts use over the main window. Besides the QvMainFrame overrides,
 * it offers readers the window itself uses to consult what the parts registered: page menus, leave
 * checks, options pages and sections, and discard guards.
 */
#pragma once
// The main window as the parts see it: its named menus, its page control, its status bar and
// dialogs. Made by the main window after its form.

#include "platform/widgets/QvMainFrame.h"

#include <QHash>

// Forward-declared: the frame holds only a reference to the window.
class TfMain;

// Q_OBJECT is needed because the constructor emits elementDoubleClicked and connects lambdas to
// the form's signals.
class QvWindowFrame : public QvMainFrame {
    Q_OBJECT
public:
    explicit QvWindowFrame(TfMain& window);

    QMenu* menu(const QString& group) override;
    // An empty mayLeave stores no check, so leaving that page is always allowed.
    void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) override;
    // False when the page's part keeps the user on it.
    bool mayLeave(QWidget* page) const;
    void setPageVisible(QWidget* page, bool visible) override;
    void showPage(QWidget* page) override;
    // Keyed by page, so a second call for the same page replaces its menu.
    void setPageMenu(QWidget* page, QMenu* menu) override;
    // The menu of page, or null.
    QMenu* pageMenu(QWidget* page) const { return pageMenus_.value(page); }
    QvPrompter& prompter() override;
    void setStatus(const QString& text) override;
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;
    // Like the four-argument askFile, but also passes the default suffix to the window's file
    // dialog.
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                    const QString& defaultSuffix) override;
    QString askFolder(const QString& caption, const QString& folder) override;
    void openUrl(const QUrl& url) override;
    void showHelp(const QString& page) override;
    int execDialog(QDialog& dialog) override;
    QWidget* dialogParent() override;
    void setMainWindowVisible(bool visible) override;
    void removeTrayIcon() override;
    bool trayActive() const override;
    bool trayAvailable() override;
    void setTrayPicture(int index) override;
    void quit() override;
    QvShownHeader shownHeader() const override;
    QString askProfileToOpen() override;
    bool openProfile(const QString& path) override;
    void closeDocument() override;
    bool saveEnabled() const override;
    void setSaveEnabled(bool enabled) override;
    void saveProfileSnapshot() override;
    void restoreProfileSnapshot() override;
    void setDocumentCaption(const QString& path) override;
    QString documentName() const override;
    void addOptionsPage(std::function<QWidget*()> make) override;
    // The options pages of the parts, in the order they were added.
    const QList<std::function<QWidget*()>>& optionsPages() const { return optionsPages_; }
    // page is matched against the object name of an options page, not against its title.
    void addOptionsSection(const QString& page, std::function<QWidget*()> make) override;
    // The sections the parts add to the options pages, by page object name, in the order added.
    const QList<QPair<QString, std::function<QWidget*()>>>& optionsSections() const { return optionsSections_; }
    void addMenu(QMenu* menu) override;
    void addStatusPanel(QWidget* panel) override;
    QProgressBar* progressBar() override;
    QTextEdit* reportEditor() override;
    void showReportPage() override;
    void showProfilePage() override;
    void applyConformanceType(int type) override;
    void addTool(QAction* action, const QString& buttonName) override;
    void showElementDetails(QvTreeNode* node) override;
    void newDocument() override;
    bool confirmSaveBeforeClose() override;
    void clearProfileTrees(bool compilable) override;
    void showHeaderTexts(const QList<QPair<QString, QString>>& texts) override;
    QvTreeNode* changeElementDataType(QvTreeNode* node, const QString& dataType) override;
    void correctLengths(bool elements) override;
    void refreshTree() override;
    void refillDataTypes() override;
    void refillConstantNodes() override;
    void showUtilityText(const QString& text, const QString& title) override;
    void showRemediationList() override;
    bool internalReviewOpen() override;
    void setInternalReviewWindow(QWidget* window) override;
    void showText(const QString& title, const QString& text, int width) override;
    bool saveDocument() override;
    void discardDocument(bool keepGeneration) override;
    void openProfileCopy(const QString& path) override;
    bool importXmlProfile(const QString& path, bool noValidate) override;
    void setQuietOpens(bool quiet) override;
    bool showInTray(int mode, QMenu* menu) override;
    int trayMode() const override;
    void leaveTray(int mode) override;
    void showDocument(int mode, const QString& path) override;
    void markModified() override;
    // Guards are kept in the order added; discarding needs every one to agree.
    void addDiscardGuard(std::function<bool()> guard) override;
    // Every guard agrees to discarding the open profile.
    bool mayDiscardDocument() const;
    void applyFixedValue() override;
    bool pagesShown() const override;
    void setTableLabel(const QColor& colour, const QString& hint) override;
    // ---- database imports ----
    void resetDocumentView() override;
    void unlinkAllData() override;

private:
    // The window must outlive the frame; TfMain owns the frame, so the frame goes with it.
    TfMain& window_;
    // Group path to menu, filled once by the constructor.
    QHash<QString, QMenu*> menus_;
    // Only pages added with a check have an entry, keyed by the page widget.
    QHash<QWidget*, std::function<bool()>> leaveChecks_;
    QHash<QWidget*, QMenu*> pageMenus_;
    QList<std::function<QWidget*()>> optionsPages_;
    // Each entry pairs the object name of an options page with a factory for the section to add to
    // it.
    QList<QPair<QString, std::function<QWidget*()>>> optionsSections_;
    QList<std::function<bool()>> discardGuards_;
};
