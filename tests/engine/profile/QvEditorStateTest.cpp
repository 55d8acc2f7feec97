// What the element editors show for each kind of node, worked out without a window.
#include "engine/profile/QvEditorState.h"

#include "engine/profile/ElementChecks.h"
#include "model/library/THL7Table.h"
#include "model/store/StorageLayer.h"
#include "platform/QvText.h"
#include "tests/ElementTestProfile.h"
#include "tests/QvEngineFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using E = QvElementEditor;
using R = QvColourRole;

// The table library of the fixture: table 0363 with the code USA.
QvStorageRef makeTables(const QString& path) {
    // Creates the table library file that every test's context reads. Cases below count on USA
    // being a code of table 0363 and on XYZ and 9999 being absent from the library.
    QvStorageRef root = CreateStorageFile(path);
    THL7Table table;
    table.TID = QStringLiteral("0363");
    table.AddElement(QStringLiteral("United States=USA"), nullptr);
    // The table is stored under its TID, 0363, which is the name the subcomponent cases set with
    // SetTable.
    table.SaveToStorage(root, table.TID);
    return root;
}

// Each test gets its own temporary directory, element profile and editor context. The state helper
// reads the shared profile and context, so edits a test makes to either are seen by every later
// call in that test.
class EditorStateTest : public ::testing::Test, public QvEngineFixture {
protected:
    void SetUp() override {
        // The table file is written inside the temporary directory, so it goes away with the
        // directory when the test ends.
        context.tables = makeTables(dir.filePath(QStringLiteral("tables.qvt")));
        // The HL7 lookup starts out available. A single case turns it off, on a copy of the
        // context.
        context.hl7FolderKnown = true;
    }
    // Looks up the node by path in the fixture's profile and computes its state against the
    // fixture's context as it stands at the call.
    QvEditorState state(const QString& path) { return QvEditorStates::computeEditorState(profile.node(path), context); }

    // dir is declared first, so it is destroyed last, after context, which holds the table storage
    // opened inside it.
    QTemporaryDir dir;
    ElementTestProfile profile;
    QvEditorContext context;
};

// One table-driven case. name labels failures, node is the element path, prepare edits a fresh
// profile and a copy of the context, and check asserts on the computed state.
struct Case {
    const char* name;
    const char* node;
    std::function<void(ElementTestProfile&, QvEditorContext&)> prepare;
    std::function<void(const QvEditorState&)> check;
};

// The prepare step for cases that are judged on the profile and context unchanged.
void none(ElementTestProfile&, QvEditorContext&) {}

// Runs each case on its own fresh ElementTestProfile and its own copy of the context, so no case's
// edits reach the next case. The fixture's profile is not used here.
void runCases(const QvEditorContext& context, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the case name to every failure message raised inside this loop iteration.
        SCOPED_TRACE(c.name);
        ElementTestProfile fresh;
        // A context change made in prepare, such as turning off the HL7 folder, lasts for this
        // case only.
        QvEditorContext local = context;
        c.prepare(fresh, local);
        const QvEditorState s = QvEditorStates::computeEditorState(fresh.node(QString::fromUtf8(c.node)), local);
        // ASSERT_TRUE returns from runCases, so a state that fills nothing also skips every case
        // after it, not only this check.
        ASSERT_TRUE(s.fills);
        c.check(s);
    }
}

// Walks one node of each kind (root, group, segment, field, component, subcomponent, repetition)
// and checks which editor boxes are enabled and what they show.
TEST_F(EditorStateTest, KindsDecideWhatCanBeEdited) {
    const std::vector<Case> cases = {
        {"the root enables the data-type editors and shows no kind", "ADT_A01", none,
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::cbET].text, "");
             EXPECT_FALSE(s[E::cbET].enabled);
             // At the root, all four data-type editors are enabled and drawn in the Window colour.
             // Streaming int(box) names the failing box in the message.
             for (E box : {E::cbDT, E::ebLen, E::ebLenMin, E::ebTable}) {
                 EXPECT_TRUE(s[box].enabled) << int(box);
                 EXPECT_EQ(s[box].colour, R::Window) << int(box);
             }
             EXPECT_FALSE(s[E::ebItem].enabled);
             EXPECT_FALSE(s[E::ckFV].enabled);
             EXPECT_TRUE(s.hl7LookupEnabled);
             EXPECT_EQ(s[E::ebName].text, "ADT_A01");
         }},
        {"a group shows its kind and no data type", "PROCEDURE", none,
         [](const QvEditorState& s) {
             // Disabled boxes are expected in the Shadow colour, and a group shows "0" as its
             // length.
             EXPECT_EQ(s[E::cbET].text, "SegGroup");
             EXPECT_EQ(s[E::cbDT].text, "");
             EXPECT_FALSE(s[E::cbDT].enabled);
             EXPECT_EQ(s[E::cbDT].colour, R::Shadow);
             EXPECT_EQ(s[E::ebLen].text, "0");
             EXPECT_EQ(s[E::ebLen].colour, R::Shadow);
             EXPECT_FALSE(s[E::ebTable].enabled);
             EXPECT_EQ(s[E::cbOT].text, "Optional");
             // A repeating group: its cardinality may be edited.
             EXPECT_TRUE(s[E::seQuant].enabled);
         }},
        {"a segment has no item number and no data link", "PID", none,
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::cbET].text, "Segment");
             EXPECT_FALSE(s[E::ebItem].enabled);
             EXPECT_EQ(s[E::ebItem].colour, R::Shadow);
             EXPECT_FALSE(s[E::ebDLink].enabled);
             EXPECT_FALSE(s[E::leRegex].enabled);
             // PID is not repeatable in the test profile, so its cardinality spinner is disabled
             // and shaded.
             EXPECT_FALSE(s[E::seQuant].enabled) << "not repeatable";
             EXPECT_EQ(s[E::seQuant].colour, R::Shadow);
             EXPECT_EQ(s.dataLinkBoxText, "");
         }},
        {"a composite field: data type and item number, no example", "PID.2", none,
         [](const QvEditorState& s) {
             // PID.2 is a composite CX field. sePos shows 2, its place in the segment. The example
             // box is disabled because only primitives hold an example, and stateImage is -1.
             EXPECT_EQ(s[E::cbET].text, "Field");
             EXPECT_EQ(s[E::cbDT].text, "CX");
             EXPECT_TRUE(s[E::ebItem].enabled);
             EXPECT_EQ(s[E::sePos].value, 2);
             EXPECT_TRUE(s[E::ckRep].checked);
             EXPECT_TRUE(s[E::seQuant].enabled);
             EXPECT_FALSE(s[E::ebExample].enabled);
             EXPECT_EQ(s[E::ebExample].colour, R::Shadow);
             EXPECT_FALSE(s[E::leRegex].enabled);
             EXPECT_FALSE(s[E::ckPrim].checked);
             EXPECT_EQ(s.stateImage, -1);
             EXPECT_TRUE(s.hl7LookupEnabled);
         }},
        {"a component cannot repeat and has no HL7 lookup", "PID.2.1", none,
         [](const QvEditorState& s) {
             // A component gives no repeat or item-number editing and no HL7 lookup. As a
             // primitive, it enables the pattern box.
             EXPECT_EQ(s[E::cbET].text, "Component");
             EXPECT_FALSE(s[E::ckRep].enabled);
             EXPECT_FALSE(s[E::ebItem].enabled);
             EXPECT_FALSE(s.hl7LookupEnabled);
             EXPECT_TRUE(s[E::ckPrim].checked);
             EXPECT_TRUE(s[E::leRegex].enabled);
             EXPECT_EQ(s.dataLinkBoxText, "ID Number");
         }},
        {"a subcomponent shows its kind and table", "PID.2.2.1",
         [](ElementTestProfile& p, QvEditorContext&) { p.field("PID.2.2.1").SetTable(QStringLiteral("0363")); },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::cbET].text, "SubComponent");
             EXPECT_EQ(s[E::ebTable].text, "0363");
             EXPECT_FALSE(s[E::ckRep].enabled);
             // The flag stays empty because 0363 is in the fixture's table library.
             EXPECT_EQ(s.tableFlag, "");
         }},
        {"a repetition shows 1/1 disabled and Repeatable unchecked and disabled", "PID.2(1)",
         [](ElementTestProfile& p, QvEditorContext&) {
             // Whatever the element holds.
             p.field("PID.2(1)").SetQuantity(5);
             // The stored quantity of 5 and minimum of 2 must not show. A repetition always
             // displays 1/1, disabled, with stateImage 3.
             p.field("PID.2(1)").SetQuantityMin(2);
         },
         [](const QvEditorState& s) {
             for (E box : {E::seQuant, E::seQuantMin}) {
                 EXPECT_EQ(s[box].value, 1) << int(box);
                 EXPECT_FALSE(s[box].enabled) << int(box);
             }
             EXPECT_FALSE(s[E::ckRep].checked);
             EXPECT_FALSE(s[E::ckRep].enabled);
             EXPECT_FALSE(s[E::cbDT].enabled);
             EXPECT_EQ(s[E::cbDT].colour, R::Shadow);
             EXPECT_EQ(s.stateImage, 3);
         }},
        {"ignoring the cardinality rules opens the cardinality of a field that does not repeat", "PID.1",
         [](ElementTestProfile&, QvEditorContext& c) { c.ignoreCardinalityRules = true; },
         [](const QvEditorState& s) {
             // PID.1 does not repeat, yet with the rules ignored its cardinality is enabled and
             // the minimum box takes the Window colour.
             EXPECT_TRUE(s[E::seQuant].enabled);
             EXPECT_EQ(s[E::seQuantMin].colour, R::Window);
         }},
        {"without the lookup folder there is no HL7 lookup", "PID",
         [](ElementTestProfile&, QvEditorContext& c) { c.hl7FolderKnown = false; },
         [](const QvEditorState& s) { EXPECT_FALSE(s.hl7LookupEnabled); }},
        {"notes and predicate show one comma entry per line", "PID.3",
         [](ElementTestProfile& p, QvEditorContext&) {
             // commaText joins the entries as comma text. The second entry holds a comma of its
             // own, so the memo must split by comma-text rules and still show it as one line.
             p.field("PID.3").SetUsageNote(QvText::commaText({QStringLiteral("first line"), QStringLiteral("second, with comma")}));
             p.field("PID.3").SetPredicate(QvText::commaText({QStringLiteral("If known")}));
         },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::memImp].text, "first line\nsecond, with comma");
             EXPECT_EQ(s[E::memPred].text, "If known");
             // PID.3 is Conditional in the test profile, which is the usage that enables the
             // predicate memo.
             EXPECT_EQ(s[E::cbOT].text, "Conditional");
         }},
    };
    // The cases run on copies of the fixture context, so the batch check below starts from the
    // unchanged context.
    runCases(context, cases);
    // Batch-selection mode, and no node, fill nothing.
    QvEditorContext batch = context;
    batch.batchMode = true;
    // In batch-selection mode, even an ordinary field fills nothing.
    EXPECT_FALSE(QvEditorStates::computeEditorState(profile.node("PID.1"), batch).fills);
    // A null node fills nothing and must not be dereferenced.
    EXPECT_FALSE(QvEditorStates::computeEditorState(nullptr, context).fills);
}

// For every usage, checks whether In Use is editable, whether the predicate memo is enabled, and
// which usage name is selected. Only Optional, Conditional and CondEmpty make In Use editable, and
// only the two conditional usages enable the predicate.
TEST_F(EditorStateTest, UsageDecidesInUsePredicateAndTheEntry) {
    struct UsageCase {
        TMEOption usage;
        bool inUseEditable;
        bool predicate;
    };
    const UsageCase usages[] = {
        {meRequired, false, false}, {meOptional, true, false}, {meConditional, true, true},
        {meNotUsed, false, false},  {meBackward, false, false}, {meUnknown, false, false},
        {meReqEmpty, false, false}, {meCondEmpty, true, true},  {meWithdrawn, false, false},
    };
    for (const UsageCase& u : usages) {
        SCOPED_TRACE(QvUsage::code(u.usage).toStdString());
        // The same field is reused on each pass, and each pass overwrites its usage, so no reset
        // is needed.
        SetOptionalityDirect(profile.field("PID.1"), u.usage);
        const QvEditorState s = state("PID.1");
        EXPECT_EQ(s[E::ckUse].enabled, u.inUseEditable);
        EXPECT_EQ(s[E::memPred].enabled, u.predicate);
        // The predicate memo's colour follows its enabled state: Window when enabled, Shadow when
        // not.
        EXPECT_EQ(s[E::memPred].colour, u.predicate ? R::Window : R::Shadow);
        EXPECT_EQ(s[E::cbOT].text, QvUsage::name(u.usage));
        // A not-supported element cannot be made repeatable.
        EXPECT_EQ(s[E::ckRep].enabled, u.usage != meNotUsed);
    }
}

// A usage extension only shows by its own name once the context lists extension usages.
TEST_F(EditorStateTest, AnExtendedUsageSelectsItsOwnEntry) {
    profile.field("PID.5").SetUsageExtension(QStringLiteral("LX=Local Extra"));
    EXPECT_EQ(state("PID.5")[E::cbOT].text, "Unknown") << "a profile without extensions";
    // With "Local Extra" among the listed usages, the extended element selects that entry instead
    // of Unknown.
    context.extensionUsages = {QStringLiteral("Local Extra"), QStringLiteral("Unknown")};
    EXPECT_EQ(state("PID.5")[E::cbOT].text, "Local Extra");
    // PID.3 carries no extension, so it keeps its plain usage name even while extensions are
    // listed.
    EXPECT_EQ(state("PID.3")[E::cbOT].text, "Conditional") << "a usage that is no extension";
}

// Checks that Add QIP value is offered only below a QIP field of QPD, and not on the field itself
// or on its first component.
TEST_F(EditorStateTest, AddQipValueOnlyOnQueryInputValues) {
    const std::pair<const char*, bool> nodes[] = {
        {"QPD.1.2", true},    // the second component of a QIP field
        {"QPD.1.1", false},   // the first one
        {"QPD.1.3.1", true},  // a subcomponent below a QIP field
        {"QPD.1", false},     // the field itself
        {"PID.2.2", false},   // the second component of another data type's field is no value
        {"PID.2.2.1", false}, // nor is a subcomponent below it
    };
    for (const auto& [path, enabled] : nodes) {
        SCOPED_TRACE(path);
        // path and enabled come from the structured binding over each pair.
        EXPECT_EQ(state(path).addQipEnabled, enabled);
    }
}

// Checks how the example drives the bold label, the fixed-value box and the colours of the length,
// minimum, pattern and table boxes.
TEST_F(EditorStateTest, ExampleDecidesLabelFixedValueAndColours) {
    // Ninety characters fits the length of 200 set below, yet is expected to be replaced by
    // kExampleTooLongText in the highlight font.
    const QString overflow(90, u'x');
    const std::vector<Case> cases = {
        {"a required primitive without an example makes the label bold", "PID.2.1", none,
         [](const QvEditorState& s) {
             // PID.2.1 is a required primitive with no example, so the label turns bold. The
             // fixed-value box stays disabled until there is an example.
             EXPECT_TRUE(s.exampleLabelBold);
             EXPECT_FALSE(s[E::ckFV].enabled);
             EXPECT_TRUE(s[E::ebExample].enabled);
             EXPECT_EQ(s[E::ebExample].colour, R::Window);
         }},
        {"an optional primitive without an example does not", "PID.1", none,
         [](const QvEditorState& s) { EXPECT_FALSE(s.exampleLabelBold); }},
        {"with an example the fixed-value box is enabled and shows the flag", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // A length of 20 keeps the five-character example inside the length, so ebLen stays
             // in the Window colour.
             p.field("PID.2.1").SetLength(20);
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("12345"));
             p.field("PID.2.1").ValueSource().SetVSFixedValueDirect(true);
         },
         [](const QvEditorState& s) {
             EXPECT_FALSE(s.exampleLabelBold);
             EXPECT_TRUE(s[E::ckFV].enabled);
             EXPECT_TRUE(s[E::ckFV].checked);
             EXPECT_EQ(s[E::ebExample].text, "12345");
             EXPECT_FALSE(s[E::ebExample].highlightFont);
             EXPECT_EQ(s[E::ebLen].colour, R::Window);
         }},
        {"an overflow example gets the highlight font", "PID.2.1",
         [&](ElementTestProfile& p, QvEditorContext&) {
             p.field("PID.2.1").SetLength(200);
             p.field("PID.2.1").ValueSource().SetVSExample(overflow);
         },
         [](const QvEditorState& s) {
             EXPECT_TRUE(s[E::ebExample].highlightFont);
             EXPECT_EQ(s[E::ebExample].text, kExampleTooLongText);
         }},
        {"an example longer than the length colours the length", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // The example has 5 characters and the length is 3. Since 5 > 3, the length box turns
             // Highlight.
             p.field("PID.2.1").SetLength(3);
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("12345"));
         },
         [](const QvEditorState& s) { EXPECT_EQ(s[E::ebLen].colour, R::Highlight); }},
        {"an example shorter than the minimum length colours the minimum", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // The minimum is 8 and the example has 5 characters. Since 5 < 8, the minimum box
             // turns Highlight.
             p.field("PID.2.1").SetLength(20);
             p.field("PID.2.1").SetLengthMin(8);
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("12345"));
         },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::ebLenMin].text, "8");
             EXPECT_EQ(s[E::ebLenMin].colour, R::Highlight);
         }},
        {"an example the pattern does not match is highlighted", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             p.field("PID.2.1").SetLength(20);
             // The pattern compiles but does not match 12a45, so only the example is highlighted
             // and the pattern box stays Window.
             p.field("PID.2.1").ValueSource().SetVSRegExpDirect(QStringLiteral("^\\d+$"));
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("12a45"));
         },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::ebExample].colour, R::Highlight);
             EXPECT_EQ(s[E::leRegex].colour, R::Window);
             EXPECT_EQ(s[E::leRegex].text, "^\\d+$");
         }},
        {"case-less patterns follow the profile", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext& c) {
             // With case-less patterns off, ABC fails [a-z] and the example is highlighted.
             c.caselessRegex = false;
             p.field("PID.2.1").SetLength(20);
             p.field("PID.2.1").ValueSource().SetVSRegExpDirect(QStringLiteral("^[a-z]+$"));
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("ABC"));
         },
         [](const QvEditorState& s) { EXPECT_EQ(s[E::ebExample].colour, R::Highlight); }},
        {"a pattern that does not compile colours the pattern box", "PID.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // The pattern is unbalanced and does not compile, so the pattern box is highlighted.
             // The example stays Window because there is no match to judge.
             p.field("PID.2.1").ValueSource().SetVSRegExpDirect(QStringLiteral("([a-z"));
             p.field("PID.2.1").ValueSource().SetVSExample(QStringLiteral("abc"));
         },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::leRegex].colour, R::Highlight);
             EXPECT_EQ(s[E::ebExample].colour, R::Window);
         }},
        {"an example that is a code of the table is not flagged", "PID.2.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             p.field("PID.2.2.1").SetLength(20);
             p.field("PID.2.2.1").SetTable(QStringLiteral("0363"));
             // USA is a code of 0363 in the fixture library, so the table box keeps its normal
             // font.
             p.field("PID.2.2.1").ValueSource().SetVSExample(QStringLiteral("USA"));
         },
         [](const QvEditorState& s) { EXPECT_FALSE(s[E::ebTable].highlightFont); }},
        {"an example that is no code of the table is", "PID.2.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             p.field("PID.2.2.1").SetLength(20);
             p.field("PID.2.2.1").SetTable(QStringLiteral("0363"));
             p.field("PID.2.2.1").ValueSource().SetVSExample(QStringLiteral("XYZ"));
         },
         [](const QvEditorState& s) { EXPECT_TRUE(s[E::ebTable].highlightFont); }},
        {"an example naming a coding system is never looked up", "PID.2.2.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             p.field("PID.2.2.1").SetLength(20);
             p.field("PID.2.2.1").SetTable(QStringLiteral("0363"));
             // This example is not checked against the table, so the table box keeps its normal
             // font.
             p.field("PID.2.2.1").ValueSource().SetVSExample(QStringLiteral("HL70363"));
         },
         [](const QvEditorState& s) { EXPECT_FALSE(s[E::ebTable].highlightFont); }},
        {"a constant data link shows its field name", "PID.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // For a constant source, the data-link box shows VSFieldName.
             p.field("PID.1").ValueSource().VSType = vsConstant;
             p.field("PID.1").ValueSource().VSFieldName = QStringLiteral("SETID");
         },
         [](const QvEditorState& s) {
             EXPECT_EQ(s[E::ebDLink].text, "SETID");
             EXPECT_TRUE(s[E::ebDLink].enabled);
         }},
        {"a database link shows the alias before the field name", "PID.1",
         [](ElementTestProfile& p, QvEditorContext&) {
             // With a database name, a field name and an alias set, the box shows the alias, "Set
             // id", rather than the field name.
             TValueSource& v = p.field("PID.1").ValueSource();
             v.VSDBName = QStringLiteral("hospital");
             v.VSFieldName = QStringLiteral("PAT_SETID");
             v.VSFieldAlias = QStringLiteral("Set id");
         },
         [](const QvEditorState& s) { EXPECT_EQ(s[E::ebDLink].text, "Set id"); }},
    };
    runCases(context, cases);
}

// Checks the table flag against the library and the callback that says whether the library is
// constrained to local tables.
TEST_F(EditorStateTest, TableFlagNamesWhereTheTableIsMissing) {
    struct FlagCase {
        const char* name;
        const char* table;
        TMEOption usage;
        bool localTables;
        const char* flag;
    };
    const FlagCase cases[] = {
        {"a known table", "0363", meOptional, false, ""},
        {"an unknown table", "9999", meOptional, false, "Table not in lib"},
        {"an unknown table of a constrained library", "9999", meOptional, true, "Table not local lib"},
        {"a not-supported element is never flagged", "9999", meNotUsed, false, ""},
        {"no table", "", meOptional, false, ""},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same subcomponent is reused on each pass, and its table and usage are overwritten
        // each time.
        TMEField& f = profile.field("PID.2.2.1");
        f.SetTable(QString::fromUtf8(c.table));
        SetOptionalityDirect(f, c.usage);
        int asked = 0;
        const bool local = c.localTables;
        // Counts how often the editor asks whether the tables are local. The callback returns this
        // case's answer.
        context.localTables = [&asked, local] {
            ++asked;
            return local;
        };
        EXPECT_EQ(state("PID.2.2.1").tableFlag, c.flag);
        // The flag in the editor state must equal the one checkElementTable gives for the same
        // table, usage and library.
        EXPECT_EQ(QvElementChecks::checkElementTable(f.Table(), c.usage, context.tables, context.localTables), c.flag);
        // Known tables, empty tables and not-supported elements must never call the callback. Only
        // a missing table asks whether the library is local.
        EXPECT_EQ(asked > 0, QString(c.flag).startsWith("Table")) << "asked only for a missing table";
    }
}

// An index past the data-source tree is dropped; without such a tree the links are only carried,
// and showing an element must not lose its link.
TEST_F(EditorStateTest, TheLinkIndexIsDroppedOnlyAgainstALoadedDataTree) {
    // index is the stored link, and treeNodes is the loaded tree's size, or no tree at all. after
    // and select are the expected linkIndex and dataNodeToSelect.
    struct LinkCase {
        const char* name;
        int index;
        std::optional<int> treeNodes;
        int after;
        int select;
    };
    // Index 50 against 10 nodes drops to -1. With no tree it is carried as 50. Against 100 nodes
    // it is kept and selected. Index 0 is kept but never selected.
    const LinkCase cases[] = {
        {"past a 10-node tree", 50, 10, -1, -1},
        {"no tree loaded", 50, std::nullopt, 50, -1},
        {"inside the tree", 50, 100, 50, 50},
        {"the tree's first node is no link", 0, 10, 0, -1},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        profile.field("PID.1").ValueSource().SetVSLinkIndex(c.index);
        context.dataTreeNodes = c.treeNodes;
        const QvEditorState s = state("PID.1");
        EXPECT_EQ(s.linkIndex, c.after);
        EXPECT_EQ(s.dataNodeToSelect, c.select);
        // Computing the state must leave the stored link index untouched, even when the shown
        // index is dropped.
        EXPECT_EQ(profile.field("PID.1").ValueSource().VSLinkIndex(), c.index) << "the display computes, the window applies";
    }
}

// Runs the pattern check on its own, without the fixture: whether the pattern compiles, whether
// the example matches, and the error text.
TEST(ElementChecks, PatternCompilesAndMatchesCaseAsAsked) {
    struct PatternCase {
        const char* name;
        const char* pattern;
        const char* example;
        bool caseless;
        bool compiles;
        bool matches;
    };
    // An empty example counts as matching. "\d" matches "a1b" because the check searches rather
    // than matching the whole text.
    const PatternCase cases[] = {
        {"match", "^\\d+$", "123", false, true, true},
        {"no match", "^\\d+$", "12a", false, true, false},
        {"upper case against a lower-case class, case-less", "^[a-z]+$", "ABC", true, true, true},
        {"the same with case", "^[a-z]+$", "ABC", false, true, false},
        {"an empty example has nothing to check", "^\\d+$", "", false, true, true},
        {"unbalanced", "([a-z", "abc", false, false, false},
        {"a search, not a whole match", "\\d", "a1b", false, true, true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QvPatternCheck check = QvElementChecks::checkElementPattern(c.pattern, c.example, c.caseless);
        EXPECT_EQ(check.compiles, c.compiles);
        EXPECT_EQ(check.matches, c.matches);
        // An error message is present exactly when the pattern fails to compile.
        EXPECT_EQ(check.error.isEmpty(), c.compiles);
    }
}

}  // namespace
