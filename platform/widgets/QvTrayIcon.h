#pragma once
// The program's one tray icon behind an interface, so that tests can put a recording double in
// the place of the desktop's tray. The program uses QvSystemTrayIcon over QSystemTrayIcon.

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

class QvTrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False where the desktop has no tray: a hidden window could then never be reached again.
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual QIcon icon() const = 0;
    virtual void setToolTip(const QString& tip) = 0;
    virtual QString toolTip() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

Q_SIGNALS:
    // The context request (the right button) on the icon.
    void contextRequested();
};

class QvSystemTrayIcon : public QvTrayIcon {
    Q_OBJECT
public:
    explicit QvSystemTrayIcon(QObject* parent = nullptr);
    bool isAvailable() const override;
    void setIcon(const QIcon& icon) override;
    QIcon icon() const override;
    void setToolTip(const QString& tip) override;
    QString toolTip() const override;
    void show() override;
    void hide() override;
    bool isVisible() const override;

private:
    QSystemTrayIcon* icon_;
};
