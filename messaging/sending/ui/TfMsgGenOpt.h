#pragma once
// "QVN Message Generation Options": the nine switches as a check list and the four values in an
// editor with their limits, kept in "QVN.ini" (GenerationOptionStore.h). The dialog works on what
// it shows: only OK reaches the options object and the file.
//
// The opener sets the inputs and shows the dialog modally; its size is kept under "fMsgGenOpt\".

#include "ui_fMsgGenOpt.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QvGenerationOptions;
class QvIniFile;

class TfMsgGenOpt : public QDialog {
    Q_OBJECT
public:
    explicit TfMsgGenOpt(QWidget* parent = nullptr);
    ~TfMsgGenOpt() override;

    Ui::fMsgGenOpt ui;

    // ---- inputs, set before the dialog is shown ----
    QvIniFile* Ini = nullptr;
    QvGenerationOptions* Options = nullptr;
    QString LibraryFolder;
    // The file last chosen in the main window's repository open dialog; the browse starts there.
    QString LastRepositoryFile;
    // The repository open dialog: start file, filter, default suffix; the chosen path, empty when
    // cancelled. A real dialog unless a test replaces it.
    std::function<QString(const QString& start, const QString& filter, const QString& suffix)> RepositoryDialog;
    // Loads the chosen repository into the main window's tree when that is empty.
    std::function<void(const QString& path)> LoadRepositoryWhenEmpty;

    // The stored size.
    void FormCreate();
    // The switches read again from the ini file (63 when it cannot be read) and both lists filled.
    void FormActivate();
    // The browse of the "Default Values Repository" row.
    void vLOptsEditButtonClick();
    // The switches and values into the options and the ini file; the dialog closes with OK.
    void bbOKClick();

    // The value editor's cell of a row (its limits set).
    QLineEdit* ValueEditor(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveSize();
    int rowOf(const QString& name) const;
    bool created_ = false;
};
