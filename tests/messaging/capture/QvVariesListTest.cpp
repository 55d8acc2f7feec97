// The VARIES work list of "Derive Specification" without its window: which elements of a new
// profile vary, which of them the captured message settles, and the QPD grid's rows and lines.

#include "messaging/capture/QvVariesList.h"

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "engine/profile/StructureGrammar.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/library/LibraryRecords.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/messaging/capture/QvDataTypeRecords.h"
#include "tests/QvTestPaths.h"

#include <gtest/gtest.h>

namespace {

using QvTestPaths::kLib;
// Put before each test message; its version field, 2.5.1, matches the library that build() uses.
const QString kVariesMsh = QStringLiteral("MSH|^~\\&|A|F|R|RF|20240101||ORU^R01|C1|P|2.5.1");

// Builds a profile from the 2.5.1 library, parses a message through capture and drives list over
// both; changes records each type change the list asks for.
class QvVariesListTest : public ::testing::Test, protected QvEngineFixture {
protected:
    QvTree profile;
    QvCaptureService capture;
    QvVariesList list;
    QStringList changes;  // "path=type" per ChangeElementDataType call

    void SetUp() override {
        // The delimiters are shared state, reset to a default set before every test so that
        // parsing never depends on an earlier test.
        CurrentDelimiters() = QvDelimiterSet();
        profile.setOwnsData(true);
        // These records are the types the list can accept; an OBX-2 naming a type outside them is
        // not taken.
        list.DataTypes = testDataTypeRecords();
        // The main window's change replaces the element; here the type is set in place, which is
        // all the resolution decides.
        list.ChangeElementDataType = [this](QvTreeNode* node, const QString& type) {
            TMsgElement* e = TMsgElement::Of(node);
            changes << e->GetPathRep(QStringLiteral(".")) + u'=' + type;
            e->SetDataType(type);
            // Returns the same node because no element is replaced here.
            return node;
        };
    }
    void build(const QString& structure) {
        ASSERT_TRUE(BuildTreeFromStructure({kLib + QStringLiteral("HL7 2-5-1.mcf=")}, structure, profile));
        NormaliseProfileTree(profile, false);
    }
    void parse(QStringList lines) {
        // Every message starts with kVariesMsh, so cases list only the segments after MSH.
        lines.prepend(kVariesMsh);
        bool xml = false;
        ASSERT_TRUE(capture.parse(lines, false, xml));
    }
    QStringList entryTexts() const {
        QStringList out;
        for (const QvVariesEntry& entry : list.entries())
            out << entry.segment + u':' + TMsgElement::Of(entry.node.get())->GetPathRep(QStringLiteral("."));
        return out;
    }
};

TEST_F(QvVariesListTest, CollectsVariesElementsOutsideRdt) {
    build(QStringLiteral("MSH,MFE,OBX,RDT,QPD"));
    // "*" stands for a type left open: it becomes "Varies" and is collected with the rest.
    TMsgElement* obx3 = TMsgElement::Of(FindNodeByPath(profile, QStringLiteral("OBX.3")));
    // Checked by name first, so the test is sure OBX.3 is the element it retypes.
    ASSERT_TRUE(obx3 && obx3->Name() == "Observation Identifier");
    obx3->SetDataType(QStringLiteral("*"));
    TMsgElement* obx6 = TMsgElement::Of(FindNodeByPath(profile, QStringLiteral("OBX.6")));
    // The lower-case spelling is collected as well.
    obx6->SetDataType(QStringLiteral("varies"));
    list.CollectVariesElements(profile);
    EXPECT_EQ(obx3->DataType(), "Varies");
    // RDT-1 is VARIES too, and the QPD after the RDT is still walked.
    EXPECT_EQ(entryTexts(), (QStringList{"MFE:MFE.4", "OBX:OBX.3", "OBX:OBX.5", "OBX:OBX.6", "QPD:QPD.3"}));
}

TEST_F(QvVariesListTest, TheMessageSettlesWhatItNames) {
    struct Case {
        const char* fault;
        QString structure;
        QStringList message;   // after MSH
        QStringList changes;   // the data type changes made
        int left;              // entries left for the dialog
    };
    // OBX-5 takes the type named by the first OBX-2, and MFE-4 the one named by MFE-5, when the
    // records hold that type. A type outside them, an empty OBX-2 or an absent OBX leaves the
    // entry for the dialog. A QPD the message lacks leaves nothing, a QPD with only name and tag
    // makes QPD.3 ST, and one with user parameters keeps its entry, unchanged, for the grid.
    const Case cases[] = {
        {"OBX-2 NM not taken for OBX-5", "MSH,OBX", {"OBX|1|NM|G^Glucose||5.5"}, {"OBX.5=NM"}, 0},
        {"a later OBX-2 taken instead of the first", "MSH,{OBX}", {"OBX|1|NM|G||5", "OBX|2|CE|H||X"}, {"OBX.5=NM"}, 0},
        {"an OBX-2 outside the type list taken", "MSH,OBX", {"OBX|1|ZZ|G||5"}, {}, 1},
        {"an empty OBX-2 taken", "MSH,OBX", {"OBX|1||G||5"}, {}, 1},
        {"no OBX in the message settles OBX-5", "MSH,[OBX]", {"EVN|A01"}, {}, 1},
        {"MFE-5 not taken for MFE-4", "MSH,MFE", {"MFE|MAD|C1|20240101|K^Key|CE"}, {"MFE.4=CE"}, 0},
        {"a QPD the message lacks left to the user", "MSH,[QPD]", {"EVN|A01"}, {}, 0},
        {"a QPD without user parameters not made ST", "MSH,QPD", {"QPD|Q1^Query|T1"}, {"QPD.3=ST"}, 0},
        {"a QPD with user parameters settled silently", "MSH,QPD", {"QPD|Q1^Query|T1|A|B"}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The profile and the recorded changes are emptied so that each case builds and counts
        // afresh.
        profile.clear();
        changes.clear();
        build(c.structure);
        parse(c.message);
        list.CollectVariesElements(profile);
        list.resolveFromMessage(capture.CaptureTree());
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(list.entries().size(), c.left);
    }
}

TEST_F(QvVariesListTest, TypeNamingFieldsTakeTheTypeEveryOccurrenceNames) {
    struct Case {
        const char* fault;
        QString structure;
        QStringList message;  // after MSH
        QString path;         // the field that names a type
        QString walked;       // its example as a derive walk left it: the last occurrence's
        QString example;
    };
    // The example becomes the type that every occurrence names: two NM OBX-2 turn a walked "ST"
    // into "NM", while CE then NM, or NM then an empty one, empty it; a segment the message lacks
    // keeps the walked value.
    const Case cases[] = {
        {"the last OBX-2 kept", "MSH,{OBX}", {"OBX|1|NM|G||5", "OBX|2|NM|H||6"}, "OBX.2", "ST", "NM"},
        {"one type held against occurrences of another", "MSH,{OBX}", {"OBX|1|CE|G||X", "OBX|2|NM|H||6"}, "OBX.2",
         "NM", ""},
        {"an empty OBX-2 passed over", "MSH,{OBX}", {"OBX|1|NM|G||5", "OBX|2||H||6"}, "OBX.2", "NM", ""},
        {"the last MFE-5 kept", "MSH,{MFE}", {"MFE|MAD|C1|20240101|K^Key|CE", "MFE|MAD|C2|20240101|K^Key|CE"},
         "MFE.5", "ST", "CE"},
        {"a profile segment the message lacks changed", "MSH,[OBX]", {"EVN|A01"}, "OBX.2", "NM", "NM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        profile.clear();
        build(c.structure);
        parse(c.message);
        auto* field = dynamic_cast<TMEField*>(TMsgElement::Of(FindNodeByPath(profile, c.path)));
        ASSERT_TRUE(field);
        field->ValueSource().SetVSExample(c.walked);
        QvVaries::settleTypeExamples(profile, capture.CaptureTree());
        EXPECT_EQ(field->ValueSource().VSExample(), c.example);
    }
}

TEST_F(QvVariesListTest, OnlyObxMfeAndQpdAreSettledFromTheMessage) {
    build(QStringLiteral("MSH,OBX"));
    parse({QStringLiteral("OBX|1|NM|G||5")});
    list.CollectVariesElements(profile);
    ASSERT_EQ(list.entries().size(), 1);
    // The same element filed under another segment: only the three segments are read.
    const QvVariesEntry other{QStringLiteral("NTE"), list.entries().first().node};
    EXPECT_FALSE(list.AutoResolveVaries(other, capture.CaptureTree()));
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(QvVariesListTest, AnEntryWhoseNodeIsGoneLeavesTheList) {
    build(QStringLiteral("MSH,OBX"));
    // ZZ is not in the records, so the entry would stay; deleting its node is the only reason it
    // can leave the list.
    parse({QStringLiteral("OBX|1|ZZ|G||5")});
    list.CollectVariesElements(profile);
    ASSERT_EQ(list.entries().size(), 1);
    QvProfileTree::deleteNodeAndElements(profile, list.entries().first().node.get());
    list.resolveFromMessage(capture.CaptureTree());
    EXPECT_TRUE(list.entries().isEmpty());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(QvVariesListTest, QpdGridHasOneRowPerUserParameter) {
    struct Case {
        const char* fault;
        QStringList message;
        QStringList positions;
    };
    // QPD-1 and QPD-2, name and tag, are not parameters. Rows are numbered from the field after
    // them, and an empty field keeps its place, so "QPD|Q1|T1||B" gives rows 1 and 2; every row
    // starts with empty type, description and length.
    const Case cases[] = {
        {"no QPD gives rows", {"EVN|A01"}, {}},
        {"name and tag counted as parameters", {"QPD|Q1|T1"}, {}},
        {"parameters miscounted", {"QPD|Q1|T1|A|B|C"}, {"1", "2", "3"}},
        {"an empty parameter dropped", {"QPD|Q1|T1||B"}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        parse(c.message);
        QStringList positions;
        for (const QvQpdRow& row : QvVaries::qpdGridRows(capture.CaptureTree())) {
            positions << row.position;
            EXPECT_TRUE(row.dataType.isEmpty() && row.description.isEmpty() && row.length.isEmpty());
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST_F(QvVariesListTest, QpdLinesFillWhatTheRowsLeaveOpen) {
    struct Case {
        const char* fault;
        QList<QvQpdRow> rows;
        QvPrompter::Answer answer;  // to "All unvalued QPD data types will be set to ST. OK?"
        bool stored;
        QStringList lines;
        QStringList types;  // the rows' data types afterwards
    };
    // Rows are {position, type, description, length} and each line reads
    // "description=type=length". Given values are kept and missing ones come from the type's
    // record, so CE gives "Coded Element" and 250, while an unknown type gives "parameter" and 0.
    // An empty type becomes ST on Yes; on No the call returns false, writes no lines and leaves
    // the rows as they were.
    const Case cases[] = {
        {"typed description and length replaced", {{"1", "NM", "Age", "3"}}, QvPrompter::Answer::Yes, true,
         {"Age=NM=3"}, {"NM"}},
        {"description and length not taken from the type", {{"1", "CE", "", ""}}, QvPrompter::Answer::Yes, true,
         {"Coded Element=CE=250"}, {"CE"}},
        {"an unknown type not described as a parameter", {{"1", "XYZ", "", ""}}, QvPrompter::Answer::Yes, true,
         {"parameter=XYZ=0"}, {"XYZ"}},
        {"empty types not made ST on Yes", {{"1", "", "", ""}, {"2", "NM", "", "5"}}, QvPrompter::Answer::Yes, true,
         {"String Data=ST=199", "Numeric=NM=5"}, {"ST", "NM"}},
        {"No does not keep the rows as they were", {{"1", "", "", ""}}, QvPrompter::Answer::No, false, {}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        prompter.clear();
        prompter.queueAnswer(c.answer);
        QList<QvQpdRow> rows = c.rows;
        QStringList lines;
        EXPECT_EQ(QvVaries::qpdParameterLines(rows, list, lines), c.stored);
        EXPECT_EQ(lines, c.lines);
        QStringList types;
        for (const QvQpdRow& row : rows)
            types << row.dataType;
        EXPECT_EQ(types, c.types);
        // The ST question is asked exactly when some row has no type; a grid typed in full is
        // stored without asking.
        const bool asked = prompter.messages().contains("All unvalued QPD data types will be set to ST. OK?");
        EXPECT_EQ(asked, std::any_of(c.rows.cbegin(), c.rows.cend(), [](const QvQpdRow& r) { return r.dataType.isEmpty(); }));
    }
}

}  // namespace
