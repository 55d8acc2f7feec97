#pragma once
// The "Data Sources" page of the main window: aliases, tables, procedures and named queries of a
// database, the working copy of the data-source tree (tvData), the records of the data set shown,
// and the constant editors. The rules live in QvDataSources and QvDataLinks; this page reads its
// widgets, calls them and shows what comes back. The main window reaches the profile through the
// hooks below.

#include "messaging/datalinks/QvDataSources.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeView;
class QvIniFile;
class QvTreeViewBinder;

class QvDataSourcesTab : public QWidget {
    Q_OBJECT
public:
    QvDataSourcesTab(QvDataLinks& links, TQVNDB& db, QWidget* parent = nullptr);
    ~QvDataSourcesTab() override;

    QvDataSources& Sources() { return sources_; }

    // ---- hooks of the main window ----
    // A linked data node's element is selected in tvMsg and its details shown.
    std::function<void(QvTreeNode* element)> ShowLinkedElement;

    // ---- controls (pnlDS and Panel3) ----
    QComboBox* cbdb = nullptr;
    QComboBox* cbtb = nullptr;
    QComboBox* cbSp = nullptr;
    QLineEdit* ebQuery = nullptr;
    QPlainTextEdit* MbQuery = nullptr;
    QPushButton* bAddQ = nullptr;
    QComboBox* cbEQ = nullptr;
    QTreeView* tvData = nullptr;
    QLabel* lDSrecs = nullptr;
    QTableWidget* sgDSRecs = nullptr;
    QPushButton* sbDSeg = nullptr;
    QLineEdit* ebCName = nullptr;
    QLineEdit* ebCVal = nullptr;
    QRadioButton* rgValType[3] = {};  // "Constant", "Executable", "Info Only"
    QPushButton* sbAddCon = nullptr;
    QPushButton* sbDelCon = nullptr;

    // Fills cbdb with the configured aliases (the default one configured when there is none).
    void FillAliases(QvIniFile& ini, const QString& programDir);
    // After a profile's links were read: no alias, table, procedure or query chosen.
    void LinksLoaded();
    // The master tree into tvData (leaving the Message Definition page) and back (leaving this one).
    void CopyFromMaster();
    void CopyToMaster();

    // ---- handlers ----
    void cbdbChange();
    void cbtbClick();
    void cbSpClick();
    void bAddQClick();
    void MbQueryChange();
    void ebQueryChange();
    void cbEQChange();
    void tsDataShow();
    void tvDataClick(QvTreeNode* node);
    void tvDataRightClick(QvTreeNode* node);
    void tvDataKeyUp(int key);
    void sbDSegClick();
    void sbAddConClick();
    void sbDelConClick();

private:
    void buildControls();
    void connectControls();
    void showLists();
    void showDataSet();
    void clearConstantEditors();
    void showConstant(const QvTreeNode* node);
    int chosenKind() const;

    QvDataLinks& links_;
    QvDataSources sources_;
    std::unique_ptr<QvTreeViewBinder> binder_;
};
