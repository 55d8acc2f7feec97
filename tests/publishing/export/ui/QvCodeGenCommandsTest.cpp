// The "Code Gen" menu's commands on a test frame, over the program with the shipped sample
// profile: their place and texts, the notice or question before a run, the run under the
// hourglass with the version of the header editor, reHAPI given each segment's XML, and the zip
// dialog of the profile's folder.
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "publishing/export/ui/QvCodeGenCommands.h"
#include "publishing/export/ui/QvExportPart.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Shown first by a run. When an earlier run's folder exists, it opens the overwrite question
// instead.
const QString kPatience = QStringLiteral("This may take several minutes, please be patient.");

class CodeGenTest : public ::testing::Test {
protected:
    // Builds the program and the export part on the test frame, keeps the part's code generation
    // commands, and copies two stylesheets from the program's Lib into the test folder's lib.
    CodeGenTest() {
        program.create();
        part = std::make_unique<QvExportPart>(frame, document(), settings(), program.activeLibraries(), program.ini());
        commands = part->codeGen();
        for (const char* file : {"RegistryTransforms/ExportHL7RegTX.xsl", "XSL HAPI/javaZ.1.0.xsl"}) {
            // QFile::copy does not create folders, so each target's folder is made first.
            QDir().mkpath(QFileInfo(folder.lib() + QLatin1String(file)).absolutePath());
            EXPECT_TRUE(QFile::copy(QvPaths::programDir() + "Lib/" + QLatin1String(file), folder.lib() + QLatin1String(file)));
        }
        // The run's output folder in the project directory; the tests look for generated Java
        // files below it.
        generation = QvPaths::withTrailingSlash(settings().ProjectDir) + QStringLiteral("QVN HAPI Java Class Gen");
    }
    ~CodeGenTest() override {
        // The part was built over the program's document and settings, so it is released before
        // the program shuts down.
        part.reset();
        program.shutDown();
    }
    QvProfileDocument& document() const { return *program.document(); }
    TQVNSettings& settings() const { return program.settings(); }
    // The shipped sample as "Title.qvn" in a folder of its own; the header editor shows version.
    void openSample(const QString& version) {
        profile = folder.startPath() + "profiles/Title.qvn";
        ASSERT_TRUE(QDir().mkpath(folder.startPath() + "profiles"));
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", profile));
        ASSERT_TRUE(document().LoadProfile(profile));
        document().ProfilePath = profile;
        const TMsgStats& header = *document().CurrentHeader();
        // The fifth text is the version shown in the header editor. The run takes its package
        // folder from it, so "2.4" gives v24.
        frame.shownHeaderTexts = {header.SpecName, header.MsgType, header.EventType, header.MsgStruct, version};
    }
    QString segmentFile(const QString& version, const QString& name) const {
        // For example, version "v24" and name "MSH" give generation +
        // "/source/ca/uhn/hl7v2/model/v24/segment/MSH.java".
        return generation + QStringLiteral("/source/ca/uhn/hl7v2/model/") + version + QStringLiteral("/segment/") + name +
               QStringLiteral(".java");
    }
    QStringList messages() const { return frame.recorder.messages(); }

    TestFrame frame;
    ProgramFolder folder;
    // Declared after folder because it is built from folder.startFrom(), and members are
    // constructed in declaration order.
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvExportPart> part;
    QvCodeGenCommands* commands = nullptr;
    QString profile;
    QString generation;
};

TEST_F(CodeGenTest, TheCommandsFillTheCodeGenMenu) {
    // The menu holds just these two commands, in this order, each enabled and without a shortcut.
    ASSERT_NE(commands, nullptr);
    QMenu* menu = frame.menu(QStringLiteral("Code Gen"));
    EXPECT_EQ(menu->actions(), QList<QAction*>({commands->miHAPIGen(), commands->miHAPIZOnly()}));
    const struct {
        QAction* action;
        const char* name;
        const char* text;
    } rows[] = {{commands->miHAPIGen(), "miHAPIGen", "Generate HAPI Classes"},
                {commands->miHAPIZOnly(), "miHAPIZOnly", "Generate HAPI Z Seg Classes Only"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.action->objectName(), QLatin1String(r.name));
        EXPECT_EQ(r.action->text(), QLatin1String(r.text));
        EXPECT_TRUE(r.action->shortcut().isEmpty());
        EXPECT_TRUE(r.action->isEnabled());
    }
}

TEST_F(CodeGenTest, GenerateRunsUnderTheHourglassWithTheShownVersion) {
    openSample(QStringLiteral("2.4"));  // the editor's text, not the header's 2.5, picks the folder
    // The single queued file answer is empty, so the zip save question gets no path.
    frame.fileAnswers.push_back(QString());
    QList<int> busyWhileWriting;
    // Every change of reHAPI's text records the busy depth, which shows whether the segment XML is
    // written while the hourglass is up.
    QObject::connect(part->reHAPI(), &QTextEdit::textChanged, part.get(),
                     [this, &busyWhileWriting] { busyWhileWriting << frame.recorder.busyDepth(); });
    commands->miHAPIGen()->trigger();
    ASSERT_FALSE(busyWhileWriting.isEmpty());
    EXPECT_EQ(busyWhileWriting.first(), 1);
    EXPECT_EQ(messages().first(), kPatience);
    // The closing message lists the generated segments, MSH first.
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Java classes have been generated for the following segments:\r\rMSH,")));
    EXPECT_TRUE(QFile::exists(segmentFile(QStringLiteral("v24"), QStringLiteral("MSH"))));
    // No folder is made for the header's own 2.5 version.
    EXPECT_FALSE(QDir(generation + QStringLiteral("/source/ca/uhn/hl7v2/model/v25")).exists());
    EXPECT_EQ(frame.recorder.busyDepth(), 0);
    ASSERT_EQ(frame.fileQuestions.size(), 1);
    // The zip question's default name is the profile's path without ".qvn", followed by "HAPI".
    EXPECT_EQ(frame.fileQuestions.first(), QStringLiteral("save: Generate HAPI Classes|") + folder.startPath() +
                                               QStringLiteral("profiles/TitleHAPI|Zip compressed file (*.zip);;All files (*.*)"));
    EXPECT_EQ(frame.fileSuffixes, QStringList{QStringLiteral("zip")});
    EXPECT_TRUE(part->reHAPI()->toPlainText().contains(QStringLiteral("<Segment ")));
    // The XML stays in reHAPI, which remains hidden.
    EXPECT_TRUE(part->reHAPI()->isHidden());
}

TEST_F(CodeGenTest, AnEarlierRunsFilesAreOverwrittenOnlyAfterYes) {
    // An existing generation folder turns the notice into a yes-or-no question.
    openSample(QStringLiteral("2.5"));
    ASSERT_TRUE(QDir().mkpath(generation));
    const QString question = kPatience + QStringLiteral("\r\rJava files in \"") + generation +
                             QStringLiteral("\" may be overwritten. Continue?");
    // No stops the run before any file is written or a zip is offered.
    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    commands->miHAPIGen()->trigger();
    EXPECT_EQ(messages(), QStringList{question});
    EXPECT_TRUE(QDir(generation).isEmpty());
    EXPECT_TRUE(frame.fileQuestions.isEmpty());
    frame.recorder.clear();
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    // Yes lets the Z-only command run past the same question.
    commands->miHAPIZOnly()->trigger();
    EXPECT_EQ(messages().first(), question);
    // The sample has no Z segment: no Java file, the zip still offered, the list empty.
    EXPECT_EQ(messages().last(), QStringLiteral("Java classes have been generated for the following segments:\r\r\r\r"
                                                "They are located in \"") + generation + u'"');
    // With no Z segment the MSH class is not written, but the v25 segment folder is still created.
    EXPECT_FALSE(QFile::exists(segmentFile(QStringLiteral("v25"), QStringLiteral("MSH"))));
    EXPECT_TRUE(QDir(generation + QStringLiteral("/source/ca/uhn/hl7v2/model/v25/segment")).exists());
    EXPECT_EQ(frame.fileQuestions.size(), 1);
}

}  // namespace
