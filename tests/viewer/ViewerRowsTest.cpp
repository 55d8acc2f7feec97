// The rows, images and notes the viewer shows of an element, the note search, the tree commands,
// the recent files and the grid-line checks.
#include "tests/viewer/ViewerFixture.h"

#include "platform/QvPrompter.h"
#include "viewer/QvGridLines.h"
#include "viewer/QvRecentFiles.h"
#include "viewer/ViewerRows.h"
#include "viewer/ViewerTreeCommands.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh small profile and a recording prompter; scope is declared after prompter,
// so it is built after it and destroyed before it, and prompts made during the test go to the
// recorder.
struct RowsTest : ::testing::Test {
    QvTree tree;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    // SetUp runs before every test, so notes or flags one test changes never reach the next one.
    void SetUp() override { ViewerFixture::smallProfile(tree); }
    // static_cast does not check the element's kind, so the index must name a node whose element
    // is a TMEField.
    TMEField& field(int index) { return *static_cast<TMEField*>(TMsgElement::Of(tree.nodeAt(index))); }
};

// The row holds one text per grid column, thirteen in all; the checks pick the columns that derive
// from the element's settings.
TEST_F(RowsTest, ElementRowTexts) {
    TMEField& f = field(3);
    f.SetSequence(7);
    f.SetRepeatableDirect(true);
    f.SetDescription(QStringLiteral("The encoding"));
    f.SetReference(QStringLiteral("2.15.9"));
    QvElementRow row = FillElementRow(tree.nodeAt(3));
    EXPECT_EQ(row.texts[0], tree.nodeAt(3)->text());
    EXPECT_EQ(row.texts[1], "The encoding");
    // Column 2 pads the sequence to three digits: 7 gives "007".
    EXPECT_EQ(row.texts[2], "007");
    EXPECT_EQ(row.texts[3], "Field");
    EXPECT_EQ(row.texts[4], "ST");
    EXPECT_EQ(row.texts[5], "O");
    // Column 6 is Rep: "Y" because the field was set repeatable.
    EXPECT_EQ(row.texts[6], "Y");
    // Column 10 is the length as a plain decimal number, without the padding the sequence gets.
    EXPECT_EQ(row.texts[10], QString::number(f.Length()));
    EXPECT_EQ(row.texts[12], "2.15.9");
    EXPECT_EQ(row.texts.size(), 13);
    // A segment shows no length; a non-repeatable element an empty Rep.
    row = FillElementRow(tree.nodeAt(1));
    EXPECT_EQ(row.texts[3], "Segment");
    EXPECT_EQ(row.texts[6], "");
    EXPECT_EQ(row.texts[10], "");
    EXPECT_TRUE(row.bold);
}

// The image of an expanded node is its collapsed image plus two, so the message's 0 becomes 2;
// leaves such as the subcomponent are checked collapsed only.
TEST_F(RowsTest, RowStyleAndImages) {
    struct Case {
        int index;
        bool bold;
        QvRowColour colour;
        int collapsedImage;
    };
    const Case cases[] = {
        {0, true, QvRowColour::WindowText, 0},           // message
        {1, true, QvRowColour::WindowText, 0},           // segment
        {2, false, QvRowColour::WindowText, 4},          // field without children
        {4, false, QvRowColour::Navy, 0},                // component
        {5, false, QvRowColour::Purple, 4},              // subcomponent
        {7, false, QvRowColour::InactiveCaptionText, 5}, // a not-supported field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const QvElementRow row = FillElementRow(tree.nodeAt(c.index));
        EXPECT_EQ(row.bold, c.bold);
        EXPECT_EQ(row.colour, c.colour);
        EXPECT_EQ(QvViewerRows::rowImage(tree.nodeAt(c.index), false), c.collapsedImage);
        // Leaves have no expanded state to show, so only nodes with children are asked for the
        // expanded image.
        if (tree.nodeAt(c.index)->hasChildren()) {
            EXPECT_EQ(QvViewerRows::rowImage(tree.nodeAt(c.index), true), c.collapsedImage + 2);
        }
    }
}

// The order matters: filterOf pairs check flags with kinds by position, and the window's notes
// tabs follow it, tab 3 being Design and tab 5 Regex.
TEST_F(RowsTest, NoteKindsInOrder) {
    EXPECT_EQ(NoteKinds(), QStringList({"HL7Usage=Local", "UsageNote=Implementation", "Predicate=Predicate",
                                        "DesignNote=Design", "OtherNote=Other", "Regex=Regex", "ReviewNote=Review",
                                        "LongDescription=Description"}));
}

TEST_F(RowsTest, Notes) {
    TMEField& f = field(2);
    f.ValueSource().SetVSRegExpDirect(QString());
    ASSERT_EQ(f.Regex(), "\"\"");  // the fixture's detail: an empty pattern is stored as two quotes
    // The stored two-quote pattern does not count as a Regex note.
    EXPECT_FALSE(ElementHasNote(f, "Regex"));
    // Commas inside the quoted item do not split it: the text yields three lines, with the quotes
    // dropped.
    f.SetDesignNote(QStringLiteral("one,two,\"three, and more\""));
    EXPECT_TRUE(ElementHasNote(f, "DesignNote"));
    EXPECT_FALSE(ElementHasNote(f, "OtherNote"));
    EXPECT_FALSE(ElementHasNote(f, "NoSuchNote"));
    // The list starts non-empty to show that ShowElementNote replaces its contents instead of
    // appending to them.
    QStringList lines{"old"};
    ShowElementNote("DesignNote", f, lines);
    EXPECT_EQ(lines, QStringList({"one", "two", "three, and more"}));
    // An element without the note gets an empty list and no message.
    ShowElementNote("OtherNote", f, lines);
    EXPECT_EQ(lines, QStringList());
    EXPECT_EQ(prompter.messages(), QStringList());
    lines = {"kept"};
    // An unknown kind gives one message naming the kind with Note appended and one beep, and
    // leaves the list untouched.
    ShowElementNote("Bogus", f, lines);
    EXPECT_EQ(prompter.messages(), QStringList{"Unable to retreive BogusNote"});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(lines, QStringList{"kept"});
}

// Builds a filter whose kinds are the note keys in NoteKinds order; QList::value returns false
// past the end of checks, so an empty list checks nothing and {false, true} checks only the second
// kind.
QvNoteFilter filterOf(bool any, QList<bool> checks) {
    QvNoteFilter filter;
    filter.anyNote = any;
    const QStringList kinds = NoteKinds();
    for (int i = 0; i < kinds.size(); ++i)
        filter.kinds << qMakePair(kinds[i].section(u'=', 0, 0), checks.value(i, false));
    return filter;
}

TEST_F(RowsTest, FindNoteNode) {
    // No field keeps the default pattern, which would count as a Regex note on every field.
    tree.forEach([](QvTreeNode* n) {
        // dynamic_cast passes over nodes whose element is not a TMEField, leaving them as they
        // are.
        if (auto* f = dynamic_cast<TMEField*>(TMsgElement::Of(n)))
            f->ValueSource().SetVSRegExpDirect(QString());
    });
    // Notes on three nodes: HL7Usage, the first kind, on 3 and 7; UsageNote, the second kind, on
    // 5.
    field(3).SetHL7Usage(QStringLiteral("local"));
    field(5).SetUsageNote(QStringLiteral("impl"));
    field(7).SetHL7Usage(QStringLiteral("local too"));
    struct Case {
        const char* fault;
        int from;
        bool down;
        QvNoteFilter filter;
        int found;  // -1: none
    };
    // The search starts next to the given node, not on it: down from 3 finds 5, up from 7 finds 5.
    // With anyNote false only checked kinds count, so checking the second kind skips both HL7Usage
    // notes. Node 5 sits under 3 and 4, which stay collapsed, yet it is found.
    const std::vector<Case> cases = {
        {"any note, down", 0, true, filterOf(true, {}), 3},
        {"any note, down from a noted node", 3, true, filterOf(true, {}), 5},
        {"any note, up", 7, false, filterOf(true, {}), 5},
        {"first kind only skips the other kinds", 3, true, filterOf(false, {false, true}), 5},
        {"stored F,T limits the search to the second item", 0, true, filterOf(false, {true, false}), 3},
        {"nothing checked finds nothing", 0, true, filterOf(false, {}), -1},
        {"down from the last noted node finds nothing", 7, true, filterOf(true, {}), -1},
        {"collapsed nodes are searched", 0, true, filterOf(false, {false, true}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvTreeNode* found = FindNoteNode(tree.nodeAt(c.from), c.down, c.filter);
        // A null result, when nothing matches, is mapped to -1.
        EXPECT_EQ(found ? found->absoluteIndex() : -1, c.found);
    }
}

// The expanded nodes' indexes.
QList<int> expanded(const QvTree& tree) {
    QList<int> list;
    tree.forEach([&list](QvTreeNode* n) {
        // Every node with the flag counts, leaves included; callers drop leaves themselves.
        if (n->isExpanded())
            list << n->absoluteIndex();
    });
    return list;
}

// Each case starts with every node collapsed, sets the listed flags, runs one command and compares
// the expanded nodes that have children.
TEST_F(RowsTest, TreeCommands) {
    // Nodes: 0 ADT, 1 MSH, 2 MSH.1, 3 MSH.2, 4 comp, 5 sub (3 to 5 optional), 6 PID, 7 PID.1 (not supported).
    struct Case {
        const char* fault;
        QList<int> before;
        // A plain function pointer fits both the QvViewerTreeCommands statics and the free
        // ExpandOneLevel and CollapseOneLevel.
        void (*command)(QvTree&);
        QList<int> after;
    };
    // Expand all ends with the five nodes that have children open; collapse one level shuts the
    // deepest open level, so {0, 1, 3, 4} loses 4, and with everything collapsed it changes
    // nothing.
    const std::vector<Case> cases = {
        {"expand all", {}, QvViewerTreeCommands::expandAllNodes, {0, 1, 3, 4, 6}},
        {"collapse all", {0, 1, 3}, QvViewerTreeCommands::collapseAllNodes, {}},
        {"in use only leaves the optional MSH.2 branch collapsed", {0, 3, 4}, QvViewerTreeCommands::expandInUseOnly,
         {0, 1, 6}},
        {"expand one level from collapsed", {}, ExpandOneLevel, {0}},
        {"expand one level from the message open", {0}, ExpandOneLevel, {0, 1, 6}},
        {"expand one level keeps hidden nodes as they are", {0, 1}, ExpandOneLevel, {0, 1, 3, 6}},
        {"collapse one level with fields deepest collapses their segments", {0, 1, 6}, CollapseOneLevel, {0}},
        {"collapse one level at the deepest", {0, 1, 3, 4}, CollapseOneLevel, {0, 1, 3}},
        {"collapse one level shows only the top", {}, CollapseOneLevel, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Without this reset the flags left by the previous case would mix with the listed ones.
        QvViewerTreeCommands::collapseAllNodes(tree);
        for (int i : c.before)
            tree.nodeAt(i)->setExpanded(true);
        c.command(tree);
        // Leaves have nothing to expand but keep their flag: compare the nodes with children only.
        QList<int> got;
        for (int i : expanded(tree))
            if (tree.nodeAt(i)->hasChildren())
                got << i;
        EXPECT_EQ(got, c.after);
    }
}

TEST_F(RowsTest, ExpandOneLevelOpensGroupContents) {
    // A group under the message: its segments open with it.
    QvTree t;
    t.setOwnsData(true);
    // Every element, message and group included, is a TMEField with only its kind and name set,
    // which is enough for ExpandOneLevel to tell the levels apart.
    auto add = [&t](QvTreeNode* parent, TMEType kind, const QString& name) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        return t.addChild(parent, name, e);
    };
    QvTreeNode* msg = add(nullptr, meMsg, "M");
    QvTreeNode* grp = add(msg, meGrp, "G");
    QvTreeNode* seg = add(grp, meSeg, "S");
    add(seg, meFld, "F");
    // With only the message open, one step opens the group and the segment inside it together.
    msg->setExpanded(true);
    ExpandOneLevel(t);
    EXPECT_TRUE(grp->isExpanded());
    EXPECT_TRUE(seg->isExpanded());
}

// Trace: after a, b, c the repeated b moves to the front (b, c, a), then d, e and f each push in
// front of it, and a falls off as the sixth entry.
TEST(RecentFiles, KeepsFiveWithoutDuplicates) {
    QvRecentFiles recent;
    for (const char* p : {"a", "b", "c", "b", "d", "e", "f"})
        recent.add(QString::fromLatin1(p));
    EXPECT_EQ(recent.items(), QStringList({"f", "e", "d", "b", "c"}));
    // setItems trims, drops empty entries and repeats (" a " matches "a"), and keeps the first
    // five in the given order.
    recent.setItems({" a ", "a", "", "b", "c", "d", "e", "f"});
    EXPECT_EQ(recent.items(), QStringList({"a", "b", "c", "d", "e"}));
}

// Each run starts a fresh QvGridLines; in every step Both is checked when both lines are, checking
// Both sets both lines and unchecking it clears them.
TEST(GridLines, ChecksFollowTheItems) {
    struct Step {
        const char* item;
        bool checked;
        bool h, v, both;
    };
    const std::vector<std::vector<Step>> runs = {
        {{"H", true, true, false, false}, {"V", true, true, true, true}},
        {{"V", true, false, true, false}, {"H", true, true, true, true}},
        {{"B", true, true, true, true}, {"B", false, false, false, false}},
        {{"B", true, true, true, true}, {"H", false, false, true, false}},
        {{"B", true, true, true, true}, {"V", false, true, false, false}},
    };
    for (const auto& run : runs) {
        QvGridLines lines;
        for (const Step& s : run) {
            SCOPED_TRACE(std::string(s.item) + (s.checked ? "+" : "-"));
            // The item's first letter picks the handler; anything other than H or V goes to Both.
            if (*s.item == 'H')
                lines.horizontalClicked(s.checked);
            else if (*s.item == 'V')
                lines.verticalClicked(s.checked);
            else
                lines.bothClicked(s.checked);
            EXPECT_EQ(lines.horizontal(), s.h);
            EXPECT_EQ(lines.vertical(), s.v);
            EXPECT_EQ(lines.both(), s.both);
        }
    }
}

}  // namespace
