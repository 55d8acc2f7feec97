/*
 * Keeps the tray mode, menu and pictures, and creates the icon lazily in iconObject. Each call
 * that needs an icon goes through iconObject, while remove and setPicture touch the icon only once
 * it exists.
 */
#include "platform/widgets/QvTrayState.h"

#include "platform/widgets/QvTrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>

QvTrayState::QvTrayState(QObject* parent) : QObject(parent) {}

QvTrayIcon* QvTrayState::iconObject() {
    if (icon_)
        return icon_;
    // The creation hook can replace the desktop tray with a test double. The connection is made
    // once, since later calls return early.
    icon_ = makeIcon ? makeIcon(this) : new QvSystemTrayIcon(this);
    // Only the context request (the right button) does something: the menu of the mode.
    connect(icon_, &QvTrayIcon::contextRequested, this, [this] {
        if (menu_)
            menu_->popup(QCursor::pos());
    });
    return icon_;
}

bool QvTrayState::available() { return iconObject()->isAvailable(); }

void QvTrayState::enter(int mode, QMenu* menu) {
    mode_ = mode;
    active_ = true;
    menu_ = menu;
    QvTrayIcon* tray = iconObject();
    // Mode 1 shows picture 4. An index past the list gives an empty icon from value.
    tray->setIcon(pictures_.value(mode + 3));
    tray->setToolTip(QApplication::applicationDisplayName());
    tray->show();
}

void QvTrayState::remove() {
    if (icon_)
        icon_->hide();
    active_ = false;
    mode_ = 0;
}

void QvTrayState::leave(int mode) {
    if (mode_ == mode)
        mode_ = 0;
}

void QvTrayState::setPicture(int index) {
    if (icon_)
        icon_->setIcon(pictures_.value(index));
}
