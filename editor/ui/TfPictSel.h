#pragma once
// "QVN Image Select": picks the main window's background picture.

#include "ui_fPictSel.h"

#include <QDialog>

#include <functional>

class TfPictSel : public QDialog {
    Q_OBJECT
public:
    explicit TfPictSel(QWidget* parent = nullptr);
    // The picture open dialog; tests replace it. Returns the chosen file, empty when cancelled.
    std::function<QString(QWidget*)> openDialog;
    // Loads the file into Image1; a file that is no picture is reported and the old one stays.
    bool loadPicture(const QString& path);
    // The file of the picture shown (empty while none was loaded).
    const QString& fileName() const { return fileName_; }

    Ui::fPictSel ui;

private:
    QString fileName_;
    void btnLoadClick();
};
