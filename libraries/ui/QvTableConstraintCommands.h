#pragma once
// The profile's constrained table library in the main window: "Create/Edit Constrained Table Lib"
// with its page "Table Constraint", "Import Constrained Table Lib", "Remove Constrained Tbl Lib",
// and the "Table" label of the profile page that tells whether the library is in use. The rules
// are QvTableConstraint's and QvMasterTables'; this class shows them.
//
// Used on the user-interface thread.

#include "libraries/QvTableConstraint.h"
#include "libraries/ui/QvTableCommands.h"

#include "ui_tsTblConst.h"

#include <QObject>
#include <QWidget>

#include <memory>

class QAction;
class QvTreeViewBinder;

// The page "Table Constraint" as its form makes it; QvTableConstraintCommands works it.
class QvTableConstraintPage : public QWidget {
    Q_OBJECT
public:
    explicit QvTableConstraintPage(QWidget* parent = nullptr) : QWidget(parent) { ui.setupUi(this); }
    Ui::tsTblConst ui;
};

class QvTableConstraintCommands : public QObject {
    Q_OBJECT
public:
    QvTableConstraintCommands(QvMainFrame& frame, const QvTableCommandsContext& context, QvTableConstraintPage& page,
                              QObject* parent = nullptr);
    ~QvTableConstraintCommands() override;

    QAction* muConstTblLib = nullptr;     // "Create/Edit Constrained Table Lib"
    QAction* muImpConstTblLib = nullptr;  // "Import Constrained Table Lib"
    QAction* muRemConTblLib = nullptr;    // "Remove Constrained Tbl Lib"

    QvTableConstraint& session() { return session_; }

    void muConstTblLibClick();
    void muImpConstTblLibClick();
    void muRemConTblLibClick();
    // The table items follow the compile command: enabled exactly while it is disabled, the import
    // only while the profile has no constrained library.
    void SetCompileMessageEnabled(bool enabled);
    // The import and removal items and the "Table" label as the table state says.
    void showTableState();

    void bbOKClick();
    void bbCanClick();
    void sbSaveLoctblClick();
    void sbAddFldClick();
    void sbDelFldClick();
    void sbCopyElemClick();
    void sbBatchElemClick();
    void chkNTVClick();
    // A drop of master nodes onto the local tree copies the master tree's selection.
    void tvLocTblDragDrop();
    // The leave question's Yes: the session is abandoned, the page hidden.
    void abandon();
    bool closing() const { return closing_; }

private:
    void makeActions();
    void connectPage();
    void closePage();
    TMsgStats* header() const;
    void showNode(QvTreeNode* node);
    void showTable(QvTreeNode* node);
    void showCode(QvTreeNode* node);
    void resetEditors();
    void fillGrid(QTableWidget* grid, const QStringList& names, const QStringList& values);
    void selectLocal(QvTreeNode* node);
    void localSelected(QvTreeNode* node);
    void selectLinked(QvTreeNode* node);
    void tableEdited(QTableWidgetItem* item);
    void codeEdited(int row, const QString& text);
    void showChanged();

    QvMainFrame& frame_;
    QvTableCommandsContext context_;
    QvTableConstraintPage& page_;
    QvTableConstraint session_;
    QvTreeViewBinder* masterBinder_ = nullptr;
    QvTreeViewBinder* localBinder_ = nullptr;
    QvNodeRef shownLocal_;     // the local node the editors show
    bool filling_ = false;     // the editors are being filled, not edited
    bool addingBatch_ = false;
    bool closing_ = false;     // the page hides itself: no leave question
};
