#pragma once
// What the element editor ebDLink does in linking: a data node dragged from the data-link window
// onto it links, entering it selects the element's data node, and a typed key opens the constant
// dialog instead of being entered. What each does is the main window's (the hooks).

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

class QvDataLinkEdit : public QObject {
    Q_OBJECT
public:
    QvDataLinkEdit(QLineEdit* edit, QObject* parent);

    std::function<bool()> PrimitiveSelected;  // the element selected in tvMsg is primitive
    std::function<bool()> FieldSelected;      // the node selected in tvDsel is a field (level 2)
    std::function<void()> Dropped;            // ebDLinkDragDrop
    std::function<void()> Entered;            // ebDLinkEnter
    std::function<void(const QString& typed)> KeyTyped;  // ebDLinkKeyPress

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
};
