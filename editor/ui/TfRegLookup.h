#pragma once
// "QVN Regex Lookup": picks an expression of the regex library ("RegexLib").

#include "ui_fRegLookup.h"

#include <QDialog>

class TfRegLookup : public QDialog {
    Q_OBJECT
public:
    explicit TfRegLookup(const QString& regexLib, QWidget* parent = nullptr);
    // The chosen expression; empty after Exit or without a current row.
    const QString& expression() const { return expression_; }

    Ui::fRegLookup ui;

private:
    QString expression_;
    void bbSelectClick();
};
