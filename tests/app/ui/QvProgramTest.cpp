// The program without its window: start-up makes the settings, libraries, master tables and the
// document; a batch export runs on that alone and says why when it writes nothing.
#include "tests/ProgramFolder.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvMasterTables.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/xml/QvXml.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(Program, CreationMakesTheDocumentOverTheProgramsSettingsAndNoWindow) {
    ProgramFolder folder;
    QvRecordingPrompter prompter;
    const QvPrompterScope scope(&prompter);
    {
        // The inner block destroys the program before the last checks, so they see what its
        // destruction leaves behind.
        QvProgram program(folder.startFrom());
        program.create();
        EXPECT_EQ(QvSettings::program(), &program.settings());
        // A fresh folder has no settings file, so this is a first run, and create writes the
        // settings file.
        EXPECT_TRUE(program.firstRun());
        EXPECT_TRUE(QFileInfo::exists(folder.settingsFile()));
        ASSERT_TRUE(program.document());
        ASSERT_TRUE(program.document()->CurrentHeader());
        EXPECT_TRUE(program.document()->CurrentHeader()->HL7TableStg);
        // The header's table storage is the program-wide master tables' storage, which shutDown
        // clears.
        EXPECT_EQ(program.document()->CurrentHeader()->HL7TableStg, QvMasterTables::program().storage);
        EXPECT_TRUE(program.valueRepository());
        EXPECT_EQ(program.generationOptions().ValueSetTree, &program.document()->ValueRelations);
        // No top-level widget exists: creating the program made no window.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
        program.shutDown();
        EXPECT_EQ(QvMasterTables::program().storage, nullptr);
    }
    // Destroying the program unregisters its settings as the program's.
    EXPECT_EQ(QvSettings::program(), nullptr);
    // Any prompt during start-up or shut-down would have been recorded here instead of shown.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join(u'\n').toStdString();
}

TEST(Program, ABatchExportWritesTheProfileDocumentWithoutAWindow) {
    ProgramFolder folder;
    const QString profile = folder.startPath() + QStringLiteral("sample.qvn");
    ASSERT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), profile));
    const QString exported = folder.startPath() + QStringLiteral("out.xml");
    QvRecordingPrompter prompter;
    const QvPrompterScope scope(&prompter);
    QvProgram program(folder.startFrom({QStringLiteral("/p=") + profile, QStringLiteral("/xp=") + exported}));
    // Whether the run is a batch export is known from the arguments before create: "/xp=" makes it
    // one.
    ASSERT_TRUE(program.batchExport());
    program.create();
    // runBatchExport returns why it wrote nothing, or an empty string when the export was written.
    EXPECT_EQ(program.runBatchExport(), QString());
    program.shutDown();
    QvXml::Document document;
    ASSERT_TRUE(document.load(exported)) << document.parseError().reason.toStdString();
    EXPECT_EQ(document.documentElement().name(), QStringLiteral("Specification"));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(Program, ABatchExportOfAProfileThatCannotBeLoadedSaysWhy) {
    ProgramFolder folder;
    QvRecordingPrompter prompter;
    const QvPrompterScope scope(&prompter);
    QvProgram program(folder.startFrom({QStringLiteral("/p=missing"), QStringLiteral("/xp=") + folder.startPath() + QStringLiteral("out.xml")}));
    ASSERT_TRUE(program.batchExport());
    program.create();
    // "/p=missing" is taken in the program folder, not the start folder, with ".qvn" added; '\r'
    // is the message's line break.
    EXPECT_EQ(program.runBatchExport(), QStringLiteral("File: ") + folder.path() + QStringLiteral("missing.qvn\ris no longer available."));
    // The reason goes back only as the returned text; the recording prompter saw no message.
    EXPECT_TRUE(prompter.messages().isEmpty());  // nothing went to a dialog
    EXPECT_FALSE(QFileInfo::exists(folder.startPath() + QStringLiteral("out.xml")));
}

TEST(Program, ABatchExportWithoutAProfileSaysSo) {
    ProgramFolder folder;
    QvRecordingPrompter prompter;
    const QvPrompterScope scope(&prompter);
    QvProgram program(folder.startFrom({QStringLiteral("/xp=") + folder.startPath() + QStringLiteral("out.xml")}));
    program.create();
    // Without "/p=" the run names the missing argument and writes no output.
    EXPECT_EQ(program.runBatchExport(), QStringLiteral("Nothing to export: name the profile with /p="));
    EXPECT_FALSE(QFileInfo::exists(folder.startPath() + QStringLiteral("out.xml")));
}
