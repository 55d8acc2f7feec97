#pragma once
// A main window's frame without the window, for testing one part: its menus are plain pop-ups made
// on first use, its pages sit in a tab widget, and every question it would ask the user is answered
// from a script and recorded. The document commands and the tray record what was asked.

#include "platform/QvPrompter.h"
#include "platform/widgets/QvMainFrame.h"

#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QStringList>
#include <QTabWidget>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>

class TestFrame : public QvMainFrame {
public:
    TestFrame() {
        QObject::connect(&pages, &QTabWidget::currentChanged, this,
                         [this](int index) { Q_EMIT pageEntered(pages.widget(index)); });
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
    // Answered by execAnswer (Rejected without one); the dialogs' class names are recorded.
    int execDialog(QDialog* dialog) override {
        dialogs << QString::fromLatin1(dialog->metaObject()->className());
        return execAnswer ? execAnswer(dialog) : int(QDialog::Rejected);
    }
    void showText(const QString& title, const QString&, int) override { shownTexts << title; }
    void mergeMenu(QMenu* menu, bool merged) override {
        mergedMenus.removeAll(menu);
        if (merged)
            mergedMenus << menu;
    }
    void showProfilePage() override { ++profilePageShown; }

    void offerSave() override { saveOffer = true; }
    bool saveOffered() const override { return saveOffer; }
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
    }
    bool openProfile(const QString& path) override {
        openedProfiles << path;
        return openAnswer;
    }
    void openProfileCopy(const QString& path) override { openedProfiles << QStringLiteral("copy: ") + path; }
    bool importXmlProfile(const QString& path, bool) override {
        openedProfiles << QStringLiteral("import: ") + path;
        return openAnswer;
    }
    void setQuietOpens(bool quiet) override { quietOpens = quiet; }

    // Without a tray (trayAvailable false) the window is minimised instead.
    bool showInTray(int mode, QMenu* menu) override {
        if (!trayAvailable) {
            minimised = true;
            return false;
        }
        trayModeNow = mode;
        trayMenu = menu;
        windowHidden = true;
        return true;
    }
    int trayMode() const override { return trayModeNow; }
    void leaveTray(int mode) override {
        windowHidden = false;
        if (trayModeNow == mode)
            trayModeNow = 0;
    }
    void setTrayPicture(int picture) override { trayPictures << picture; }
    void exitFromTray() override {
        trayModeNow = 0;
        exited = true;
    }

    QTabWidget pages;
    QvRecordingPrompter recorder;
    QvPrompterScope scope{&recorder};
    std::deque<QString> fileAnswers;
    QStringList fileQuestions;
    QStringList statuses;
    QList<QUrl> openedUrls;
    QStringList helpPages;
    QStringList fileSuffixes;
    std::function<int(QDialog*)> execAnswer;
    QStringList dialogs;
    QStringList shownTexts;
    QList<QMenu*> mergedMenus;
    int profilePageShown = 0;
    bool saveOffer = false;
    int saves = 0;
    bool saveAnswer = true;
    QList<bool> discards;
    QStringList openedProfiles;
    bool openAnswer = true;
    bool quietOpens = false;
    bool trayAvailable = true;
    int trayModeNow = 0;
    QMenu* trayMenu = nullptr;
    bool windowHidden = false;
    bool minimised = false;
    QList<int> trayPictures;
    bool exited = false;

private:
    QString nextAnswer() {
        if (fileAnswers.empty())
            return {};
        QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }

    std::map<QString, std::unique_ptr<QMenu>> menus_;
    QHash<QWidget*, std::function<bool()>> leaveChecks_;
};
