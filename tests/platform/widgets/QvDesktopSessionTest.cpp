/*
 * Checks how QvDesktopSession reads the environment: each case sets DISPLAY, WAYLAND_DISPLAY and
 * QT_QPA_PLATFORM through a SessionVariables guard, compares available() with the expected answer,
 * and leaves the variables restored when the case's scope ends. A second test fixes the whole text
 * of missingText for one program name.
 */
#include "platform/widgets/QvDesktopSession.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets or removes the variables of one case; puts back what was there when it ends.
class SessionVariables {
public:
    // A null pointer removes the variable, while an empty string sets it to empty; the cases need
    // both.
    SessionVariables(const char* display, const char* wayland, const char* platform) {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        set("QT_QPA_PLATFORM", platform);
    }
    // Each variable was saved once before this guard changed it, so restoring all three brings
    // back the environment from before the case.
    ~SessionVariables() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Copying is deleted so the environment is restored only once.
    SessionVariables(const SessionVariables&) = delete;
    SessionVariables& operator=(const SessionVariables&) = delete;

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    void set(const char* name, const char* value) {
        // Records whether the variable was set as well as its value, so an unset variable is not
        // restored as an empty one.
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    std::vector<Saved> saved_;
};

}  // namespace

TEST(QvDesktopSession, AvailableWithADisplayOrANamedPlatform) {
    struct Case {
        const char* what;
        const char* display;
        const char* wayland;
        const char* platform;
        bool available;
    } cases[] = {
        {"nothing set: a text console", nullptr, nullptr, nullptr, false},
        {"set but empty counts as not set", "", "", "", false},
        {"X11", ":0", nullptr, nullptr, true},
        {"Wayland", nullptr, "wayland-0", nullptr, true},
        {"a platform named, as the tests do", nullptr, nullptr, "offscreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new guard on each pass, so every case starts from the environment the test began with.
        SessionVariables variables(c.display, c.wayland, c.platform);
        EXPECT_EQ(QvDesktopSession::available(), c.available);
    }
}

TEST(QvDesktopSession, MissingTextNamesTheProgramAndWhatItNeeds) {
    EXPECT_EQ(QvDesktopSession::missingText(QStringLiteral("quorvane")),
              QStringLiteral("quorvane is a desktop program and needs a desktop session (X11 or Wayland), but "
                             "neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session, or set "
                             "QT_QPA_PLATFORM (e.g. offscreen) to run it without windows."));
}
