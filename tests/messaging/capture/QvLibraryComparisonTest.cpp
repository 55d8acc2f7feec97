// The comparison with the standard segment libraries and the consistency check around it, over
// profiles of the shipped 2.5 library (a first run's library folder), without a window.

#include "messaging/capture/QvConsistencyCheck.h"
#include "messaging/capture/QvLibraryComparison.h"

#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/validation/QvEngineContext.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvError.h"
#include "tests/libraries/FirstRunProfileFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs each test over the fixture's first-run library folder, with comp and util as the trees a
// comparison job writes into and capture as the capture service the jobs point at.
class LibraryComparisonTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        // Set before any comparison fills comp, so the tree owns the data its nodes carry.
        comp.setOwnsData(true);
        capture.BranchFiles.projectDir = projects;
        // The discrepancy list lives in the engine's shared context rather than in the fixture, so
        // findings() and standardCategories() would otherwise read lines left by an earlier test.
        QvEngine::context().DiscrepancyList.clear();
    }
    void TearDown() override {
        // The profile's elements hold comparison nodes into comp and share nodes with util.
        util.clear();
        comp.clear();
        FirstRunProfileFixture::TearDown();
    }

    // A document of the structure text, as a new profile built from the libraries.
    void newStructure(const QString& structure) {
        // Each call starts from a new document, so a case never sees what an earlier case built.
        document->newDocument();
        // Structure text names the segments, comma-separated, with square brackets for an optional
        // segment as in "MSH,EVN,PID,[PV1]"; each segment's elements come from the active
        // libraries.
        ASSERT_TRUE(BuildTreeFromStructure(state.ActiveLibraryList, structure, document->MsgTree));
        NormaliseProfileTree(document->MsgTree, false);
        TMsgStats& h = *document->CurrentHeader();
        h.SpecName = "Check";
        // The header's structure text is taken from the tree after normalising, so it matches the
        // tree the comparison reads.
        h.MsgStruct = StructureTextFromTree(document->MsgTree.first());
    }

    // Builds a new job over the current document, so it must be called after newStructure; the
    // comparison reads the libraries in lib and writes its nodes into comp and util.
    QvStandardComparison job() {
        QvStandardComparison j;
        j.profile = &document->MsgTree;
        j.header = document->CurrentHeader();
        j.comparison = &comp;
        j.utility = &util;
        j.capture = &capture;
        j.libraries = state.ActiveLibraryList;
        j.libDir = lib;
        return j;
    }

    TMEField& field(const QString& path) { return fieldAt(document->MsgTree, path); }

    // The finding lines of category, each shortened to the text after the node pair.
    QStringList findings(const QString& category) const {
        QStringList texts;
        // Each line reads "category=...", and the kept text starts after the last " - ": a
        // "STANDARD Len" line ending " - Invalid LENGTH 99 > 26 [HL7 2-5.mcf]" gives "Invalid
        // LENGTH 99 > 26 [HL7 2-5.mcf]". The added '=' keeps one category from matching a longer
        // one that merely starts with it.
        for (const QString& line : QvEngine::context().DiscrepancyList.lines())
            if (line.startsWith(category + u'='))
                texts << line.mid(line.lastIndexOf(QStringLiteral(" - ")) + 3);
        return texts;
    }
    QStringList standardCategories() const {
        QStringList categories;
        // Keeps the part before the first '=' of every "STANDARD " line, duplicates included, so
        // an empty list means the comparison wrote no STANDARD finding at all.
        for (const QString& line : QvEngine::context().DiscrepancyList.lines())
            if (line.startsWith(QStringLiteral("STANDARD ")))
                categories << line.section(u'=', 0, 0);
        return categories;
    }

    // comp receives the library copy of the compared segments and util the profile's nodes;
    // AProfileBuiltFromItsLibraryHasNoElementFindings counts both against the profile.
    QvTree comp;
    QvTree util;
    QvCaptureService capture;
};

}  // namespace

// One row per rule of the element table: the profile edited away from its library, the one
// finding that edit must give (category and text after the node pair).
TEST_F(LibraryComparisonTest, EachLibraryDifferenceGivesItsStandardFinding) {
    // fault names the failure a row guards against and is shown through SCOPED_TRACE; edit moves
    // the freshly built profile away from the 2.5 library before the comparison runs.
    struct Case {
        const char* fault;
        std::function<void()> edit;
        QString category;
        QString text;
    };
    // The library tag every expected finding ends with, written with one leading space; the DT row
    // spells its text out because it has two spaces before the tag.
    const QString lib25 = QStringLiteral(" [HL7 2-5.mcf]");
    const std::vector<Case> cases = {
        {"a required field made RE is not reported",
         [this] { field("PID.3").SetOptionality(meReqEmpty); }, "STANDARD Usage",
         "Invalid USAGE (RE). Should be \"R\"" + lib25},
        {"a renamed field is not reported", [this] { field("PID.7").SetName("Born"); },
         "STANDARD Name", "Invalid element NAME (Born). Should be \"Date/Time of Birth\"" + lib25},
        {"a longer field than the library's is not reported",
         [this] { field("EVN.2").SetLength(99); }, "STANDARD Len",
         "Invalid LENGTH 99 > 26" + lib25},
        {"another data type is not reported", [this] { field("PID.8").SetDataType("ST"); },
         "STANDARD DT", "Invalid DATA TYPE (ST). Should be \"IS\"  [HL7 2-5.mcf]"},
        {"a segment without its library is not compared with the profile's own libraries",
         [this] {
             // With the segment's own library cleared, the comparison falls back on the profile's
             // active libraries, which still give the 2.5 finding for PID.3.
             TMsgElement::Of(FindNodeByPath(document->MsgTree, "PID"))->SetSegLib(QString());
             field("PID.3").SetOptionality(meReqEmpty);
         },
         "STANDARD Usage", "Invalid USAGE (RE). Should be \"R\"" + lib25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new profile per case, so one row's edit never carries into the next.
        newStructure("MSH,EVN,PID");
        c.edit();
        // Cleared after building and editing, so only the lines the comparison writes are read.
        QvEngine::context().DiscrepancyList.clear();
        QvStandardComparison j = job();
        // The second argument chooses marking; false runs the comparison that writes findings and
        // fills comp and util.
        ASSERT_TRUE(CompareWithStandardSegLibs(j, false));
        // A longer field makes its segment longer too: the row's line is among the category's.
        EXPECT_TRUE(findings(c.category).contains(c.text))
            << QvEngine::context().DiscrepancyList.lines().join('\n').toStdString();
    }
}

TEST_F(LibraryComparisonTest, AProfileBuiltFromItsLibraryHasNoElementFindings) {
    // [PV1] is optional, yet it is compared like the required segments.
    newStructure("MSH,EVN,PID,[PV1]");
    QvStandardComparison j = job();
    ASSERT_TRUE(CompareWithStandardSegLibs(j, false));
    EXPECT_EQ(standardCategories(), QStringList()) << QvEngine::context().DiscrepancyList.lines().join('\n').toStdString();
    // The library copy holds every segment, and the utility tree the profile's nodes.
    EXPECT_EQ(comp.count(), document->MsgTree.count());
    EXPECT_EQ(util.count(), document->MsgTree.count());
}

TEST_F(LibraryComparisonTest, AMissingLibraryFileGivesOneFindingPerSegment) {
    newStructure("MSH,EVN,PID,[PV1]");
    // Every segment, the optional PV1 included, is pointed at a library file the folder does not
    // hold.
    for (const char* name : {"MSH", "EVN", "PID", "PV1"})
        TMsgElement::Of(FindNodeByPath(document->MsgTree, name))->SetSegLib("HL7 2-9.mcf");
    QvStandardComparison j = job();
    // The return value is left unchecked; only the findings count here.
    CompareWithStandardSegLibs(j, false);
    const QString text = QStringLiteral("Standard seg lib: HL7 2-9.mcf Is not available for segment evaluation");
    // Four segments give four identical lines: the unavailable library is reported once per
    // segment, not once per library.
    EXPECT_EQ(findings("STANDARD SEG LIB Unavailable"), QStringList({text, text, text, text}));
}

// MFE-4, OBX-5 and the fields of RDT hold values of varying kinds: renamed, they give no finding,
// while a renamed OBX-3 beside them does.
TEST_F(LibraryComparisonTest, MfeFourObxFiveAndRdtGiveNoElementFindings) {
    newStructure("MSH,MFE,OBX,RDT");
    field("MFE.4").SetName("Any Key");
    field("OBX.5").SetName("Any Value");
    field("OBX.3").SetName("Observed");
    QvTreeNode* rdt = FindNodeByPath(document->MsgTree, "RDT");
    ASSERT_TRUE(rdt && rdt->firstChild());
    // Only RDT's first field is renamed, reached through the segment node rather than by a path.
    TMsgElement::Of(rdt->firstChild())->SetName("Any Column");
    QvStandardComparison j = job();
    ASSERT_TRUE(CompareWithStandardSegLibs(j, false));
    const QStringList names = findings("STANDARD Name");
    // Exactly one name finding: MFE.4, OBX.5 and RDT's field are passed over, while OBX.3 is
    // reported.
    ASSERT_EQ(names.size(), 1) << names.join('\n').toStdString();
    EXPECT_TRUE(names.first().startsWith("Invalid element NAME (Observed)"));
    // Renaming fields inside a segment gives no segment-level finding either.
    EXPECT_TRUE(findings("STANDARD Segment").isEmpty());
}

TEST_F(LibraryComparisonTest, MarkingMakesEveryDifferingElementItsOwnCompactRecord) {
    newStructure("MSH,EVN,PID");
    // This difference lies outside the compared attributes, yet marking must still give PID.3 its
    // own compact record.
    field("PID.3").SetUsageNote("a note the attribute list does not see");
    QvStandardComparison j = job();
    ASSERT_TRUE(CompareWithStandardSegLibs(j, true));
    int marked = 0;
    // A bool adds 0 or 1, so this counts the profile's nodes whose element carries a compact copy
    // after marking.
    document->MsgTree.forEach([&marked](QvTreeNode* n) { marked += TMsgElement::Of(n)->CompactCopy() != nullptr; });
    EXPECT_EQ(marked, 1);
    ASSERT_TRUE(field("PID.3").CompactCopy());
    // The compact record keeps the element's own usage note, not the library's.
    EXPECT_EQ(field("PID.3").CompactCopy()->UsageNote(), "a note the attribute list does not see");
    // Marking touches neither tvComp nor tvUtil.
    EXPECT_TRUE(comp.isEmpty());
    EXPECT_TRUE(util.isEmpty());
}

TEST_F(LibraryComparisonTest, TheRecentLibraryFlagReadsTheLibraryIdentity) {
    struct Case {
        const char* fault;
        QString segLib;
        bool recent;
    };
    // Traced values: the version name "2.6" and the 2.5 library file count as recent; "2.4", a
    // file the folder lacks and an empty value do not.
    const std::vector<Case> cases = {
        {"a version name is not recent", "2.6", true},
        {"the 2.5 library file, by its identity, is not recent", "HL7 2-5.mcf", true},
        {"a library that is not there is recent", "HL7 2-3.mcf", false},
        {"no library is recent", "", false},
        {"an older version name is recent", "2.4", false},
    };
    QvRecentLibraries recent(lib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(recent.isRecent(c.segLib), c.recent);
    }
}

// ---- the consistency check ------------------------------------------------------------------------

namespace {

// Each test starts from a strict MSH,EVN,PID profile whose MSH.1 and MSH.2 examples are empty,
// with a hook that records the check's state while it runs.
class ConsistencyCheckTest : public LibraryComparisonTest {
protected:
    void SetUp() override {
        LibraryComparisonTest::SetUp();
        newStructure("MSH,EVN,PID");
        // Strict conformance keeps the non-implementable question out of the way;
        // NoToTheNonImplementableQuestionEndsTheCheck switches to mcHL7 to raise it.
        document->CurrentHeader()->SetConformanceType(mcStrict);
        capture.ProfileTree = &document->MsgTree;
        capture.Header = document->CurrentHeader();
        // Emptied so the check has to fill MSH.1 and MSH.2 for its run and empty them again
        // afterwards.
        field("MSH.1").ValueSource().SetVSExampleDirect(QString());
        field("MSH.2").ValueSource().SetVSExampleDirect(QString());
        // Switched on so that the check turning it off, and back on, can be seen.
        settings.ShowLibReminder = true;
        // Copied into the check after newStructure, so the job points at this test's profile and
        // header.
        check.comparison = job();
        check.settings = &settings;
        // Seen in the middle of the check.
        check.checkUsageCodes = [this](QvFindingList&) {
            during = {field("MSH.1").ValueSource().VSExample(), field("MSH.2").ValueSource().VSExample()};
            reviewingDuring = document->CurrentHeader()->Reviewing;
            reminderDuring = settings.ShowLibReminder;
            // fail makes the hook throw partway through the check, to show that state is still
            // restored on an exception.
            if (fail)
                throw QvError(QStringLiteral("injected"));
        };
    }
    // The state from before the check: empty header examples, not reviewing, reminder on.
    void expectRestored() {
        EXPECT_EQ(field("MSH.1").ValueSource().VSExample(), "");
        EXPECT_EQ(field("MSH.2").ValueSource().VSExample(), "");
        EXPECT_FALSE(document->CurrentHeader()->Reviewing);
        EXPECT_TRUE(settings.ShowLibReminder);
    }

    QvConsistencyCheck check;
    QStringList during;
    // Both start at the opposite of what the check sets, so a hook that never ran fails the
    // expectations.
    bool reviewingDuring = false;
    bool reminderDuring = true;
    bool fail = false;
};

}  // namespace

TEST_F(ConsistencyCheckTest, EmptyHeaderExamplesAreCheckedWithTheStandardSeparatorsAndComeBackEmpty) {
    const QvConsistencyOutcome outcome = QvConsistency::runConsistencyCheck(check);
    EXPECT_NE(outcome, QvConsistencyOutcome::NoExample);
    // During the check MSH.1 reads "|" and MSH.2 "^~\&", the standard HL7 field separator and
    // encoding characters.
    EXPECT_EQ(during, QStringList({"|", "^~\\&"}));
    EXPECT_TRUE(reviewingDuring);
    EXPECT_FALSE(reminderDuring);
    expectRestored();
    // The check leaves no captured message behind.
    EXPECT_TRUE(capture.CaptureTree().isEmpty());
}

TEST_F(ConsistencyCheckTest, AFailureMidCheckStillRestoresTheProfileAndTheSettings) {
    fail = true;
    // The injected error reaches the caller, after the hook has already seen the filled examples.
    EXPECT_THROW(QvConsistency::runConsistencyCheck(check), QvError);
    EXPECT_EQ(during, QStringList({"|", "^~\\&"}));
    expectRestored();
    EXPECT_TRUE(capture.CaptureTree().isEmpty());
}

TEST_F(ConsistencyCheckTest, NoToTheNonImplementableQuestionEndsTheCheck) {
    document->CurrentHeader()->SetConformanceType(mcHL7);
    // Cleared so that messages() holds only this check's prompt, which the queued No answers.
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::No);
    bool comparisonAsked = false;
    // Records whether it was asked; the check has to stop before it gets that far.
    check.comparisonOn = [&comparisonAsked] { return comparisonAsked = true; };
    EXPECT_EQ(QvConsistency::runConsistencyCheck(check), QvConsistencyOutcome::Declined);
    EXPECT_EQ(prompter.messages(),
              QStringList{"Consistency results may be misleading for non-implementanle profiles.\rContinue?"});
    EXPECT_FALSE(comparisonAsked);
    // during stays empty because checkUsageCodes never ran.
    EXPECT_TRUE(during.isEmpty());
}

TEST_F(ConsistencyCheckTest, ComparisonIsSwitchedOffBeforeTvCompIsReplaced) {
    bool switchedOff = false;
    bool switchedBeforeComparison = false;
    check.comparisonOn = [] { return true; };
    // Notes whether comp was still empty at the moment comparison was switched off; the check
    // fills comp only afterwards.
    check.switchComparisonOff = [&] {
        switchedOff = true;
        switchedBeforeComparison = comp.isEmpty();
    };
    QvConsistency::runConsistencyCheck(check);
    EXPECT_TRUE(switchedOff);
    EXPECT_TRUE(switchedBeforeComparison);
    EXPECT_FALSE(comp.isEmpty());
}

TEST_F(ConsistencyCheckTest, OnlyMshBhsAndFhsOpenAnExample) {
    struct Case {
        const char* fault;
        QString line;
        bool header;
    };
    // Only the three names followed by more text open an example; "SH," and ",MS" are pieces
    // spanning a comma between names and must not count, and "MSH" alone is refused because
    // nothing follows the name.
    const std::vector<Case> cases = {
        {"MSH refused", "MSH|^~\\&|A", true},
        {"BHS refused", "BHS|^~\\&", true},
        {"FHS refused", "FHS|^~\\&", true},
        {"the tail of a name in the list accepted", "SH,|x", false},
        {"a comma accepted", ",MS|x", false},
        {"a short line accepted", "MSH", false},
        {"another segment accepted", "PID|1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvConsistency::isHeaderLine(c.line), c.header);
    }
}
