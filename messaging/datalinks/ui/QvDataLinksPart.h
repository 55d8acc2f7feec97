#pragma once
// The data links' share of the main window: the "Data Sources" page (tsData) with its data-source
// tree, the data-link window (fData), "Link Data", "Un-Link Data" and "Un-Link ALL data" in the
// tree pop-up (the first two also on the tool bar), and the element's link editor ebDLink. The
// data-source trees follow the page switches and the open document; the rules are QvDataLinks' and
// QvDataSources'.
//
// Used on the user-interface thread.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QWidget;
class QvDataLinks;
class QvDataSourcesTab;
class QvIniFile;
class QvMainFrame;
class QvProfileDocument;
class QvTreeNode;
class TQVNDB;
class TfData;

// What the part works with besides the frame; all outlive it.
struct QvDataLinksPartContext {
    QvProfileDocument& document;
    QvDataLinks& links;
    TQVNDB& db;
    QvIniFile& ini;  // the program's: its database aliases
    QString programFolder;
    // Reads the program constants into the links again (the settings may have changed them).
    std::function<void()> refreshConstants;
};

// The profile page's widgets the data links work on; the window fills them from its form.
struct QvDataLinkWidgets {
    QWidget* profilePage = nullptr;  // tsDef: leaving it copies the master tree into the page's
    QLineEdit* ebDLink = nullptr;
    QLineEdit* ebExample = nullptr;
    QWidget* rgConf = nullptr;  // the data-link window's top lines up with it
};

class QvDataLinksPart : public QObject {
    Q_OBJECT
public:
    QvDataLinksPart(QvMainFrame& frame, const QvDataLinksPartContext& context, const QvDataLinkWidgets& widgets,
                    QObject* parent = nullptr);
    ~QvDataLinksPart() override;

    QWidget* page() const { return page_; }
    // The options dialog's "Constants" page (tsConst): the program constants' grid and its delete
    // button, which the dialog binds by name; other parts add their sections below.
    static QWidget* makeOptionsPage();
    // The page's working copy of the data-source tree, and the data-link window over the master.
    QvDataSourcesTab* DataSourcesTab = nullptr;
    TfData* fData = nullptr;

    QAction* aGetDBVal = nullptr;       // "Link Data": the data-link window
    QAction* aUnlnk = nullptr;          // "Un-Link Data"
    QAction* UnLinkALLdata1 = nullptr;  // "Un-Link ALL data"
    // Links the selected element to the selected node of the data-link window's tree (a double
    // click there, "Link", a drop on ebDLink) and shows the link in the editors.
    void LinkElementToData();
    void aGetDBValExecute();
    void aUnlnkExecute();
    void UnLinkALLdata1Click();
    // A key typed in ebDLink: the constant dialog with it.
    void ebDLinkKeyPress(const QString& typed);
    void ebDLinkDragDrop();
    void ebDLinkEnter();

    // ---- the window's steps ----
    // At the first showing: the database aliases, then the constant nodes.
    void fillDataSources();
    // Makes sure both data-source trees start with the constants root, seeded from the program
    // constants.
    void fillConstantNodes();
    // After a profile's links were read: the page shows them with nothing chosen.
    void linksLoaded();
    // Before the profile's trees are cleared: the master tree is emptied.
    void resetDataTrees();
    // The document view was reset: the named queries go and the constants root is made again.
    void resetLinks();
    // What showing an element asks of the data links: the master tree's node count, selecting
    // the element's link node in it, and the data-link window's link box.
    std::optional<int> dataTreeNodeCount() const;
    void selectDataNode(int index);
    void showDataLinkBox(const QString& text);
    // The options dialog changed the constants in the master tree: the page's copy lets go before,
    // and is made again after.
    void releaseDataCopy();
    void constantsChanged();

private:
    void makePage();
    void makeDataWindow();
    void makeCommands();
    void hookLinkEditor();
    void hookTableLookup();
    // The data-source tree follows the page left: the master into tvData, or tvData back.
    void copyDataTreeLeaving(QWidget* page);
    void pageEntered(QWidget* page);
    bool selectedElementIsPrimitive() const;

    QvMainFrame& frame_;
    QvDataLinksPartContext context_;
    const QvDataLinkWidgets widgets_;
    QPointer<QWidget> page_;  // the frame's page control holds it
};
