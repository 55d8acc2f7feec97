#pragma once
// "QVN Maintain Specification Libraries": the library set window over QvLibrarySet. It makes a new
// library from constituent profiles, or edits a library file (editing mode, fixed at creation);
// the opening steps run once, when it is first shown. Its status texts go to its own status bar.

#include "libraries/QvLibrarySet.h"

#include "ui_fLibSet.h"

#include <QDialog>

#include <functional>
#include <memory>

class QvPrompter;

class TfLibSet : public QDialog {
    Q_OBJECT
public:
    // libraryPath empty: a new library. prompter: where messages and questions go.
    TfLibSet(TQVNSettings& settings, QvActiveLibraries& libraries, const QString& libraryPath, QvPrompter& prompter,
             QWidget* parent = nullptr);
    ~TfLibSet() override;

    // The dialogs (start folder and proposed file in, chosen paths out, empty when cancelled);
    // tests replace them. odAdd: profiles, several at once; odDT: a data type library; sd: where
    // Save As writes; the folder dialog of "Doc Path".
    std::function<QStringList(const QString& folder)> odAdd;
    std::function<QString(const QString& folder, const QString& proposed)> odDT;
    std::function<QString(const QString& folder, const QString& proposed)> sd;
    std::function<QString(const QString& folder)> folderDialog;

    QvLibrarySet& set() { return *set_; }
    Ui::fLibSet ui;

    void bbAddClick();
    void bbDelClick();
    void bbCompClick();
    void SpeedButton1Click();
    void bbSaveClick();
    void bbSaveAsClick();
    void bbDTClick();
    void bbDBClick();
    void rgCompClick();
    void bbOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class StatusPrompter;
    void makeDialogs();
    void readControls();
    void showControls();
    // Runs a step with the window's status bar for the prompter's status, then shows the controls.
    void run(const std::function<void()>& step);

    std::unique_ptr<QvLibrarySet> set_;
    std::unique_ptr<StatusPrompter> prompter_;
    bool opened_ = false;
};
