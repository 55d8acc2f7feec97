#pragma once
// The profile page's widgets the editor's parts work on. The page and its form belong to the main
// window, which fills this from its form and hands it to each part; tests fill it with widgets of
// their own.

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QvProfileTreeView;

struct QvProfilePageWidgets {
    QvProfileTreeView* tvMsg = nullptr;
    QLineEdit* ebSpecname = nullptr;
    QLineEdit* ebDesc = nullptr;
    QLineEdit* ebExample = nullptr;
    QLineEdit* ebRef = nullptr;
    QLineEdit* leRegex = nullptr;
    QPlainTextEdit* memImp = nullptr;
    QPlainTextEdit* memPred = nullptr;
    QPlainTextEdit* memHL7 = nullptr;
    // The note labels a spreadsheet cell is dropped on.
    QLabel* lblImp = nullptr;
    QLabel* lblHL7 = nullptr;
    QLabel* stExVal = nullptr;
    QLabel* lblRef = nullptr;
    // The tool bar of the profile's commands, and its last command: the parts' buttons follow it.
    QToolBar* ControlBar1 = nullptr;
    QAction* ControlBar1Last = nullptr;
};
