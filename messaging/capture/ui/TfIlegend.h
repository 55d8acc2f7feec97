#pragma once
// "QVN Instance Tree Legend": what the pictures of the instance profile's element tree mean.

#include "ui_fIlegend.h"

#include <QDialog>

class TfIlegend : public QDialog {
    Q_OBJECT
public:
    explicit TfIlegend(QWidget* parent = nullptr);

    Ui::fIlegend ui;
};
