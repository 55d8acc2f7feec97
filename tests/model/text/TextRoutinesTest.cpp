/*
 * Table-driven tests of the text helpers: delimited pieces, name=value lines, XML escaping and
 * names, blank runs, escape letters for the current delimiter set, float text that ignores the
 * locale, day numbers and HL7 timestamps. Most tests walk an array of rows, each labelled by a
 * string. SCOPED_TRACE attaches that label to any failure, so the failing row is named. Tests that
 * parse or print numbers run under fixtures that set the default QLocale first and restore the C
 * locale afterwards. Running them under a German locale, with its decimal comma, shows that the
 * float routines do not follow the locale.
 */
#include "model/text/TextRoutines.h"

#include "model/text/QvDelimiterSet.h"
#include "platform/QvError.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Shared one-character delimiter for the piece tables; other rows use different delimiters, so a
// routine that hard-coded "|" would fail them.
const QString kBar = QStringLiteral("|");

// One row of the GetPiece table. n counts pieces from 1, and the rows treat 0 and negative numbers
// as the first piece.
struct PieceCase {
    const char* fault;
    QString text;
    QString delimiter;
    int n;
    QString expected;
};

// The default locale would otherwise come from the machine's LANG. Every test gets the C locale
// back afterwards, whatever it asserted.
class DotLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    // TearDown restores C even when a subclass's SetUp installed another locale, so GermanLocale
    // needs no TearDown of its own.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

class GermanLocale : public DotLocale {
protected:
    // Overrides only SetUp and keeps the inherited TearDown. The test asserts that Germany's
    // decimal point is a comma before relying on it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
};

}  // namespace

TEST(Pieces, GetPiece) {
    // Numbers past the end give empty text: n=4 on "a|b|c", which has three pieces, returns "".
    // With an empty delimiter the whole text is the only piece, so piece 2 is empty.
    const std::vector<PieceCase> cases = {
        {"second piece", "a|b|c", kBar, 2, "b"},
        {"last piece", "a|b|c", kBar, 3, "c"},
        {"beyond the last piece", "a|b|c", kBar, 4, ""},
        {"far beyond the last piece", "a|b|c", kBar, 40, ""},
        {"piece 0 is the first", "a|b|c", kBar, 0, "a"},
        {"negative piece is the first", "a|b|c", kBar, -3, "a"},
        {"three-character delimiter", "x - y - z", " - ", 2, "y"},
        {"a single hyphen is no three-character delimiter", "x-y - z", " - ", 1, "x-y"},
        {"empty piece between delimiters", "a||c", kBar, 2, ""},
        {"empty text", "", kBar, 1, ""},
        {"no delimiter in the text", "abc", kBar, 1, "abc"},
        {"empty delimiter keeps one piece", "abc", "", 1, "abc"},
        {"empty delimiter has no second piece", "abc", "", 2, ""},
    };
    for (const PieceCase& c : cases) {
        // Labels every assertion in this iteration with the row's text, since all rows share one
        // EXPECT.
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(GetPiece(c.text, c.delimiter, c.n), c.expected);
    }
}

TEST(Pieces, CountPieces) {
    // The count is the number of delimiter matches plus one, searched left to right without
    // overlap. "aaaa" with "aa" matches at 0 and 2, giving 3. "aaa" matches only at 0, giving 2.
    // Empty text still counts as one piece.
    const struct {
        const char* fault;
        QString text;
        QString delimiter;
        int expected;
    } cases[] = {
        {"empty text", "", kBar, 1},
        {"adjacent delimiters", "a==b", "=", 3},
        {"plain list", "a|b|c", kBar, 3},
        {"trailing delimiter", "a|b|", kBar, 3},
        {"occurrences do not overlap", "aaaa", "aa", 3},
        {"overlap searched from the left", "aaa", "aa", 2},
        {"three-character delimiter", "x - y - z", " - ", 3},
        {"empty delimiter", "abc", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(CountPieces(c.text, c.delimiter), c.expected);
    }
}

TEST(Pieces, GetPieces) {
    // Pieces n through m are returned with their original delimiters: n=2, m=3 on "a|b|c|d" yields
    // "b|c". An m below n is raised to n, and an m past the end stops at the last piece. An n of 0
    // yields empty text, unlike GetPiece, where 0 means the first piece.
    const struct {
        const char* fault;
        QString text;
        int n, m;
        QString expected;
    } cases[] = {
        {"middle range", "a|b|c|d", 2, 3, "b|c"},
        {"range past the end", "a|b|c|d", 3, 9, "c|d"},
        {"m below n gives piece n", "a|b|c|d", 3, 2, "c"},
        {"m equal to n gives piece n", "a|b|c|d", 2, 2, "b"},
        {"whole text", "a|b|c|d", 1, 4, "a|b|c|d"},
        {"trailing empty piece kept", "a|b|", 1, 3, "a|b|"},
        {"empty piece right after the first", "a|", 1, 2, "a|"},
        {"start beyond the last piece", "a|b", 5, 6, ""},
        {"n of 0", "a|b|c", 0, 2, ""},
        {"empty text", "", 1, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(GetPieces(c.text, kBar, c.n, c.m), c.expected);
    }
}

TEST(Pieces, SetPiece) {
    // Missing pieces are padded empty: "a|b" with n=4 gains two delimiters to give "a|b||x". The
    // value goes in verbatim, so a delimiter inside it creates extra pieces.
    const struct {
        const char* fault;
        QString text;
        int n;
        QString value;
        QString expected;
    } cases[] = {
        {"middle piece", "a|b|c", 2, "x", "a|x|c"},
        {"missing pieces added empty", "a|b", 4, "x", "a|b||x"},
        {"first piece", "a|b|c", 1, "x", "x|b|c"},
        {"last piece emptied", "a|b|c", 3, "", "a|b|"},
        {"n of 0 leaves the text", "a|b|c", 0, "x", "a|b|c"},
        {"empty text", "", 1, "x", "x"},
        {"empty text, third piece", "", 3, "x", "||x"},
        {"value holding the delimiter", "a|b", 1, "p|q", "p|q|b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(SetPiece(c.text, kBar, c.n, c.value), c.expected);
    }
}

TEST(Pieces, NameAndValueParts) {
    // The line splits at the first "=" only, so "a=b=c" gives value "b=c". Without any "=", the
    // whole line is the value and the name is empty.
    const struct {
        const char* fault;
        QString line;
        QString name;
        QString value;
    } cases[] = {
        {"no equals sign", "abc", "", "abc"},
        {"plain line", "Key=Value", "Key", "Value"},
        {"value holding an equals sign", "a=b=c", "a", "b=c"},
        {"empty name", "=v", "", "v"},
        {"empty value", "k=", "k", ""},
        {"empty line", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(GetNamePart(c.line), c.name);
        EXPECT_EQ(GetValuePart(c.line), c.value);
    }
    // No length cap on values.
    const QString longValue(150000, u'v');
    EXPECT_EQ(GetValuePart(QStringLiteral("Key=") + longValue), longValue);
}

TEST(Xml, EscapeXmlText) {
    // Trimming comes first, then the five XML specials are replaced. An existing entity is escaped
    // again, so callers must pass raw text. U+2019, U+00B4 and Latin-1 0x92 all become &apos;.
    const struct {
        const char* fault;
        QString text;
        QString expected;
    } cases[] = {
        {"five special characters, trimmed", "  a&b<c>d\"e'f  ", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"entity escaped again", "&amp;", "&amp;amp;"},
        {"typographic apostrophe U+2019", QStringLiteral("it\u2019s"), "it&apos;s"},
        {"acute accent U+00B4", QStringLiteral("it\u00B4s"), "it&apos;s"},
        {"byte 0x92 read as Latin-1", QString(QChar(0x92)), "&apos;"},
        {"trim removes every control character", "\t\r\n x \x01", "x"},
        {"inner blanks stay", "a  b", "a  b"},
        {"other characters stay", QStringLiteral("\u00E9%;"), QStringLiteral("\u00E9%;")},
        {"empty text", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(EscapeXmlText(c.text), c.expected);
    }
}

TEST(Xml, EscapeSchemaText) {
    // The same escaping as EscapeXmlText, with "%" also turned into &#37; after trimming.
    const struct {
        const char* fault;
        QString text;
        QString expected;
    } cases[] = {
        {"percent sign", "50% <x>", "50&#37; &lt;x&gt;"},
        {"percent sign after trimming", " %% ", "&#37;&#37;"},
        {"no percent sign", "a&b", "a&amp;b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(EscapeSchemaText(c.text), c.expected);
    }
}

TEST(Xml, MakeXmlName) {
    // Characters outside a-z, A-Z, digits, ".", ":", "-" and "_" become "-", and a space becomes
    // "_". A leading digit gets "_" prefixed. " 1" becomes "_1" through the space, not through the
    // prefix.
    const struct {
        const char* fault;
        QString name;
        QString expected;
    } cases[] = {
        {"leading digit, blank and slash", "1st name/x", "_1st_name-x"},
        {"allowed characters stay", "a.b:c-d_E9", "a.b:c-d_E9"},
        {"leading blank is no digit", " 1", "_1"},
        {"letter outside a-z", QStringLiteral("\u00E9t\u00E9"), "-t-"},
        {"tab is no blank", "a\tb", "a-b"},
        {"single digit", "9", "_9"},
        {"empty name", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(MakeXmlName(c.name), c.expected);
    }
}

TEST(Text, KeepBlankRuns) {
    const QString nbsp = QStringLiteral("&nbsp;");
    // Only runs of two or more spaces are replaced, with every space in the run becoming the given
    // entity. A lone space stays, and a tab ends a run.
    const struct {
        const char* fault;
        QString text;
        QString expected;
    } cases[] = {
        {"single blanks stay", " a b ", " a b "},
        {"run of two", "a  b", "a&nbsp;&nbsp;b"},
        {"run of three at the end", "a   ", "a&nbsp;&nbsp;&nbsp;"},
        {"two runs", "  a  ", "&nbsp;&nbsp;a&nbsp;&nbsp;"},
        {"tab breaks a run", " \t ", " \t "},
        {"empty text", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(KeepBlankRuns(c.text, nbsp), c.expected);
    }
}

TEST(Text, EscapeCodeChar) {
    // Delimiters other than the defaults, so that a hard-coded "|" or "^" cannot pass.
    QvDelimiterSet set{QStringLiteral("\r"), QStringLiteral("!"), QStringLiteral("@"),
                       QStringLiteral("#"),  QStringLiteral("$"), QStringLiteral("%")};
    // The expected strings come only from this set: E gives "%", F "!", R "$", S "@" and T "#", in
    // either case where listed. Every other letter gives empty text.
    QvDelimiterScope scope(&set);
    const struct {
        char letter;
        QString expected;
    } cases[] = {
        {'E', "%"}, {'e', "%"}, {'F', "!"}, {'f', "!"}, {'R', "$"}, {'S', "@"}, {'T', "#"}, {'t', "#"},
        {'.', ""},  {'C', ""},  {'H', ""},  {'M', ""},  {'N', ""},  {'X', ""},  {'Z', ""},  {'A', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(EscapeCodeChar(QChar::fromLatin1(c.letter)), c.expected);
    }
}

TEST(Float, FloatToDotStr) {
    // At most 15 significant digits are kept, with "." as the point: 2/3 prints as
    // 0.666666666666667. Exponents from -4 to 14 stay in fixed notation. At 15 and above, or at -5
    // and below, the output is mantissa "E" exponent with no plus sign or leading zeros. Negative
    // zero prints as "0".
    const struct {
        const char* fault;
        double value;
        QString expected;
    } cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"two and a half", 2.5, "2.5"},
        {"binary fraction rounded to 15 digits", 0.1, "0.1"},
        {"day number with time", 45123.75, "45123.75"},
        {"whole negative", -3.0, "-3"},
        {"fifteen digits stay fixed", 123456789012345.0, "123456789012345"},
        {"exponent 15", 1e15, "1E15"},
        {"large exponent", 1e20, "1E20"},
        {"negative mantissa", -1.25e100, "-1.25E100"},
        {"exponent -4 stays fixed", 0.0001, "0.0001"},
        {"exponent -5", 0.00001, "1E-5"},
        {"small fraction", 1.5e-7, "1.5E-7"},
        {"one third", 1.0 / 3, "0.333333333333333"},
        {"two thirds rounded", 2.0 / 3, "0.666666666666667"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(FloatToDotStr(c.value), c.expected);
    }
}

TEST_F(DotLocale, DotStrToFloatReadsBothSeparators) {
    // Checks that the fixture took effect before the comma rows rely on "." being the locale's
    // point.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    // Under the C locale, "." and "," are both read as the point. A second comma ends the number,
    // so "1,5,7" reads as 1.5, while "1.2.3" is rejected in the next test.
    const struct {
        const char* fault;
        QString text;
        double expected;
    } cases[] = {
        {"dot", "2.5", 2.5},
        {"comma", "2,5", 2.5},
        {"whole number", "12", 12.0},
        {"negative whole number", "-7", -7.0},
        {"text after a second comma dropped", "1,5,7", 1.5},
        {"exponent", "1E20", 1e20},
        {"negative exponent with comma", "1,5E-7", 1.5e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_DOUBLE_EQ(DotStrToFloat(c.text), c.expected);
    }
}

TEST_F(DotLocale, DotStrToFloatRejectsNoNumber) {
    // Letters, empty text, two dots and a grouping comma each throw QvFormatError, with a message
    // that quotes the input.
    for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("1.2.3"), QStringLiteral("1,234.5")}) {
        SCOPED_TRACE(text.toStdString());
        try {
            DotStrToFloat(text);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "no error";
        } catch (const QvFormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
    }
}

TEST(Float, NextMultipleAbove) {
    // Returns the smallest multiple of |m| strictly above value. 10 and 4 give 12, and 12 and 4
    // give 16, because an exact multiple moves on. An m of 0 returns value itself. Negative values
    // step toward zero: -5 and 4 give 0.
    const struct {
        int value, m, expected;
    } cases[] = {
        {10, 4, 12}, {12, 4, 16}, {10, 0, 10}, {10, -4, 12}, {0, 3, 3}, {-5, 4, 0}, {-8, 4, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " and " << c.m);
        EXPECT_EQ(NextMultipleAbove(c.value, c.m), c.expected);
    }
}

TEST_F(GermanLocale, FloatTextsIgnoreTheLocale) {
    // Output still uses "." under a comma locale. Input follows the same rules, but "1.2.3" is now
    // cut after the second dot instead of rejected.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(FloatToDotStr(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(FloatToDotStr(-1.5e20), QStringLiteral("-1.5E20"));
    const struct {
        const char* fault;
        QString text;
        double expected;
    } cases[] = {
        {"dot", "2.5", 2.5},
        {"comma", "2,5", 2.5},
        {"whole number", "12", 12.0},
        {"text after a second dot dropped", "1.2.3", 1.2},
        {"exponent with dot", "-1.5E20", -1.5e20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_DOUBLE_EQ(DotStrToFloat(c.text), c.expected);
    }
    EXPECT_THROW(DotStrToFloat(QStringLiteral("1.234,5")), QvFormatError);  // no group separators
}

TEST_F(GermanLocale, FloatDayNumbersRoundTrip) {
    // Stored dates are days since 30 Dec 1899 with the time as fraction of a day.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    const QDateTime moments[] = {
        QDateTime(QDate(2006, 3, 2), QTime(15, 4, 5, 6), QTimeZone::utc()),
        QDateTime(QDate(2023, 7, 15), QTime(18, 0), QTimeZone::utc()),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
        QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1), QTimeZone::utc()),
    };
    for (const QDateTime& moment : moments) {
        SCOPED_TRACE(moment.toString(Qt::ISODateWithMs).toStdString());
        // Milliseconds since the epoch divided by 86400000 ms per day gives days, with the time of
        // day as the fraction.
        const double days = epoch.msecsTo(moment) / 86400000.0;
        const QString text = FloatToDotStr(days);
        // A formatter that followed the German locale would put "," here.
        EXPECT_FALSE(text.contains(u','));
        const double back = DotStrToFloat(text);
        // Rounding back to whole milliseconds must recover the exact moment, so 15 digits keep
        // millisecond precision for these dates.
        EXPECT_EQ(epoch.addMSecs(std::llround(back * 86400000.0)), moment);
    }
    EXPECT_EQ(FloatToDotStr(45123.75), QStringLiteral("45123.75"));
    EXPECT_EQ(DotStrToFloat(QStringLiteral("45123.75")), 45123.75);
}

TEST(DayNumbers, DayNumbersAndLocalDateTimes) {
    // Day 0 and a null QDateTime map to each other in both directions. The fraction is the time:
    // 0.4375 of 24 hours is 10:30. For -1.25 the whole part picks 29 Dec 1899 and the fraction's
    // magnitude gives 06:00, not 18:00.
    const struct {
        const char* fault;
        double day;
        QDateTime local;
    } cases[] = {
        {"day zero not none", 0, QDateTime()},
        {"fraction not the time of day", 45356.4375, QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
        {"day before day zero counts its time backwards", -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvDayNumbers::toDateTime(c.day), c.local);
        EXPECT_EQ(QvDayNumbers::fromDateTime(c.local), c.day);
    }
}

TEST(HL7, DateTimeToHL7TS) {
    // The output is yyyyMMddhhmmss.zzz followed by the offset as sign, hours and minutes. A zero
    // offset takes "+", and a null QDateTime gives empty text.
    const QDate date(2006, 3, 2);
    const QTime time(15, 4, 5, 6);
    const struct {
        const char* fault;
        int offsetSeconds;
        QString expected;
    } cases[] = {
        {"five hours west of UTC", -5 * 3600, "20060302150405.006-0500"},
        {"UTC takes a plus sign", 0, "20060302150405.006+0000"},
        {"half hour east of UTC", 5 * 3600 + 1800, "20060302150405.006+0530"},
        {"half hour west of UTC", -(3 * 3600 + 1800), "20060302150405.006-0330"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // QTimeZone(seconds) is a fixed-offset zone, so the expected offsets do not depend on the
        // machine's zone.
        EXPECT_EQ(DateTimeToHL7TS(QDateTime(date, time, QTimeZone(c.offsetSeconds))), c.expected);
    }
    EXPECT_EQ(DateTimeToHL7TS(QDateTime()), QString());
}

TEST(Text, GetEnumText) {
    // Indexes outside the list, whether negative or past the end, give empty text.
    const QStringList names = {QStringLiteral("meRequired"), QStringLiteral("meOptional")};
    EXPECT_EQ(GetEnumText(names, 0), QStringLiteral("meRequired"));
    EXPECT_EQ(GetEnumText(names, 1), QStringLiteral("meOptional"));
    EXPECT_EQ(GetEnumText(names, 2), QString());
    EXPECT_EQ(GetEnumText(names, -1), QString());
}
