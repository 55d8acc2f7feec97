#pragma once
// A recording double of the tray icon for the tests of the tray state and the main window's tray.

#include "platform/widgets/QvTrayIcon.h"

#include <QIcon>
#include <QList>

// The tray as the tests see it: what was shown, the icons set, and whether the desktop has one.
class QvRecordingTrayIcon : public QvTrayIcon {
public:
    explicit QvRecordingTrayIcon(bool available, QObject* parent) : QvTrayIcon(parent), available_(available) {}
    bool isAvailable() const override { return available_; }
    void setIcon(const QIcon& icon) override {
        icon_ = icon;
        icons.append(icon.cacheKey());
    }
    QIcon icon() const override { return icon_; }
    void setToolTip(const QString& tip) override { tip_ = tip; }
    QString toolTip() const override { return tip_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    bool isVisible() const override { return visible_; }
    QList<qint64> icons;

private:
    bool available_;
    QIcon icon_;
    QString tip_;
    bool visible_ = false;
};
