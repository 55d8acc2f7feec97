// The program entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it; a batch export of a profile it cannot load says why on standard
// error and ends with a failure.
#include "ProgramFolder.h"

#include "platform/QvPaths.h"
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"
#include "tests/engine/ProfileDamage.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(QuorvaneEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    expectRefusedWithoutDesktop(QStringLiteral(QV_QUORVANE), QvDesktopSession::missingText(QStringLiteral("quorvane")));
}

namespace {

// The program takes the folder of its executable for its own: a hard link to the built program
// in the test's program folder makes that folder the program's, so the run's settings stay there.
QString linkProgramInto(const ProgramFolder& folder) {
    const QString program = folder.path() + QStringLiteral("quorvane");
    if (::link(QV_QUORVANE, QFile::encodeName(program).constData()) != 0) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(QV_QUORVANE), program));
    }
    return program;
}

}  // namespace

TEST(QuorvaneEntry, ABatchExportOfADamagedProfileSaysWhyOnStandardErrorAndFails) {
    for (const ProfileDamage& row : profileDamages()) {
        SCOPED_TRACE(row.fault);
        ProgramFolder folder;
        const QString program = linkProgramInto(folder);
        const QString profile = folder.startPath() + QStringLiteral("damaged.qvn");
        const QString exported = folder.startPath() + QStringLiteral("out.xml");
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), profile));
        const QStringList expected = row.apply(profile);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.startPath());
        process.start(program, {QStringLiteral("/p=") + profile, QStringLiteral("/xp=") + exported});
        const bool finished = process.waitForFinished(60000);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QString message = expected.join(u'\n').replace(u'\r', u'\n');
        if (!row.readerWordsFollow)
            message += u'\n';
        EXPECT_TRUE(err.contains(message)) << "standard error: " << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(exported));
    }
}
