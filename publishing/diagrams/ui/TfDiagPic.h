#pragma once
// "QVN Diagram Picture": a diagram drawn as one picture, shown stretched to the picture control
// with its proportions kept. It stays on top and frees itself when closed.

#include "ui_fDiagPic.h"

#include <QImage>
#include <QWidget>

class TfDiagPic : public QWidget {
    Q_OBJECT
public:
    explicit TfDiagPic(const QImage& picture, QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    Ui::fDiagPic ui;

private:
    QImage picture_;
};
