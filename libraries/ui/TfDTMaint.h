#pragma once
// "QVN Datatype Maintenance": the window of the data type library editor. The rules and the
// library state are the editor model's (QvDataTypeEditor); the window shows its fields, hands the
// user's edits back and runs its commands from the menus and buttons.

#include "ui_fDTMaint.h"

#include "libraries/QvDataTypeEditor.h"
#include "model/element/UsageList.h"

#include <QDialog>

#include <functional>
#include <memory>

class QMenu;
class QMenuBar;
class QvTreeViewBinder;

class TfDTMaint : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString libraryFolder;
        bool allowExpunge = false;
        int hiliteColor = -1;  // the settings' HiliteColor, 0x00BBGGRR
        bool editorWordWrap = false;
    };
    explicit TfDTMaint(const Options& options, QWidget* parent = nullptr);
    ~TfDTMaint() override;
    // Escape: leaves like the close box.
    void reject() override;

    // A file dialog (caption, filter, save, default extension, proposed file): the chosen path,
    // empty when cancelled.
    std::function<QString(const QString&, const QString&, bool, const QString&, const QString&)> askFile;
    // Runs a dialog of the editor modally.
    std::function<int(QDialog&)> runDialog;
    // A double-click on the table field: the table window on that id.
    std::function<void(const QString& tableId)> showTable;

    QvDataTypeEditor& editor() { return editor_; }
    Ui::fDTMaint ui;
    QMenuBar* menuBar = nullptr;
    QMenu* muEdit = nullptr;
    QAction *FileNew, *FileOpen, *FileRestore, *FileSave, *FileSaveAs, *FileExit;
    QAction *DTNew, *DTClone, *DTSave, *DTDelete, *DTUndelete, *DTClear, *DTExpunge, *DTInitRegex;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeMenus();
    void connectFields();
    void refresh();
    void takeFields();
    void buildEditMenu();
    void showRow(QvTreeNode* node);
    bool storeRow();
    void checkPatterns();
    void editText(QWidget* field);
    void checkTypeChoice();
    void typeChosen();
    void chooseType(const QString& mnemonic);
    bool mayLeave();

    void FileOpenClick();
    void FileRestoreClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void newType(bool clone);
    void DTSaveClick();
    void DTClearClick();
    void DTInitRegexClick();
    void sbAddClick();

    Options options_;
    QvDataTypeEditor editor_;
    std::unique_ptr<QvTreeViewBinder> binder_;
    QvUsageList usages_;
    QvNodeRef shownRow_;
    bool loading_ = false;
};
