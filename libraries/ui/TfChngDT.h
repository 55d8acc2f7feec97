#pragma once
// "QVN Swap Data Types": replaces one data type by another throughout the open profile. The type
// to replace is typed or picked from the unknown types; the replacement from the library's types.
// Stays on top; "Done" closes it.

#include "ui_fChngDT.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class TfChngDT : public QDialog {
    Q_OBJECT
public:
    // dataTypes: the main window's data type list; unknown: the program's unknown-type list, which
    // the dialog offers as it is on showing and takes each replaced name out of.
    TfChngDT(const QStringList& dataTypes, QStringList& unknown, QWidget* parent = nullptr);

    // The profile was edited ("Replace All" marks it so, whatever follows).
    std::function<void()> markModified;
    // Replaces from by to throughout the profile.
    std::function<void(const QString& from, const QString& to)> swap;

    Ui::fChngDT ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sbSwapClick();

    QStringList dataTypes_;
    QStringList& unknown_;
};
