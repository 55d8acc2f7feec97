#pragma once
// "QVN Msg Tree Legend": what the profile tree's folders, pages and colours mean.

#include "ui_fLegend.h"

#include <QDialog>

class TfLegend : public QDialog {
    Q_OBJECT
public:
    explicit TfLegend(QWidget* parent = nullptr);

    Ui::fLegend ui;
};
