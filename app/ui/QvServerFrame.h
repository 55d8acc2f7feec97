#pragma once
// The frame of a server run ("/vs"): the parts the validation service needs run over it without a
// main window. Their menus are never shown and their pages never leave a hidden holder; what a
// part would show on the profile page, the tool bar or the report page has no place here. Dialogs,
// the tray and the service's own windows work as in the main window. The run ends where the main
// window would come back: there is none to come back to.
//
// Used on the user-interface thread.

#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvTrayState.h"

#include <QIcon>
#include <QMenu>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QvFindingList;
class QvProfileDocument;
class TQVNSettings;
class TfRemedList;

class QvServerFrame : public QvMainFrame {
    Q_OBJECT
public:
    // trayPictures: the tray's pictures by index (picture mode + 3 stands for a mode).
    QvServerFrame(QvProfileDocument& document, TQVNSettings& settings, const QvFindingList& discrepancies,
                  QList<QIcon> trayPictures);
    ~QvServerFrame() override;

    // True once the run is over.
    bool isEnded() const { return ended_; }

    QMenu* menu(const QString& group) override;
    void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) override;
    void setPageVisible(QWidget* page, bool visible) override;
    void showPage(QWidget* page) override;
    void setPageMenu(QWidget* page, QMenu* menu) override;
    QvPrompter& prompter() override;
    void setStatus(const QString& text) override;
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;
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
    void addOptionsSection(const QString& page, std::function<QWidget*()> make) override;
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
    void applyFixedValue() override;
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
    bool pagesShown() const override;
    void setTableLabel(const QColor& colour, const QString& hint) override;
    // ---- database imports ----
    void resetDocumentView() override;
    void unlinkAllData() override;
    void addDiscardGuard(std::function<bool()> guard) override;

private:
    void end();

    QvProfileDocument& document_;
    TQVNSettings& settings_;
    const QvFindingList& discrepancies_;
    // Parents of what the parts hand over: their pages, panels and menus, never shown.
    QWidget holder_;
    std::map<QString, std::unique_ptr<QMenu>> menus_;
    QTextEdit report_;
    QProgressBar progress_;
    QvTrayState tray_;
    bool saveEnabled_ = false;
    bool ended_ = false;
    std::unique_ptr<TfRemedList> remedList_;
    QList<std::function<bool()>> discardGuards_;
};
