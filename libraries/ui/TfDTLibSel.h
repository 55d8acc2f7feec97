#pragma once
// "QVN Select Data Type Library": asks for a data type library. The caller may propose a path;
// after the dialog, path() is the chosen library: the proposal or the file picked with "...",
// empty after Cancel or when OK found no path.

#include "ui_fDTLibSel.h"

#include <QDialog>

#include <functional>

class TfDTLibSel : public QDialog {
    Q_OBJECT
public:
    // libraryFolder: where the "..." dialog starts.
    explicit TfDTLibSel(const QString& libraryFolder, QWidget* parent = nullptr);
    void setPath(const QString& proposed) { ui.eDTLib->setText(proposed); }
    QString path() const { return result() == QDialog::Accepted ? ui.eDTLib->text() : QString(); }

    // The open dialog of "..." (folder, filter, default extension): the chosen file, empty when
    // cancelled. A file dialog of Qt's unless the caller sets another.
    std::function<QString(const QString&, const QString&, const QString&)> askFile;

    Ui::fDTLibSel ui;

private:
    void sbBrowseClick();
    void bbOKClick();

    QString libraryFolder_;
};
