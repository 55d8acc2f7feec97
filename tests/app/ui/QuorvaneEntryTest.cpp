// The program entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it.
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"

#include <gtest/gtest.h>

TEST(QuorvaneEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    const ProgramRun run = runWithoutDesktop(QStringLiteral(QV_QUORVANE));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit);  // no abort
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QvDesktopSession::missingText(QStringLiteral("quorvane")) + u'\n');
}
