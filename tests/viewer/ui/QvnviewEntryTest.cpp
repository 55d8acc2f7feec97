// The viewer's entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it.
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"

#include <gtest/gtest.h>

TEST(QvnviewEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    expectRefusedWithoutDesktop(QStringLiteral(QV_QVNVIEW), QvDesktopSession::missingText(QStringLiteral("qvnview")));
}
