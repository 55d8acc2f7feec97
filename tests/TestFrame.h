#pragma once
// A main window's frame without the window, for testing one part: its menus are plain pop-ups made
// on first use, its pages sit in a tab widget, and every question it would ask the user is answered
// from a script and recorded.

#include "engine/validation/QvFindingList.h"
#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"

#include <QHash>
#include <QDialog>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>

class TestFrame : public QvMainFrame {
public:
    TestFrame() {
        statusBar.addPermanentWidget(&progress);
        connect(&pages, &QTabWidget::currentChanged, this, [this] { Q_EMIT pageChanged(pages.currentWidget()); });
    }

    QMenu* menu(const QString& group) override {
        std::unique_ptr<QMenu>& menu = menus_[group];
        if (!menu)
            menu = std::make_unique<QMenu>(group);
        return menu.get();
    }
    // The action of a menu group by its object name, or null.
    QAction* action(const QString& group, const QString& name) {
        for (QAction* action : menu(group)->actions())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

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

    QvPrompter& prompter() override { return recorder; }
    void setStatus(const QString& text) override { statuses << text; }
    // Answered from fileAnswers in order, then as cancelled; each question is recorded.
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) override {
        fileQuestions << (save ? QStringLiteral("save: ") : QStringLiteral("open: ")) + caption + u'|' + folder + u'|' + filter;
        return nextAnswer();
    }
    QString askFolder(const QString& caption, const QString& folder) override {
        fileQuestions << QStringLiteral("folder: ") + caption + u'|' + folder;
        return nextAnswer();
    }
    void openUrl(const QUrl& url) override { openedUrls << url; }
    void showHelp(const QString& page) override { helpPages << page; }
    void addMenu(QMenu* menu) override {
        menu->setParent(&menuBar_, menu->windowFlags());
        barMenus << menu;
    }
    void addStatusPanel(QWidget* panel) override { statusBar.addWidget(panel); }
    QProgressBar* progressBar() override { return &progress; }
    QTextEdit* reportEditor() override { return &report; }
    void showReportPage() override { ++reportPageShown; }
    void showProfilePage() override { ++profilePageShown; }
    // Records the dialog's title; answered by onDialog when set, else with dialogResult.
    int execDialog(QDialog* dialog) override {
        dialogs << dialog->windowTitle();
        return onDialog ? onDialog(dialog) : dialogResult;
    }
    void applyConformanceType(int type) override { conformanceTypes << type; }
    void addTool(QAction* action, const QString& buttonName) override { tools << qMakePair(action, buttonName); }

    // The window's document hooks, recorded by name; the open profile is the test's.
    void showElementDetails(QvTreeNode* node) override {
        asked << QStringLiteral("showElementDetails");
        detailed << node;
    }
    void newDocument() override { asked << QStringLiteral("newDocument"); }
    bool confirmSaveBeforeClose() override {
        asked << QStringLiteral("confirmSaveBeforeClose");
        return saveConfirmed;
    }
    void clearProfileTrees(bool compilable) override {
        asked << (compilable ? QStringLiteral("clearProfileTrees") : QStringLiteral("clearProfileTrees, not compilable"));
    }
    void showHeaderTexts(const QList<QPair<QString, QString>>& texts) override { headerTexts << texts; }
    QvTreeNode* changeElementDataType(QvTreeNode* node, const QString& dataType) override {
        asked << QStringLiteral("changeElementDataType ") + dataType;
        return node;
    }
    void correctLengths(bool elements) override {
        asked << (elements ? QStringLiteral("correctLengths of elements") : QStringLiteral("correctLengths"));
    }
    void refreshTree() override { asked << QStringLiteral("refreshTree"); }
    void refillDataTypes() override { asked << QStringLiteral("refillDataTypes"); }
    // Adds usageFindings to findings.
    bool checkUsageCodes(QvFindingList& findings) override {
        asked << QStringLiteral("checkUsageCodes");
        for (const QString& line : usageFindings)
            findings.add(line);
        return usageFindings.isEmpty();
    }
    void refillConstantNodes() override { asked << QStringLiteral("refillConstantNodes"); }
    void showUtilityText(const QString& text, const QString& title) override {
        utilityText = text;
        if (!title.isNull())
            utilityTitle = title;
    }
    void showRemediationList() override { asked << QStringLiteral("showRemediationList"); }
    bool internalReviewOpen() override { return reviewOpen; }

    QTabWidget pages;
    QvRecordingPrompter recorder;
    QvPrompterScope scope{&recorder};
    std::deque<QString> fileAnswers;
    QStringList fileQuestions;
    QStringList statuses;
    QList<QUrl> openedUrls;
    QStringList helpPages;
    QList<QMenu*> barMenus;
    QStatusBar statusBar;
    QProgressBar progress;
    QTextEdit report;
    int reportPageShown = 0;
    int profilePageShown = 0;
    QStringList dialogs;
    int dialogResult = QDialog::Rejected;
    std::function<int(QDialog*)> onDialog;
    QList<int> conformanceTypes;
    QList<QPair<QAction*, QString>> tools;
    QStringList asked;
    QList<QvTreeNode*> detailed;
    bool saveConfirmed = true;
    QList<QPair<QString, QString>> headerTexts;
    QStringList usageFindings;
    QString utilityText;
    QString utilityTitle;
    bool reviewOpen = false;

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
};
