// "Swap Datatype" over the small element profile, each node re-created as the window does it.
#include "libraries/QvDataTypeSwap.h"

#include "engine/profile/ElementInsertion.h"
#include "platform/QvPrompter.h"
#include "tests/ElementTestProfile.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

namespace {

// Swaps data types over an ElementTestProfile through SwapDataType and records what each callback
// saw, with a recording prompter installed for the fixture's lifetime.
class DataTypeSwapTest : public ::testing::Test {
protected:
    // The first callback re-creates a node through ChangeElementDataType using the shipped HL7 2-5
    // data type library, and the second counts steps.
    int swap(const QString& from, const QString& to) {
        return SwapDataType(
            profile.tree, from,
            [&](QvTreeNode* node) {
                // The tests expect true every time, so each node is the tree's selection when it
                // is replaced.
                selectedWhenReplaced << (profile.tree.selected() == node);
                QvFieldInsertion values;
                values.datatypeFile = QvTestPaths::libDir() + QStringLiteral("/HL7 2-5 Datatypes.mdf");
                values.dataType = to;
                return ChangeElementDataType(node, to, values, true, false);
            },
            [&] { ++steps; });
    }
    // Re-created nodes are found by their element's name: their paths may change.
    TMsgElement& named(const char* name) const {
        // Keeps the first node in forEach order whose element has the name, so later namesakes are
        // ignored.
        QvTreeNode* found = nullptr;
        profile.tree.forEach([&](QvTreeNode* n) {
            if (!found && TMsgElement::Of(n)->Name() == QString::fromUtf8(name))
                found = n;
        });
        return *TMsgElement::Of(found);
    }
    void give(const QString& path, const char* dataType, bool inUse, bool isRep) {
        TMsgElement& element = profile.field(path);
        element.SetDataType(QString::fromLatin1(dataType));
        element.SetIsRep(isRep);
        element.SetInUse(inUse);
    }

    // Declared before scope, so it exists when the scope takes its address and outlives the scope
    // on destruction.
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile profile;
    QList<bool> selectedWhenReplaced;
    int steps = 0;
};

}  // namespace

TEST_F(DataTypeSwapTest, EachNodeOfTheTypeIsRecreatedKeepingUsageRepetitionAndInUse) {
    // The two fields differ in both in-use and repetition, so a flag carried to the wrong node
    // would show.
    give(QStringLiteral("PID.3"), "QQ", false, true);
    give(QStringLiteral("PID.4"), "QQ", true, false);
    EXPECT_EQ(swap(QStringLiteral("QQ"), QStringLiteral("ST")), 2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(selectedWhenReplaced, QList<bool>({true, true}));
    const struct {
        const char* name;
        TMEOption usage;
        bool inUse;
        bool isRep;
    } cases[] = {{"Patient Name", meConditional, false, true}, {"Mother's Maiden Name", meCondEmpty, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMsgElement& element = named(c.name);
        EXPECT_EQ(element.DataType(), QStringLiteral("ST"));
        EXPECT_EQ(element.Optionality(), c.usage);
        EXPECT_EQ(element.InUse(), c.inUse);
        EXPECT_EQ(element.IsRep(), c.isRep);
    }
}

TEST_F(DataTypeSwapTest, OnlyTheExactNameCountsAndNodesGoneWithAnEarlierOneAreSkipped) {
    // Differs from "QQ" only in case, and nothing is swapped.
    profile.field(QStringLiteral("PID.5")).SetDataType(QStringLiteral("qq"));
    EXPECT_EQ(swap(QStringLiteral("QQ"), QStringLiteral("ST")), 0);
    EXPECT_EQ(steps, 0);

    // The component goes with its field: only the field is re-created.
    give(QStringLiteral("PID.2"), "QQ", true, false);
    give(QStringLiteral("PID.2.1"), "QQ", true, false);
    EXPECT_EQ(swap(QStringLiteral("QQ"), QStringLiteral("ST")), 1);
    // The first swap called nothing, so this single entry belongs to the field alone.
    EXPECT_EQ(selectedWhenReplaced.size(), 1);
    EXPECT_EQ(named("Patient Identifier List").DataType(), QStringLiteral("ST"));
    EXPECT_EQ(named("Date/Time of Birth").DataType(), QStringLiteral("qq"));
}
