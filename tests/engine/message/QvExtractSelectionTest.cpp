// The element choice of a profiling run: ids from profile and parse tree nodes, the automatic
// selections, the ids a source tree keeps and the options read into a session.
#include "engine/message/QvExtractSelection.h"

#include "engine/message/THLMessage.h"
#include "engine/message/TMsgInstProfileList.h"
#include "engine/validation/QvEngineContext.h"
#include "tests/TestPrinters.h"
#include "tests/engine/QvTestProfile.h"

#include <gtest/gtest.h>

namespace {

// Every test here reads the tree that SetUp parses from one MSH and one PID line. In that line
// PID-3 repeats, its second repetition having the components Y, two empty ones and Z. PID-5 has
// two components, and PID-2, PID-4, PID-6 and MSH-8 are empty.
class QvExtractSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvEngineContextScope scope(context);
        THLMessage msg;
        msg.InputLines = {QStringLiteral("MSH|^~\\&|A|B|C|D|20240101||ADT^A01|C1|P|2.5"),
                          QStringLiteral("PID|1||X~Y^^^Z||DOE^JOHN|")};
        msg.ParseTree = &parse;
        msg.Quiet = true;
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no test runs on
        // a half-built tree.
        ASSERT_TRUE(msg.ParseER7ToTree(false));
    }
    // The node whose identifier is id; fails the test when there is none.
    QvTreeNode* parseNode(const QString& id) const {
        QvTreeNode* found = nullptr;
        parse.forEach([&](QvTreeNode* node) {
            if (!found && ElementIdOfNode(node) == id && node->childCount() > 0)
                found = node;
        });
        EXPECT_NE(found, nullptr) << id.toStdString();
        return found;
    }
    QStringList parseIds(const std::vector<QvTreeNode*>& nodes) const {
        QStringList ids;
        for (const QvTreeNode* n : nodes)
            ids << ElementIdOfNode(n);
        return ids;
    }

    QvEngineContext context;
    QvTree parse;
};

TEST_F(QvExtractSelectionTest, ParseNodesGiveTheirNormalisedIds) {
    // Each row gives a level node, whether to step down to its first child (the value node), and
    // the id idOfParseNode must give; SCOPED_TRACE prints the label when a row fails. Example:
    // PID.3(1).4 loses its repetition and becomes PID.3.4, and PID.5.1, the first component,
    // becomes the field id PID.5.
    const struct {
        const char* fault;
        const char* node;
        bool valueChild;
        const char* id;
    } rows[] = {
        {"a component's first number kept", "PID.5.1", false, "PID.5"},
        {"a value node not standing for its parent", "PID.5.2", true, "PID.5.2"},
        {"a repetition kept in the id", "PID.3(1).4", false, "PID.3.4"},
        {"field 1 reduced", "PID.1", false, "PID.1"},
        {"a structure given an id", "PID.5", false, ""},
        {"a segment given an id", "PID", false, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fault);
        QvTreeNode* node = parseNode(QString::fromUtf8(r.node));
        ASSERT_NE(node, nullptr);
        // The value node below PID.5.2 is asked for its id, and the row expects the component's
        // own id.
        if (r.valueChild)
            node = node->firstChild();
        EXPECT_EQ(QvExtractSelection::idOfParseNode(node), QString::fromUtf8(r.id));
    }
}

TEST_F(QvExtractSelectionTest, AutoSelectionFromTheParseTreeByValue) {
    // With false the selection is the empty leaves in tree order, named with their repetition
    // kept: MSH-8, PID-2, the two empty components of PID-3's second repetition, PID-4 and PID-6.
    EXPECT_EQ(parseIds(QvExtractSelection::autoSelectParse(parse, false)), (QStringList{"MSH.8", "PID.2", "PID.3(1).2", "PID.3(1).3", "PID.4", "PID.6"}));
    const QStringList valued = parseIds(QvExtractSelection::autoSelectParse(parse, true));
    EXPECT_TRUE(valued.contains("PID.5.1") && valued.contains("PID.3(1).4") && valued.contains("PID.1"));
    EXPECT_FALSE(valued.contains("PID.3(1).2") || valued.contains("PID.5"));
}

TEST_F(QvExtractSelectionTest, ASourceTreeKeepsTheIdsItHasNodesFor) {
    const QStringList carried{"PID.5", "OBX.5", "PID.3.4", "PID.5.2", "MSH.9.2"};
    // OBX.5 goes because the message has no OBX. PID.3.4 stays even though the tree names that
    // node PID.3(1).4. The kept ids follow the order of the input.
    EXPECT_EQ(QvExtractSelection::keptIds(carried, parse, true), (QStringList{"PID.5", "PID.3.4", "PID.5.2", "MSH.9.2"}));
    QvTestProfile profile;
    QvTreeNode* pid = profile.segment("PID");
    profile.child(pid, "Set ID");
    QvTreeNode* name = profile.child(pid, "Name", "XPN");
    profile.child(name, "Family");
    profile.finish();
    // Against the profile, PID.2 is kept because Family's id reduces to it, while PID.5 and
    // PID.2.2 have no node. The input order PID.2, PID.1 is kept.
    EXPECT_EQ(QvExtractSelection::keptIds({"PID.2", "PID.5", "PID.1", "PID.2.2"}, profile.tree, false),
              (QStringList{"PID.2", "PID.1"}));
}

TEST(QvExtractSelection, ProfileLeavesGiveIdsAndAutoSelectionFollowsUse) {
    QvTestProfile profile;
    QvTreeNode* pid = profile.segment("PID");
    QvTreeNode* setId = profile.child(pid, "Set ID", "SI", meRequired);
    QvTreeNode* name = profile.child(pid, "Name", "XPN", meRequired);
    QvTreeNode* family = profile.child(name, "Family", "ST", meRequired);
    QvTreeNode* given = profile.child(name, "Given", "ST", meRequired);
    QvTreeNode* ns = profile.child(pid, "Unused", "CE", meNotUsed);
    QvTreeNode* below = profile.child(ns, "Code", "ST", meRequired);
    QvTreeNode* optional = profile.child(pid, "Optional", "ST", meOptional);
    profile.finish();
    // The not-used field and its child are marked in use as well, so leaving Code out of the
    // selection cannot come from Code's own flag.
    for (QvTreeNode* n : {pid, setId, name, family, given, ns, below})
        TMsgElement::Of(n)->SetInUse(true);
    TMsgElement::Of(optional)->SetInUse(false);
    EXPECT_EQ(QvExtractSelection::idOfProfileNode(setId), QStringLiteral("PID.1"));
    EXPECT_EQ(QvExtractSelection::idOfProfileNode(family), QStringLiteral("PID.2"));  // "PID.2.1" reduced
    EXPECT_EQ(QvExtractSelection::idOfProfileNode(given), QStringLiteral("PID.2.2"));
    EXPECT_EQ(QvExtractSelection::idOfProfileNode(name), QString());  // not a leaf
    EXPECT_EQ(QvExtractSelection::autoSelectProfile(profile.tree, true),
              (std::vector<QvTreeNode*>{setId, family, given}));  // the leaf below NS left out
    // With false only the optional field comes back, the one leaf marked not in use.
    EXPECT_EQ(QvExtractSelection::autoSelectProfile(profile.tree, false), std::vector<QvTreeNode*>{optional});
}

TEST(QvExtractSelection, OptionsGoIntoTheSession) {
    // Each row sets the delimiter choice and the extract size in megabytes, and expects a
    // delimiter and a flush threshold in bytes. A size of 1 gives 1,000,000 and 0.5 gives 500,000.
    // The unreadable x falls back to 1,000,000, and 0.0000007 gives 0.7 bytes, rounded to 1.
    // Choice 3 with an empty other text gives a comma.
    const struct {
        const char* fault;
        int delimiter;
        const char* size;
        const char* other;
        const char* expectedDelimiter;
        qint64 threshold;
    } rows[] = {{"comma", 0, "1", "#", ",", 1000000},
                {"tab", 1, "2", "#", "\t", 2000000},
                {"semicolon", 2, "0.5", "#", ";", 500000},
                {"other", 3, "x", "#", "#", 1000000},
                {"other left empty", 3, "1", "", ",", 1000000},
                {"a size rounded", 0, "0.0000007", "#", ",", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fault);
        QvProfilingOptions options;
        options.runType = 2;
        options.description = {"first line", "second"};
        options.ids = {"PID.3", "PID.3.4", "PID.5.2", "OBX.5"};
        options.uniqueOnly = true;
        options.extractFileSizeMb = QString::fromUtf8(r.size);
        options.recordSeparator = false;
        options.includeMsgIndex = true;
        options.delimiter = r.delimiter;
        options.otherDelimiter = QString::fromUtf8(r.other);
        TMsgInstProfileList list;
        QvExtractSelection::applyTo(options, list);
        EXPECT_EQ(list.Flags, 3);
        EXPECT_EQ(list.Description, QStringLiteral("\"first line\",second"));
        EXPECT_EQ(list.ExtractList, options.ids);
        // FieldIds reduce each id to its field and drop repeats, in first-seen order: PID.3 and
        // PID.3.4 give one PID.3, and PID.5.2 gives PID.5.
        EXPECT_EQ(list.FieldIds, (QStringList{"PID.3", "PID.5", "OBX.5"}));
        EXPECT_TRUE(list.UniqueOnly);
        EXPECT_EQ(list.FlushThreshold, r.threshold);
        EXPECT_FALSE(list.RecordSeparator);
        EXPECT_TRUE(list.IncludeMsgIndex);
        EXPECT_EQ(list.Delimiter, QString::fromUtf8(r.expectedDelimiter));
    }
}

}  // namespace
