#pragma once
// A main window's frame without the window, for testing one part: its menus are plain pop-ups made
// on first use, its pages sit in a tab widget, and every question it would ask the user is answered
// from a script and recorded.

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
    // Answered by dialogAnswer, or rejected unshown; each dialog's title is recorded.
    int execDialog(QDialog* dialog) override {
        dialogs << dialog->windowTitle();
        return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Rejected);
    }
    void showDocument(int mode, const QString& path) override { documents << QString::number(mode) + u'|' + path; }
    void markModified() override { ++modifiedMarks; }
    // Recorded, then shown by elementDetails when a test gives it.
    void showElementDetails(QvTreeNode* node) override {
        shownNodes << node;
        if (elementDetails)
            elementDetails(node);
    }

    QTabWidget pages;
    QvRecordingPrompter recorder;
    QvPrompterScope scope{&recorder};
    std::deque<QString> fileAnswers;
    QStringList fileQuestions;
    QStringList statuses;
    QList<QUrl> openedUrls;
    QStringList helpPages;
    std::function<int(QDialog*)> dialogAnswer;
    QStringList dialogs;
    QStringList documents;
    int modifiedMarks = 0;
    std::function<void(QvTreeNode*)> elementDetails;
    QList<QvTreeNode*> shownNodes;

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
