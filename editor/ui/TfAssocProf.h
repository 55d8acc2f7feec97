#pragma once
// "QVN Associated Profile": a profile file and its registered OID, read from the file's header.

#include "ui_fAssocProf.h"

#include <QDialog>

#include <functional>

class TfAssocProf : public QDialog {
    Q_OBJECT
public:
    explicit TfAssocProf(const QString& projectFolder, QWidget* parent = nullptr);
    // The open dialog: a chosen file, or empty when cancelled; tests replace it.
    std::function<QString(const QString& folder, const QString& filter)> OpenFile;
    // The settings' profile registry (ProfileDiretory) a chosen file is registered in; null: none.
    QString* ProfileRegistry = nullptr;

    Ui::fAssocProf ui;

    void sbOpenClick();

private:
    QString projectFolder_;
};
