// The remediation list's rules over a findings list in walk order: what the filter shows, the
// categories offered, what "Items to Add" chooses and how an item joins a note.
#include "messaging/capture/QvRemediationList.h"

#include "../../TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Lines read "category=text", while an empty line or one without '=' is a heading; this list mixes
// an error and a warning under Usage, a category written "Length " with a trailing space, an empty
// category, an empty line and an uppercase ERROR under Card.
QvFindingList walkOrder() {
    QvFindingList list;
    list.add(QStringLiteral("Usage=Error: MSH.9 [MSH.9] - required"));
    list.add(QStringLiteral("Usage=Warning: PID.3 [PID.3] - not supported"));
    list.add(QStringLiteral("Length =Warning: PID.5 [PID.5] - too long"));  // a category only warnings have
    list.add(QStringLiteral("=Error: without a category"));
    list.add(QString());
    list.add(QStringLiteral("Card=ERROR: PID [PID] - missing"));
    return list;
}

// Shows each item's text with "H:" before a heading's, so a heading with empty text shows as "H:".
QStringList texts(const std::vector<QvRemedItem>& items) {
    QStringList out;
    for (const auto& i : items)
        out << (i.header ? QStringLiteral("H:") : QString()) + i.text;
    return out;
}

TEST(QvRemediationList, FillFollowsTheFilter) {
    struct Row {
        const char* fault;
        bool warnings;
        QStringList excluded;
        QStringList expected;
    };
    // With ShowWarnings off only the error lines show; with it on, the warnings show too. Every
    // row drops "=Error: without a category" and keeps the empty line as a heading. Excluding
    // "Usage" drops both of its lines, and excluding "Length" drops the "Length " line, so
    // categories are trimmed before they are compared.
    const Row rows[] = {
        {"warnings shown while the box is clear", false, {},
         {"Error: MSH.9 [MSH.9] - required", "H:", "ERROR: PID [PID] - missing"}},
        {"warnings lost while the box is checked", true, {},
         {"Error: MSH.9 [MSH.9] - required", "Warning: PID.3 [PID.3] - not supported",
          "Warning: PID.5 [PID.5] - too long", "H:", "ERROR: PID [PID] - missing"}},
        {"an excluded category still shown", true, {"Usage"},
         {"Warning: PID.5 [PID.5] - too long", "H:", "ERROR: PID [PID] - missing"}},
        {"a category compared untrimmed", true, {"Length"},
         {"Error: MSH.9 [MSH.9] - required", "Warning: PID.3 [PID.3] - not supported", "H:",
          "ERROR: PID [PID] - missing"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fault);
        QvRemediationList rules;
        rules.ShowWarnings = r.warnings;
        rules.Excluded = r.excluded;
        EXPECT_EQ(texts(rules.fill(walkOrder())), r.expected);
    }
}

TEST(QvRemediationList, HeadingsStayWhateverTheFilter) {
    QvFindingList list;
    list.add(QString());
    // A line without '=' is a heading named by the whole line; it stays although its category is
    // excluded, and only the warning below it goes.
    list.add(QStringLiteral("Length"));
    list.add(QStringLiteral("Length=Warning: PID.5 - too long"));
    QvRemediationList rules;
    rules.Excluded = {QStringLiteral("Length")};
    EXPECT_EQ(texts(rules.fill(list)), (QStringList{"H:", "H:Length"}));
}

TEST(QvRemediationList, CategoriesAreTrimmedAndKeptOnce) {
    // In first-seen order: "Length " comes back trimmed, Usage appears once, and the empty
    // category of "=Error: ..." is left out.
    EXPECT_EQ(QvRemediationList::categories(walkOrder()), (QStringList{"Usage", "Length", "Card"}));
}

TEST(QvRemediationList, OutOfStepWhenAnItemDiffersFromItsLine) {
    QvRemediationList rules;
    rules.ShowWarnings = true;
    QvFindingList inStep;
    inStep.add(QStringLiteral("Usage=Error: a - b"));
    inStep.add(QString());
    // Each of inStep's two lines gives one item, so items and lines match; walkOrder's fill leaves
    // a line out, so its items no longer line up with its lines.
    EXPECT_FALSE(QvRemediationList::outOfStep(rules.fill(inStep), inStep));
    EXPECT_TRUE(QvRemediationList::outOfStep(rules.fill(walkOrder()), walkOrder()));  // the empty category is left out
}

TEST(QvRemediationList, CopyLinesFollowTheChoice) {
    // Two headings followed by two findings; each row's checked vector holds one flag per item, in
    // the same order.
    const std::vector<QvRemedItem> items{{QString(), {}, true},
                                         {QStringLiteral("Usage"), {}, true},
                                         {QStringLiteral("Error: a - 1"), {}, false},
                                         {QStringLiteral("Error: b - 2"), {}, false}};
    struct Row {
        const char* fault;
        QvRemedChoice choice;
        std::vector<bool> checked;
        QStringList expected;
    };
    // Headings are copied under each choice. Displayed copies every item whatever is checked,
    // Checked only the checked findings, and Unchecked only the others: with just "Error: b - 2"
    // checked, Checked gives b and Unchecked gives a.
    const Row rows[] = {
        {"displayed items filtered", QvRemedChoice::Displayed, {false, false, false, true},
         {"", "Usage", "Error: a - 1", "Error: b - 2"}},
        {"headings lost with nothing checked", QvRemedChoice::Checked, {false, false, false, false}, {"", "Usage"}},
        {"checked item lost", QvRemedChoice::Checked, {false, false, false, true}, {"", "Usage", "Error: b - 2"}},
        {"unchecked taken as checked", QvRemedChoice::Unchecked, {false, false, false, true},
         {"", "Usage", "Error: a - 1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fault);
        EXPECT_EQ(QvRemediationList::copyLines(items, r.checked, r.choice), r.expected);
    }
}

TEST(QvRemediationList, AnItemJoinsTheNoteAfterAnEmptyLine) {
    const struct {
        const char* note;
        const char* expected;
    } rows[] = {{"", ",\"Error: a - b\""}, {"first", "first,,\"Error: a - b\""},
                {"\"one line\",two", "\"one line\",two,,\"Error: a - b\""}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.note);
        EXPECT_EQ(QvRemediationList::noteWithItem(QString::fromUtf8(r.note), QStringLiteral("Error: a - b")),
                  QString::fromUtf8(r.expected));
    }
}

TEST(QvRemediationList, HintIsTheMessagePart) {
    // The hint is everything after the first " - ", so a later " - " stays inside it; text without
    // " - " gives an empty hint.
    EXPECT_EQ(QvRemediationList::hintOf(QStringLiteral("Error: PID.3 [x] - not - here")), QStringLiteral("not - here"));
    EXPECT_EQ(QvRemediationList::hintOf(QStringLiteral("Usage")), QString());
}

}  // namespace
