// The export commands' share of the main window on a test frame: its commands in the File and
// Tools menus, the switches that show them, the enabling that follows the document, and the
// commands over the program with the shipped sample profile: the conformance profile export,
// packages into a folder and into a zip archive (read back by python3's zipfile and unzip -t),
// "Save to Zip Archive" and "Change Profile ID".
#include "tests/ProgramFolder.h"
#include "tests/PythonScript.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileDocument.h"
#include "libraries/QvActiveLibraries.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"
#include "publishing/export/ui/QvExportPart.h"
#include "publishing/reports/QvReportCatalogue.h"
#include "publishing/reports/ui/QvReportTab.h"
#include "publishing/reports/ui/QvReportsPart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Each entry as name=hex of its bytes, in archive order, after "bad:" the first damaged member.
const char* kListEntries = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print('bad:' + str(z.testzip()))
for n in z.namelist():
    print(n + '=' + z.read(n).hex())
)";

// Returns empty bytes when the file cannot be opened. The tests use it to compare package files
// with their sources byte for byte.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tools holds the window's anchor; File the command the export commands follow.
void addWindowAnchors(TestFrame& frame) {
    // The export part places its File commands between ImportXMLSpec1 and RestoreBackup1, as the
    // placement test expects.
    QMenu* file = frame.menu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Import"))->setObjectName(QStringLiteral("ImportXMLSpec1"));
    file->addAction(QStringLiteral("Restore"))->setObjectName(QStringLiteral("RestoreBackup1"));
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    tools->addAction(QStringLiteral("before"));
    // The Tools commands go after "before" and ahead of this separator named sepExport.
    tools->addSeparator()->setObjectName(QStringLiteral("sepExport"));
}

// The program over a test folder with a test frame, the reports part (whose report tab the
// packages run) and the export part.
class ExportWorld {
public:
    ExportWorld() {
        // The anchors exist before the parts are built. The reports part is built first, so its
        // options page comes before the export part's.
        program.create();
        addWindowAnchors(frame);
        reports = std::make_unique<QvReportsPart>(frame, document(), settings(), program.settingsPath());
        part = std::make_unique<QvExportPart>(frame, document(), settings(), program.activeLibraries(), program.ini());
        // The conformance export's stylesheet is copied into the test folder's lib, where the
        // broken-stylesheet row later overwrites it.
        EXPECT_TRUE(QFile::copy(QvPaths::programDir() + "Lib/RegistryTransforms/ExportHL7RegTX.xsl",
                                folder.lib() + "RegistryTransforms/ExportHL7RegTX.xsl"));
        // With the trailing slash, paths such as projects + "--ProfPkg_temp" join directly.
        projects = QvPaths::withTrailingSlash(settings().ProjectDir);
    }
    ~ExportWorld() {
        // The parts are released before the program shuts down, in the reverse order of their
        // construction.
        part.reset();
        reports.reset();
        program.shutDown();
    }
    QvProfileDocument& document() const { return *program.document(); }
    TQVNSettings& settings() const { return program.settings(); }
    // The shipped sample as "Title.qvn" in a folder of its own, loaded and shown as Open shows it:
    // after a reset of the view.
    void openSample() {
        Q_EMIT frame.viewReset();
        profile = folder.startPath() + "profiles/Title.qvn";
        ASSERT_TRUE(QDir().mkpath(folder.startPath() + "profiles"));
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", profile));
        ASSERT_TRUE(document().LoadProfile(profile));
        // ProfilePath is set by hand. Clearing it makes Save to Zip treat the profile as unsaved.
        document().ProfilePath = profile;
        const TMsgStats& header = *document().CurrentHeader();
        // Four texts with no version, unlike the code generation fixture.
        frame.shownHeaderTexts = {header.SpecName, header.MsgType, header.EventType, header.MsgStruct};
        // documentOpened comes last, once the document and its shown header are in place, so the
        // commands enable for a loaded profile.
        Q_EMIT frame.documentOpened();
    }
    QStringList messages() const { return frame.recorder.messages(); }
    // The projects folder without the registered temporary files the reports leave.
    QStringList projectEntries() const {
        QStringList names = QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        // Report runs leave files such as tmp0.tmp here. Dropping names that begin with "tmp"
        // keeps the check on what the commands themselves leave.
        names.removeIf([](const QString& name) { return name.startsWith(QLatin1String("tmp")); });
        return names;
    }

    TestFrame frame;
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    std::unique_ptr<QvReportsPart> reports;
    std::unique_ptr<QvExportPart> part;
    QString profile;
    QString projects;
};

// A fixture over ExportWorld. The row-driven failure test builds a separate ExportWorld for each
// row instead.
class ExportPartTest : public ::testing::Test, protected ExportWorld {};

TEST_F(ExportPartTest, PutsItsCommandsAfterTheImportAndBeforeTheAnchor) {
    QMenu* file = frame.menu(QStringLiteral("File"));
    QStringList names;
    for (QAction* action : file->actions())
        names << action->objectName();
    // The four export commands sit between the two File anchors, in this order.
    EXPECT_EQ(names, QStringList({"ImportXMLSpec1", "miExpConfProf", "miExpProfPkg", "miExpZipPkg", "SaveZip", "RestoreBackup1"}));
    QMenu* tools = frame.menu(QStringLiteral("Tools"));
    // Expected Tools order: the "before" action, the two export commands, then the sepExport
    // separator.
    const QList<QAction*> expected{tools->actions().at(0), part->miSendprof(), part->miChngReg(), tools->actions().at(3)};
    EXPECT_EQ(tools->actions(), expected);
    const struct {
        QAction* action;
        const char* name;
        const char* text;
    } commands[] = {{part->miSendprof(), "miSendprof", "Send &Profile..."},
                    {part->miChngReg(), "miChngReg", "Change Profile ID"},
                    {part->miExpConfProf(), "miExpConfProf", "Export HL7 Conformance Profile"},
                    {part->miExpProfPkg(), "miExpProfPkg", "Export Profile Package ..."},
                    {part->miExpZipPkg(), "miExpZipPkg", "Export Prof Pkg to Zip Archive ..."},
                    {part->SaveZip(), "SaveZip", "Save to Zip Archive"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.action->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.action->text(), QLatin1String(c.text));
        EXPECT_TRUE(c.action->shortcut().isEmpty());
    }
    // The e-mail submission opens its dialog; the others follow the document.
    EXPECT_TRUE(part->miSendprof()->isEnabled());
    // The mail dialog is answered Rejected, and frame.dialogs records its title.
    frame.dialogResult = QDialog::Rejected;
    part->miSendprof()->trigger();
    EXPECT_EQ(frame.dialogs, QStringList({"QVN Mail Profile Registration"}));
    EXPECT_EQ(part->reHAPI()->objectName(), QStringLiteral("reHAPI"));
    EXPECT_TRUE(part->reHAPI()->isHidden());
    // Only the reports part adds a page; the export part adds none.
    EXPECT_EQ(frame.pages.count(), 1);  // the reports part's
}

TEST_F(ExportPartTest, TheExportCommandsFollowTheDocument) {
    const auto states = [this] {
        return QList<bool>{part->miExpConfProf()->isEnabled(), part->miExpProfPkg()->isEnabled(),
                           part->miExpZipPkg()->isEnabled(), part->miChngReg()->isEnabled()};
    };
    // With no document, all four commands are disabled.
    EXPECT_EQ(states(), QList<bool>({false, false, false, false}));
    openSample();
    // A further view reset after opening leaves them enabled.
    Q_EMIT frame.viewReset();
    EXPECT_EQ(states(), QList<bool>({true, true, true, true}));
    // Discarding the document disables all four again.
    frame.discardDocument(false);
    EXPECT_EQ(states(), QList<bool>({false, false, false, false}));
}

TEST(ExportPartSwitches, TheSwitchesShowItsCommandsAndTheCodeGenMenu) {
    // Only one switch is on per row, so each command's visibility is tied to its own switch alone.
    const struct {
        const char* name;
        bool developer, regId, codeGen;
    } cases[] = {{"every switch off", false, false, false},
                 {"developer only", true, false, false},
                 {"registry id change only", false, true, false},
                 {"code generation only", false, false, true}};
    ProgramFolder folder;
    QvProgram program{folder.startFrom()};
    program.create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame and part for each row over the one program. They go out of scope before
        // program.shutDown at the end.
        TestFrame frame;
        QvExportPart part(frame, *program.document(), program.settings(), program.activeLibraries(), program.ini());
        QvProgramSwitches switches;
        switches.Developer = c.developer;
        switches.AllowRegIdChange = c.regId;
        switches.HAPICodeGen = c.codeGen;
        part.showSwitchedCommands(switches);
        EXPECT_EQ(part.miSendprof()->isVisible(), c.developer);
        EXPECT_EQ(part.miChngReg()->isVisible(), c.regId);
        // The Code Gen menu's visibility is read through its menu action.
        EXPECT_EQ(frame.menu(QStringLiteral("Code Gen"))->menuAction()->isVisible(), c.codeGen);
    }
    program.shutDown();
}

// The options dialog's "Auto Reg" page, made anew for each opening, with the controls the dialog
// binds by name.
TEST_F(ExportPartTest, ContributesTheRegistryOptionsPage) {
    // optionsPages holds page factories, not pages. Each call builds a new widget, owned here by a
    // unique_ptr.
    ASSERT_EQ(frame.optionsPages.size(), 2);  // the reports part's, then ours
    const std::unique_ptr<QWidget> page(frame.optionsPages.last()());
    const std::unique_ptr<QWidget> again(frame.optionsPages.last()());
    EXPECT_NE(page.get(), again.get());
    EXPECT_EQ(page->objectName(), QStringLiteral("tsAreg"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Auto Reg"));
    for (const char* name : {"ebHL7Tmp", "ebLocTmp", "ebNam", "ebVal", "sbHL7", "sbLOC", "rbHL7Reg", "rbLocReg",
                             "lbFrmFlds", "sbAddF", "sbDelf", "sbWebInit", "sbDefInit"})
        EXPECT_TRUE(page->findChild<QWidget*>(QLatin1String(name))) << name;
}

TEST_F(ExportPartTest, TheExportAsksForItsFileAndWritesThroughTheStylesheet) {
    openSample();
    const QString out = folder.startPath() + "out.xml";
    // The save question gets this path as its answer.
    frame.fileAnswers = {out};
    // Text left in the report editor must be gone once the export ends.
    frame.report.setPlainText("left from a report");
    part->miExpConfProf()->trigger();
    ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(frame.fileQuestions,
              QStringList({"save: Export HL7 Conformance Profile|" + folder.startPath() + "profiles/Title|HL7 COnformance Profile  (*.xml)"}));
    EXPECT_EQ(frame.fileSuffixes, QStringList({"xml"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_TRUE(bytesOf(out).contains("<HL7v2xConformanceProfile"));
    EXPECT_TRUE(frame.report.toPlainText().isEmpty());
}

TEST(ExportPartCommands, TheExportFailsWithItsMessageOrDoesNothing) {
    const struct {
        const char* name;
        // Each row arranges its own fresh ExportWorld: no document, a blank specification name in
        // the shown header, or an unparsable stylesheet in place of the registry export one.
        std::function<void(ExportWorld&)> arrange;
        QString message;  // empty: nothing at all
        bool exact;       // else the message starts with it and goes on
    } rows[] = {
        {"an empty tree", [](ExportWorld&) {}, {}, true},
        {"no specification name",
         [](ExportWorld& w) {
             w.openSample();
             w.frame.shownHeaderTexts.specName.clear();
         },
         "The following required fields are missing:\rSpecification Name", true},
        {"a broken stylesheet",
         [](ExportWorld& w) {
             w.openSample();
             QFile xsl(w.folder.lib() + "RegistryTransforms/ExportHL7RegTX.xsl");
             ASSERT_TRUE(xsl.open(QIODevice::WriteOnly | QIODevice::Truncate));
             xsl.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:template match=\"/\"><xsl:value-of select=\"(\"/></xsl:template></xsl:stylesheet>");
         },
         "Unable to export profile: ", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ExportWorld w;
        r.arrange(w);
        const QString out = w.folder.startPath() + "out.xml";
        w.frame.fileAnswers = {out};
        w.part->miExpConfProf()->trigger();
        // Only a complete profile asks for its file.
        const bool asked = !r.message.isEmpty() && !r.exact;
        EXPECT_EQ(w.frame.fileQuestions.size(), asked ? 1 : 0);
        if (r.message.isEmpty()) {
            EXPECT_TRUE(w.messages().isEmpty());
        } else {
            ASSERT_EQ(w.messages().size(), 1);
            EXPECT_TRUE(w.messages().first().startsWith(r.message)) << w.messages().first().toStdString();
            // An exact row's message has the expected text's length. A prefix row's must be
            // longer, because it carries the transform error.
            EXPECT_EQ(w.messages().first().size() == r.message.size(), r.exact);
            EXPECT_EQ(w.frame.recorder.beeps(), 1);
        }
        // Without the question, nothing may be written at out.
        if (!asked)
            EXPECT_FALSE(QFile::exists(out));
    }
}

// A package fixture: a second active library naming the same data type library as the first,
// the table file, "Spec XML" through the shipped profile stylesheet, two reports without one, and
// a name the report box does not hold.
class PackageCommandTest : public ExportPartTest {
protected:
    void SetUp() override {
        openSample();
        const QString second = folder.lib() + "Second.mcf";
        ASSERT_TRUE(QFile::copy(folder.lib() + "HL7 2-5.mcf", second));
        // The second library is appended as a name=value entry with an empty value.
        program.activeLibraries().ActiveLibraryList.append(second + "=");
        // The first run's report list leaves the rich text report out of the report box.
        settings().RptList += ",\"Spec Rich Txt\"";
        // Reloading picks up the edited RptList, so "Spec Rich Txt" can be found in the report
        // box.
        reports->reloadReports();
        for (QvReportEntry& entry : reports->tab().Reports())
            if (entry.name == u"Spec XML")
                entry.params->XSL = QvPaths::programDir() + "Lib/XSL Spec/QVNProfile.xsl";
        settings().ProfPkgList =
            "PkgSaveQVNFile,PkgSaveSegLibs,PkgSaveDTLib,PkgSaveTableLib,\"Spec XML\",Spec XML w/ Tables,Spec Rich Txt,No Such Report";
    }
    static QStringList expectedNames() {
        // Archive order: profile, segment library, the shared data type library once, the second
        // segment library, the table file, then the reports in list order. Each report is named
        // after the profile, with "/" turned into "_".
        return {"Title.qvn", "HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf", "Second.mcf", "HL7TableFile25.qvt",
                "Title_Spec XML.html", "Title_Spec XML w_ Tables.xml", "Title_Spec Rich Txt.rtf"};
    }
};

TEST_F(PackageCommandTest, AFolderPackageHoldsExactlyTheListedItems) {
    const QString out = folder.startPath() + "pkg";
    ASSERT_TRUE(QDir().mkpath(out));
    frame.fileAnswers = {out};
    part->miExpProfPkg()->trigger();
    // The folder question starts in the profile's folder, and the profile is saved once.
    EXPECT_EQ(frame.fileQuestions, QStringList({"folder: Export Profile Package ...|" + folder.startPath() + "profiles/"}));
    EXPECT_EQ(frame.saves, 1);
    QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    QStringList expected = expectedNames();
    // entryList sorts by name, so the expected names are sorted to match.
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(bytesOf(out + "/Title_Spec Rich Txt.rtf").startsWith("{\\rtf"));
    EXPECT_TRUE(bytesOf(out + "/Title_Spec XML.html").contains("<html"));
    EXPECT_TRUE(bytesOf(out + "/Title_Spec XML w_ Tables.xml").contains("<Specification"));
    for (const char* copied : {"HL7 2-5.mcf", "HL7 2-5 Datatypes.mdf", "HL7TableFile25.qvt"})
        EXPECT_EQ(bytesOf(out + "/" + copied), bytesOf(folder.lib() + copied)) << copied;
    // The report box stays on the last report run; the editor ends empty.
    EXPECT_EQ(reports->tab().SelectedReport()->ReportName, QStringLiteral("Spec Rich Txt"));
    EXPECT_TRUE(frame.report.toPlainText().isEmpty());
    // The last status is an empty one, clearing the status line.
    EXPECT_EQ(frame.statuses.last(), QString());
    EXPECT_TRUE(frame.statuses.contains("Saving seg libs to package..."));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(PackageCommandTest, WhatThePackageListLeavesOutOrLacks) {
    // A list with only PkgSaveDTLib yields nothing and no message, while an empty list shows the
    // notice. Neither offers a zip nor leaves anything in the projects folder.
    const struct {
        const char* list;
        QStringList messages;
    } rows[] = {
        {"PkgSaveDTLib", {}},  // data type libraries only come with the segment libraries
        {"", {"This option saves the .qvn file with a number of files and reports predicated\ron a package list that "
              "is setup in Maint/Options Misc Tab.\r\r\tNo such list is currently defined."}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.list);
        // Recorded messages and questions are cleared so each row is checked alone.
        frame.recorder.clear();
        frame.fileQuestions.clear();
        settings().ProfPkgList = r.list;
        frame.fileAnswers = {folder.startPath() + "never.zip"};
        part->miExpZipPkg()->trigger();
        EXPECT_EQ(messages(), r.messages);
        EXPECT_TRUE(frame.fileQuestions.isEmpty()) << "no zip is offered";
        EXPECT_EQ(projectEntries(), QStringList());
    }
}

TEST_F(PackageCommandTest, AZipPackageReadsBackWithEveryFileByteEqual) {
    // The same package into a folder first: the archive's entries must equal its files byte for byte.
    const QString out = folder.startPath() + "pkg";
    ASSERT_TRUE(QDir().mkpath(out));
    const QString archive = folder.startPath() + "Title_pkg.zip";
    // Two answers, consumed in order: the folder for the first command, the archive for the
    // second.
    frame.fileAnswers = {out, archive};
    part->miExpProfPkg()->trigger();
    part->miExpZipPkg()->trigger();
    ASSERT_EQ(frame.fileQuestions.size(), 2);
    EXPECT_EQ(frame.fileQuestions.last(), "save: Export Prof Pkg to Zip Archive ...|" + folder.startPath() +
                                              "profiles/Title_pkg|Zip compressed file (*.zip);;All files (*.*)");
    EXPECT_EQ(frame.fileSuffixes, QStringList({"zip"}));
    // The script prints "bad:None" when testzip finds no damaged member, then one name=hex line
    // per entry.
    const PythonRun run = runPython(QString::fromLatin1(kListEntries), {archive});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), "bad:None");
    QStringList names;
    for (const QString& line : lines) {
        const QString name = line.section(u'=', 0, 0);
        names << name;
        // Entries are stored flat, without folders.
        EXPECT_FALSE(name.contains(u'/'));
        // Each entry's bytes, decoded from hex, must equal the folder package's file of the same
        // name.
        EXPECT_EQ(QByteArray::fromHex(line.section(u'=', 1).toLatin1()), bytesOf(out + u'/' + name)) << name.toStdString();
    }
    EXPECT_EQ(bytesOf(out + "/Title.qvn"), bytesOf(profile));
    // Compared unsorted, because the archive keeps expectedNames' order.
    EXPECT_EQ(names, expectedNames());
    QProcess unzip;
    // unzip -t gives a second, independent check of the archive.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    // Nothing of the command is left in the projects folder.
    EXPECT_EQ(projectEntries(), QStringList());
    EXPECT_TRUE(frame.report.toPlainText().isEmpty());
}

TEST_F(PackageCommandTest, ACancelledZipLeavesNothingButAnotherInstancesFolder) {
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other ? "another instance packaging beside it" : "alone");
        // A sibling folder like one another instance would make inside the shared "--ProfPkg_temp"
        // folder.
        const QString theirs = projects + "--ProfPkg_temp/Other0";
        if (other)
            ASSERT_TRUE(QDir().mkpath(theirs));
        // No answer is queued for the zip question, so the command ends after offering it.
        frame.fileAnswers.clear();
        frame.fileQuestions.clear();
        part->miExpZipPkg()->trigger();
        ASSERT_EQ(frame.fileQuestions.size(), 1) << "the zip was offered";
        // Alone, the command leaves nothing. Beside another instance, the shared folder stays,
        // with only Other0 inside.
        EXPECT_EQ(projectEntries(), other ? QStringList({"--ProfPkg_temp"}) : QStringList());
        EXPECT_EQ(QDir(projects + "--ProfPkg_temp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  other ? QStringList({"Other0"}) : QStringList());
    }
}

TEST_F(ExportPartTest, SaveToZipNeedsASavedProfileAndStoresItsFileAlone) {
    openSample();
    // Without a path the profile counts as unsaved. The refused save (saveAnswer false) stops the
    // command with one message and one beep.
    document().ProfilePath.clear();
    frame.saveAnswer = false;
    part->SaveZip()->trigger();
    EXPECT_EQ(frame.saves, 1);
    EXPECT_EQ(messages(), QStringList({"Save profile first"}));
    EXPECT_EQ(frame.recorder.beeps(), 1);
    EXPECT_TRUE(frame.fileQuestions.isEmpty());

    document().ProfilePath = profile;
    const QString archive = folder.startPath() + "one.zip";
    frame.fileAnswers = {archive};
    part->SaveZip()->trigger();
    // The profile has a file, so no save is made and the count stays at one.
    EXPECT_EQ(frame.saves, 1) << "a profile with a file is not saved first";
    EXPECT_EQ(frame.fileQuestions.last(),
              "save: Save to Zip Archive|" + folder.startPath() + "profiles/Title|Zip compressed file (*.zip);;All files (*.*)");
    const PythonRun run = runPython(QString::fromLatin1(kListEntries), {archive});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The archive holds only Title.qvn, byte-equal to the profile file.
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({"bad:None", "Title.qvn=" + QString::fromLatin1(bytesOf(profile).toHex())}));
}

TEST_F(ExportPartTest, ChangeProfileIdRewritesTheHeaderTheFileAndTheRegistry) {
    openSample();
    const QString before = document().CurrentHeader()->QVNProfileID;
    part->miChngReg()->trigger();
    const QString id = document().CurrentHeader()->QVNProfileID;
    // A new ID replaces the old one, written without braces.
    EXPECT_NE(id, before);
    EXPECT_FALSE(id.contains(u'{') || id.contains(u'}'));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    // The comma text in ProfileDiretory holds the id=path entry for the profile.
    EXPECT_TRUE(QvText::fromCommaText(settings().ProfileDiretory).contains(id + u'=' + profile));
    // Reads the header back from the file so the stored ID can be compared.
    const auto stored = ReadProfileStats(profile, nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->QVNProfileID, id);
    // The inventory follows the header: reopening finds no damage.
    ASSERT_TRUE(document().LoadProfile(profile));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(document().CurrentHeader()->QVNProfileID, id);

    // With the file gone, the command refuses, naming the path, with one beep.
    QFile::remove(profile);
    part->miChngReg()->trigger();
    EXPECT_EQ(messages(), QStringList({"File: " + profile + "\ris no longer available."}));
    EXPECT_EQ(frame.recorder.beeps(), 1);
}

}  // namespace
