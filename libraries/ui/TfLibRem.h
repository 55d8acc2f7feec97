#pragma once
// "QVN Library Reminder": reminds the user to pick the version's segment library; can be
// switched off for good ("ShowLibReminder").

#include "ui_fLibRem.h"

#include <QDialog>

class TQVNSettings;

class TfLibRem : public QDialog {
    Q_OBJECT
public:
    explicit TfLibRem(TQVNSettings* settings, QWidget* parent = nullptr);
    // The optional message under the reminder (empty: the memo stays hidden).
    void setMessage(const QString& message);

    Ui::fLibRem ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TQVNSettings* settings_;
    QString message_;
    void bbOKClick();
};
