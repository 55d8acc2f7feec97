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
    // As askFile; a name typed without an extension gets defaultSuffix.
    virtual QString askFile(const QString& caption, const QString& folder, const QString& filter, bool save,
                            const QString& defaultSuffix) = 0;
    virtual QString askFolder(const QString& caption, const QString& folder) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    // Shows a page of the help folder ("Help/" beside the program) in the Help tab.
    virtual void showHelp(const QString& page) = 0;
    // Runs a command's modal dialog over the window and answers its result.
    virtual int execDialog(QDialog* dialog) = 0;
    // A read-only text in the window's text viewer, modal, width pixels wide.
    virtual void showText(const QString& title, const QString& text, int width) = 0;
    // A page's own menu in the menu bar while the page is active (merged), or taken out again.
    virtual void mergeMenu(QMenu* menu, bool merged) = 0;
    // Shows the profile's definition page.
    virtual void showProfilePage() = 0;

    // ---- the document commands ----
    // Save is offered: a part changed the open profile.
    virtual void offerSave() = 0;
    virtual bool saveOffered() const = 0;
    // Save, or Save As for a profile without a file; true when the profile was saved.
    virtual bool saveDocument() = 0;
    // Drops the open profile; keepGeneration keeps its value repository, value sets and repository choice.
    virtual void discardDocument(bool keepGeneration) = 0;
    // Opens the profile at path as the document; true when it was loaded.
    virtual bool openProfile(const QString& path) = 0;
    // Opens the profile at path through a temporary copy, so that the file itself stays free.
    virtual void openProfileCopy(const QString& path) = 0;
    // Imports the registry profile at path as the document (shown with Save offered); true on success.
    virtual bool importXmlProfile(const QString& path, bool noValidate) = 0;
    // While set, profiles open quietly: no recently-used entry, caption or page shown.
    virtual void setQuietOpens(bool quiet) = 0;

    // ---- the tray ----
    // Hides the window behind the tray icon of mode (1 validation service, 2 message generation;
    // picture mode + 3) with menu on its context request; without a tray the window is minimised
    // instead and false is answered.
    virtual bool showInTray(int mode, QMenu* menu) = 0;
    // The tray mode, 0 when none.
    virtual int trayMode() const = 0;
    // Shows the window again; the tray mode ends when it is mode.
    virtual void leaveTray(int mode) = 0;
    // The tray icon's picture, while there is an icon.
    virtual void setTrayPicture(int picture) = 0;
    // Ends the program from the tray: the icon removed, the program quit.
    virtual void exitFromTray() = 0;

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
    // With the view, the document's test-message state went (its repository choice, the messages
    // generated for it, the client's session); a script run keeps it while it swaps profiles.
    void generationDropped();
    // A page became the window's active page.
    void pageEntered(QWidget* page);

private:
    std::map<std::type_index, void*> services_;
};
