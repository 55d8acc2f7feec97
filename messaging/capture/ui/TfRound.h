#pragma once
// "QVN Round Off": the value lengths are rounded up to ("To the nearest:", 0 for none), set as
// the open profile's RoundOffTo on OK. The window's state and size are kept in the ini file
// under "fRound\".

#include "ui_fRound.h"

#include <QDialog>

class QvIniFile;
class TMsgStats;

class TfRound : public QDialog {
    Q_OBJECT
public:
    explicit TfRound(QWidget* parent = nullptr);
    ~TfRound() override;

    Ui::fRound ui;

    // ---- inputs, set by the opener ----
    TMsgStats* Header = nullptr;  // the open profile's header; not owned
    QvIniFile* Ini = nullptr;     // form storage; read when set before show, written on close

    // An integer of 0 or more becomes RoundOffTo and closes the dialog; anything else is refused
    // and the dialog stays.
    void bbOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restoreState();
    void saveState();
    bool restored_ = false;
};
