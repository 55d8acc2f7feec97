// Start-up of the main program: the settings file, the debug log, failures in creation and in the
// first showing, the switches of "QVN.ini".
#include "StartedProgram.h"

#include "messaging/sending/ui/QvGenNormPage.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"

#include "app/QvSettingsFile.h"
#include "engine/validation/QvEngineContext.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"
#include "libraries/ui/QvLibrariesPart.h"
#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/compare/ui/QvComparePart.h"
#include "messaging/datalinks/ui/QvDataLinksPart.h"
#include "messaging/datalinks/ui/QvDataSourcesTab.h"
#include "messaging/service/ui/QvServicePart.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "model/program/VersionInfo.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvIniFile.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvReportView.h"
#include "tests/StorageTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The version text that the log header and the version label both show; GetVersionInfoStrings also
// fills a list of texts, which is dropped here.
QString versionText() {
    QStringList texts;
    return GetVersionInfoStrings(texts);
}

// Names of the top-level elements of a storage file, in the order they are enumerated. The file is
// opened without prompting, and the list is empty when it cannot be opened.
QStringList rootElements(const QString& file) {
    QStringList names;
    QvStorageRef root;
    if (OpenStorageFileQuiet(file, root))
        for (const QvElementStat& e : EnumStorageElements(root))
            names << e.name;
    return names;
}

// The start-up trace lines after the log header: creation, first showing, activation.
const QStringList kCreationTrace{"before setuplinkstatus table", "before get prop file", "before get properties from ssf",
                                 "before get DT ssf",            "before get MsgStruct", "before setup empty html file",
                                 "before init report list",      "after init report list"};
// Trace lines of the first showing. The separator line comes first, so a test can check whether
// any showing step ran by looking for that line alone.
const QStringList kShowTrace{"-------------- Main form OnShow --------------", "before get db aliases",
                             "before call IE5 Navigate for Help page"};
// Trace lines that only FormActivate writes. A program that is shown but never activated, as in
// server mode, has none of them.
const QStringList kActivateTrace{"before form Activate", "after form Activate"};

}  // namespace

// Starts the program twice on the same folder. The first start, with no settings file, writes
// defaults and creates the projects folder. The second start reads those settings back and is no
// longer a first run.
TEST(Startup, EmptyProgramFolderGetsFirstRunSettingsAndASecondStartReadsThemBack) {
    ProgramFolder folder;
    {
        // Kept inside the block so that this window is destroyed before the settings file and the
        // ini file are read, and before the second start.
        StartedProgram program(folder);
        // Each failure message carries the prompter's messages joined with '|', so an unexpected
        // prompt is named in the output.
        ASSERT_FALSE(program->Terminated()) << program.prompter.messages().join('|').toStdString();
        EXPECT_TRUE(program->FirstRun);
        EXPECT_TRUE(program.prompter.messages().isEmpty()) << program.prompter.messages().join('|').toStdString();
        const TQVNSettings& s = program->Settings();
        EXPECT_EQ(s.HiliteColor, 255);
        EXPECT_FALSE(s.IgnoreCardinalityRules);
        EXPECT_TRUE(s.ShowMsgTreePaths && s.ShowCapTreePaths && s.ShowLibReminder && s.NSinDTD && s.AttsInDTD &&
                    s.EditorWordWrap && s.AutoAdjMaxLen);
        // Compared as lists, so the comma text is checked entry by entry against the default
        // report list.
        EXPECT_EQ(QvText::fromCommaText(s.RptList), QvSettingsFile::DefaultReportList());
        EXPECT_EQ(s.FieldCompareParams, "fName,fSequence,fDatatype,fLength,fOptionality,fTable,fRepeatable,fQuantity,fQuantityMin");
        // The projects folder below is built by appending "Projects/" to this path, so path()
        // already ends with a separator.
        EXPECT_EQ(s.HomeDir, folder.path());
        EXPECT_EQ(s.LibDir, folder.lib());
        EXPECT_EQ(s.ProjectDir, folder.path() + "Projects/");
        EXPECT_TRUE(QFileInfo(s.ProjectDir).isDir());
        EXPECT_EQ(s.HL7Table, folder.lib() + "HL7TableFile25.qvt");
        EXPECT_EQ(s.LocConformDefault, folder.lib() + "HL7 2-5.mcf");
        EXPECT_EQ(s.StructStoreDefault, "HL7 2.5");
        EXPECT_EQ(QvText::fromCommaText(s.StructStoreList),
                  QStringList({"HL7 2.2", "HL7 2.3", "HL7 2.3.1", "HL7 2.4", "HL7 2.5", "HL7 2.5.1"}));
        EXPECT_EQ(QvText::fromCommaText(s.RegexLib), QStringList{QvSettingsFile::DefaultDateTimePattern()});
        // On a first run, the document sets in use are the whole document set list.
        EXPECT_EQ(s.DocSetListInUse, s.DocSetList);
        EXPECT_EQ(program->Lists.DiffColor, 255);
        // Nine entries, one for each comma-separated name in FieldCompareParams above: fName
        // through fQuantityMin.
        EXPECT_EQ(program->Lists.FieldCompareList.size(), 9);
        // The default segment library is active and decides the data type library.
        ASSERT_EQ(QvActiveLibraries::program().ActiveLibraryList.size(), 1);
        // libraryLinePath takes only the path part of a library line. The identity part is checked
        // in the repair test at the end.
        EXPECT_EQ(QvLibraryFiles::libraryLinePath(QvActiveLibraries::program().ActiveLibraryList.first()),
                  folder.lib() + "HL7 2-5.mcf");
        // The data type choices are filled from the active library. More than 20 shows that one
        // was loaded; the exact count is not checked.
        EXPECT_GT(program->ui.cbDT->count(), 20);
        // Both headers share the master table working copy.
        ASSERT_TRUE(program->CurrentHeader() && program->ComparisonHeader());
        EXPECT_TRUE(program->CurrentHeader()->HL7TableStg);
        EXPECT_EQ(program->CurrentHeader()->HL7TableStg, program->ComparisonHeader()->HL7TableStg);
        EXPECT_EQ(program->CurrentHeader()->MsgTree, &program->Document().MsgTree);
        // The working copy of the master table exists while the program runs. Its name starts with
        // the table's name plus "Copy", and it is checked again after close.
        EXPECT_TRUE(QFileInfo::exists(QvMasterTables::program().copyPath));
        EXPECT_TRUE(QvMasterTables::program().copyPath.startsWith(folder.lib() + "HL7TableFile25Copy"));
        // The structure menus come from the imported lists.
        EXPECT_TRUE(program->ui.miChngSTLst->isEnabled());
        // Six actions, one for each entry of StructStoreList checked above.
        EXPECT_EQ(program->ui.miChngSTLst->actions().size(), 6);
        EXPECT_TRUE(program->ui.miMsgStruct->isEnabled());
        EXPECT_GT(program->ActiveStructList.size(), 100);
        // The selection dialog's item and a separator come before the entries.
        EXPECT_EQ(program->ui.miMsgStruct->actions().size(), program->ActiveStructList.size() + 2);
        EXPECT_EQ(program->ui.lblQVNVer->text(), versionText());

        // close() returning true means the close was accepted. The removal of the table copy below
        // happens as part of that exit.
        EXPECT_TRUE(program->close());
        EXPECT_TRUE(program->IsClosed());
        EXPECT_FALSE(QFileInfo::exists(QvMasterTables::program().copyPath));  // deleted at exit
    }
    // After the first program has ended, the settings file holds exactly these four root streams,
    // in this order.
    EXPECT_EQ(rootElements(folder.settingsFile()), QStringList({"MRU", "Props", "MsgStructures", "ConformanceFiles"}));
    // The ini file stores the form's state, including the caption of the version label.
    EXPECT_EQ(QvIniFile(folder.iniFile()).readString("fMain", "lblQVNVer.Caption"), versionText());

    // Started outside the block on the same folder, so it finds the settings file the first start
    // wrote.
    StartedProgram second(folder);
    ASSERT_FALSE(second->Terminated());
    EXPECT_FALSE(second->FirstRun);
    EXPECT_EQ(second->Settings().HiliteColor, 255);
    EXPECT_EQ(second->Settings().StructStoreDefault, "HL7 2.5");
    EXPECT_EQ(second->Settings().LocConformDefault, folder.lib() + "HL7 2-5.mcf");
    // The active libraries are read back line for line from the "ConformanceFiles" stream of the
    // settings file.
    EXPECT_EQ(QvActiveLibraries::program().ActiveLibraryList, streamLines(folder.settingsFile(), "ConformanceFiles"));
    EXPECT_TRUE(second.prompter.messages().isEmpty()) << second.prompter.messages().join('|').toStdString();
}

// The step hook is called with each trace line as its step begins. Reading the "Props" stream at
// the loading step shows that first-run defaults were already written before the program read
// them.
TEST(Startup, FirstRunSettingsAreWrittenBeforeTheyAreLoaded) {
    ProgramFolder folder;
    QStringList seenAtLoad;
    StartedProgram program(folder, {}, [&](const QString& step) {
        if (step == "before get properties from ssf")
            seenAtLoad = streamLines(folder.settingsFile(), "Props");
    });
    ASSERT_FALSE(program->Terminated());
    EXPECT_TRUE(seenAtLoad.contains("HiliteColor=255")) << seenAtLoad.join('|').toStdString();
    // An MRU size of 0 is written along with the other first-run defaults.
    EXPECT_TRUE(seenAtLoad.contains("MRUSize=0"));
}

// The /d switch writes the log into the start folder, not the program folder. A log already there
// is replaced, not extended.
TEST(Startup, DebugSwitchWritesEveryTraceLineInOrder) {
    ProgramFolder folder;
    // An old log is replaced.
    QvFiles::writeTextLines(folder.startPath() + "QVNDebugLog.log", {"old"});
    StartedProgram program(folder, {"/d"});
    ASSERT_FALSE(program->Terminated());
    // show() runs the first showing steps; FormActivate adds the two activation lines.
    program->show();
    program->FormActivate();
    const QStringList log = QvFiles::readTextLines(folder.startPath() + "QVNDebugLog.log");
    ASSERT_GE(log.size(), 7);
    EXPECT_TRUE(log.at(0).startsWith("Start QVN debug:"));
    EXPECT_EQ(log.at(1), "         QVN version: " + versionText());
    EXPECT_EQ(log.at(2), "");
    EXPECT_EQ(log.at(3), "----------- Main Form OnCreate ---------------------");
    // The log records the start folder as the current directory, then the switch to the program
    // folder on the next line.
    EXPECT_EQ(log.at(4), "Current Dir: " + QDir(folder.startPath()).absolutePath());
    EXPECT_TRUE(log.at(5).startsWith("Executable File: "));
    EXPECT_EQ(log.at(6), "SetCurrentDir: " + QDir(folder.path()).absolutePath());
    // After the seven header lines come the 8 creation lines, 3 showing lines and 2 activation
    // lines: 13 lines, in exactly this order.
    EXPECT_EQ(log.mid(7), kCreationTrace + kShowTrace + kActivateTrace);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "QVNDebugLog.log"));  // the log stays in the start folder
}

// Without /d, even a showing writes no log file in the start folder.
TEST(Startup, WithoutTheDebugSwitchNoLogIsWritten) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    EXPECT_FALSE(QFileInfo::exists(folder.startPath() + "QVNDebugLog.log"));
}

// Throws a QvIoError at each creation step in turn. Every case must end the program with the same
// single creation message and leave the error as the last log line.
TEST(Startup, AFaultInACreationStepShowsTheCreationMessageAndEndsTheProgram) {
    // Each step gets a fresh folder, so no log or settings file carries over from the case before.
    for (const QString& failing : kCreationTrace) {
        SCOPED_TRACE(failing.toStdString());
        ProgramFolder folder;
        StartedProgram program(folder, {"/d"}, [&](const QString& step) {
            if (step == failing)
                throw QvIoError("disk on fire");
        });
        EXPECT_TRUE(program->Terminated());
        EXPECT_EQ(program.prompter.messages(),
                  QStringList{"The following error occured upon QVN creation: disk on fire\rthe QVN application will be terminated"});
        const QStringList log = QvFiles::readTextLines(folder.startPath() + "QVNDebugLog.log");
        // The fault is logged with "*** ERROR: " ahead of the exception's text, and nothing is
        // written after it.
        EXPECT_EQ(log.last(), "*** ERROR: disk on fire");
        // The steps after the failing one did not run.
        EXPECT_FALSE(log.contains("after init report list") && failing != "after init report list");
        // Nothing of the first showing runs for a program that is ending.
        program->RunFirstShowSteps();
        EXPECT_FALSE(QvFiles::readTextLines(folder.startPath() + "QVNDebugLog.log").contains(kShowTrace.first()));
    }
}

// A settings file whose "Props" stream holds a value that is not a number makes loading throw. The
// program treats that like any other creation fault.
TEST(Startup, ABrokenSettingsFileIsACreationFault) {
    ProgramFolder folder;
    {
        // The first start only creates a valid settings file, and its block closes the window
        // before the file is changed.
        StartedProgram first(folder);
        first->close();
    }
    // A settings value that is no number stops the settings from loading.
    {
        // The storage reference lives only in this block, so it is gone before the second start
        // opens the file.
        QvStorageRef root = OpenStorageFile(folder.settingsFile());
        ASSERT_TRUE(root);
        QStringList broken{"MRUSize=twelve"};
        // Replaces the whole "Props" stream with this single line, not just the MRUSize entry.
        SaveListToStream(root, "Props", broken);
    }
    StartedProgram program(folder);
    EXPECT_TRUE(program->Terminated());
    ASSERT_EQ(program.prompter.messages().size(), 1);
    // The creation message quotes the value that failed to convert.
    EXPECT_TRUE(program.prompter.messages().first().startsWith("The following error occured upon QVN creation: 'twelve'"));
}

// A fault during the first showing gives an activation message but does not end the program. The
// window stays visible, and the showing steps run only once.
TEST(Startup, AFaultInTheFirstShowingShowsTheActivationMessageAndTheProgramGoesOn) {
    for (const QString& failing : kShowTrace) {
        SCOPED_TRACE(failing.toStdString());
        ProgramFolder folder;
        StartedProgram program(folder, {"/d"}, [&](const QString& step) {
            if (step == failing)
                throw QvError("no help today");
        });
        // Creation does not meet the hook's value, since the failing lines belong only to the
        // showing.
        ASSERT_FALSE(program->Terminated());
        program->show();
        EXPECT_EQ(program.prompter.messages(), QStringList{"The following error occured upon QVN activation: no help today"});
        EXPECT_EQ(QvFiles::readTextLines(folder.startPath() + "QVNDebugLog.log").last(), "*** ERROR: no help today");
        EXPECT_TRUE(program->isVisible());
        EXPECT_FALSE(program->Terminated());
        // Showing again runs nothing twice.
        program->hide();
        program->show();
        EXPECT_EQ(program.prompter.messages().size(), 1);
        EXPECT_TRUE(program->close());
    }
}

// Checks the page control after the first showing. The definition, data source, report and capture
// tabs are visible; the import, table, compare, sending, utility and help tabs are hidden.
TEST(Startup, FirstShowingHidesTheOptionalTabsAndMakesTheDefinitionTabCurrent) {
    ProgramFolder folder;
    StartedProgram program(folder);
    program->show();
    QTabWidget* pc1 = program->ui.pc1;
    // Tab visibility is asked of the page control by the page's index, not of the page widget
    // itself.
    const auto visible = [&](QWidget* tab) { return pc1->isTabVisible(pc1->indexOf(tab)); };
    EXPECT_EQ(pc1->currentWidget(), program->ui.tsDef);
    // The report page is reached through the report view the frame holds.
    QWidget* tsRep = program->Frame().find<QvReportView>()->page;
    QvCapturePart& capture = program->CapturePart();
    QWidget* tsData = program->DataLinksPart().page();
    for (QWidget* tab : {program->ui.tsDef, tsData, tsRep, capture.page()})
        EXPECT_TRUE(visible(tab)) << tab->objectName().toStdString();
    const QvLibrariesPart& libraries = program->LibrariesPart();
    for (QWidget* tab : std::initializer_list<QWidget*>{libraries.segmentImportPage(), libraries.datatypeImportPage(), libraries.tableFilePage(),
                         libraries.tableImportPage(), libraries.tableConstraintPage(), program->ComparePart().page(), &program->SendingPart().MsgGenTab(), &program->SendingPart().GenNormPage(), program->ui.tsUtil, program->ui.tsHelp})
        EXPECT_FALSE(visible(tab)) << tab->objectName().toStdString();
    // The data-link tab holds its page.
    EXPECT_TRUE(pc1->isTabEnabled(pc1->indexOf(tsData)));
    ASSERT_NE(program->DataLinksPart().DataSourcesTab, nullptr);
    EXPECT_EQ(program->DataLinksPart().DataSourcesTab->parentWidget(), tsData);
    EXPECT_EQ(tsData->objectName(), "tsData");
    EXPECT_EQ(pc1->tabText(pc1->indexOf(tsData)), "Data Sources");
    // It follows the profile's page.
    EXPECT_EQ(pc1->indexOf(tsData), pc1->indexOf(program->ui.tsDef) + 1);
    EXPECT_TRUE(pc1->isTabEnabled(pc1->indexOf(tsRep)));
    // The capture tab holds its page, reached from the File menu too.
    EXPECT_TRUE(pc1->isTabEnabled(pc1->indexOf(capture.page())));
    EXPECT_EQ(capture.page()->objectName(), "tsParse");
    EXPECT_EQ(capture.tab().parentWidget(), capture.page());
    ASSERT_NE(capture.CaptureExternalMessage1, nullptr);
    EXPECT_TRUE(program->ui.mnuFile->actions().contains(capture.CaptureExternalMessage1));
    // Until a profile is open only the picture shows.
    EXPECT_FALSE(pc1->isVisible());
    EXPECT_FALSE(program->ui.ControlBar1->isVisible());
    EXPECT_TRUE(program->ui.ImageMain->isVisible());
    EXPECT_FALSE(program->ui.tbSave->isEnabled());
    EXPECT_FALSE(program->ui.Tools->isEnabled());
    // The path label floats right of the tree, over the element editors: the page holds both.
    EXPECT_EQ(program->ui.lbTreePath->parentWidget(), program->ui.tsDef);
    // The window's font follows the FontName setting.
    EXPECT_EQ(program->Settings().FontName, program->font().family());
    EXPECT_EQ(program->SendingPart().MsgGenTab().ui.seAckTO->value(), 30);  // the page's "ACK Timeout" of a first run
    EXPECT_EQ(program->ui.memImp->lineWrapMode(), QPlainTextEdit::WidgetWidth);  // EditorWordWrap is on at first run
}

// Each case writes an ini file, starts the program, and checks every switch-driven control against
// the expected flags. It then checks that the program added no switch section to the ini file.
TEST(Startup, DeveloperAndFeatureSwitchesOfTheIniFile) {
    struct Case {
        const char* name;
        QByteArray ini;
        bool sendProfile, lenMin, testButton, utilTab, navSegTree, codeGen, regId, repValid;
        // Only the HIDDEN case sets this, through MINSTPROF=Y. Every other case leaves it false.
        bool instProf = false;
    };
    // The cases pin these rules. Any line in a VJQ section turns on the developer controls, while
    // VJQ values count only as an exact "T" and HIDDEN values only as an exact "Y". For example,
    // UtilTabVisible=t and ALLOWREGIDCHANGE=y stay off, but section and key names match in any
    // case.
    const Case cases[] = {
        {"no sections: every switch off", "", false, false, false, false, false, false, false, false},
        {"a VJQ line of any value shows the developer controls", "[VJQ]\r\nParseDebug=F\r\n", true, true, false, false, false,
         false, false, false},
        {"VJQ values are T exactly", "[VJQ]\r\nTestButtonVisible=T\r\nUtilTabVisible=t\r\nNavSegTree=T\r\n", true, true, true,
         false, true, false, false, false},
        {"HIDDEN values are Y exactly",
         "[HIDDEN]\r\nHAPICodeGen=Y\r\nALLOWREGIDCHANGE=y\r\nREPVALIDDEBUG=Y\r\nMINSTPROF=Y\r\n", false, false, false, false,
         false, true, false, true, true},
        {"names without case", "[vjq]\r\nutiltabvisible=T\r\n[hidden]\r\nallowregidchange=Y\r\n", true, true, false, true, false,
         false, true, false},
    };
    // Each case gets its own folder, so one case's ini file cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        folder.writeIni(c.ini);
        // The sections are read before the program starts, to compare with the file after it
        // exits.
        const QStringList sectionsBefore = QvIniFile(folder.iniFile()).sections();
        StartedProgram program(folder);
        ASSERT_FALSE(program->Terminated());
        program->show();
        const QTabWidget* pc1 = program->ui.pc1;
        // The export part's commands, found in the window by name.
        const auto* miSendprof = program->findChild<QAction*>(QStringLiteral("miSendprof"));
        const auto* miChngReg = program->findChild<QAction*>(QStringLiteral("miChngReg"));
        // These actions belong to another part of the window, so they are found by object name.
        ASSERT_TRUE(miSendprof && miChngReg);
        EXPECT_EQ(miSendprof->isVisible(), c.sendProfile);
        // These sit on tabs of the hidden page control: what counts is whether they are hidden themselves.
        EXPECT_EQ(!program->ui.ebLenMin->isHidden(), c.lenMin);
        EXPECT_EQ(!program->ui.Label56->isHidden(), c.lenMin);
        EXPECT_EQ(!program->CapturePart().testButton()->isHidden(), c.testButton);
        EXPECT_EQ(pc1->isTabVisible(pc1->indexOf(program->ui.tsUtil)), c.utilTab);
        EXPECT_EQ(QvEngine::programContext().TraceSegmentWalk, c.navSegTree);
        // NavSegTree drives both the engine's segment walk trace and the program switch.
        EXPECT_EQ(QvProgramSwitches::program().NavSegTree, c.navSegTree);
        EXPECT_EQ(program->ui.muFormat->menuAction()->isVisible(), c.codeGen);
        EXPECT_EQ(miChngReg->isVisible(), c.regId);
        EXPECT_EQ(QvEngine::programContext().RepValidDebug, c.repValid);
        EXPECT_EQ(program->ui.miReviewInstProf->isEnabled(), c.instProf);
        EXPECT_EQ(program->ServicePart().miMsgInstProf->isEnabled(), c.instProf);
        // The developer switch is on exactly when the send-profile command is visible, which means
        // a VJQ section has a line.
        EXPECT_EQ(QvProgramSwitches::program().Developer, c.sendProfile);
        // The program never writes the switch sections: after the exit only its form storage and
        // the default database alias (configured at the first showing when there is none) are new.
        program->close();
        // Sections starting with "fMain" hold the form's stored state, and each exit adds them.
        QStringList sectionsAfter = QvIniFile(folder.iniFile()).sections();
        sectionsAfter.removeIf([](const QString& s) { return s.startsWith("fMain"); });
        // The default database alias section must appear exactly once. With it and the form
        // sections removed, the file's sections equal those before the start.
        EXPECT_EQ(sectionsAfter.removeAll("DBAlias\\QVNData"), 1);
        EXPECT_EQ(sectionsAfter, sectionsBefore);
    }
}

// The /p= switch names a profile relative to the program folder, with ".qvn" appended. It is
// worked out only at the first showing and then removed from the command line.
TEST(Startup, CommandLineProfileIsWorkedOutAtTheFirstShowing) {
    ProgramFolder folder;
    StartedProgram program(folder, {"/d", "/p=demo"});
    EXPECT_TRUE(program->CommandLine.lines().contains("/p=demo"));
    program->show();
    ASSERT_TRUE(program->CommandLineProfile);
    EXPECT_EQ(program->CommandLineProfile->path, folder.path() + "demo.qvn");
    EXPECT_FALSE(program->CommandLine.lines().contains("/p=demo"));  // handled
    EXPECT_TRUE(QFileInfo::exists(folder.startPath() + "QVNDebugLog.log"));
    // The profile is opened; there is no such file.
    EXPECT_EQ(program->Document().ProfilePath, folder.path() + "demo.qvn");
    // The named file does not exist, so opening it sets the profile path and then reports the file
    // as no longer available.
    EXPECT_TRUE(program.prompter.messages().contains("File: " + folder.path() + "demo.qvn\ris no longer available."));
}

// A bare file argument is resolved against the start folder, not the program folder as with /p=.
// It is marked as coming from the file switch.
TEST(Startup, AFileArgumentIsTakenFromTheStartFolder) {
    ProgramFolder folder;
    StartedProgram program(folder, {"ADT A01.qvn"});
    program->show();
    ASSERT_TRUE(program->CommandLineProfile);
    EXPECT_EQ(program->CommandLineProfile->path, folder.startPath() + "ADT A01.qvn");
    EXPECT_EQ(program->CommandLineProfile->source, QvProfileOpenRequest::Source::FileSwitch);
}

// /vs puts the program in server and batch mode. The showing steps run without show(), so the
// window stays hidden, and with no activation the log ends after the showing trace.
TEST(Startup, TheFirstShowStepsOfAServerModeProgramLeaveTheWindowHidden) {
    ProgramFolder folder;
    StartedProgram program(folder, {"/vs", "/d"});
    ASSERT_TRUE(program->Program().serverMode() && program->BatchMode);
    program->RunFirstShowSteps();
    EXPECT_FALSE(program->isVisible());
    EXPECT_EQ(QvFiles::readTextLines(folder.startPath() + "QVNDebugLog.log").mid(7), kCreationTrace + kShowTrace);
    // The showing steps still make the definition tab current even though nothing is shown.
    EXPECT_EQ(program->ui.pc1->currentWidget(), program->ui.tsDef);
}

// A later start repairs an earlier settings file. It recreates a deleted projects folder and keeps
// only the shipped library, now written with its identity.
TEST(Startup, RepairsFoldersAndLibraryLinesOfAnEarlierSettingsFile) {
    ProgramFolder folder;
    {
        StartedProgram first(folder);
        first->close();
    }
    // The projects folder was deleted; a library line lost its identity; one names a library that
    // is not in our library folder.
    QDir(folder.path() + "Projects").removeRecursively();
    {
        QvStorageRef root = OpenStorageFile(folder.settingsFile());
        ASSERT_TRUE(root);
        // The first line has no "=identity" part. The second names a library outside the program's
        // library folder, and that line is dropped.
        QStringList libs{"HL7 2-5.mcf", "/elsewhere/Custom.mcf=CUST"};
        SaveListToStream(root, "ConformanceFiles", libs);
    }
    StartedProgram program(folder);
    ASSERT_FALSE(program->Terminated());
    EXPECT_EQ(program->Settings().ProjectDir, folder.path() + "Projects/");
    EXPECT_TRUE(QFileInfo(folder.path() + "Projects").isDir());
    // The shipped library's line in the form the settings file keeps: its path with the identity
    // the file carries.
    const QString id = QvSettingsFile::LibraryEntryWithId(folder.lib() + "HL7 2-5.mcf");
    EXPECT_NE(QvLibraryFiles::libraryLineIdentity(id), "");  // the shipped library carries its identity
    EXPECT_EQ(QvActiveLibraries::program().ActiveLibraryList, QStringList{id});
}
