// Batch values applied to several selected elements of the small element profile.
#include "editor/QvBatchValues.h"

#include "engine/profile/ElementInsertion.h"
#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "platform/QvRegex.h"
#include "tests/ProfileTestSupport.h"
#include "tests/ElementTestProfile.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Data type library handed to ChangeElementDataType when a batch value replaces a field's data
// type.
const QString kDatatypeFile = QvTestPaths::libDir() + QStringLiteral("/HL7 2-5 Datatypes.mdf");

// The prompter is declared before its scope, so the scope is built after it and destroyed before
// it. The prompter stays installed for the whole test.
class QvBatchValuesTest : public ::testing::Test {
protected:
    // The first path's node becomes the focused node of the selection; an empty list would make
    // nodes.front() undefined.
    void select(const QStringList& paths) {
        std::vector<QvTreeNode*> nodes;
        for (const QString& path : paths)
            nodes.push_back(profile.node(path));
        profile.tree.setSelection(nodes, nodes.front());
    }
    // The callback records the node's name, in call order, before replacing its data type. The
    // tests therefore see which nodes ApplyBatchParameters chose to retype.
    bool apply(const QvBatchValues& values) {
        return ApplyBatchParameters(profile.tree, values, regex, [this](QvTreeNode* node, const QString& dataType) {
            changed << TMsgElement::Of(node)->Name();
            QvFieldInsertion insertion;
            insertion.datatypeFile = kDatatypeFile;
            insertion.dataType = dataType;
            return ChangeElementDataType(node, dataType, insertion, true, false);
        });
    }
    TMsgElement& at(const QString& path) { return ElementTestProfile::element(profile.node(path)); }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile profile;
    QvRegex regex;
    QStringList changed;  // the names of the nodes whose data type was changed, in order
};

// Each case sets a single value. Only an untouched struct and a length of "0" must count as
// nothing entered.
TEST_F(QvBatchValuesTest, EachValueCountsAsEnteredButALengthOfZero) {
    struct Case {
        const char* fault;
        std::function<void(QvBatchValues&)> set;
        bool entered;
    };
    const std::vector<Case> cases = {
        {"nothing given", [](QvBatchValues&) {}, false},
        {"a length of 0 taken for a value", [](QvBatchValues& v) { v.length = "0"; }, false},
        {"a usage ignored", [](QvBatchValues& v) { v.usageChosen = true; }, true},
        {"a data type ignored", [](QvBatchValues& v) { v.dataType = "ST"; }, true},
        {"a length ignored", [](QvBatchValues& v) { v.length = "12"; }, true},
        {"a reference ignored", [](QvBatchValues& v) { v.reference = "r"; }, true},
        {"a pattern ignored", [](QvBatchValues& v) { v.pattern = "^a$"; }, true},
        {"Repeatable ignored", [](QvBatchValues& v) { v.repeatable = true; }, true},
        {"NOT Repeatable ignored", [](QvBatchValues& v) { v.notRepeatable = true; }, true},
        {"In Use ignored", [](QvBatchValues& v) { v.inUse = true; }, true},
        {"NOT In Use ignored", [](QvBatchValues& v) { v.notInUse = true; }, true},
        {"Fixed ignored", [](QvBatchValues& v) { v.fixed = true; }, true},
        {"NOT Fixed ignored", [](QvBatchValues& v) { v.notFixed = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvBatchValues values;
        c.set(values);
        EXPECT_EQ(BatchValuesEntered(values), c.entered);
    }
}

// Every refusal must return false, show exactly its one message, beep once, and leave the tree
// image identical to the snapshot taken before the first case.
TEST_F(QvBatchValuesTest, RefusalsChangeNothing) {
    struct Case {
        const char* fault;
        std::function<void(QvBatchValues&)> set;
        QString message;
    };
    const QString none = QStringLiteral("No Parameter values entered for application");
    const QString illegal = QStringLiteral("Illegal Length value - no changes will be made");
    const std::vector<Case> cases = {
        {"applied without values", [](QvBatchValues&) {}, none},
        {"a length of 0 alone applied", [](QvBatchValues& v) { v.length = "0"; }, none},
        {"a length of 0 with a reference applied",
         [](QvBatchValues& v) {
             // A reference makes something entered, so the length check itself has to reject the
             // zero.
             v.length = "0";
             v.reference = "ref";
         },
         illegal},
        {"a leading zero accepted",
         [](QvBatchValues& v) {
             // A leading zero is rejected like letters, even though it parses as 12.
             v.length = "012";
             v.reference = "ref";
         },
         illegal},
        {"a length with letters accepted",
         [](QvBatchValues& v) {
             v.length = "1a";
             v.reference = "ref";
         },
         illegal},
        {"an invalid pattern answered No applied", [](QvBatchValues& v) { v.pattern = "(unclosed"; },
         "Invalid Regex Match Pattern.  Continue anyway?"},
    };
    select({"PID.1", "PID.3"});
    const QStringList before = treeImage(profile.tree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Cleared per case so the message and beep counts cover only this case. The default No
        // declines the invalid-pattern question.
        prompter.clear();
        prompter.setDefaultAnswer(QvPrompter::Answer::No);
        QvBatchValues values;
        c.set(values);
        EXPECT_FALSE(apply(values));
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_EQ(treeImage(profile.tree), before);
    }
}

// The pattern is stored trimmed: " (unclosed " becomes "(unclosed" on both fields once Yes accepts
// it.
TEST_F(QvBatchValuesTest, InvalidPatternAnsweredYesIsApplied) {
    select({"PID.1", "PID.3"});
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    QvBatchValues values;
    values.pattern = QStringLiteral(" (unclosed ");
    EXPECT_TRUE(apply(values));
    EXPECT_EQ(profile.field("PID.1").ValueSource().VSRegExp(), "(unclosed");
    EXPECT_EQ(profile.field("PID.3").ValueSource().VSRegExp(), "(unclosed");
}

// PID is a segment and keeps its repeat flag; PID.2 is already repeatable in the profile, as the
// assert checks.
TEST_F(QvBatchValuesTest, NotRepeatableReachesFieldsOnly) {
    at("PID").SetRepeatable(true);
    at("PID.3").SetRepeatable(true);
    ASSERT_TRUE(at("PID.2").Repeatable());
    select({"PID", "PID.2", "PID.3"});
    QvBatchValues values;
    values.notRepeatable = true;
    EXPECT_TRUE(apply(values));
    EXPECT_TRUE(at("PID").Repeatable());
    EXPECT_FALSE(at("PID.2").Repeatable());
    EXPECT_FALSE(at("PID.3").Repeatable());
}

// The segment keeps its 40 while a field and a component both take 12.
TEST_F(QvBatchValuesTest, LengthReachesFieldsAndBelowOnly) {
    at("PID").SetLength(40);
    select({"PID", "PID.1", "PID.2.1"});
    QvBatchValues values;
    values.length = QStringLiteral("12");
    EXPECT_TRUE(apply(values));
    EXPECT_EQ(at("PID").StoredLength(), 40);
    EXPECT_EQ(at("PID.1").StoredLength(), 12);
    EXPECT_EQ(at("PID.2.1").StoredLength(), 12);
}

// A quantity of 5 is set and read back. Changing the usage to not used must leave that quantity
// untouched.
TEST_F(QvBatchValuesTest, NotSupportedUsageKeepsTheCardinality) {
    at("PID.3").SetRepeatable(true);
    at("PID.3").SetQuantity(5);
    const int quantity = at("PID.3").Quantity();
    ASSERT_GT(quantity, 0);
    select({"PID.1", "PID.3"});
    QvBatchValues values;
    values.usageChosen = true;
    values.usage = meNotUsed;
    EXPECT_TRUE(apply(values));
    EXPECT_EQ(at("PID.3").Optionality(), meNotUsed);
    EXPECT_EQ(at("PID.3").Quantity(), quantity);
    EXPECT_EQ(at("PID.1").Optionality(), meNotUsed);
}

// The backward element's in-use flag is read back after SetInUse rather than assumed true. The
// batch must leave it as it was.
TEST_F(QvBatchValuesTest, InUseSkipsNotSupportedAndRequiredStaysInUse) {
    SetOptionalityDirect(at("PID.4"), meBackward);
    at("PID.4").SetInUse(true);
    const bool backwardInUse = at("PID.4").InUse();
    select({"PID.1", "PID.2", "PID.4"});
    QvBatchValues values;
    values.notInUse = true;
    EXPECT_TRUE(apply(values));
    EXPECT_FALSE(at("PID.1").InUse());  // usage O
    EXPECT_TRUE(at("PID.2").InUse());   // usage R forces in use
    EXPECT_EQ(at("PID.4").InUse(), backwardInUse);
}

// Fixed copies the example into the constant and sets the constant data-set type, but only for the
// required leaf. The optional PID.1 stays unfixed despite its example.
TEST_F(QvBatchValuesTest, FixedValueOnlyForRequiredLeavesWithAnExample) {
    TMEField& required = profile.field("PID.2.1");
    required.ValueSource().SetVSExample(QStringLiteral("12345"));
    TMEField& optional = profile.field("PID.1");
    optional.ValueSource().SetVSExample(QStringLiteral("1"));
    select({"PID.1", "PID.2.1"});
    QvBatchValues values;
    values.fixed = true;
    EXPECT_TRUE(apply(values));
    EXPECT_TRUE(required.ValueSource().VSFixedValue());
    EXPECT_EQ(required.ValueSource().VSConstantValue, "12345");
    EXPECT_EQ(required.ValueSource().VSDataSetType, vsDSTConstant);
    EXPECT_FALSE(optional.ValueSource().VSFixedValue());

    select({"PID.2.1"});
    // Reset so the earlier fixed flag is not applied together with notFixed. Not fixed empties the
    // constant and sets the type to none.
    values = QvBatchValues();
    values.notFixed = true;
    EXPECT_TRUE(apply(values));
    EXPECT_FALSE(required.ValueSource().VSFixedValue());
    EXPECT_EQ(required.ValueSource().VSConstantValue, "");
    EXPECT_EQ(required.ValueSource().VSDataSetType, vsDSTNone);
}

TEST_F(QvBatchValuesTest, DataTypeReplacesTheFieldOnlyAndTheOtherValuesReachTheNewField) {
    select({"PID.2.1", "PID.3"});
    QvBatchValues values;
    values.dataType = QStringLiteral("CE");
    values.reference = QStringLiteral(" ref-9 ");
    values.usageChosen = true;
    values.usage = meCondEmpty;
    EXPECT_TRUE(apply(values));
    EXPECT_EQ(changed, QStringList{"Patient Name"});
    QvTreeNode* field = profile.node("PID.3");
    EXPECT_EQ(ElementTestProfile::element(field).DataType(), "CE");
    EXPECT_GT(field->childCount(), 0);
    EXPECT_EQ(ElementTestProfile::element(field).Reference(), "ref-9");
    EXPECT_EQ(ElementTestProfile::element(field).Optionality(), meCondEmpty);
    EXPECT_EQ(at("PID.2.1").DataType(), "ST");
    EXPECT_EQ(at("PID.2.1").Reference(), "ref-9");
    EXPECT_EQ(profile.tree.selected(), field);
}

// Unlike length and repeatability, a pattern also reaches the segment itself.
TEST_F(QvBatchValuesTest, PatternReachesSegmentsAndBelow) {
    select({"PID", "PID.1"});
    QvBatchValues values;
    values.pattern = QStringLiteral("^x$");
    EXPECT_TRUE(apply(values));
    EXPECT_EQ(profile.field("PID").ValueSource().VSRegExp(), "^x$");
    EXPECT_EQ(profile.field("PID.1").ValueSource().VSRegExp(), "^x$");
}

}  // namespace
