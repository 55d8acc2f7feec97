#pragma once
// "QVN Import Local Table Lib": asks for a profile or table library file whose table library is to
// be installed. A file is taken only when QvMasterTables::CanImportTableLibrary accepts it; OK
// without one keeps the dialog open. The caller runs it modally and imports filePath().

#include "ui_fImpLocTblLib.h"

#include <QDialog>

#include <functional>

class TfImpLocTblLib : public QDialog {
    Q_OBJECT
public:
    explicit TfImpLocTblLib(QWidget* parent = nullptr);

    Ui::fImpLocTblLib ui;
    // The file dialog of "...": the chosen path, empty when cancelled.
    std::function<QString()> askFile;

    QString filePath() const { return accepted_; }
    void sbFileClick();
    void bbOKClick();

private:
    QString accepted_;
};
