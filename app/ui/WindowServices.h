#pragma once
// Services that act on windows: the program's font and scaling of a window, printing a list box,
// and posting a keystroke to a control.

#include <QSize>
#include <QString>

class QListWidget;
class QPrinter;
class QWidget;
class TQVNSettings;

// What ApplyFormFont does to a window on a screen of the given size.
struct QvFormScale {
    bool scale = false;  // false: only the font is set
    int fontSize = 0;    // the font's point size
    QSize size;          // the window's new size (when scaling)
    int percent = 100;   // controls' scale: screen width against 1024
};

class QGroupBox;

namespace QvWindows {

// The program's windows were laid out for a 1024 x 768 screen: with "ScaleForm" on and another
// screen width, the font grows with the width (round(width x size / 1024) + 1) and the window with
// the screen height (both sides, so it keeps its proportions).
QvFormScale computeFormScale(bool scaleForm, QSize screen, QSize window, int fontSize);

// The form's radio groups hold their buttons as <group>0, <group>1, ...: the index of the checked
// one (0 when none), and checking the button of an index (nothing when there is none).
int radioIndex(const QGroupBox* group);
void setRadioIndex(QGroupBox* group, int index);

}  // namespace QvWindows

// Gives the window the settings' font ("FontName", "FontSize") and, as QvWindows::computeFormScale
// says, scales it; direct children that set a font of their own take the window's again. Nothing
// without settings.
void ApplyFormFont(QWidget* form, const TQVNSettings* settings);

// Prints every item of the list on the printer, in portrait, with the font of the list's window;
// each item in its rectangle in the list (moved down 20 pixels and scaled from the window's to
// the printer's resolution), its text wrapped; an item whose rectangle reaches 784 pixels or more
// starts a new page. False when the printer cannot be started.
bool PrintListBox(QListWidget* list, QPrinter& printer);

// Modifier flags of PostKeyStroke.
enum QvKeyFlags { QvKeyShift = 1, QvKeyAlt = 2, QvKeyCtrl = 4, QvKeyLeftButton = 8, QvKeyRightButton = 16, QvKeyMiddleButton = 32 };
// Posts a key press and release (a Qt::Key) to the window with the modifiers of flags, and
// delivers them before returning; nothing when the window is null. text is what the key types
// (for a letter or digit it is worked out when empty: upper case with Shift). Mouse-button flags
// have no meaning for key events and are ignored; extended marks a key of the keypad.
void PostKeyStroke(QWidget* window, int key, int flags, bool extended, const QString& text = QString());
