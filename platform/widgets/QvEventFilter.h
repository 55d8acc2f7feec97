#pragma once
// An event filter that hands every event of the widgets it watches to a function; an answer of true
// swallows the event. Windows use it for the few events a handler of theirs needs.

#include <QEvent>
#include <QObject>

#include <functional>

class QvEventFilter : public QObject {
public:
    QvEventFilter(QObject* parent, std::function<bool(QEvent*)> filter) : QObject(parent), filter_(std::move(filter)) {}
    bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

private:
    std::function<bool(QEvent*)> filter_;
};
