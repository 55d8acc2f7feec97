#pragma once
// The about box: the program's version, a picture and the notices of the shipped HL7 data.

#include "ui_fAbout.h"

#include <QDialog>

class TfAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfAbout(QWidget* parent = nullptr);
    // The notices shown by "Contributors".
    static QString contributorNotices();

    Ui::fAbout ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bbContribClick();
};
