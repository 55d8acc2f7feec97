/*
 * Tells from the environment whether a display can be reached, and words the one-line message a
 * program gives when it cannot.
 */
#include "platform/widgets/QvDesktopSession.h"

#include <QtGlobal>

namespace QvDesktopSession {

bool available() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The Makefile's target "run" says the same for quorvane.
QString missingText(const QString& program) {
    return program + QStringLiteral(" is a desktop program and needs a desktop session (X11 or Wayland), but "
                                    "neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session, "
                                    "or set QT_QPA_PLATFORM (e.g. offscreen) to run it without windows.");
}

}  // namespace QvDesktopSession
