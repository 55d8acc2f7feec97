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
    QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                    const QString& defaultSuffix) override;
    QString askFolder(const QString& caption, const QString& folder) override;
    void openUrl(const QUrl& url) override;
    void showHelp(const QString& page) override;
    int execDialog(QDialog* dialog) override;
    void showText(const QString& title, const QString& text, int width) override;
    void mergeMenu(QMenu* menu, bool merged) override;
    void showProfilePage() override;
    void offerSave() override;
    bool saveOffered() const override;
    bool saveDocument() override;
    void discardDocument(bool keepGeneration) override;
    bool openProfile(const QString& path) override;
    void openProfileCopy(const QString& path) override;
    bool importXmlProfile(const QString& path, bool noValidate) override;
    void setQuietOpens(bool quiet) override;
    bool showInTray(int mode, QMenu* menu) override;
    int trayMode() const override;
    void leaveTray(int mode) override;
    void setTrayPicture(int picture) override;
    void exitFromTray() override;

private:
    TfMain& window_;
    QHash<QString, QMenu*> menus_;
    QHash<QWidget*, std::function<bool()>> leaveChecks_;
};
