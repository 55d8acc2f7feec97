#pragma once
// "QVN Use Case Edit": a general text editor the opener may retitle; in pattern mode the text
// is checked as a regular expression on every change.

#include "ui_fUseCase.h"

#include <QDialog>

class TQVNSettings;

class TfUseCase : public QDialog {
    Q_OBJECT
public:
    explicit TfUseCase(const TQVNSettings* settings, QWidget* parent = nullptr);
    void setPatternMode(bool on);
    void setText(const QString& text) { ui.mUC->setPlainText(text); }
    QString text() const { return ui.mUC->toPlainText(); }

    Ui::fUseCase ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TQVNSettings* settings_;
    bool patternMode_ = false;
    void mUCChange();
};
