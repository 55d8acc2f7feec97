#pragma once
// The program's place in the system tray, kept once for the main window and for the windowless
// server run: the tray mode (0 none, 1 validation service, 2 message generation), whether the
// program is in the tray, the tray pictures, and the one tray icon with the menu of the mode that
// shows on its context request.
//
// Used on the user-interface thread.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;
class QvTrayIcon;

class QvTrayState : public QObject {
    Q_OBJECT
public:
    explicit QvTrayState(QObject* parent = nullptr);

    // The tray pictures by index (ilTrayIco): a mode's is mode + 3.
    const QList<QIcon>& pictures() const { return pictures_; }
    void setPictures(QList<QIcon> pictures) { pictures_ = std::move(pictures); }
    int mode() const { return mode_; }
    // True while the program is in the tray.
    bool active() const { return active_; }
    // The icon, made on first use by makeIcon (the desktop's tray unless a test puts a double
    // there); null until then.
    QvTrayIcon* icon() const { return icon_; }
    std::function<QvTrayIcon*(QObject* parent)> makeIcon;

    // False where the desktop has no tray.
    bool available();
    // The mode begins: the icon shows the mode's picture and the program's name, and menu (the
    // mode's part's, may be null) on its context request.
    void enter(int mode, QMenu* menu);
    // The icon leaves the tray; the program is no longer in it and the mode ends.
    void remove();
    // The mode ends when it is mode; the icon stays until removed.
    void leave(int mode);
    // Shows picture index on the icon, once there is one.
    void setPicture(int index);

private:
    QvTrayIcon* iconObject();

    QList<QIcon> pictures_;
    QvTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    int mode_ = 0;
    bool active_ = false;
};
