// The submission package's library files: each chosen file goes in with its bytes, also when two
// share a name.

#include "publishing/export/QvSubmissionPackage.h"

#include "engine/profile/QvProfileDocument.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/libraries/FirstRunProfileFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Adds only a file writer. The document, the settings, the projects path and fileBytes come from
// the base fixture and the included support.
class QvSubmissionPackageTest : public FirstRunProfileFixture {
protected:
    QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
        // Failures are recorded with EXPECT, so the test goes on. The returned path is the file's
        // full name, folder included.
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(QvSubmissionPackageTest, LibrariesOfOneNameFromTwoFoldersBothGoIn) {
    newDocument(*document, "ADT_A01", "Lab");
    // Both files are called Site.mcf. Their distinct bytes, "first" and "second", show which one
    // landed where in the package.
    const QString first = writeFile(projects + "a/", "Site.mcf", "first");
    const QString second = writeFile(projects + "b/", "Site.mcf", "second");
    const QString package = projects + "package/";
    ASSERT_TRUE(QDir().mkpath(package));
    QvPackageChoice choice;
    choice.segLibs = true;
    choice.segLibFiles = {first, second};
    QvRecordingPrompter prompter;
    QStringList log;
    // Progress lines are collected so that a failed count can print them.
    const QStringList files = BuildSubmissionPackage(package, "Lab", choice, *document, settings, prompter,
                                                     [&log](const QString& line) { log << line; });
    ASSERT_EQ(files.size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "Site.mcf");
    EXPECT_EQ(fileBytes(files[0]), "first");
    // The second copy must get a different path from the first, so neither overwrites the other.
    EXPECT_NE(files[1], files[0]);
    EXPECT_EQ(fileBytes(files[1]), "second");
    EXPECT_FALSE(log.join('\n').contains("Unable to copy"));
}

}  // namespace
