#pragma once
// Small helpers for grid, list, radio group and menu widgets.

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QObject;
class QString;
class QTableWidget;
class QWidget;

// Deletes the row; when rows remain the current row becomes the same index, or the last row when
// that index is gone.
void DeleteGridRow(QTableWidget* grid, int row);
// Lets the list scroll sideways as far as its widest item text plus 25 pixels.
void FitListBoxExtent(QListWidget* list);

namespace QvWindows {

// The form's radio groups hold their buttons as <group>0, <group>1, ...: the index of the checked
// one (0 when none), and checking the button of an index (nothing when there is none).
int radioIndex(const QGroupBox* group);
void setRadioIndex(QGroupBox* group, int index);

// A command with the object name a form would give it, owned by parent.
QAction* namedAction(const QString& name, const QString& text, QObject* parent);
// The action of the menu with this object name, or null (to insert a command before it).
QAction* findAction(const QMenu* menu, const QString& name);
// The action after the one of the menu or tool bar with this object name (to insert a command
// after it); null when that one is the last or there is none (the command then goes last).
QAction* actionAfter(const QWidget* owner, const QString& name);

}  // namespace QvWindows
