// The review window's rules without the window: the findings report on a three-node profile, with
// and without clearing, and the small rules of its list and report file.
#include "publishing/reviews/QvReviewRules.h"

#include "model/element/TMsgStats.h"
#include "platform/QvText.h"
#include "tests/model/element/ProfileTree.h"

#include <gtest/gtest.h>

namespace {

class FindingsReportTest : public ::testing::Test {
protected:
    // Builds message ADT_A01, segment PID under it and field 5 "Patient Name" under that. The
    // report's paths therefore read ADT_A01.PID and ADT_A01.PID.5, while the bracketed text is the
    // element's name. Each note is comma text, and each of its entries becomes one report line.
    void SetUp() override {
        TMEField* message = profile.add(nullptr, "ADT_A01", meMsg, meRequired);
        segment = profile.add(message->TreeNode(), "PID", meSeg, meRequired);
        field = profile.add(segment->TreeNode(), "Patient Name", meFld, meRequired, 5);
        // The header points at the fixture's own tree, so the report walks the same nodes that
        // segment and field refer to, and clearing through the header empties their notes.
        header.MsgTree = &profile.tree;
        header.SpecName = "Lab Profile";
        header.MsgType = "ADT";
        header.EventType = "A01";
        header.IntRevNote = QvText::commaText({"General one", "General two"});
        segment->SetIntRevNote(QvText::commaText({"Segment note"}));
        field->SetIntRevNote(QvText::commaText({"Check length", "and usage"}));
    }

    ProfileTree profile;
    TMEField* segment = nullptr;
    TMEField* field = nullptr;
    TMsgStats header;
};

}  // namespace

TEST_F(FindingsReportTest, TheReportListsTheHeaderNotesThenEveryElementWithANote) {
    // Eighty dashes close the general section and each element's block.
    const QString rule(80, u'-');
    const QStringList expected{"Profile name: Lab Profile",
                               "Msg Type: ADT EventType: A01",
                               "\t-- General Findings --",
                               "General one",
                               "General two",
                               "",
                               rule,
                               "\t-- Detailed Findings --",
                               "ADT_A01.PID [PID]:",
                               "Segment note",
                               rule,
                               "ADT_A01.PID.5 [Patient Name]:",
                               "Check length",
                               "and usage",
                               rule};
    // The list starts with one line, which shows that the report is appended after what the list
    // already holds.
    QStringList lines{"kept"};
    BuildFindingsReport(header, lines, false);
    EXPECT_EQ(lines, QStringList{"kept"} + expected);
    EXPECT_FALSE(header.IntRevNote.isEmpty()) << "without clearing the notes stay";

    // A second run with clearing gives the same lines into an empty list, so clearing does not
    // change the report text; afterwards the header and both element notes are empty.
    QStringList cleared;
    BuildFindingsReport(header, cleared, true);
    EXPECT_EQ(cleared, expected);
    EXPECT_EQ(header.IntRevNote, "");
    EXPECT_EQ(segment->IntRevNote(), "");
    EXPECT_EQ(field->IntRevNote(), "");
}

TEST_F(FindingsReportTest, AnEmptyTreeGivesNoReport) {
    // With no nodes in the tree nothing is written, not even the header lines, and the header's
    // general notes are not cleared either.
    QvTree empty;
    header.MsgTree = &empty;
    QStringList lines;
    BuildFindingsReport(header, lines, true);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(header.IntRevNote.isEmpty());
}

TEST(ReviewListRules, DeleteOnlyAnOlderReviewOfTwoOrMore) {
    // Each case gives a row, a review count, whether deleting is allowed and whether the row is
    // the newest; row count-1 is the newest and -1 stands for no selection.
    const struct {
        const char* fault;
        int row, count;
        bool deletes, newest;
    } cases[] = {
        {"the only review deleted", 0, 1, false, true},
        {"the newest review deleted", 2, 3, false, true},
        {"no selection taken as a row", -1, 3, false, false},
        {"an older review kept", 1, 3, true, false},
        {"the first of two kept", 0, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvReviewRules::mayDeleteRow(c.row, c.count), c.deletes);
        EXPECT_EQ(QvReviewRules::isNewestRow(c.row, c.count), c.newest);
    }
}

TEST(ReviewListRules, TheReportFileSitsBesideTheProfile) {
    // Only the final suffix is swapped for "-rev.txt" in the same folder; an earlier dot in the
    // base name stays, as the second case shows.
    EXPECT_EQ(QvReviewRules::reportFileName("/data/P/Lab.qvn"), "/data/P/Lab-rev.txt");
    EXPECT_EQ(QvReviewRules::reportFileName("/data/P/Lab.v2.qvn"), "/data/P/Lab.v2-rev.txt");
}
