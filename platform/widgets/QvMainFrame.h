#pragma once
// What a subsystem's part of the main window may ask of the window around it, without knowing the
// window: menus to add its commands to, a page host, the status bar, dialogs, and notices about the
// open document. A part owns its actions and pages; the frame only shows them. Parts offer one
// another services through the frame's registry, so that no part includes another.
//
// Used on the user-interface thread.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <typeindex>

class QAction;
class QColor;
class QDialog;
class QMenu;
class QProgressBar;
class QTextEdit;
class QUrl;
class QWidget;
class QvPrompter;
class QvTreeNode;

// The open profile's identification as the header editors show it, unsaved edits included.
struct QvShownHeader {
    QString specName;
    QString messageType;
    QString eventType;
    QString structure;
    QString version = {};  // the HL7 version; a default, as initialisers may end before it
};

class QvMainFrame : public QObject {
    Q_OBJECT
public:
    // The named menus a part adds its actions to: the menu bar's ("File", "Tools",
    // "Tools/Tree Manipulation", "Maint", "Maint/Libraries", "Maint/HL7 Tables", "Maint/Datatypes",
    // "Maint/Profiles", "Code Gen", "Help") and the pop-ups ("Tree": the profile tree's, "Example":
    // the example value box's).
    virtual QMenu* menu(const QString& group) = 0;

    // Adds a page to the window's page control, after the pages added before it and before Help;
    // hidden pages keep no tab.
    // mayLeave, when given, is asked before the user leaves the page: false keeps the page.
    virtual void addPage(QWidget* page, const QString& title, bool visible, std::function<bool()> mayLeave = {}) = 0;
    virtual void setPageVisible(QWidget* page, bool visible) = 0;
    virtual void showPage(QWidget* page) = 0;
    // The menu that joins the menu bar while page is the current page.
    virtual void setPageMenu(QWidget* page, QMenu* menu) = 0;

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
    // Runs a part's modal dialog; its result.
    virtual int execDialog(QDialog& dialog) = 0;
    // The widget a part's dialogs and windows are made over; null for none.
    virtual QWidget* dialogParent() = 0;

    // ---- the main window and the tray ----
    virtual void setMainWindowVisible(bool visible) = 0;
    // Takes the icon out of the tray; the tray mode ends.
    virtual void removeTrayIcon() = 0;
    // True while the program is in the tray.
    virtual bool trayActive() const = 0;
    // False where the desktop has no tray: a hidden window could not be reached again.
    virtual bool trayAvailable() = 0;
    // Shows a tray picture on the icon (2, 3 and 4 are the validation service's).
    virtual void setTrayPicture(int index) = 0;
    // Ends the program.
    virtual void quit() = 0;

    // ---- the document commands ----
    virtual QvShownHeader shownHeader() const = 0;
    // The dialog of "Open": the chosen profile, or empty when the user cancelled.
    virtual QString askProfileToOpen() = 0;
    // Opens a profile by path and shows it; false when it could not be loaded.
    virtual bool openProfile(const QString& path) = 0;
    // "Close": the open profile goes (asking to save while Save is enabled).
    virtual void closeDocument() = 0;
    // The Save command is enabled while there are edits to save.
    virtual bool saveEnabled() const = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    // The open profile with its unsaved edits copied into a temporary file (the settings'
    // ValidationSnapshotFile), and shown again from that copy.
    virtual void saveProfileSnapshot() = 0;
    virtual void restoreProfileSnapshot() = 0;
    // The window's caption names the file at path; documentName() is that name up to its first ".".
    virtual void setDocumentCaption(const QString& path) = 0;
    virtual QString documentName() const = 0;
    // A page for the options dialog, made anew at each of its openings (the dialog takes it). The
    // page's object name gives its place among the dialog's pages; its controls' names bind them to
    // the values the dialog keeps.
    virtual void addOptionsPage(std::function<QWidget*()> make) = 0;
    // A section for the options dialog's page of that object name, made anew with the page and put
    // below what the page holds, so that two parts share one page without knowing each other.
    virtual void addOptionsSection(const QString& page, std::function<QWidget*()> make) = 0;

    // Puts a part's own menu on the menu bar, after the window's menus.
    virtual void addMenu(QMenu* menu) = 0;
    // Puts a part's panel in the status bar, after the status text; the bar takes it over.
    virtual void addStatusPanel(QWidget* panel) = 0;
    // The status bar's progress bar, shown while a long step runs.
    virtual QProgressBar* progressBar() = 0;
    // The report editor of the reports page, and showing that page.
    virtual QTextEdit* reportEditor() = 0;
    virtual void showReportPage() = 0;
    // Shows the open profile's page: its tree and element editors.
    virtual void showProfilePage() = 0;
    // Gives the open profile a conformance type (TConformanceType) as a click on its choice would.
    virtual void applyConformanceType(int type) = 0;
    // Puts a command on the window's tool bar; its button takes buttonName as object name.
    virtual void addTool(QAction* action, const QString& buttonName) = 0;

    // The open profile as the window shows it. Shows an element's details in the editors (the
    // tree's selection is the caller's).
    virtual void showElementDetails(QvTreeNode* node) = 0;
    // The document commands: New, and the save question before a close (false: cancelled or failed).
    virtual void newDocument() = 0;
    virtual bool confirmSaveBeforeClose() = 0;
    // Empties the profile's trees; compilable false leaves "Compile Message" disabled.
    virtual void clearProfileTrees(bool compilable) = 0;
    // Types texts into the header editors by their names ("ebStruct", "ebMT", ...), in order.
    virtual void showHeaderTexts(const QList<QPair<QString, QString>>& texts) = 0;
    // Replaces node by a field of the data type, built from the editors; the new node, shown.
    virtual QvTreeNode* changeElementDataType(QvTreeNode* node, const QString& dataType) = 0;
    // Corrects the lengths of the message tree, or (elements) of the structure's elements.
    virtual void correctLengths(bool elements) = 0;
    // The profile tree's "Refresh".
    virtual void refreshTree() = 0;
    // Lists the active data type library's types in the data type box again.
    virtual void refillDataTypes() = 0;
    // Gives the data-link trees their constant nodes again.
    virtual void refillConstantNodes() = 0;
    // A text in the utility page's text box, with its title unless the title is null.
    virtual void showUtilityText(const QString& text, const QString& title) = 0;
    // Shows the remediation list of the discrepancy list.
    virtual void showRemediationList() = 0;
    // True while the internal review window is open.
    virtual bool internalReviewOpen() = 0;
    // The internal review window, just made: it is open until it is destroyed.
    virtual void setInternalReviewWindow(QWidget* window) = 0;

    // A read-only text in the window's text viewer, modal, width pixels wide.
    virtual void showText(const QString& title, const QString& text, int width) = 0;

    // ---- more document commands ----
    // Save, or Save As for a profile without a file; true when the profile was saved.
    virtual bool saveDocument() = 0;
    // Drops the open profile; keepGeneration keeps its value repository, value sets and repository choice.
    virtual void discardDocument(bool keepGeneration) = 0;
    // Opens the profile at path through a temporary copy, so that the file itself stays free.
    virtual void openProfileCopy(const QString& path) = 0;
    // Imports the registry profile at path as the document (shown with Save offered); true on success.
    virtual bool importXmlProfile(const QString& path, bool noValidate) = 0;
    // While set, profiles open quietly: no recently-used entry, caption or page shown.
    virtual void setQuietOpens(bool quiet) = 0;

    // ---- the tray ----
    // Hides the window behind the tray icon of mode (1 validation service, 2 message generation;
    // picture mode + 3) with menu, the part's own, on its context request; without a tray the
    // window is minimised instead and false is answered.
    virtual bool showInTray(int mode, QMenu* menu) = 0;
    // The tray mode, 0 when none.
    virtual int trayMode() const = 0;
    // Shows the window again; the tray mode ends when it is mode. The icon stays until removed.
    virtual void leaveTray(int mode) = 0;

    // Shows a file or address in the program's document viewer (mode: the viewer's display mode).
    virtual void showDocument(int mode, const QString& path) = 0;
    // The profile was edited: it is marked modified and Save is offered.
    virtual void markModified() = 0;
    // guard is asked before Close, New, Open or exit discard the open profile; false keeps it.
    virtual void addDiscardGuard(std::function<bool()> guard) = 0;
    // The fixed-value box's state goes into the element being edited, as a click on the box.
    virtual void applyFixedValue() = 0;
    // False while no document is shown (the window's page control is hidden).
    virtual bool pagesShown() const = 0;
    // The profile page's "Table" label in colour with hint; an invalid colour: normal, no hint.
    virtual void setTableLabel(const QColor& colour, const QString& hint) = 0;

    // ---- database imports ----
    // Returns the editors to the no-document state and empties the profile's trees; the header stays.
    virtual void resetDocumentView() = 0;
    // Removes every data link of the open profile (UnlinkAllData).
    virtual void unlinkAllData() = 0;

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
    // The open profile was dropped, after its view was reset (Close, and before New and Open).
    void documentDropped();
    // An element of the profile tree was double-clicked.
    void elementDoubleClicked(QvTreeNode* node);
    // The page control is about to leave page (before the check of a part's mayLeave).
    void pageLeaving(QWidget* page);
    // The element editors show node's details.
    void elementShown(QvTreeNode* node);
    // The page control shows another page.
    void pageChanged(QWidget* page);
    // With the view, the document's test-message state went (its repository choice, the messages
    // generated for it, the client's session); a script run keeps it while it swaps profiles.
    void generationDropped();

private:
    std::map<std::type_index, void*> services_;
};
