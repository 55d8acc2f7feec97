#pragma once
// An event filter that hands key presses to a function, which says whether it took the key; other
// events pass. Installed on an editor whose keys a window checks before the editor sees them.

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>

class QvKeyPressFilter : public QObject {
public:
    QvKeyPressFilter(QObject* parent, std::function<bool(QKeyEvent*)> filter)
        : QObject(parent), filter_(std::move(filter)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && filter_(static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QKeyEvent*)> filter_;
};
