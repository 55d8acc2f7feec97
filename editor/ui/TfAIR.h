#pragma once
// "QVN Add/Insert/Replace": how a spreadsheet cell's text joins an attribute's existing text.
// Keeps Qt's font: the two texts are shown as the spreadsheet gave them.

#include "ui_fAIR.h"

#include <QDialog>

class TfAIR : public QDialog {
    Q_OBJECT
public:
    enum Action { Add = 0, Insert = 1, Replace = 2 };

    explicit TfAIR(QWidget* parent = nullptr);
    void setTexts(const QString& attribute, const QString& existing, const QString& cell);
    Action action() const;

    Ui::fAIR ui;
};
