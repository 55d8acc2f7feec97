#pragma once
// "QVN Save Profile Diagram": the name a diagram is saved under. OK refuses a name beginning with
// "New Dgm", the bench's own names of unsaved diagrams, and the prompt stays open.

#include "ui_fSDgOS.h"

#include <QDialog>

class TfSDgOS : public QDialog {
    Q_OBJECT
public:
    explicit TfSDgOS(const QString& name, QWidget* parent = nullptr);
    QString name() const { return ui.ebName->text(); }
    void accept() override;

    Ui::fSDgOS ui;
};
