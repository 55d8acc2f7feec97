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
class QDialog;
class QMenu;
class QProgressBar;
class QTextEdit;
class QUrl;
class QWidget;
class QvFindingList;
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
    // Runs a part's dialog modally and answers its result.
    virtual int execDialog(QDialog* dialog) = 0;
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
    // Adds the elements whose usage is not among the conformance type's choices to findings (and
    // shows them in the usage window); true when there are none.
    virtual bool checkUsageCodes(QvFindingList& findings) = 0;
    // Gives the data-link trees their constant nodes again.
    virtual void refillConstantNodes() = 0;
    // A text in the utility page's text box, with its title unless the title is null.
    virtual void showUtilityText(const QString& text, const QString& title) = 0;
    // Shows the remediation list of the discrepancy list.
    virtual void showRemediationList() = 0;
    // True while the internal review window is open.
    virtual bool internalReviewOpen() = 0;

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
    // An element of the profile tree was double-clicked.
    void elementDoubleClicked(QvTreeNode* node);
    // The page control shows another page.
    void pageChanged(QWidget* page);

private:
    std::map<std::type_index, void*> services_;
};
