// The program entry, run as a program: started from a text console it says why it cannot run
// instead of letting Qt abort it; a batch export of a profile it cannot load says why on standard
// error and ends with a failure.
#include "tests/ProgramFolder.h"

#include "platform/QvPaths.h"
#include "platform/xml/QvXml.h"
#include "platform/widgets/QvDesktopSession.h"
#include "tests/DesktopSessionSupport.h"
#include "tests/engine/ProfileDamage.h"
#include "tests/QvTestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

// The expected refusal is not written out here but taken from QvDesktopSession::missingText for
// the same program name, so the test and the program share one wording.
TEST(QuorvaneEntry, WithoutADesktopSessionSaysSoAndExitsWithOne) {
    expectRefusedWithoutDesktop(QvTestPaths::program(QStringLiteral("quorvane")),
                                QvDesktopSession::missingText(QStringLiteral("quorvane")));
}

namespace {

// The program takes the folder of its executable for its own: a hard link to the built program
// in the test's program folder makes that folder the program's, so the run's settings stay there.
QString linkProgramInto(const ProgramFolder& folder) {
    // The link carries the program's name inside the fresh folder, so the child finds its
    // executable's folder to be the test's program folder.
    const QString program = folder.path() + QStringLiteral("quorvane");
    const QByteArray built = QFile::encodeName(QvTestPaths::program(QStringLiteral("quorvane")));
    // ::link returns 0 on success; where a hard link cannot be made (for instance when the
    // temporary folder lies on another file system than the build), a full copy takes its place,
    // and the path is returned either way.
    if (::link(built.constData(), QFile::encodeName(program).constData()) != 0) {
        EXPECT_TRUE(QFile::copy(QvTestPaths::program(QStringLiteral("quorvane")), program));
    }
    return program;
}

}  // namespace

// Each damage row gets its own fresh folder and its own copy of the sample, so one row's damage or
// settings never reach the next.
TEST(QuorvaneEntry, ABatchExportOfADamagedProfileSaysWhyOnStandardErrorAndFails) {
    for (const ProfileDamage& row : profileDamages()) {
        SCOPED_TRACE(row.fault);
        ProgramFolder folder;
        const QString program = linkProgramInto(folder);
        const QString profile = folder.startPath() + QStringLiteral("damaged.qvn");
        const QString exported = folder.startPath() + QStringLiteral("out.xml");
        // row.apply damages the copy in its row's way and returns the lines of the message the
        // program must give for that damage.
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), profile));
        const QStringList expected = row.apply(profile);

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child build its application object without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder.startPath());
        process.start(program, {QStringLiteral("/p=") + profile, QStringLiteral("/xp=") + exported});
        // Waits up to 60 s; on a timeout the child is killed and briefly waited for, so it is
        // ended before the assertion stops the test.
        const bool finished = process.waitForFinished(60000);
        if (!finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        ASSERT_TRUE(finished);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // A refused export must end normally with code 1, not crash.
        EXPECT_EQ(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // The expected lines are joined with '\n', and a '\r' inside a line (the dialog line
        // break) becomes '\n' as well: {"a\rb", "c"} becomes "a\nb\nc", as the message is written
        // to standard error.
        QString message = expected.join(u'\n').replace(u'\r', u'\n');
        // When the reader's own words follow, the message is only the start of a longer line;
        // otherwise the appended '\n' checks that the message ends its line.
        if (!row.readerWordsFollow)
            message += u'\n';
        EXPECT_TRUE(err.contains(message)) << "standard error: " << err.toStdString();
        // Nothing may be written for a profile that could not be loaded.
        EXPECT_FALSE(QFileInfo::exists(exported));
    }
}

namespace {

// exitCode stays -1 after a timeout or a crash, so such a run never meets an expectation of 0 or
// 1.
struct ExportRun {
    int exitCode = -1;
    QString err;
};

// Runs a batch export of a copy of the shipped sample from a fresh program folder; withoutDesktop:
// as from a text console, where no window could be made.
ExportRun runExport(const ProgramFolder& folder, const QStringList& extra, bool withoutDesktop = false) {
    const QString program = linkProgramInto(folder);
    const QString profile = folder.startPath() + QStringLiteral("sample.qvn");
    QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), profile);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Removing DISPLAY, WAYLAND_DISPLAY and the offscreen QT_QPA_PLATFORM set just above leaves
    // the child no platform to make a window on.
    if (withoutDesktop)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.startPath());
    // "/p=" names the profile; extra carries "/xp=" and, when wanted, "/xsl=".
    process.start(program, QStringList{QStringLiteral("/p=") + profile} + extra);
    ExportRun run;
    // On a timeout the run is returned as it was made: exitCode -1 and no standard error.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // Any exit code of an abnormal exit is ignored and -1 reported instead.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The shipped DTD and stylesheets are read from the build's library folder, not from the test's
// folder.
const QString kShippedLib = QvPaths::programDir() + QStringLiteral("Lib/");

}  // namespace

TEST(QuorvaneEntry, ABatchExportWritesTheProfileDocumentIntoANewFolder) {
    ProgramFolder folder;
    // The "new" folder does not exist yet, so the export has to make the folders of its path.
    const QString exported = folder.startPath() + QStringLiteral("new/profile.xml");
    const ExportRun run = runExport(folder, {QStringLiteral("/xp=") + exported});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QvXml::Document document;
    ASSERT_TRUE(document.load(exported)) << document.parseError().reason.toStdString();
    EXPECT_EQ(document.documentElement().name(), QStringLiteral("Specification"));
    QvXml::ParseError error;
    // Validating against the shipped DTD checks the whole document's structure, not only its root
    // element.
    EXPECT_TRUE(document.validateWithDtd(kShippedLib + QStringLiteral("XSL Spec/QVNSpecification.dtd"), error))
        << error.reason.toStdString() << " line " << error.line;
}

// No window is made for a batch export: it runs from a text console, where none could be.
TEST(QuorvaneEntry, ABatchExportRunsWithoutADesktopSession) {
    ProgramFolder folder;
    const QString exported = folder.startPath() + QStringLiteral("profile.xml");
    // true: run with no desktop session, as from a text console.
    const ExportRun run = runExport(folder, {QStringLiteral("/xp=") + exported}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QvXml::Document document;
    ASSERT_TRUE(document.load(exported)) << document.parseError().reason.toStdString();
    EXPECT_EQ(document.documentElement().name(), QStringLiteral("Specification"));
}

TEST(QuorvaneEntry, ABatchExportThroughAStylesheetWritesItsOutput) {
    ProgramFolder folder;
    const QString exported = folder.startPath() + QStringLiteral("profile.html");
    // With "/xsl=" the profile document goes through the shipped stylesheet, and the written file
    // is its HTML output.
    const ExportRun run = runExport(folder, {QStringLiteral("/xp=") + exported,
                                             QStringLiteral("/xsl=") + kShippedLib + QStringLiteral("XSL Spec/QVNProfile.xsl")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.contains("<html>"));
    EXPECT_TRUE(html.contains("ADT_A01 Sample"));
}

TEST(QuorvaneEntry, AFailedBatchExportSaysWhyAndWritesNothing) {
    struct Case {
        const char* name;
        QString output;     // relative to the start folder
        QString stylesheet;  // absolute, or empty
        QString errorPart;
    };
    // In the first case the output's folder "blocker" is a plain file, so the folder cannot be
    // made; in the second the stylesheet does not exist and the message must name its path.
    const Case cases[] = {
        {"OutputFolderIsAFile", QStringLiteral("blocker/profile.xml"), QString(), QStringLiteral("Cannot create the folder")},
        {"StylesheetMissing", QStringLiteral("profile.html"), QStringLiteral("/nonexistent/none.xsl"),
         QStringLiteral("/nonexistent/none.xsl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        // The blocker file is made for every case; only the first case's output lies beneath it.
        QFile blocker(folder.startPath() + QStringLiteral("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString exported = folder.startPath() + c.output;
        QStringList extra = {QStringLiteral("/xp=") + exported};
        if (!c.stylesheet.isEmpty())
            extra << QStringLiteral("/xsl=") + c.stylesheet;
        const ExportRun run = runExport(folder, extra);
        // Either failure ends with code 1 and leaves no output file.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.errorPart)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(exported));
    }
}
