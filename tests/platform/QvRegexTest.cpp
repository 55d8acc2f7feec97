#include "platform/QvRegex.h"

#include <gtest/gtest.h>

TEST(QvRegex, MatchesWithCapturesAndCaselessOption) {
    QvRegex re(QStringLiteral("([A-Z]{3})-(\\d+)"));
    ASSERT_TRUE(re.isValid());
    ASSERT_TRUE(re.match(QStringLiteral("id PID-42 x")));
    EXPECT_EQ(re.captured(0), QStringLiteral("PID-42"));
    EXPECT_EQ(re.captured(2), QStringLiteral("42"));
    EXPECT_EQ(re.capturedStart(1), 3);
    EXPECT_EQ(re.captureCount(), 2);
    EXPECT_FALSE(re.match(QStringLiteral("pid-42")));
    QvRegex caseless(QStringLiteral("([A-Z]{3})-(\\d+)"), true);
    EXPECT_TRUE(caseless.match(QStringLiteral("pid-42")));
}

// \d stays [0-9] and offsets count characters, also after non-ASCII text.
TEST(QvRegex, OffsetsCountCharactersInNonAsciiText) {
    QvRegex re(QStringLiteral("\\d+"));
    ASSERT_TRUE(re.match(QStringLiteral("caf\u00E9 \U0001F600 12")));
    EXPECT_EQ(re.capturedStart(), 8);  // the emoji is two UTF-16 units
    EXPECT_EQ(re.captured(), QStringLiteral("12"));
    EXPECT_FALSE(re.match(QStringLiteral("\u0663")));  // an Arabic-Indic digit is no \d
    ASSERT_TRUE(re.match(QStringLiteral("\u00E9\u00E9 7 8"), 4));
    EXPECT_EQ(re.captured(), QStringLiteral("8"));
}

// Matches on one thread share their working space: a group that took no part in a match reads as
// unset, whatever an earlier match of this or another pattern left; an ASCII subject after a
// non-ASCII one (and back) is read afresh.
TEST(QvRegex, AGroupOutsideTheMatchIsUnsetAfterEarlierMatches) {
    QvRegex first(QStringLiteral("(a)|b"));
    QvRegex other(QStringLiteral("(x)(y)(z)"));
    ASSERT_TRUE(other.match(QStringLiteral("xyz")));
    ASSERT_TRUE(first.match(QStringLiteral("a")));
    EXPECT_EQ(first.captured(1), QStringLiteral("a"));
    ASSERT_TRUE(first.match(QStringLiteral("b")));
    EXPECT_EQ(first.capturedStart(1), -1);
    EXPECT_EQ(first.captured(1), QString());
    EXPECT_EQ(other.captured(3), QStringLiteral("z"));
    QvRegex many(QStringLiteral("(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)(12)(13)(14)(15)(16)(17)(18)(19)(20)(21)(22)(23)"
                                "(24)(25)(26)(27)(28)(29)(30)(31)(32)(33)(34)|z"));
    ASSERT_TRUE(many.match(QStringLiteral("12345678910111213141516171819202122232425262728293031323334")));
    EXPECT_EQ(many.captured(34), QStringLiteral("34"));
    QvRegex word(QStringLiteral("\\w+$"));
    ASSERT_TRUE(word.match(QStringLiteral("\u00E9t\u00E9 abc")));
    EXPECT_EQ(word.captured(), QStringLiteral("abc"));
    ASSERT_TRUE(word.match(QStringLiteral("xy")));
    EXPECT_EQ(word.captured(), QStringLiteral("xy"));
    ASSERT_TRUE(word.match(QStringLiteral("\u00E9\u00E9 xy")));
    EXPECT_EQ(word.capturedStart(), 3);
}

// Asked for, Unicode classes take accented letters for word characters; the same pattern without
// them keeps its own compiled form and ASCII's classes.
TEST(QvRegex, UnicodeClassesOnlyWhenAskedFor) {
    const QString name = QStringLiteral("Jos\u00E9 M\u00FCller");
    QvRegex unicode;
    ASSERT_TRUE(unicode.compile(QStringLiteral("^\\w+( \\w+)*$"), false, true));
    EXPECT_TRUE(unicode.exactMatch(name));
    EXPECT_TRUE(unicode.matchInPlace(QStringLiteral("\u00E9")));
    QvRegex ascii(QStringLiteral("^\\w+( \\w+)*$"));
    EXPECT_FALSE(ascii.exactMatch(name));
    EXPECT_FALSE(ascii.matchInPlace(QStringLiteral("\u00E9")));
    QvRegex caseless;
    ASSERT_TRUE(caseless.compile(QStringLiteral("^[[:alpha:]]+$"), true, true));
    EXPECT_TRUE(caseless.exactMatch(QStringLiteral("M\u00DCLLER")));
}

TEST(QvRegex, ExactMatchNeedsTheWholeText) {
    QvRegex re(QStringLiteral("[0-9]{4}|[0-9]{2}"));
    EXPECT_TRUE(re.exactMatch(QStringLiteral("1234")));
    EXPECT_TRUE(re.exactMatch(QStringLiteral("12")));  // the second alternative covers it all
    EXPECT_FALSE(re.exactMatch(QStringLiteral("123")));
}

TEST(QvRegex, ReplaceAllExpandsCapturesAndHandlesEmptyMatches) {
    QvRegex re(QStringLiteral("(\\w+)@(\\w+)"));
    EXPECT_EQ(re.replaceAll(QStringLiteral("a@b, c@d"), QStringLiteral("$2 at ${1}")),
              QStringLiteral("b at a, d at c"));
    QvRegex escapes(QStringLiteral("\\\\[FSTRE]\\\\"));
    EXPECT_EQ(escapes.removeAll(QStringLiteral("a\\F\\b\\E\\")), QStringLiteral("ab"));
    QvRegex empty(QStringLiteral("x*"));
    EXPECT_EQ(empty.replaceAll(QStringLiteral("abc"), QStringLiteral("-")), QStringLiteral("-a-b-c-"));
}

TEST(QvRegex, BadPatternsAndRunawayMatchesFailCleanly) {
    QvRegex bad(QStringLiteral("(unclosed"));
    EXPECT_FALSE(bad.isValid());
    EXPECT_TRUE(bad.errorString().contains(QStringLiteral("(unclosed")));
    EXPECT_FALSE(bad.match(QStringLiteral("unclosed")));

    QvRegex runaway(QStringLiteral("(a+)+$"));
    const QString subject = QString(40, u'a') + u'b';
    EXPECT_FALSE(runaway.match(subject));
    EXPECT_TRUE(runaway.matchFailed());
}

// A subject read in place is searched as match() searches it, keeps no capture, and leaves no
// trace for the next match of a copied subject, an empty one included.
TEST(QvRegex, ASubjectReadInPlaceMatchesAsACopyDoes) {
    struct Case {
        const char* pattern;
        QString subject;
    };
    const std::vector<Case> cases = {
        {"^[A-Z]{2,3}$", QStringLiteral("PID")},
        {"^[A-Z]{2,3}$", QStringLiteral("PIDX")},
        {"^\\d+$", QString()},
        {"caf\u00E9 \\d", QStringLiteral("x caf\u00E9 7")},
        {"\\d", QStringLiteral("\u0663")},
        {"(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)(11)(12)(13)(14)(15)(16)(17)(18)(19)(20)(21)(22)(23)(24)(25)(26)(27)(28)(29)"
         "(30)(31)(32)(33)(34)|z",
         QStringLiteral("az")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" on ") + c.subject.toStdString());
        QvRegex copied(QString::fromUtf8(c.pattern));
        QvRegex inPlace(QString::fromUtf8(c.pattern));
        const QString text = QStringLiteral("<") + c.subject + QStringLiteral(">");
        EXPECT_EQ(inPlace.matchInPlace(QStringView(text).sliced(1, c.subject.size())), copied.match(c.subject));
        EXPECT_EQ(inPlace.capturedStart(), -1);
        EXPECT_EQ(inPlace.match(QString()), copied.match(QString()));
        EXPECT_EQ(inPlace.match(c.subject), copied.match(c.subject));
        EXPECT_EQ(inPlace.captured(), copied.captured());
    }
}
