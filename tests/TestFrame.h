#pragma once
// A main window's frame without the window, for testing one part: its menus are plain pop-ups made
// on first use, its pages sit in a tab widget, and every question it would ask the user is answered
// from a script and recorded. What a part asks of the window, the tray and the document is recorded
// in requests, in order; the tests answer through the hooks and fields below.

#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvUsageCheck.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvWidgetHelpers.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class TestFrame : public QvMainFrame {
public:
    TestFrame() {
        // Adds usageFindings to the findings; a conformance part made over the frame offers its own.
        usageCheck.run = [this](QvFindingList& findings) {
            asked << QStringLiteral("checkUsageCodes");
            for (const QString& line : usageFindings)
                findings.add(line);
            return usageFindings.isEmpty();
        };
        offer(&usageCheck);
        statusBar.addPermanentWidget(&progress);
        connect(&pages, &QTabWidget::currentChanged, this, [this] {
            if (shownPage_)
                Q_EMIT pageLeaving(shownPage_);
            shownPage_ = pages.currentWidget();
            Q_EMIT pageChanged(pages.currentWidget());
        });
    }

    QMenu* menu(const QString& group) override {
        std::unique_ptr<QMenu>& menu = menus_[group];
        if (!menu)
            menu = std::make_unique<QMenu>(group);
        return menu.get();
    }
    // The action of a menu group by its object name, or null.
    QAction* action(const QString& group, const QString& name) { return QvWindows::findAction(menu(group), name); }

    void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) override {
        pages.setTabVisible(pages.addTab(page, title), visible);
        if (mayLeave)
            leaveChecks_.insert(page, std::move(mayLeave));
    }
    bool mayLeave(QWidget* page) const {
        const auto check = leaveChecks_.constFind(page);
        return check == leaveChecks_.constEnd() || (*check)();
    }
    void setPageVisible(QWidget* page, bool visible) override { pages.setTabVisible(pages.indexOf(page), visible); }
    void showPage(QWidget* page) override {
        setPageVisible(page, true);
        pages.setCurrentWidget(page);
    }
    bool pageVisible(QWidget* page) const { return pages.isTabVisible(pages.indexOf(page)); }
    void setPageMenu(QWidget* page, QMenu* menu) override { pageMenus.insert(page, menu); }
    // The menu in the menu bar: the current page's while the page shows, or null.
    QMenu* shownPageMenu() const {
        QWidget* page = pages.currentWidget();
        return page && pageVisible(page) ? pageMenus.value(page) : nullptr;
    }

    QvPrompter& prompter() override { return recorder; }
    void setStatus(const QString& text) override { statuses << text; }
    // Answered from fileAnswers in order, then as cancelled; each question is recorded.
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) override {
        fileQuestions << (save ? QStringLiteral("save: ") : QStringLiteral("open: ")) + caption + u'|' + folder + u'|' + filter;
        return nextAnswer();
    }
    // As above; the suffix is recorded in fileSuffixes.
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                    const QString& defaultSuffix) override {
        fileSuffixes << defaultSuffix;
        return askFile(caption, folder, filter, save);
    }
    QString askFolder(const QString& caption, const QString& folder) override {
        fileQuestions << QStringLiteral("folder: ") + caption + u'|' + folder;
        return nextAnswer();
    }
    void openUrl(const QUrl& url) override { openedUrls << url; }
    void showHelp(const QString& page) override { helpPages << page; }
    // Records the dialog's title; answered by runDialog when set, else with dialogResult.
    int execDialog(QDialog& dialog) override {
        dialogs << dialog.windowTitle();
        dialogClasses << QString::fromLatin1(dialog.metaObject()->className());
        return runDialog ? runDialog(dialog) : dialogResult;
    }
    QWidget* dialogParent() override { return nullptr; }

    void setMainWindowVisible(bool visible) override {
        mainWindowVisible = visible;
        requests << (visible ? QStringLiteral("show window") : QStringLiteral("hide window"));
    }
    void removeTrayIcon() override {
        trayModeNow = 0;
        requests << QStringLiteral("remove tray");
    }
    bool trayActive() const override { return trayModeNow != 0; }
    bool trayAvailable() override { return desktopHasTray; }
    void setTrayPicture(int index) override { trayPictures << index; }
    void quit() override { requests << QStringLiteral("quit"); }

    QvShownHeader shownHeader() const override { return shownHeaderTexts; }
    // Answered from fileAnswers as askFile is.
    QString askProfileToOpen() override {
        fileQuestions << QStringLiteral("open profile");
        return nextAnswer();
    }
    // Answered by onOpenProfile when set, else with openAnswer.
    bool openProfile(const QString& path) override {
        requests << QStringLiteral("open ") + path;
        openedProfiles << path;
        return onOpenProfile ? onOpenProfile(path) : openAnswer;
    }
    void closeDocument() override { requests << QStringLiteral("close document"); }
    bool saveEnabled() const override { return saveCommandEnabled; }
    void setSaveEnabled(bool enabled) override { saveCommandEnabled = enabled; }
    void saveProfileSnapshot() override {
        requests << QStringLiteral("save snapshot");
        if (onSaveSnapshot)
            onSaveSnapshot();
    }
    void restoreProfileSnapshot() override {
        requests << QStringLiteral("restore snapshot");
        if (onRestoreSnapshot)
            onRestoreSnapshot();
    }
    void setDocumentCaption(const QString& path) override { captions << path; }
    QString documentName() const override { return shownName; }
    void addOptionsPage(std::function<QWidget*()> make) override { optionsPages.append(std::move(make)); }
    void addOptionsSection(const QString& page, std::function<QWidget*()> make) override {
        optionsSections.append({page, std::move(make)});
    }

    void addMenu(QMenu* menu) override {
        menu->setParent(&menuBar_, menu->windowFlags());
        barMenus << menu;
    }
    void addStatusPanel(QWidget* panel) override { statusBar.addWidget(panel); }
    QProgressBar* progressBar() override { return &progress; }
    QTextEdit* reportEditor() override { return &report; }
    void showReportPage() override { ++reportPageShown; }
    void showProfilePage() override { ++profilePageShown; }
    void applyConformanceType(int type) override { conformanceTypes << type; }
    void addTool(QAction* action, const QString& buttonName) override { tools << qMakePair(action, buttonName); }

    // The window's document hooks, recorded by name; the open profile is the test's, shown by
    // elementDetails when a test gives it.
    void showElementDetails(QvTreeNode* node) override {
        asked << QStringLiteral("showElementDetails");
        detailed << node;
        if (elementDetails)
            elementDetails(node);
    }
    void newDocument() override {
        asked << QStringLiteral("newDocument");
        if (onNewDocument)
            onNewDocument();
    }
    bool confirmSaveBeforeClose() override {
        asked << QStringLiteral("confirmSaveBeforeClose");
        return saveConfirmed;
    }
    void clearProfileTrees(bool compilable) override {
        asked << (compilable ? QStringLiteral("clearProfileTrees") : QStringLiteral("clearProfileTrees, not compilable"));
        if (onClearProfileTrees)
            onClearProfileTrees();
    }
    void showHeaderTexts(const QList<QPair<QString, QString>>& texts) override { headerTexts << texts; }
    // Answered by onChangeElementDataType when set, else with the node itself.
    QvTreeNode* changeElementDataType(QvTreeNode* node, const QString& dataType) override {
        asked << QStringLiteral("changeElementDataType ") + dataType;
        return onChangeElementDataType ? onChangeElementDataType(node, dataType) : node;
    }
    void correctLengths(bool elements) override {
        asked << (elements ? QStringLiteral("correctLengths of elements") : QStringLiteral("correctLengths"));
    }
    void refreshTree() override { asked << QStringLiteral("refreshTree"); }
    void refillDataTypes() override { asked << QStringLiteral("refillDataTypes"); }
    void refillConstantNodes() override { asked << QStringLiteral("refillConstantNodes"); }
    void showUtilityText(const QString& text, const QString& title) override {
        utilityText = text;
        if (!title.isNull())
            utilityTitle = title;
    }
    void showRemediationList() override { asked << QStringLiteral("showRemediationList"); }
    bool internalReviewOpen() override { return reviewOpen || reviewWindow; }
    void setInternalReviewWindow(QWidget* window) override { reviewWindow = window; }

    void showText(const QString& title, const QString&, int) override { shownTexts << title; }

    bool saveDocument() override {
        ++saves;
        return saveAnswer;
    }
    // The window's reset of its view follows, as in the window.
    void discardDocument(bool keepGeneration) override {
        discards << keepGeneration;
        Q_EMIT viewReset();
        if (!keepGeneration)
            Q_EMIT generationDropped();
        Q_EMIT documentDropped();
    }
    void openProfileCopy(const QString& path) override { openedProfiles << QStringLiteral("copy: ") + path; }
    bool importXmlProfile(const QString& path, bool) override {
        openedProfiles << QStringLiteral("import: ") + path;
        return openAnswer;
    }
    void setQuietOpens(bool quiet) override { quietOpens = quiet; }

    // Without a tray (desktopHasTray false) the window is minimised instead.
    bool showInTray(int mode, QMenu* menu) override {
        if (!desktopHasTray) {
            minimised = true;
            return false;
        }
        trayModeNow = mode;
        trayMenu = menu;
        mainWindowVisible = false;
        requests << QStringLiteral("tray %1").arg(mode);
        return true;
    }
    int trayMode() const override { return trayModeNow; }
    void leaveTray(int mode) override {
        mainWindowVisible = true;
        if (trayModeNow == mode)
            trayModeNow = 0;
    }
    void showDocument(int mode, const QString& path) override { documents << QString::number(mode) + u'|' + path; }
    void markModified() override { ++modifiedMarks; }
    void addDiscardGuard(std::function<bool()> guard) override { discardGuards << std::move(guard); }
    void applyFixedValue() override { asked << QStringLiteral("applyFixedValue"); }
    bool pagesShown() const override { return documentShown; }
    void setTableLabel(const QColor& colour, const QString& hint) override {
        tableLabelColour = colour;
        tableLabelHint = hint;
    }
    // ---- database imports ----
    // Records the request and announces the reset as the window does.
    void resetDocumentView() override {
        asked << QStringLiteral("resetDocumentView");
        Q_EMIT viewReset();
    }
    void unlinkAllData() override { asked << QStringLiteral("unlinkAllData"); }

    QTabWidget pages;
    QvRecordingPrompter recorder;
    QvPrompterScope scope{&recorder};
    std::deque<QString> fileAnswers;
    QStringList fileQuestions;
    QStringList statuses;
    QList<QUrl> openedUrls;
    QStringList helpPages;
    std::function<int(QDialog&)> runDialog;
    QStringList requests;
    bool mainWindowVisible = true;
    int trayModeNow = 0;
    bool desktopHasTray = true;
    QList<int> trayPictures;
    QvShownHeader shownHeaderTexts;
    bool saveCommandEnabled = false;
    bool documentShown = true;
    QColor tableLabelColour;  // the "Table" label as last drawn
    QString tableLabelHint;
    // Each does the window's work of its hook; unset, the hook is only recorded (an open fails).
    std::function<bool(const QString& path)> onOpenProfile;
    std::function<void()> onSaveSnapshot;
    std::function<void()> onRestoreSnapshot;
    std::function<void()> onNewDocument;
    std::function<void()> onClearProfileTrees;
    std::function<QvTreeNode*(QvTreeNode*, const QString&)> onChangeElementDataType;
    QHash<QWidget*, QMenu*> pageMenus;
    QStringList captions;   // the paths the window's caption was asked to name
    QString shownName;      // what documentName() answers
    QList<std::function<QWidget*()>> optionsPages;
    QList<QPair<QString, std::function<QWidget*()>>> optionsSections;
    QList<QMenu*> barMenus;
    QStatusBar statusBar;
    QProgressBar progress;
    QTextEdit report;
    int reportPageShown = 0;
    int profilePageShown = 0;
    QStringList dialogs;        // the titles of the dialogs run
    QStringList dialogClasses;  // and their class names
    int dialogResult = QDialog::Rejected;
    QList<int> conformanceTypes;
    QList<QPair<QAction*, QString>> tools;
    QList<std::function<bool()>> discardGuards;
    QStringList asked;
    QList<QvTreeNode*> detailed;
    bool saveConfirmed = true;
    QList<QPair<QString, QString>> headerTexts;
    QStringList usageFindings;
    QvUsageCheck usageCheck;
    QString utilityText;
    QString utilityTitle;
    bool reviewOpen = false;
    QPointer<QWidget> reviewWindow;  // the internal review window a part made, while it exists
    QStringList fileSuffixes;
    QStringList shownTexts;
    int saves = 0;
    bool saveAnswer = true;
    QList<bool> discards;
    QStringList openedProfiles;
    bool openAnswer = true;
    bool quietOpens = false;
    QMenu* trayMenu = nullptr;  // the menu of the tray mode last entered
    bool minimised = false;
    QStringList documents;
    int modifiedMarks = 0;
    std::function<void(QvTreeNode*)> elementDetails;

private:
    QString nextAnswer() {
        if (fileAnswers.empty())
            return {};
        QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    std::map<QString, std::unique_ptr<QMenu>> menus_;
    QWidget menuBar_;  // owns the menus of addMenu
    QHash<QWidget*, std::function<bool()>> leaveChecks_;
    QPointer<QWidget> shownPage_;  // the page last shown: the next change leaves it
};
