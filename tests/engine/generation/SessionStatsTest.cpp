// The statistics lines of a generation session.

#include "engine/generation/SessionStats.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// ---- session statistics ------------------------------------------------------------------------

TEST(SessionStats, ResetGivesTheNineLinesInOrder) {
    // The start carries 45 minutes and 7 seconds so that the checks below can find both in the
    // text, the seconds with a leading zero.
    const QDateTime start(QDate(2024, 3, 5), QTime(13, 45, 7));
    // A leftover line in the list shows that a reset replaces the list's content instead of
    // appending to it.
    QStringList stats{QStringLiteral("left over=1")};
    ResetSessionStats(stats, start);
    // A reset gives exactly nine lines: the start text from dateTimeText, zero counters, empty
    // server fields and -1 as the smallest size, which the first message's size replaces.
    EXPECT_EQ(stats, (QStringList{QStringLiteral("Session Start=") + QvSessionStats::dateTimeText(start),
                                  "Session End=0", "Server IP=", "Server Port=", "Cummulative Message Size=0",
                                  "Largest Message Size=0", "Smallest Message Size=-1", "Number of Messages sent=0",
                                  "Number of ACKs received=0"}));
    // Short date, then the time with its seconds and without a time zone.
    const QString text = QvSessionStats::dateTimeText(start);
    // The expected prefix comes from the default locale's short date, so this check holds under
    // whatever locale the test runs in.
    EXPECT_TRUE(text.startsWith(QLocale().toString(start.date(), QLocale::ShortFormat) + u' ')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("45")) && text.contains(QStringLiteral("07"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UTC")) || text.contains(u'+')) << text.toStdString();
}

// Calling ResetSessionStats without a start time still lays out the nine lines.
TEST(SessionStats, SentMessagesAddUpAndBoundTheSizes) {
    QStringList stats;
    ResetSessionStats(stats);
    AddSentMessageStats(stats, 100);
    AddSentMessageStats(stats, 40);
    // Sizes 100 and then 40 give a cumulative size of 140, a largest of 100 (40 does not exceed
    // it), a smallest of 40 and a count of 2; mid(4) skips the start, end, IP and port lines.
    EXPECT_EQ(stats.mid(4), (QStringList{"Cummulative Message Size=140", "Largest Message Size=100",
                                         "Smallest Message Size=40", "Number of Messages sent=2",
                                         "Number of ACKs received=0"}));
    // The counter is named by its line key, and each call adds one to that line's value.
    IncrementSessionCounter(stats, kStatAcksReceived);
    IncrementSessionCounter(stats, kStatAcksReceived);
    EXPECT_EQ(stats.last(), QStringLiteral("Number of ACKs received=2"));
}

TEST(SessionStats, ValuesThatAreNotNumbersCountAsZeroAndMissingLinesAreAdded) {
    struct Case {
        const char* fault;
        QStringList before;
        QStringList after;
    };
    const Case cases[] = {
        {"a value that is not a number counts as 0",
         {"Cummulative Message Size=abc", "Largest Message Size=", "Smallest Message Size=-1", "Number of Messages sent=x"},
         {"Cummulative Message Size=25", "Largest Message Size=25", "Smallest Message Size=25", "Number of Messages sent=1"}},
        {"a smallest size that is not a number is 0, which 25 does not undercut",
         {"Smallest Message Size=none"},
         {"Smallest Message Size=none", "Cummulative Message Size=25", "Largest Message Size=25",
          "Number of Messages sent=1"}},
        {"an empty list gets every line it updates",
         {},
         {"Cummulative Message Size=25", "Largest Message Size=25", "Smallest Message Size=25", "Number of Messages sent=1"}},
    };
    // Each case sends a message of size 25 into its own copy of the lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QStringList stats = c.before;
        AddSentMessageStats(stats, 25);
        EXPECT_EQ(stats, c.after);
    }
    // "many" reads as 0, so one increment gives 1, and a key with no line yet, such as "Other", is
    // appended as a new line with the value 1.
    QStringList counters{"Number of ACKs received=many"};
    IncrementSessionCounter(counters, kStatAcksReceived);
    IncrementSessionCounter(counters, QStringLiteral("Other"));
    EXPECT_EQ(counters, (QStringList{"Number of ACKs received=1", "Other=1"}));
}

}  // namespace
