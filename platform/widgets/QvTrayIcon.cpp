/*
 * Forwards each call of the tray interface to a QSystemTrayIcon that the wrapper creates as its
 * own child, so the icon is deleted with the wrapper. Of the icon's activations, only the context
 * one becomes contextRequested.
 */
#include "platform/widgets/QvTrayIcon.h"

#include <QSystemTrayIcon>

QvSystemTrayIcon::QvSystemTrayIcon(QObject* parent) : QvTrayIcon(parent), icon_(new QSystemTrayIcon(this)) {
    icon_->setObjectName(QStringLiteral("TrayIcon"));
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Clicks, double clicks and middle clicks are dropped, so a recording double needs to emit
        // only contextRequested.
        if (reason == QSystemTrayIcon::Context)
            Q_EMIT contextRequested();
    });
}

bool QvSystemTrayIcon::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
void QvSystemTrayIcon::setIcon(const QIcon& icon) { icon_->setIcon(icon); }
QIcon QvSystemTrayIcon::icon() const { return icon_->icon(); }
void QvSystemTrayIcon::setToolTip(const QString& tip) { icon_->setToolTip(tip); }
QString QvSystemTrayIcon::toolTip() const { return icon_->toolTip(); }
void QvSystemTrayIcon::show() { icon_->show(); }
void QvSystemTrayIcon::hide() { icon_->hide(); }
bool QvSystemTrayIcon::isVisible() const { return icon_->isVisible(); }
