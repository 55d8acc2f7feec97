#pragma once
// The viewer's window: the header grid tgSpec, the element grid tg, the notes pane, their menus
// and tool bar. The work is done by the viewer's core (loading, rows, notes, tree commands,
// export); this window shows what it gives and keeps its view state in "QVNViewer.ini".
//
// The no-profile state leaves only Open, Exit, "Show Element Path" and the recent files usable;
// after any open every command is.

#include "platform/QvIniFile.h"
#include "viewer/QvGridLines.h"
#include "viewer/QvRecentFiles.h"
#include "viewer/QvViewedProfile.h"
#include "ui_fQVNView.h"

#include <QMainWindow>
#include <QPrinter>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QProgressBar;
class QStandardItemModel;
class QToolButton;
class QvElementGridModel;
class QvGridLineDelegate;
struct QvSheetGrid;

class TfQVNView : public QMainWindow {
    Q_OBJECT
public:
    // iniPath: the settings file; empty: "QVNViewer.ini" in the program's folder.
    explicit TfQVNView(const QString& iniPath = QString(), QWidget* parent = nullptr);
    ~TfQVNView() override;

    // What the tests drive: the open dialog's and the export save dialog's answers (empty:
    // cancelled) and the print setup dialog (false: cancelled).
    std::function<QString()> chooseOpenFile;
    std::function<QString(const QString& proposed)> chooseExportFile;
    std::function<bool(QPrinter& printer)> confirmPrint;
    // The printer both grids are printed on.
    QPrinter& printer() { return printer_; }

    Ui::fQVNView ui;
    const QvViewedProfile& profile() const { return profile_; }
    const QvRecentFiles& recentFiles() const { return recent_; }
    QAction* action(const QString& objectName) const;
    QWidget* pathHint() const { return pnlPath_; }
    QProgressBar* progressBar() const { return pb_; }
    QMenu* notesMenu() const { return pmNotes_; }

    void LoadViewedProfile(const QString& path);
    void Open1Click();
    void MRUManClick(const QString& name);
    void Print1Click();
    void ExporttoExcel1Click();
    void Horizontal1Click();
    void Vertical1Click();
    void Both1Click();
    void HideColumns1Click(int column);
    void ApplyStoredView();
    void ExpandAll1Click();
    void CollapseAll1Click();
    void Exandinuseonly1Click();
    void Expand1level1Click();
    void Collapse1level1Click();
    void ToolButton7Click();  // search notes down
    void ToolButton8Click();  // search notes up
    // The path hint for the pointer at pos in tg's viewport.
    void tgMouseMove(const QPoint& pos);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void BuildNoteTabs();
    void BuildNoteFilterMenu();
    void HighlightNoteTabs();
    void reEnter();
    void tgChange();
    void EnableMenuTree(bool enabled);
    void rebuildRecentMenu();
    void showGridLines();
    void syncExpansion();
    void FindNoteNode(bool down);
    void restoreState();
    void saveState();
    void fitUnstoredView();
    QvSheetGrid sheetGrid(bool elements) const;
    QvTreeNode* selectedNode() const;
    void selectNode(QvTreeNode* node);

    QvViewedProfile profile_;
    QvGridLines lines_;
    QvRecentFiles recent_;
    std::unique_ptr<QvIniFile> ini_;
    QvElementGridModel* model_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    QvGridLineDelegate* delegate_ = nullptr;
    QvGridLineDelegate* headerDelegate_ = nullptr;
    QProgressBar* pb_ = nullptr;
    QWidget* pnlPath_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* pmNotes_ = nullptr;
    QAction* recentCaption_ = nullptr;
    QList<QAction*> recentActions_;
    QList<QAction*> hideColumns_;
    QAction* anyNote_ = nullptr;
    QList<QAction*> noteItems_;
    QList<QAction*> commands_;  // everything the no-profile state disables
    QPrinter printer_;
    bool shownOnce_ = false;
};
