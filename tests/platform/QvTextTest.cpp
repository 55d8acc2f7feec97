/*
 * Tests for the text helpers: Windows-1252 conversion both ways, line splitting on every kind of
 * line end, trimming that also drops control characters, case-insensitive name=value lookup and
 * editing on string lists, and comma text with quoting in both directions.
 */
#include "platform/QvText.h"

#include <gtest/gtest.h>

// Every byte from 0 to 255 decodes and encodes back unchanged. 0x80 reads as the euro sign, the
// undefined 0x81 as U+0081 and 0xE9 as U+00E9.
TEST(QvText, Win1252RoundTripsEveryByte) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = QvText::fromWin1252(all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));  // euro sign
    EXPECT_EQ(text.at(0x81), QChar(0x81));    // undefined byte keeps its value
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(QvText::toWin1252(text), all);
}

// A character outside the code page encodes as '?', so "a", U+4E2D, "b" becomes "a?b";
// isWin1252Encodable reports the same in advance.
TEST(QvText, Win1252UnmappableBecomesQuestionMark) {
    EXPECT_EQ(QvText::toWin1252(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_FALSE(QvText::isWin1252Encodable(QStringLiteral("\u4E2D")));
    EXPECT_TRUE(QvText::isWin1252Encodable(QStringLiteral("\u20AC\u00E9")));
}

// A final line end adds no empty item, but an empty line between two others is kept, as the second
// case shows.
TEST(QvText, SplitLinesTakesEveryLineEnd) {
    EXPECT_EQ(QvText::splitLines(QStringLiteral("a\r\nb\rc\nd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(QvText::splitLines(QStringLiteral("a\r\n\r\nb\r\n")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(QvText::splitLines(QString()).isEmpty());
}

// \x01 is trimmed like the blanks, and text that is only blanks trims to an empty string.
TEST(QvText, TrimRemovesControlCharactersToo) {
    EXPECT_EQ(QvText::trim(QStringLiteral("\t\r x y \x01\n")), QStringLiteral("x y"));
    EXPECT_EQ(QvText::trim(QStringLiteral(" \t ")), QString());
}

// Names compare without case, and the first match wins for both lookup and editing. setValue
// writes the name as passed ("FNAME=new"), deletes the first matching line when the value is empty
// (so "FNAME=second" moves up to index 0), and appends an unknown name. The value is everything
// after the first '='.
TEST(QvText, NameValueLookupIgnoresCaseAndFirstWins) {
    QStringList lines{"fName=first", "FNAME=second", "fNameX=other", "noequals"};
    EXPECT_EQ(QvText::valueOf(lines, QStringLiteral("fname")), QStringLiteral("first"));
    EXPECT_EQ(QvText::indexOfName(lines, QStringLiteral("fNameX")), 2);
    EXPECT_EQ(QvText::indexOfName(lines, QStringLiteral("noequals")), -1);  // a line without "=" has no name
    EXPECT_EQ(QvText::valueOf(lines, QStringLiteral("missing")), QString());
    QvText::setValue(lines, QStringLiteral("FNAME"), QStringLiteral("new"));
    EXPECT_EQ(lines.at(0), QStringLiteral("FNAME=new"));
    QvText::setValue(lines, QStringLiteral("fName"), QString());  // empty value deletes the line
    EXPECT_EQ(lines.at(0), QStringLiteral("FNAME=second"));
    QvText::setValue(lines, QStringLiteral("added"), QStringLiteral("v=w"));
    EXPECT_EQ(lines.last(), QStringLiteral("added=v=w"));
    EXPECT_EQ(QvText::valueOf(lines, QStringLiteral("added")), QStringLiteral("v=w"));
}

// An item is quoted when it holds a blank, a quote or a comma, and inner quotes are doubled. A
// lone empty item writes as "" while empty items between others write as nothing between commas;
// an empty list writes an empty string.
TEST(QvText, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        QStringList items;
        QString text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(QvText::commaText(c.items), c.text);
        EXPECT_EQ(QvText::fromCommaText(c.text), c.items.isEmpty() ? QStringList() : c.items);
    }
}

// Blanks outside quotes split items just as commas do, a trailing comma yields a final empty item,
// and an unterminated quote reads to the end of the text.
TEST(QvText, CommaTextReaderSplitsOnBlanksOutsideQuotes) {
    EXPECT_EQ(QvText::fromCommaText(QStringLiteral("  a b,c ,  d")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(QvText::fromCommaText(QStringLiteral("a,")), QStringList({"a", ""}));
    EXPECT_EQ(QvText::fromCommaText(QStringLiteral("\"unterminated")), QStringList({"unterminated"}));
}
