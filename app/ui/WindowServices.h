#pragma once
// Services that act on windows: printing a list box, posting a keystroke to a control, and the
// tray's pictures. The
// radio groups of a form: platform/widgets/QvWidgetHelpers.h. The program's font and scaling of a window: platform/widgets/QvFormFont.h.

#include <QIcon>
#include <QList>
#include <QString>

class QListWidget;
class QPrinter;
class QWidget;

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

namespace QvTray {
// The tray pictures: one per tray state; the icon of mode m is picture m + 3. Pictures 2, 3 and 4
// (the validation service's) and 5 (message generation's) are files in the folder "Tray" beside
// the program (programFolder ends with "/").
QList<QIcon> pictures(const QString& programFolder);
}  // namespace QvTray
