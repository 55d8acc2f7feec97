#pragma once
// "QVN Seg Lib Segment Selector": one tab per segment library, the library's segments, the chosen
// segment as an insertion into a profile would give it, and its notes. In view mode it only shows;
// in select mode segments ticked in any library are gathered in the selected list and inserted
// into the profile tree after InsertAfter, which then stands on the last one inserted.

#include "libraries/QvSegmentLibraries.h"
#include "platform/QvTree.h"

#include "ui_fSegSelect.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QvTreeViewBinder;

class TfSegSelect : public QDialog {
    Q_OBJECT
public:
    TfSegSelect(const QString& libraryFolder, bool viewOnly, QWidget* parent = nullptr);
    ~TfSegSelect() override;

    // The opener fills LibraryFiles (and, in select mode, InsertAfter) and reads InsertAfter back.
    QvSegmentSelector& selector() { return selector_; }
    // Select mode: the profile tree segments go into.
    QvTree* ProfileTree = nullptr;
    bool IgnoreCardinalityRules = false;
    // The open dialog ODSegLib (several files) and the run of the search window; tests replace them.
    std::function<QStringList(const QString& folder)> OpenDialog;
    std::function<int(QDialog&)> RunDialog;

    Ui::fSegSelect ui;
    QAction* miOpen = nullptr;
    QAction* miSearch = nullptr;
    // The annotation tabs' note keys, in tab order.
    static const QStringList& noteKeys();

    void showTab(int tab);
    void showSegment(int row);
    void sbSelSegClick();
    void sbAddSegsClick();

Q_SIGNALS:
    // Segments were inserted into the profile tree; last is the last of them.
    void segmentsAdded(QvTreeNode* last);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeNoteTabs();
    void showMode();
    void buildTabs();
    QListWidget* segmentList() const;
    void showTicks(int tab);
    void showSelected(int current);
    void showNote(int tab);
    void clbSegsChange(QListWidgetItem* item);
    void lbSelSegClick(int row);
    void moveSelected(int step);
    void sbDelClick();
    void OpenClick();
    void SearchClick();

    QString libraryFolder_;
    bool viewOnly_;
    QvSegmentSelector selector_;
    QvTree scratch_;
    std::unique_ptr<QvTreeViewBinder> binder_;
    QMenuBar* menu_ = nullptr;
    QvTreeNode* shown_ = nullptr;  // the segment node of the scratch tree
    bool filling_ = false;
};
