// The element editors' changes without the editors, on the small profile of ElementTestProfile.
#include "engine/profile/QvElementEditService.h"

#include "engine/profile/StructureGrammar.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"
#include "tests/ElementTestProfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using E = QvElementEditor;

// Each test gets a fresh profile and a recording prompter that the scope installs. The prompter is
// declared before the scope, so it exists when the scope takes its address and is destroyed only
// after the scope ends.
class ElementEditServiceTest : public ::testing::Test {
protected:
    // Only the conformance type is set, and it defaults to mcHL7. Each call makes a new service,
    // so between edits nothing carries over except what the edits leave in the profile.
    QvElementEditService service(TConformanceType type = mcHL7) {
        QvEditSettings s;
        s.conformance = type;
        return QvElementEditService(s);
    }
    // Builds the usage entry the usage box would offer, taking the code and display name from
    // QvUsage for the given option.
    static QvUsageEntry entry(TMEOption usage) { return {usage, QvUsage::code(usage), QvUsage::name(usage), false}; }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    ElementTestProfile profile;
};

// In plain HL7 conformance, optional usage prefixes the segment text with "[" and required usage
// removes it. Each change also rebuilds the structure text, which must equal what
// StructureTextFromTree gives for the first root. Under mcStrict, meReqEmpty keeps the bracket
// while the element stores meReqEmpty itself.
TEST_F(ElementEditServiceTest, SegmentUsageBracketsTheNodeText) {
    QvTreeNode* pid = profile.node("PID");
    QvElementEditService plain = service();
    QvEditResult r = plain.changeUsage(pid, entry(meOptional), {});
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(pid->text(), "[PID");
    EXPECT_TRUE(r.structureRebuilt);
    EXPECT_EQ(r.structureText, StructureTextFromTree(profile.tree.first()));
    plain.changeUsage(pid, entry(meRequired), {});
    EXPECT_EQ(pid->text(), "PID");

    QvElementEditService strict = service(mcStrict);
    strict.changeUsage(pid, entry(meOptional), {});
    strict.changeUsage(pid, entry(meReqEmpty), {});
    EXPECT_EQ(pid->text(), "[PID");
    EXPECT_EQ(ElementTestProfile::element(pid).Optionality(), meReqEmpty);
}

// PID.1 starts as meOptional. The refusal must show exactly one message and one beep, and it must
// leave that usage in place.
TEST_F(ElementEditServiceTest, UnknownUsageIsRefusedInAnExtendedProfile) {
    QvTreeNode* pid1 = profile.node("PID.1");
    const QvEditResult r = service(mcExt).changeUsage(pid1, entry(meUnknown), {});
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(prompter.messages(), QStringList{"Cannot assign optionality \"Unknown\" in an extended profile"});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(ElementTestProfile::element(pid1).Optionality(), meOptional);
}

// Each result carries editor hints: meConditional enables the predicate box, and a later
// non-conditional usage returns an empty predicate text.
TEST_F(ElementEditServiceTest, ConditionalUsageOpensThePredicateOthersEmptyIt) {
    QvTreeNode* pid1 = profile.node("PID.1");
    QvEditResult r = service().changeUsage(pid1, entry(meConditional), {});
    EXPECT_EQ(r.hint(E::memPred).enabled, true);
    r = service().changeUsage(pid1, entry(meRequired), {});
    EXPECT_EQ(r.hint(E::memPred).text, QString());
}

// Unchecking repeatable on a required group also turns it optional. The node text then shows only
// the optional bracket "[", without a repeat brace, and the quantity box is disabled.
TEST_F(ElementEditServiceTest, UncheckingRepeatableOnARequiredGroupMakesItOptional) {
    QvTreeNode* group = profile.node("PROCEDURE");
    TMsgElement& g = ElementTestProfile::element(group);
    g.SetOptionality(meRequired);
    const QvEditResult r = service().changeRepeatable(group, false);
    EXPECT_EQ(g.Optionality(), meOptional);
    EXPECT_FALSE(g.Repeatable());
    EXPECT_EQ(group->text(), "[");
    EXPECT_TRUE(r.structureRebuilt);
    EXPECT_EQ(r.hints.at(E::seQuant).enabled, false);
}

// The rows run in order on the shared profile. A maximum of 5 and a minimum of 2 are stored as
// given, and the negative values -3 and -1 are both stored as 0. Every edit asks for the details
// to be shown again.
TEST_F(ElementEditServiceTest, CardinalityBoxesStoreTheirValueAndShowTheDetailsAgain) {
    struct Row {
        const char* path;  // PID.2 repeats and is required, PID.1 is optional
        bool minimum;
        int value;
        int stored;
    };
    for (const Row& row : {Row{"PID.2", false, 5, 5}, Row{"PID.2", true, 2, 2}, Row{"PID.2", false, -3, 0},
                           Row{"PID.1", true, -1, 0}}) {
        QvTreeNode* node = profile.node(row.path);
        const TMsgElement& e = ElementTestProfile::element(node);
        QvElementEditService edit = service();
        const QvEditResult r = row.minimum ? edit.changeQuantityMin(node, row.value) : edit.changeQuantity(node, row.value);
        EXPECT_EQ(row.minimum ? e.QuantityMin() : e.Quantity(), row.stored) << row.path << " " << row.value;
        EXPECT_TRUE(r.showDetails);
    }
}

TEST_F(ElementEditServiceTest, DoubleClickedExampleShowsADifferingOverflowOfAPrimitive) {
    const QString longText(90, u'x');
    TMEField& id = profile.field("PID.2.1");
    id.SetIsPrimitive(true);
    id.ValueSource().SetVSExample(longText);
    ASSERT_EQ(id.ValueSource().VSOflowExample, longText);
    EXPECT_EQ(QvElementEditService::overflowExample(profile.node("PID.2.1")), longText);
    id.SetIsPrimitive(false);
    EXPECT_EQ(QvElementEditService::overflowExample(profile.node("PID.2.1")), std::nullopt);
    TMEField& set = profile.field("PID.1");
    set.SetIsPrimitive(true);
    set.ValueSource().SetVSExample(QStringLiteral("1"));
    EXPECT_EQ(QvElementEditService::overflowExample(profile.node("PID.1")), std::nullopt);
}

// The rows share PID.1, so each row starts from the length the previous row left. Each result must
// carry an ebLen hint. Its text is "0" after an empty box and is absent, meaning the box is left
// alone, after the other two inputs.
TEST_F(ElementEditServiceTest, LengthBoxes) {
    QvTreeNode* pid1 = profile.node("PID.1");
    TMsgElement& e = ElementTestProfile::element(pid1);
    struct Row {
        const char* fault;
        QString text;
        int stored;
        std::optional<QString> shown;
    };
    const std::vector<Row> rows{
        {"an empty box is not stored as 0", "", 0, QString("0")},
        {"a non-number is not stored as 3", "abc", 3, std::nullopt},
        {"a number is not stored", "12", 12, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        QvEditorTexts t;
        t.ebLen = row.text;
        const QvEditResult r = service().changeLength(pid1, t);
        EXPECT_EQ(e.StoredLength(), row.stored);
        const auto it = r.hints.find(E::ebLen);
        ASSERT_NE(it, r.hints.end());
        EXPECT_EQ(it->second.text, row.shown);
    }

    // A minimum of 5 above the maximum of 4 is refused with one beep. The rows above beep none,
    // because the fixture prompter counts across the whole test. The minimum box is rewritten to
    // the kept value "2".
    e.SetLength(4);
    e.SetLengthMin(2);
    QvEditorTexts t;
    t.ebLenMin = "5";
    const QvEditResult r = service().changeLengthMin(pid1, t);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(r.hints.at(E::ebLenMin).text, QString("2"));
    EXPECT_EQ(e.LengthMin(), 2);
}

// The field has length 3, table 0396 and a digits-only pattern, and every example is stored
// whatever its colours. "12345" exceeds the length, "ab" fails the pattern, and "HL70001" does
// both while clearing the table box's highlight font. "12" fits everything.
TEST_F(ElementEditServiceTest, ExampleColours) {
    QvTreeNode* pid1 = profile.node("PID.1");
    auto& f = static_cast<TMEField&>(ElementTestProfile::element(pid1));
    f.SetLength(3);
    f.SetTable("0396");
    f.ValueSource().SetVSRegExp("^[0-9]*$");
    struct Row {
        const char* fault;
        QString example;
        bool lengthHighlight;
        bool patternHighlight;
        bool tableHighlight;
    };
    const std::vector<Row> rows{
        {"a long example is not marked", "12345", true, false, true},
        {"a pattern failure is not marked", "ab", false, true, true},
        {"a coding system name is looked up", "HL70001", true, true, false},
        {"a fitting example is marked", "12", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        QvEditorTexts t;
        t.ebExample = row.example;
        t.ebTable = "0396";
        QvEditResult r = service().changeExample(pid1, t);
        EXPECT_EQ(f.ValueSource().VSExample(), row.example);
        EXPECT_EQ(r.hint(E::ebLen).colour, row.lengthHighlight ? QvColourRole::Highlight : QvColourRole::Window);
        EXPECT_EQ(r.hint(E::ebExample).highlightFont, row.lengthHighlight);
        EXPECT_EQ(r.hint(E::ebExample).colour, row.patternHighlight ? QvColourRole::Highlight : QvColourRole::Window);
        EXPECT_EQ(r.hint(E::ebTable).highlightFont, row.tableHighlight);
    }
}

// localTables is read through the settings callback, which captures the current row. An unknown
// table "9999" gives a different flag text depending on that callback. An empty table gives an
// empty flag, and the table text is stored in every case.
TEST_F(ElementEditServiceTest, TableFlag) {
    QvTreeNode* pid1 = profile.node("PID.1");
    struct Row {
        const char* fault;
        QString table;
        bool local;
        QString flag;
    };
    const std::vector<Row> rows{
        {"an unknown table is not flagged", "9999", false, "Table not in lib"},
        {"a constrained library is not named", "9999", true, "Table not local lib"},
        {"an empty table keeps the flag", "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        QvEditSettings s;
        s.localTables = [&row] { return row.local; };
        QvEditorTexts t;
        t.ebTable = row.table;
        const QvEditResult r = QvElementEditService(s).changeTable(pid1, t);
        EXPECT_EQ(r.tableFlag, row.flag);
        EXPECT_EQ(ElementTestProfile::element(pid1).Table(), row.table);
    }
}

// PID.1 is optional here, so the checked box comes back disabled and unchecked, and nothing is
// stored. Once the field is required, the same edit stores the example "7" as a constant value of
// type vsDSTConstant.
TEST_F(ElementEditServiceTest, FixedValueOnlyForARequiredElementWithAnExample) {
    QvTreeNode* pid1 = profile.node("PID.1");
    auto& f = static_cast<TMEField&>(ElementTestProfile::element(pid1));
    f.ValueSource().SetVSExample("7");
    QvEditorTexts t;
    t.ckFV = true;
    QvEditResult r = service().changeFixedValue(pid1, t);
    EXPECT_EQ(r.hint(E::ckFV).enabled, false);
    EXPECT_EQ(r.hint(E::ckFV).checked, false);
    EXPECT_FALSE(f.ValueSource().VSFixedValue());

    f.SetOptionality(meRequired);
    r = service().changeFixedValue(pid1, t);
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(r.hint(E::ckFV).enabled, true);
    EXPECT_TRUE(f.ValueSource().VSFixedValue());
    EXPECT_EQ(f.ValueSource().VSConstantValue, "7");
    EXPECT_EQ(f.ValueSource().VSDataSetType, vsDSTConstant);
}

// The name is trimmed ("ZPI"), and a segment's node text follows the name. A group's node text
// stays as it was, while the rename is still reported as a modification.
TEST_F(ElementEditServiceTest, RenameChangesNameAndNodeTextAndReportsModified) {
    QvTreeNode* pid = profile.node("PID");
    QvEditResult r = service().changeName(pid, " ZPI ");
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(ElementTestProfile::element(pid).Name(), "ZPI");
    EXPECT_EQ(pid->text(), "ZPI");

    QvTreeNode* group = profile.node("PROCEDURE");
    const QString text = group->text();
    r = service().changeName(group, "PROC");
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(group->text(), text);
}

// Only the flip is checked, so the test holds whatever TMsgStats starts with.
TEST_F(ElementEditServiceTest, CaselessRegexTogglesTheHeader) {
    TMsgStats header;
    const bool before = header.CaselessRegex;
    service().toggleCaselessRegex(header, profile.node("PID.1"), "^a$", {});
    EXPECT_EQ(header.CaselessRegex, !before);
}

// The hint joins code and name with " - " and appends "( complex)" or "( simple)", with a space
// after the parenthesis.
TEST_F(ElementEditServiceTest, DataTypeHintAndCardinalityCaption) {
    EXPECT_EQ(QvElementEditService::dataTypeHint("CX", "Extended Composite ID", true),
              "CX - Extended Composite ID ( complex)");
    EXPECT_EQ(QvElementEditService::dataTypeHint("ST", "String Data", false), "ST - String Data ( simple)");
    EXPECT_EQ(QvElementEdit::cardinalityRulesCaption(true), "Apply Cardinality Rules");
    EXPECT_EQ(QvElementEdit::cardinalityRulesCaption(false), "Ignore Cardinality Rules");
}


// Suspending the rules asks the question. No leaves the flag and returns false, and Yes sets it
// and returns true. Applying them again never asks, so the message count stays at 2. The third
// argument decides whether the flag is actually cleared.
TEST_F(ElementEditServiceTest, CardinalityRulesSwitchAsksBeforeSuspendingThem) {
    const QString question = "This action will allow you to enter inconsistent cardinality values. Continue?";
    TMsgStats header;
    prompter.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(QvElementEdit::switchCardinalityRules(header, false, false));
    EXPECT_FALSE(header.IgnoreCardinalityRules());
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(QvElementEdit::switchCardinalityRules(header, false, false));
    EXPECT_TRUE(header.IgnoreCardinalityRules());
    EXPECT_EQ(prompter.messages(), QStringList({question, question}));

    // Applying them again clears the header's flag only while the editors are being filled.
    EXPECT_FALSE(QvElementEdit::switchCardinalityRules(header, true, false));
    EXPECT_TRUE(header.IgnoreCardinalityRules());
    EXPECT_FALSE(QvElementEdit::switchCardinalityRules(header, true, true));
    EXPECT_FALSE(header.IgnoreCardinalityRules());
    EXPECT_EQ(prompter.messages().size(), 2);
}
}  // namespace
