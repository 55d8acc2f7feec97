#pragma once
// Whether a desktop program can open its windows here. Checked before the application object is
// made: without a display Qt ends the program with an abort that names no cause.

#include <QString>

namespace QvDesktopSession {

// True when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names the platform to use (a run
// without windows sets it to offscreen).
bool available();
// What program says, on one line, when it is started without a session.
QString missingText(const QString& program);

}  // namespace QvDesktopSession
