#pragma once
// "QVN Msg Struct Report Gen": the parameters for generating one profile per message structure.

#include "ui_fstructComp.h"

#include <QDialog>

#include <functional>

class TQVNSettings;

class TfstructComp : public QDialog {
    Q_OBJECT
public:
    explicit TfstructComp(const TQVNSettings* settings, QWidget* parent = nullptr);
    // The folder and the stylesheet dialogs (start folder in, chosen path out; empty when
    // cancelled); tests replace them.
    std::function<QString(QWidget*, const QString&)> folderDialog;
    std::function<QString(QWidget*, const QString&)> stylesheetDialog;
    // The choice of the segment libraries: true when the user chose, lines then holding the chosen
    // library lines. The browse is offered only when it is set.
    std::function<bool(QStringList& lines)> libraryDialog;

    // Shows the file names of the active segment libraries (library lines: path "=" identity).
    void setLibraries(const QStringList& libraryLines);

    Ui::fstructComp ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TQVNSettings* settings_;
};
