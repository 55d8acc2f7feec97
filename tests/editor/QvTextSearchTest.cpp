/*
 * Tests QvTextSearch::run. It takes the search text, the library folder, the chosen segment and
 * table libraries, and the profile tree with its header, and returns a list of lines. Heading and
 * blank lines carry no node, while matches found in the profile carry a QvNodeRef that empties
 * when its node is removed. SearchProfile builds a one-segment, one-field tree whose field name
 * and description both contain "weight". The fixture installs a recording prompter, so messages,
 * beeps and status events can be checked. libraryFiles and defaultChecked build the library lists
 * and their initial checks.
 */
#include "editor/QvTextSearch.h"

#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "tests/QvTestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
const QString kLib25 = QStringLiteral("HL7 2-5.mcf");

// Drops the node references so whole result lists can be compared as text.
QStringList texts(const std::vector<QvTextSearchLine>& lines) {
    QStringList out;
    for (const QvTextSearchLine& line : lines)
        out << line.text;
    return out;
}

// A profile of one segment with one field whose name and description share "weight".
struct SearchProfile {
    QvTree tree;
    TMsgStats header;
    QvTreeNode *seg, *field;
    SearchProfile() {
        // Set before add is first called, so every element handed to addChild falls under this
        // setting.
        tree.setOwnsData(true);
        seg = add(nullptr, "OBX", meSeg);
        field = add(seg, "Body weight", meFld);
        TMsgElement::Of(field)->SetDescription(QStringLiteral("Patient weight in kg"));
        // Sequence 5 under OBX gives the "OBX.5" prefix of the result lines.
        TMsgElement::Of(field)->SetSequence(5);
        header.SpecName = QStringLiteral("Weight profile");
        header.EventDesc = QStringLiteral("Admit");
    }
    // Links both ways: the node carries the element and the element knows its node and parent
    // element. A null parent makes a top-level node.
    QvTreeNode* add(QvTreeNode* parent, const char* name, TMEType kind) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromLatin1(name));
        QvTreeNode* node = tree.addChild(parent, e->Name(), e);
        e->SetTreeNode(node);
        if (parent)
            e->SetParent(TMsgElement::Of(parent));
        return node;
    }
    // searchProfile is left at its default, which searches the profile; tests that want library
    // results only turn it off.
    QvTextSearchParams params(const QString& text) const {
        QvTextSearchParams p;
        p.text = text;
        p.libraryFolder = kLib;
        p.tree = &tree;
        p.header = &header;
        return p;
    }
};

struct TextSearchTest : ::testing::Test {
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    SearchProfile profile;
};

}  // namespace

// Searching "pid" and "PID" gives the same lines, so matching ignores case. A library section
// starts with two blank lines, its heading and one more blank line. With searchProfile off there
// is no Specification heading. Each run reports "Search ended" once, so two runs give two such
// events.
TEST_F(TextSearchTest, SegmentLibraryCaseDoesNotMatter) {
    QvTextSearchParams p = profile.params(QStringLiteral("pid"));
    p.segmentLibraries = {kLib25};
    p.searchProfile = false;
    const QStringList lower = texts(QvTextSearch::run(p));
    p.text = QStringLiteral("PID");
    const QStringList upper = texts(QvTextSearch::run(p));
    EXPECT_EQ(lower, upper);
    ASSERT_GE(lower.size(), 5);
    EXPECT_EQ(lower.mid(0, 4), (QStringList{"", "", " -- Segment Library -- HL7 2-5.mcf --", ""}));
    // Some line must begin with the PID segment itself before its field lines are checked.
    const auto pid = std::find_if(lower.begin(), lower.end(), [](const QString& l) { return l.startsWith("PID - "); });
    ASSERT_NE(pid, lower.end());
    // A field of PID whose name holds the text: its position and name.
    EXPECT_TRUE(lower.contains(QStringLiteral("PID.1 - Set ID - PID")));
    EXPECT_FALSE(lower.contains(QStringLiteral(" -- Specification --")));
    EXPECT_EQ(prompter.events().filter(QStringLiteral("status 0: Search ended")).size(), 2);
}

TEST_F(TextSearchTest, NameAndDescriptionGiveTwoClickableLines) {
    // The upper-case "WEIGHT" finds the field's name and description, and only those two lines
    // carry a node. The OBX segment's own name does not match.
    const auto lines = QvTextSearch::run(profile.params(QStringLiteral("WEIGHT")));
    std::vector<QvTextSearchLine> clickable;
    for (const QvTextSearchLine& l : lines)
        if (l.node)
            clickable.push_back(l);
    ASSERT_EQ(clickable.size(), 2u);
    EXPECT_EQ(clickable[0].text, QStringLiteral("OBX.5 [Name] - Body weight"));
    EXPECT_EQ(clickable[1].text, QStringLiteral("OBX.5 [Description] - Patient weight in kg"));
    EXPECT_EQ(clickable[0].node.get(), profile.field);
    const QStringList all = texts(lines);
    EXPECT_TRUE(all.contains(QStringLiteral("[Spec Name] - Weight profile")));
    // A profile section starts with one blank line, unlike the two before a library section.
    EXPECT_EQ(all.mid(0, 3), (QStringList{"", " -- Specification --", ""}));
    // A deleted node leaves its line without a node: double-clicking it does nothing.
    profile.tree.remove(profile.field);
    // The copy in clickable holds the same reference, which empties once the node is removed.
    EXPECT_FALSE(clickable[0].node);
}

TEST_F(TextSearchTest, EventDescriptionAndUseCaseLabels) {
    // Setting Flows makes the "[Flow of Events]" line and the Use Case heading appear beside the
    // "[Event Desc]" match.
    profile.header.Flows = QStringLiteral("admit flow");
    const QStringList all = texts(QvTextSearch::run(profile.params(QStringLiteral("admit"))));
    EXPECT_TRUE(all.contains(QStringLiteral("[Event Desc] - Admit")));
    EXPECT_TRUE(all.contains(QStringLiteral("[Flow of Events] - admit flow")));
    EXPECT_TRUE(all.contains(QStringLiteral(" -- Use Case --")));
}

TEST_F(TextSearchTest, EmptyTextBeepsAndFindsNothing) {
    // Nothing is searched: the result is empty and one message and one beep are given.
    EXPECT_TRUE(QvTextSearch::run(profile.params(QString())).empty());
    EXPECT_EQ(prompter.messages(), QStringList{"Enter text to search on"});
    EXPECT_EQ(prompter.beeps(), 1);
}

TEST_F(TextSearchTest, TableLibraryHeadingAndEntries) {
    QvTextSearchParams p = profile.params(QStringLiteral("marital"));
    p.tableLibraries = {QStringLiteral("HL7TableFile25.qvt")};
    p.searchProfile = false;
    const QStringList all = texts(QvTextSearch::run(p));
    EXPECT_TRUE(all.contains(QStringLiteral(" -- Table Library: -- HL7TableFile25.qvt --")));
    // Table entries are reported as their table number, " - " and the text; the whole list is
    // printed on failure.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const QString& l) { return l.startsWith("0002 - "); }))
        << all.join(u'\n').toStdString();
}

TEST(QvTextSearch, LibraryListsAreSortedAndDefaultsComeFromTheActiveLists) {
    QTemporaryDir dir;
    // The files are created empty: only their names matter.
    for (const char* name : {"b.mcf", "A.mcf", "c.~mcf", "t.qvt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList files = QvTextSearch::libraryFiles(dir.path(), QStringLiteral(".mcf"));
    // Only the exact ".mcf" extension is listed ("c.~mcf" and "t.qvt" are not). Names come back
    // without a folder and sorted without regard to case ("A.mcf" before "b.mcf").
    EXPECT_EQ(files, (QStringList{"A.mcf", "b.mcf"}));
    // An active-list entry matches by file name alone: the folder, the "={ID}" tail and the letter
    // case ("T.QVT" against "t.qvt") are ignored.
    EXPECT_EQ(QvTextSearch::defaultChecked(files, {QStringLiteral("/lib/b.mcf={ID}")}), QStringList{"b.mcf"});
    EXPECT_EQ(QvTextSearch::defaultChecked(QvTextSearch::libraryFiles(dir.path(), QStringLiteral(".qvt")),
                                           {QStringLiteral("/x/T.QVT")}),
              QStringList{"t.qvt"});
}

TEST_F(TextSearchTest, AllShippedLibraries) {
    QvTextSearchParams p = profile.params(QStringLiteral("pid"));
    p.segmentLibraries = QvTextSearch::libraryFiles(kLib, QStringLiteral(".mcf"));
    p.tableLibraries = QvTextSearch::libraryFiles(kLib, QStringLiteral(".qvt"));
    QElapsedTimer timer;
    timer.start();
    const QStringList all = texts(QvTextSearch::run(p));
    // The time is only recorded as a test property; no limit is asserted.
    RecordProperty("search_ms", int(timer.elapsed()));
    for (const QString& file : p.segmentLibraries)
        EXPECT_TRUE(all.contains(QStringLiteral(" -- Segment Library -- ") + file + QStringLiteral(" --")));
}
