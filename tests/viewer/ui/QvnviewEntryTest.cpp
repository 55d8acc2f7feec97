// The viewer's entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it.
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

TEST(QvnviewEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    expectRefusedWithoutDesktop(QvTestPaths::program(QStringLiteral("qvnview")),
                                QvDesktopSession::missingText(QStringLiteral("qvnview")));
}
