#pragma once
// "QVN New Structure Store": asks the name of a new message-structure store.

#include "ui_fStructSave.h"

#include <QDialog>

class TfStructSave : public QDialog {
    Q_OBJECT
public:
    explicit TfStructSave(QWidget* parent = nullptr);
    QString name() const { return ui.eName->text(); }

    Ui::fStructSave ui;

private:
    void bbOKClick();
};
