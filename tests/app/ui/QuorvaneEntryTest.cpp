// The program entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it.
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"

#include <gtest/gtest.h>

TEST(QuorvaneEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    expectRefusedWithoutDesktop(QStringLiteral(QV_QUORVANE), QvDesktopSession::missingText(QStringLiteral("quorvane")));
}
