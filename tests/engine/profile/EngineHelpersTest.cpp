/*
 * Tests the profile engine's small helpers: padding text and joining lines with carriage returns,
 * cutting a line list into blocks separated by blank lines, a wait that keeps Qt events running,
 * finding a segment in an ordered list of library files, and tree helpers for tables, path steps
 * and cardinality flags. Each test builds its own input and shares no state with the others.
 */
#include "engine/profile/EngineHelpers.h"

#include "model/store/StorageLayer.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(EngineHelpers, PadJoinAndBlocks) {
    // Width 5 and text "42" need three fill characters: "l" puts them before the text and "R" puts
    // them after it.
    EXPECT_EQ(PadText(QStringLiteral("l"), u'0', QStringLiteral("42"), 5), QStringLiteral("00042"));
    EXPECT_EQ(PadText(QStringLiteral("R"), u'0', QStringLiteral("42"), 5), QStringLiteral("42000"));
    // Text longer than the width, 7 characters against 5, comes back whole rather than cut.
    EXPECT_EQ(PadText(QStringLiteral("L"), u'0', QStringLiteral("1234567"), 5), QStringLiteral("1234567"));
    // Each line is trimmed and ends with a carriage return, the last one included, so " MSH|x "
    // becomes "MSH|x\r".
    EXPECT_EQ(JoinLinesCr({QStringLiteral(" MSH|x "), QStringLiteral("PID|1")}), QStringLiteral("MSH|x\rPID|1\r"));

    // The blank lines lead, trail and are doubled, so both the blanks before a block and the
    // blanks after it must be consumed.
    QStringList source{"", "MSH|1", "PID|1", "", "", "MSH|2", "PID|2", ""};
    QStringList block;
    ASSERT_TRUE(TakeNextBlock(source, block));
    EXPECT_EQ(block, QStringList({"MSH|1", "PID|1"}));
    EXPECT_EQ(source, QStringList({"MSH|2", "PID|2"}));
    ASSERT_TRUE(TakeNextBlock(source, block));
    EXPECT_EQ(block, QStringList({"MSH|2", "PID|2"}));
    // With nothing left it returns false, and the output block is emptied rather than keeping the
    // last block.
    EXPECT_FALSE(TakeNextBlock(source, block));
    EXPECT_TRUE(block.isEmpty());
}

TEST(EngineHelpers, DelayReturnsAfterTheTimeAndKeepsEventsFlowing) {
    int argc = 0;
    // DelayWithMessages handles events, so an application object must exist. QCoreApplication
    // keeps a reference to argc, which is why argc is a local that outlives app.
    QCoreApplication app(argc, nullptr);
    DelayWithMessages(0);
    bool fired = false;
    // The 5 ms timer falls well inside the 40 ms wait, so it can only fire if the wait handles
    // events.
    QTimer::singleShot(5, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    DelayWithMessages(40);
    EXPECT_GE(clock.elapsed(), 39);
    EXPECT_TRUE(fired);  // the event was handled during the wait
}

TEST(EngineHelpers, SegmentsComeFromTheFirstLibraryThatHoldsThem) {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    // Writes a library file whose PID storage holds stream "0", a segment element with the given
    // description. It returns the file's path followed by "=", the form of a library list entry.
    const auto library = [&](const QString& name, const QString& description) {
        const QString path = dir.filePath(name);
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef seg = CreateSubStorage(root, QStringLiteral("PID"));
        TMEField e;
        e.SetKind(meSeg);
        e.SetName(QStringLiteral("PID"));
        e.SetDescription(description);
        WriteObjectStream(seg, &e, QStringLiteral("0"));
        return path + u'=';
    };
    const QString first = library(QStringLiteral("a.mcf"), QStringLiteral("from A"));
    const QString second = library(QStringLiteral("b.mcf"), QStringLiteral("from B"));
    const QString missing = dir.filePath(QStringLiteral("none.mcf")) + u'=';
    // The file that does not exist is passed over. Of the two existing libraries, the first in the
    // list wins, so the result is "from A".
    auto pid = LoadSegmentFromLibraries(QStringLiteral("PID"), {missing, first, second});
    ASSERT_TRUE(pid);
    EXPECT_EQ(pid->Description(), QStringLiteral("from A"));
    EXPECT_EQ(LoadSegmentFromLibraries(QStringLiteral("PID"), {second, first})->Description(), QStringLiteral("from B"));
    // A segment that no library holds and an empty name both return no element, and the prompter
    // records no event.
    EXPECT_FALSE(LoadSegmentFromLibraries(QStringLiteral("ZZZ"), {first}));
    EXPECT_FALSE(LoadSegmentFromLibraries(QString(), {first}));
    EXPECT_TRUE(prompter.events().isEmpty());
}

TEST(EngineHelpers, TablesCardinalityAndPathSteps) {
    QvTree tree;
    std::vector<std::unique_ptr<TMEField>> owned;
    const auto add = [&](QvTreeNode* parent, const QString& name, TMEType kind, int seq) {
        owned.push_back(std::make_unique<TMEField>());
        TMEField* e = owned.back().get();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(seq);
        e->SetTreeNode(tree.addChild(parent, name, e));
        return e;
    };
    TMEField* pid = add(nullptr, "PID", meSeg, 0);
    TMEField* f3 = add(pid->TreeNode(), "PID.3", meFld, 3);
    TMEField* c1 = add(f3->TreeNode(), "PID.3.1", meComp, 1);
    TMEField* c2 = add(f3->TreeNode(), "PID.3.2", meComp, 2);
    f3->SetTable(QStringLiteral("0203"));
    // Only the first leaf below the field receives the table: component 1 gets "0203" and
    // component 2 stays empty.
    PropagateTableToLeaf(f3->Table(), f3->TreeNode());
    EXPECT_EQ(c1->Table(), QStringLiteral("0203"));
    EXPECT_TRUE(c2->Table().isEmpty());

    EXPECT_EQ(QvPathSteps::findSegment(tree, QStringLiteral("PID")), pid->TreeNode());
    EXPECT_EQ(QvPathSteps::findField(pid->TreeNode(), 3), f3->TreeNode());
    // childAt counts from zero, so index 1 is the second component and index 2 is past the end,
    // which gives null.
    EXPECT_EQ(QvPathSteps::childAt(f3->TreeNode(), 1), c2->TreeNode());
    EXPECT_EQ(QvPathSteps::childAt(f3->TreeNode(), 2), nullptr);

    SetOptionalityDirect(*f3, meRequired);
    f3->SetIgnoreCardinalityRules(true);
    f3->SetQuantityMin(0);
    // Turning the flag off across the tree applies the rules again, so the required field's
    // minimum of 0 becomes 1 and its flag is cleared.
    SetIgnoreCardinalityRulesAll(tree, false);
    EXPECT_EQ(f3->QuantityMin(), 1);
    EXPECT_FALSE(f3->IgnoreCardinalityRules());
}
