#pragma once
// The profile page's widgets the editor's parts work on. The page and its form belong to the main
// window, which fills this from its form and hands it to each part; tests fill it with widgets of
// their own.

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;
class QWidget;
class QvProfileTreeView;

struct QvProfilePageWidgets {
    QvProfileTreeView* tvMsg = nullptr;
    // The condensed view of the tree, and the label that shows the path of the node under the mouse.
    QvProfileTreeView* tvNoNS = nullptr;
    QLabel* lbTreePath = nullptr;
    QLineEdit* ebSpecname = nullptr;
    QLabel* lrevEgg = nullptr;  // the header's first label, pressed to open the internal review window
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
    QComboBox* cbOT = nullptr;  // the usage choices
    QComboBox* cbDT = nullptr;  // the data types
    // The batch mode's "NOT" boxes beside the element's check boxes, shown only in that mode.
    QAbstractButton* ckNORep = nullptr;
    QAbstractButton* ckNOUse = nullptr;
    QAbstractButton* ckNOFV = nullptr;
    // The header's conformance type (radio buttons rgConf0 ... rgConf4), its encodings button, the
    // usage extensions button and the boxes that name the message.
    QGroupBox* rgConf = nullptr;
    QAbstractButton* sbEncod = nullptr;
    QAbstractButton* sbUsageExt = nullptr;
    QLineEdit* ebMT = nullptr;
    QLineEdit* ebET = nullptr;
    QLineEdit* ebOrg = nullptr;
    QLineEdit* ebVer = nullptr;
    QLineEdit* ebSver = nullptr;
    // The other header boxes, the structure box, the role and the element's position.
    QLineEdit* ebStatus = nullptr;
    QLineEdit* ebOC = nullptr;
    QLineEdit* ebEDesc = nullptr;
    QLineEdit* ebStructID = nullptr;
    QLineEdit* ebStruct = nullptr;
    QGroupBox* rgRole = nullptr;
    QSpinBox* sePos = nullptr;
    // The header panel (leaving it keeps what its editors hold), its processing-rule and query
    // switches, the structure listing's button and the "Discrepancy Log" button.
    QWidget* gbHeader = nullptr;
    QAbstractButton* ckPRule = nullptr;
    QAbstractButton* ckQryMsg = nullptr;
    QAbstractButton* sbStruct = nullptr;
    QAbstractButton* sbDisc = nullptr;
    // The tree's legend button and the label that switches the condensed view.
    QAbstractButton* sbLegend = nullptr;
    QLabel* Label132 = nullptr;
    // The tool bar of the profile's commands, and the window's last command on it: "Compile Message"
    // goes before it, the condensed view's command and the notes' buttons after it.
    QToolBar* ControlBar1 = nullptr;
    QAction* ControlBar1Last = nullptr;
    // Save on that tool bar: the add commands follow it.
    QAction* tbSave = nullptr;
};
