/*
 * Shows a picture in its own on-top window that deletes itself on close, scaled once to the
 * control's initial size.
 */
#include "publishing/diagrams/ui/TfDiagPic.h"

#include <QPixmap>

TfDiagPic::TfDiagPic(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), picture_(picture) {
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui.imDiag->setPixmap(QPixmap::fromImage(picture_).scaled(ui.imDiag->size(), Qt::KeepAspectRatio));
}
