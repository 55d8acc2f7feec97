/*
 * These tests check QvNoteIndexes against ElementTestProfile's ADT_A01 tree. The tree's fields get
 * review notes, references, examples or a changed usage, and then the index functions run over it.
 * Every row carries display text and a node handle that still reaches its element after sorting.
 * checkAttributeIndex, which can refuse a search, reports through the installed recording
 * prompter.
 */
#include "editor/QvNoteIndexes.h"

#include "model/element/TMEField.h"
#include "platform/QvPrompter.h"
#include "tests/ElementTestProfile.h"

#include <gtest/gtest.h>

// Each row is the dotted path, the name and, for a field directly under its segment, the segment
// name. After a blank line come the note's comma items, one per line. Rows follow tree order.
TEST(QvNoteIndexes, ReviewRowsCarryPathNameAndNoteLines) {
    ElementTestProfile p;
    EXPECT_TRUE(QvNoteIndexes::reviewNoteRows(p.tree).empty());
    p.field("PID.1").SetReviewNote(QStringLiteral("first,second,third"));
    p.field("PID.2.2.1").SetReviewNote(QStringLiteral("one"));
    const auto rows = QvNoteIndexes::reviewNoteRows(p.tree);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, QStringLiteral("ADT_A01.PID.1 - Set ID - PID\n\nfirst\nsecond\nthird"));
    EXPECT_EQ(rows[0].node.get(), p.node("PID.1"));
    EXPECT_EQ(rows[1].text, QStringLiteral("ADT_A01.PID.2.2.1 - Namespace ID\n\none"));
}

// Gives the smallest of 15, 25, 35 and so on that is strictly above the row count. For example, 25
// rows give 35, because 25 is not above 25.
TEST(QvNoteIndexes, GridGrowsByTenRows) {
    struct Case {
        int rows, count;
    } cases[] = {{0, 15}, {14, 15}, {16, 25}, {24, 25}, {25, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(QvNoteIndexes::reviewGridRowCount(c.rows), c.count);
    }
}

// Reference rows are trimmed values sorted, so "beta" comes before "zeta". Example rows show the
// path and the trimmed value. Usage and DataType with an element selected list elements sharing
// its attribute. DataType with nothing selected lists none.
TEST(QvNoteIndexes, AttributeRowsPerKind) {
    ElementTestProfile p;
    // PID.5 is of usage U, a not-supported branch: it never shows, even when it shares the attribute.
    p.field("PID.5").SetReference(QStringLiteral("Alpha"));
    p.field("PID.5").SetDataType(QStringLiteral("ST"));
    p.field("PID.1").SetReference(QStringLiteral("  zeta "));
    p.field("PID.4").SetReference(QStringLiteral("beta"));
    p.field("PID.1").ValueSource().SetVSExample(QStringLiteral(" 1 "));
    const TMsgElement* pid3 = &p.field("PID.3");  // ST, usage C
    struct Case {
        int kind;
        const TMsgElement* selected;
        QStringList texts;
    } cases[] = {
        {QvNoteIndexes::Reference, nullptr, {"beta", "zeta"}},
        {QvNoteIndexes::ExValue, nullptr, {"ADT_A01.PID.1 - 1"}},
        {QvNoteIndexes::Usage, pid3, {"ADT_A01.PID.3 - Patient Name"}},
        {QvNoteIndexes::Repeatable, nullptr, {"ADT_A01.PROCEDURE - PROCEDURE", "ADT_A01.PID.2 - Patient Identifier List"}},
        {QvNoteIndexes::DataType, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QvNoteIndexes::captionWord(c.kind).toStdString());
        QStringList texts;
        for (const QvIndexRow& row : QvNoteIndexes::attributeRows(p.tree, c.kind, c.selected))
            texts << row.text;
        EXPECT_EQ(texts, c.texts);
    }
    const auto references = QvNoteIndexes::attributeRows(p.tree, QvNoteIndexes::Reference, nullptr);
    EXPECT_EQ(references[0].node.get(), p.node("PID.4"));  // sorted, and still reaching its element
    QStringList sameType;
    for (const QvIndexRow& row : QvNoteIndexes::attributeRows(p.tree, QvNoteIndexes::DataType, pid3))
        sameType << row.text;
    // PID.5 shares PID.3's ST type but is still left out, as a U branch.
    EXPECT_FALSE(sameType.contains(QStringLiteral("ADT_A01.PID.5 - Date/Time of Birth")));
    EXPECT_TRUE(sameType.contains(QStringLiteral("ADT_A01.PID.3 - Patient Name")));
}

// A usage search on an NS element is refused with one beep and one message. A Type search on the
// same element is allowed without any prompt.
TEST(QvNoteIndexes, UsageIndexOfAnNSElementIsRefused) {
    ElementTestProfile p;
    SetOptionalityDirect(p.field("PID.1"), meNotUsed);
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    EXPECT_FALSE(QvNoteIndexes::checkAttributeIndex(QvNoteIndexes::Usage, &p.field("PID.1")));
    EXPECT_TRUE(QvNoteIndexes::checkAttributeIndex(QvNoteIndexes::Type, &p.field("PID.1")));
    EXPECT_EQ(prompter.messages(), QStringList{"Cannot search for elements with NS usage"});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_EQ(QvNoteIndexes::captionWord(8), QStringLiteral("Reference"));
}
