#pragma once
// The main window as the parts see it: its named menus, its page control, its status bar and
// dialogs. Made by the main window after its form.

#include "platform/widgets/QvMainFrame.h"

#include <QHash>

class TfMain;

class QvWindowFrame : public QvMainFrame {
    Q_OBJECT
public:
    explicit QvWindowFrame(TfMain& window);

    QMenu* menu(const QString& group) override;
    void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) override;
    // False when the page's part keeps the user on it.
    bool mayLeave(QWidget* page) const;
    void setPageVisible(QWidget* page, bool visible) override;
    void showPage(QWidget* page) override;
    QvPrompter& prompter() override;
    void setStatus(const QString& text) override;
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) override;
    QString askFolder(const QString& caption, const QString& folder) override;
    void openUrl(const QUrl& url) override;
    void showHelp(const QString& page) override;
    int execDialog(QDialog* dialog) override;
    void showDocument(int mode, const QString& path) override;
    void markModified() override;
    void showElementDetails(QvTreeNode* node) override;

private:
    TfMain& window_;
    QHash<QString, QMenu*> menus_;
    QHash<QWidget*, std::function<bool()>> leaveChecks_;
};
