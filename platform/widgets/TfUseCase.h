#pragma once
// "QVN Use Case Edit": a general text editor the opener may retitle; in pattern mode the text
// is checked as a regular expression on every change.

#include "ui_fUseCase.h"

#include <QDialog>

class TfUseCase : public QDialog {
    Q_OBJECT
public:
    // wordWrap and hiliteColor are the settings' "EditorWordWrap" and "HiliteColor" (0x00BBGGRR,
    // -1 for none chosen).
    TfUseCase(bool wordWrap, int hiliteColor, QWidget* parent = nullptr);
    void setPatternMode(bool on);
    void setText(const QString& text) { ui.mUC->setPlainText(text); }
    QString text() const { return ui.mUC->toPlainText(); }

    Ui::fUseCase ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const bool wordWrap_;
    const int hiliteColor_;
    bool patternMode_ = false;
    void mUCChange();
};
