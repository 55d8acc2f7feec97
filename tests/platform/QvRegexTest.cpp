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
