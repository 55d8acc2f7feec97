/*
 * These tests exercise QvConformance, QvEncodingList and QvUseCaseText on a small profile that is
 * built by hand rather than loaded. UsageProfile builds an ADT_A01 tree, and each test passes
 * either that tree or the header pointing at it. Questions are captured in two ways: a lambda
 * given to automaticUpgrade, or a QvRecordingPrompter installed through QvPrompterScope. The table
 * tests run each row under SCOPED_TRACE, so a failure names its row.
 */
#include "editor/QvConformance.h"
#include "editor/QvEncodingList.h"
#include "editor/QvUseCaseText.h"

#include "engine/validation/QvFindingList.h"
#include "model/element/TMEField.h"
#include "model/element/UsageList.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

namespace {

// A message with one segment group and one segment, each holding fields of the given usages:
// "R,O" puts R and O fields under the segment; groupUsage the group's, groupFields its segment's.
struct UsageProfile {
    // The tree owns the TMEField objects that add allocates, because setOwnsData(true) is called
    // before any node is added.
    QvTree tree;
    // MsgTree points at this object's tree, so a copied UsageProfile's header would still refer to
    // the original tree.
    TMsgStats header;
    // Kept so that tests can reach fields by position; for example, segment->child(1) is F2.
    QvTreeNode* segment = nullptr;
    QvTreeNode* group = nullptr;

    // Builds ADT_A01 with a required PID holding F1..Fn, then GRP holding a required PV1 with
    // G1..Gn. For example, ({meRequired, meOptional}, meNotUsed, {meBackward}) gives PID fields R
    // and O, and a B field under an NS group.
    UsageProfile(const std::vector<TMEOption>& fields, TMEOption groupUsage = meRequired,
                 const std::vector<TMEOption>& groupFields = {}) {
        tree.setOwnsData(true);
        QvTreeNode* root = add(nullptr, "ADT_A01", meMsg, meRequired);
        segment = add(root, "PID", meSeg, meRequired);
        for (size_t i = 0; i < fields.size(); ++i)
            add(segment, "F" + std::to_string(i + 1), meFld, fields[i]);
        group = add(root, "GRP", meGrp, groupUsage);
        QvTreeNode* inner = add(group, "PV1", meSeg, meRequired);
        for (size_t i = 0; i < groupFields.size(); ++i)
            add(inner, "G" + std::to_string(i + 1), meFld, groupFields[i]);
        header.MsgTree = &tree;
    }
    QvTreeNode* add(QvTreeNode* parent, const std::string& name, TMEType kind, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromStdString(name));
        SetOptionalityDirect(*e, usage);
        // Siblings are numbered 1, 2, 3 in the order they are added, and the root gets 0. This
        // sequence is the number that usageDiscrepancies prints, as in "ADT_A01.PID.2".
        e->SetSequence(parent ? parent->childCount() + 1 : 0);
        QvTreeNode* node = tree.addChild(parent, e->Name(), e);
        e->SetTreeNode(node);
        return node;
    }
    // Dereferences without a check, so the node must carry an element.
    static TMsgElement& at(QvTreeNode* node) { return *TMsgElement::Of(node); }
};

// Returns the display texts of the usage list that FillUsageList gives for the kind. These are the
// names that usageDiscrepancies compares usages against.
QStringList usageNames(int kind) {
    QvUsageList list;
    FillUsageList(kind, list);
    QStringList names;
    for (const QvUsageListEntry& entry : list)
        names << entry.Text;
    return names;
}

}  // namespace

// Rows with only R, RE or C give mcStrict, an O gives mcLoose, and B, U or W give mcHL7. Usages
// inside an NS group are left out. Compare the two NS-group rows, which expect mcStrict, with the
// last row: its O on PID gives mcLoose despite the B inside the group.
TEST(ConformanceUpgrade, ClassifiesByTheUsagesOutsideNotSupportedBranches) {
    struct Case {
        const char* fault;
        std::vector<TMEOption> fields;
        TMEOption groupUsage;
        std::vector<TMEOption> groupFields;
        TConformanceType expected;
    } cases[] = {
        {"R, RE and C do not qualify for Implement", {meRequired, meReqEmpty, meConditional}, meRequired, {}, mcStrict},
        {"an O does not make it Constrain", {meRequired, meOptional}, meRequired, {meCondEmpty}, mcLoose},
        {"a B outside NS branches is missed", {meRequired, meBackward}, meRequired, {}, mcHL7},
        {"a U is missed", {meUnknown}, meRequired, {}, mcHL7},
        {"a W after an O is missed", {meOptional, meWithdrawn}, meRequired, {}, mcHL7},
        {"a B under an NS group counts", {meRequired}, meNotUsed, {meBackward}, mcStrict},
        {"an O under an NS group counts", {meRequired}, meNotUsed, {meOptional}, mcStrict},
        {"an O outside the NS group is missed", {meOptional}, meNotUsed, {meBackward}, mcLoose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        UsageProfile p(c.fields, c.groupUsage, c.groupFields);
        EXPECT_EQ(QvConformance::upgradeClassification(p.tree), c.expected);
    }
}

// automaticUpgrade returns the resulting type, may rewrite AskConformanceUpgrade and
// AlwaysUpgradeConformanceType, and passes each question's text to the callback. Example row "a No
// answer upgrades": ask on, always off, an O field and the answer {false}. It expects one
// question, mcHL7, and both settings unchanged.
TEST(ConformanceUpgrade, AsksOnlyWhenTheSettingsSay) {
    struct Case {
        const char* fault;
        bool autoConf, ask, always, comparison;
        std::vector<TMEOption> fields;
        // Returned on every call of the callback; {} value-initialises it for rows that expect no
        // question.
        QvConformance::QvUpgradeAnswer answer;
        TConformanceType expected;
        // The exact question texts expected, in order; an empty list means the callback is never
        // called.
        QStringList asked;
        // The two settings as they must read after the call.
        bool askAfter, alwaysAfter;
    };
    const Case cases[] = {
        {"ask off and always on does not upgrade silently", true, false, true, false, {meRequired}, {}, mcStrict, {},
         false, true},
        {"ask off and always off upgrades", true, false, false, false, {meRequired}, {}, mcHL7, {}, false, false},
        {"auto usage off still upgrades", false, true, true, false, {meOptional}, {true}, mcHL7, {}, true, true},
        {"a No answer upgrades", true, true, false, false, {meOptional}, {false}, mcHL7, {"a - Constrain[able] - "},
         true, false},
        {"the check boxes are lost", true, true, false, false, {meRequired}, {true, true, true}, mcStrict,
         {"an - Implement[able] - "}, false, true},
        {"a comparison header is asked about", true, true, false, true, {meOptional}, {}, mcLoose, {}, true, false},
        {"an HL7-only usage asks", true, true, true, false, {meBackward}, {true}, mcHL7, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Only PID fields vary here; GRP stays required with no fields.
        UsageProfile p(c.fields);
        TQVNSettings settings;
        settings.AutoConfUsage = c.autoConf;
        settings.AskConformanceUpgrade = c.ask;
        settings.AlwaysUpgradeConformanceType = c.always;
        QStringList asked;
        const TConformanceType result =
            QvConformance::automaticUpgrade(p.header, p.tree, c.comparison, settings, [&](const QString& text) {
                asked << text;
                return c.answer;
            });
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(settings.AskConformanceUpgrade, c.askAfter);
        EXPECT_EQ(settings.AlwaysUpgradeConformanceType, c.alwaysAfter);
    }
}

// The header already holds mcLoose before the call, and the expected result is still mcHL7. No
// callback is passed.
TEST(ConformanceUpgrade, OnlyAnHL7HeaderIsUpgraded) {
    UsageProfile p({meRequired});
    p.header.SetConformanceType(mcLoose);
    TQVNSettings settings;
    // The chained assignment switches both settings on.
    settings.AutoConfUsage = settings.AlwaysUpgradeConformanceType = true;
    EXPECT_EQ(QvConformance::automaticUpgrade(p.header, p.tree, false, settings, nullptr), mcHL7);
}

// usageDiscrepancies returns one line per element whose usage text is missing from the allowed
// names. When the header is in review and a list is given, it also adds a finding.
TEST(UsageCheck, ListsUsagesTheTypeDoesNotOffer) {
    // All allowed: nothing listed.
    UsageProfile allowed({meRequired, meConditional, meNotUsed});
    EXPECT_TRUE(QvConformance::usageDiscrepancies(allowed.header, usageNames(1), nullptr).empty());

    // W becomes NS before it is checked, so it is not listed.
    UsageProfile withdrawn({meRequired, meWithdrawn});
    // Besides returning nothing, the call rewrites the W field in the tree, as the next check
    // shows.
    EXPECT_TRUE(QvConformance::usageDiscrepancies(withdrawn.header, usageNames(1), nullptr).empty());
    EXPECT_EQ(UsageProfile::at(withdrawn.segment->child(1)).Optionality(), meNotUsed);

    // An Implement profile with a B field under review: a line and a finding; the B below the NS
    // group is not visited.
    UsageProfile review({meRequired, meBackward}, meNotUsed, {meOptional});
    review.header.Reviewing = true;
    QvFindingList findings;
    const auto lines = QvConformance::usageDiscrepancies(review.header, usageNames(1), &findings);
    ASSERT_EQ(lines.size(), 1u);
    // Format: dotted path with sequence, the name in brackets, then the usage text and letter in
    // parentheses.
    EXPECT_EQ(lines[0].line, "ADT_A01.PID.2 [F2](Backward - B)");
    EXPECT_EQ(lines[0].node.get(), review.segment->child(1));
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings.line(0).startsWith("Invalid Usage Code=Error: "));
    EXPECT_TRUE(findings.line(0).endsWith(" - Usage Code [B] Not valid for this profile type"));

    // With review off, the line is still returned but no finding is added. The list is cleared
    // first, so only this call's output is checked.
    review.header.Reviewing = false;
    findings.clear();
    EXPECT_EQ(QvConformance::usageDiscrepancies(review.header, usageNames(1), &findings).size(), 1u);
    EXPECT_TRUE(findings.isEmpty());
}

// Four lines are listed for F1..F4. The flags {true, false, true, true} pick F1, F3 and F4 to
// become RE. Those lines are removed and the callback sees their nodes last to first, leaving F2's
// line alone.
TEST(UsageCheck, ChangingUsagesRemovesTheChangedLines) {
    UsageProfile p({meBackward, meBackward, meBackward, meUnknown});
    auto lines = QvConformance::usageDiscrepancies(p.header, usageNames(1), nullptr);
    ASSERT_EQ(lines.size(), 4u);
    QList<QvTreeNode*> shown;
    QvConformance::changeUsages(lines, {true, false, true, true}, meReqEmpty,
                                [&](QvTreeNode* node) { shown << node; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].node.get(), p.segment->child(1));
    EXPECT_EQ(shown, (QList<QvTreeNode*>{p.segment->child(3), p.segment->child(2), p.segment->child(0)}));
    EXPECT_EQ(UsageProfile::at(p.segment->child(0)).Optionality(), meReqEmpty);
    EXPECT_EQ(UsageProfile::at(p.segment->child(1)).Optionality(), meBackward);
    // A single flag matches the one remaining line, and a null callback is accepted.
    QvConformance::changeUsages(lines, {true}, meRequired, nullptr);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(UsageProfile::at(p.segment->child(1)).Optionality(), meRequired);
}

// Each element whose usage name is not in the list becomes NS. A U field is kept only when its
// usage extension's description ("Extra" after the '=') is allowed; the plain U becomes NS even
// though "Unknown" is listed.
TEST(UsageCheck, RestrictingUsagesKeepsOnlyTheAllowedOnes) {
    UsageProfile p({meRequired, meConditional, meUnknown, meUnknown});
    UsageProfile::at(p.segment->child(3)).SetUsageExtension("X=Extra");
    QvConformance::restrictUsages(p.tree, {"Required", "Unknown", "Extra"});
    EXPECT_EQ(UsageProfile::at(p.segment->child(0)).Optionality(), meRequired);
    EXPECT_EQ(UsageProfile::at(p.segment->child(1)).Optionality(), meNotUsed);  // C not allowed
    EXPECT_EQ(UsageProfile::at(p.segment->child(2)).Optionality(), meNotUsed);  // U without its description
    EXPECT_EQ(UsageProfile::at(p.segment->child(3)).Optionality(), meUnknown);  // its description allowed
}

// accept writes the checked entries as comma text into its argument and returns true. With no
// entry checked, it returns false, leaves the argument untouched, and beeps and shows a message
// through the prompter. buttonCaption gives "Encoding - X" for one name and "Encodings - multiple"
// for more.
TEST(Encodings, TheListTheDialogEdits) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    struct Case {
        const char* fault;
        QString stored;
        std::function<void(QvEncodingList&)> edit;
        bool accepted;
        QString result;
        QString caption;
    } cases[] = {
        {"no encodings stores nothing", "", [](QvEncodingList&) {}, true, "ER7", "Encoding - ER7"},
        {"checking XML again adds it twice", "",
         [](QvEncodingList& l) { l.add("XML"); }, true, "ER7,XML", "Encodings - multiple"},
        {"a new name is not appended checked", "ER7",
         [](QvEncodingList& l) { l.add("JSON"); l.add(""); }, true, "ER7,JSON", "Encodings - multiple"},
        {"an unchecked entry is stored", "ER7,XML",
         [](QvEncodingList& l) { l.setChecked(0, false); }, true, "XML", "Encoding - XML"},
        {"no checked entry is accepted", "ER7,XML",
         [](QvEncodingList& l) { l.setChecked(0, false); l.setChecked(1, false); }, false, "kept", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each row starts with an empty event record, so the prompter checks see only that row.
        prompter.clear();
        QvEncodingList list(c.stored);
        c.edit(list);
        // The sentinel shows whether accept wrote anything.
        QString stored = "kept";
        EXPECT_EQ(list.accept(stored), c.accepted);
        EXPECT_EQ(stored, c.result);
        if (c.accepted) {
            EXPECT_EQ(QvEncodingList::buttonCaption(stored), c.caption);
            EXPECT_TRUE(prompter.events().isEmpty());
        } else {
            EXPECT_TRUE(list.entries().empty());  // the unchecked entries have already gone
            EXPECT_EQ(prompter.events(), QStringList({"beep", "message: At least one encoding must be defined"}));
        }
    }
    // An empty stored text gives two entries with only the first checked. That is why the first
    // row stores "ER7".
    QvEncodingList fresh("");
    ASSERT_EQ(fresh.entries().size(), 2u);
    EXPECT_TRUE(fresh.entries()[0].checked);
    EXPECT_FALSE(fresh.entries()[1].checked);
}

// With actors on, rows stop at the first empty text, so only "A=admits" is stored. Without actors,
// an empty key becomes the row's number: "2" in the second row. A cell's newline turns the item
// into one quoted CSV field with doubled quotes, and no rows give an empty string.
TEST(UseCaseText, GridRowsAndBack) {
    struct Case {
        const char* fault;
        bool actors;
        std::vector<QvUseCaseRow> rows;
        QString text;
    } cases[] = {
        {"rows after an empty one are stored", true, {{"A", "admits"}, {"B", ""}, {"C", "discharges"}}, "A=admits"},
        {"a missing row number is not filled", false, {{"1", "first"}, {"", "second"}}, "1=first,2=second"},
        {"a cell's lines are stored as one line", false, {{"1", "one\ntwo words"}}, "\"1=one,\"\"two words\"\"\""},
        {"nothing stores an entry", false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvUseCaseText::text(c.rows, c.actors), c.text);
    }
    // Round trip: what the grids store, they show again.
    const std::vector<QvUseCaseRow> grid = {{"Clerk", "registers\nthe patient"}, {"Nurse", "checks, then admits"}};
    const QString stored = QvUseCaseText::text(grid, true);
    const std::vector<QvUseCaseRow> back = QvUseCaseText::rows(stored);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].key, "Clerk");
    EXPECT_EQ(back[0].text, "registers\nthe patient");
    EXPECT_EQ(back[1].key, "Nurse");
    EXPECT_EQ(back[1].text, "checks, then admits");
}
