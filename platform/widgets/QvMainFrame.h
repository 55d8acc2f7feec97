#pragma once
// What a subsystem's part of the main window may ask of the window around it, without knowing the
// window: menus to add its commands to, a page host, the status bar, dialogs, and notices about the
// open document. A part owns its actions and pages; the frame only shows them. Parts offer one
// another services through the frame's registry, so that no part includes another.
//
// Used on the user-interface thread.

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <typeindex>

class QDialog;
class QMenu;
class QUrl;
class QWidget;
class QvPrompter;
class QvTreeNode;

class QvMainFrame : public QObject {
    Q_OBJECT
public:
    // The named menus a part adds its actions to: the menu bar's ("File", "Tools", "Maint",
    // "Maint/Libraries", "Maint/HL7 Tables", "Maint/Datatypes", "Maint/Profiles", "Code Gen",
    // "Help") and the pop-ups ("Tree": the profile tree's, "Example": the example value box's).
    virtual QMenu* menu(const QString& group) = 0;

    // Adds a page to the window's page control, after the pages added before it and before Help;
    // hidden pages keep no tab.
    // mayLeave, when given, is asked before the user leaves the page: false keeps the page.
    virtual void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) = 0;
    virtual void setPageVisible(QWidget* page, bool visible) = 0;
    virtual void showPage(QWidget* page) = 0;

    virtual QvPrompter& prompter() = 0;
    virtual void setStatus(const QString& text) = 0;
    // The chosen file, or empty when the user cancelled; save: a save dialog.
    virtual QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save) = 0;
    virtual QString askFolder(const QString& caption, const QString& folder) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    // Shows a page of the help folder ("Help/" beside the program) in the Help tab.
    virtual void showHelp(const QString& page) = 0;
    // Runs a part's modal dialog and answers its result (a QDialog::DialogCode).
    virtual int execDialog(QDialog* dialog) = 0;
    // Shows a file or address in the program's document viewer (mode: the viewer's display mode).
    virtual void showDocument(int mode, const QString& path) = 0;

    // ---- the open profile's document commands ----
    // The profile was edited: it is marked modified and Save is offered.
    virtual void markModified() = 0;
    // Shows a node of the profile tree in the element editors.
    virtual void showElementDetails(QvTreeNode* node) = 0;

    // A part offers a service (an object it owns) under its type; another finds it, or null.
    template <typename Service>
    void offer(Service* service) {
        services_[std::type_index(typeid(Service))] = service;
    }
    template <typename Service>
    Service* find() const {
        const auto found = services_.find(std::type_index(typeid(Service)));
        return found == services_.end() ? nullptr : static_cast<Service*>(found->second);
    }
    template <typename Service>
    void withdraw(Service* service) {
        const auto found = services_.find(std::type_index(typeid(Service)));
        if (found != services_.end() && found->second == service)
            services_.erase(found);
    }

Q_SIGNALS:
    // A profile was opened (or started anew) and is shown.
    void documentOpened();
    // The open profile was closed or its trees cleared.
    void documentDiscarded();
    // The document's editors and pages were reset to show no profile.
    void viewReset();

private:
    std::map<std::type_index, void*> services_;
};
