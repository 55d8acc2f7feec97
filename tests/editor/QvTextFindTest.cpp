/*
 * Tests the editor's text search helpers and the note transfer rules. FindBackward gives the
 * 1-based start of the nearest match that ends at or before position p, and 0 when there is none.
 * QvTextFind::findForward gives a 0-based index, or -1 when there is none. Both treat an
 * underscore, but not a letter or digit, as a word boundary in whole-word mode. replaceAllFrom
 * replaces only after the caret. QvNoteTransfer combines a cell with a note or value box and asks
 * before transferring from elements whose usage is not supported.
 */
#include "editor/QvTextFind.h"

#include "editor/QvNoteTransfer.h"
#include "model/element/TMsgElement.h"
#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

// Match ends are exclusive offsets. In "ab ab ab" with p=7, the matches at 0-based 0, 3 and 6 end
// at 2, 5 and 8. The last ends past 7, so the one at 3 wins and 4 is returned. The empty search,
// the short position and the short text all give 0.
TEST(FindBackward, NearestMatchEndingAtOrBeforeThePosition) {
    struct Case {
        const char* label;
        const char* s;
        const char* t;
        bool wholeWord, matchCase;
        int p;
        int start;
    } cases[] = {
        {"empty search text", "", "abc", false, false, 3, 0},
        {"position shorter than the text", "abc", "abc abc", false, false, 2, 0},
        {"text shorter than the search", "abcd", "abc", false, false, 4, 0},
        {"match ending exactly at the position", "abc", "xabc", false, false, 4, 2},
        {"match ending one after the position is skipped", "abc", "xabc", false, false, 3, 0},
        {"nearest of two", "ab", "ab ab ab", false, false, 7, 4},
        {"position beyond the text", "ab", "ab ab", false, false, 99, 4},
        {"case ignored", "AB", "xab", false, false, 3, 2},
        {"case kept", "AB", "xab", false, true, 3, 0},
        {"case kept finds the right one", "Ab", "Ab ab", false, true, 5, 1},
        {"whole word drops a touching letter", "ab", "ab xab", true, false, 6, 1},
        {"whole word drops a touching digit", "ab", "ab ab1", true, false, 6, 1},
        {"underscore is no letter", "ab", "x_ab", true, false, 4, 3},
        {"same first and last character", "aba", "ababa", false, false, 5, 3},
        {"at the start", "ab", "ab", false, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FindBackward(QString::fromLatin1(c.s), QString::fromLatin1(c.t), c.wholeWord, c.matchCase, c.p), c.start);
    }
}

// from is where the search starts, so from=1 passes over "PID" at 0 and finds "pid" at 4. A
// missing text gives -1.
TEST(QvTextFind, ForwardSearchWithTheLetterOrDigitWordRule) {
    struct Case {
        const char* label;
        const char* s;
        const char* t;
        qsizetype from;
        bool wholeWord, matchCase;
        qsizetype at;
    } cases[] = {
        {"from the start", "pid", "PID pid", 0, false, false, 0},
        {"match case", "pid", "PID pid", 0, false, true, 4},
        {"from the selection end", "pid", "PID pid", 1, false, false, 4},
        {"whole word passes over a touching letter", "pid", "pidx pid", 0, true, false, 5},
        {"underscore ends a word", "pid", "x_pid", 0, true, false, 2},
        {"none", "obx", "PID pid", 0, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(QvTextFind::findForward(QString::fromLatin1(c.s), QString::fromLatin1(c.t), c.from, c.wholeWord,
                                          c.matchCase),
                  c.at);
    }
}

TEST(QvTextFind, ReplaceAllKeepsTheTextBeforeTheCaret) {
    const QString text = QStringLiteral("one Two one | one two ONE");
    // With the caret at 12, "one Two one " stays as it is and only the later matches change. Case
    // matching (true) leaves "ONE". A caret of 0 replaces all four.
    EXPECT_EQ(QvTextFind::replaceAllFrom(QStringLiteral("one"), QStringLiteral("1"), text, 12, false),
              QStringLiteral("one Two one | 1 two 1"));
    EXPECT_EQ(QvTextFind::replaceAllFrom(QStringLiteral("one"), QStringLiteral("1"), text, 12, true),
              QStringLiteral("one Two one | 1 two ONE"));
    EXPECT_EQ(QvTextFind::replaceAllFrom(QStringLiteral("one"), QStringLiteral("1"), text, 0, false),
              QStringLiteral("1 Two 1 | 1 two 1"));
    // caretStatus(line, column, size) fills in the three numbers in that order.
    EXPECT_EQ(QvTextFind::caretStatus(3, 7, 120), QStringLiteral("Line = 3 col = 7         (size = 120 chrs)"));
}

// A note box joins with an empty line and a value box with one blank. Add appends to a note but
// puts the cell first in a value. Insert does the reverse. An empty box gets the cell alone.
TEST(QvNoteTransfer, AddInsertReplaceForNotesAndValues) {
    using QvNoteTransfer::Action;
    using QvNoteTransfer::Target;
    struct Case {
        const char* label;
        const char* existing;
        Action action;
        Target target;
        const char* result;
    } cases[] = {
        {"note add appends an empty line and the cell", "old", Action::Add, Target::NoteBox, "old\n\ncell"},
        {"note insert puts the cell on top", "old", Action::Insert, Target::NoteBox, "cell\n\nold"},
        {"note replace", "old", Action::Replace, Target::NoteBox, "cell"},
        {"value add puts the cell first", "old", Action::Add, Target::ValueBox, "cell old"},
        {"value insert puts the cell last", "old", Action::Insert, Target::ValueBox, "old cell"},
        {"value replace", "old", Action::Replace, Target::ValueBox, "cell"},
        {"empty box takes the cell", "", Action::Insert, Target::NoteBox, "cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(QvNoteTransfer::combine(QString::fromLatin1(c.existing), QStringLiteral("cell"), c.action, c.target),
                  QString::fromLatin1(c.result));
    }
}

// The four not-supported usages each raise one question. The recording prompter answers No, so
// confirmTransfer returns false for them. The other usages return true without asking.
TEST(QvNoteTransfer, NotSupportedUsagesAskFirst) {
    struct Case {
        TMEOption usage;
        bool asks;
    } cases[] = {{meNotUsed, true},  {meBackward, true},  {meUnknown, true},     {meWithdrawn, true},
                 {meRequired, false}, {meOptional, false}, {meConditional, false}, {meReqEmpty, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.usage));
        TMsgElement e;
        SetOptionalityDirect(e, c.usage);
        QvRecordingPrompter prompter;
        prompter.setDefaultAnswer(QvPrompter::Answer::No);
        QvPrompterScope scope(&prompter);
        EXPECT_EQ(QvNoteTransfer::confirmTransfer(e), !c.asks);
        EXPECT_EQ(prompter.messages().size(), c.asks ? 1 : 0);
        if (c.asks) {
            // The question's two sentences are separated by "\r".
            EXPECT_EQ(prompter.messages().value(0),
                      QStringLiteral("Message Element usage indicates not supported\rContinue with transfer anyway?"));
        }
    }
}
