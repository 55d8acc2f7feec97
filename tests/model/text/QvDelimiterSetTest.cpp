/*
 * Tests HL7 escaping and escape-sequence recognition against a delimiter set installed per test
 * with QvDelimiterScope, plus helpers for table ids and GUID text. Each test assigns to the
 * fixture's set, and the escaping and regex functions read it at call time, so a field changed
 * between calls changes the next result. Case tables run under SCOPED_TRACE so that a failure
 * names its input.
 */
#include "model/text/QvDelimiterSet.h"
#include "model/text/ModelHelpers.h"

#include "platform/QvRegex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Installs a delimiter set for the test's thread, so tests never touch the program-wide one.
class Hl7DelimitersTest : public ::testing::Test {
protected:
    QvDelimiterSet set;
    // Members initialise in declaration order, so set exists before scope takes its address.
    QvDelimiterScope scope{&set};
};

}  // namespace

TEST_F(Hl7DelimitersTest, EscapingWaitsForTheFirstLoad) {
    // A default-constructed set escapes nothing, so text passes through unchanged until defaults
    // are assigned.
    EXPECT_EQ(EscapeHl7Text(QStringLiteral("a|b\\c")), QStringLiteral("a|b\\c"));
    set = QvDelimiterSet::defaults();
    EXPECT_EQ(EscapeHl7Text(QStringLiteral("a|b\\c")), QStringLiteral("a\\F\\b\\E\\c"));
    // Component, subcomponent and repetition separators map to S, T and R.
    EXPECT_EQ(EscapeHl7Text(QStringLiteral("^&~")), QStringLiteral("\\S\\\\T\\\\R\\"));
    EXPECT_EQ(EscapeHl7Text(QString()), QString());
}

TEST_F(Hl7DelimitersTest, EscapingUsesTheLoadedSet) {
    set = QvDelimiterSet::defaults();
    set.escapeChar = QStringLiteral("#");
    set.fieldSep = QStringLiteral("!");
    // Only the set's own characters are escaped: '!' and '#' become #F# and #E#, while the
    // now-plain '|' stays.
    EXPECT_EQ(EscapeHl7Text(QStringLiteral("a!b#c|d")), QStringLiteral("a#F#b#E#c|d"));
}

// Each delimiter alone in a value is escaped, also where the set lacks one or has one of two
// characters; a value without any is returned as it stands.
TEST_F(Hl7DelimitersTest, EscapingFindsEachDelimiterAlone) {
    set = QvDelimiterSet::defaults();
    // With the subcomponent separator cleared, '&' is ordinary text, as the a&b case shows.
    set.subcomponentSep.clear();
    struct Case {
        const char16_t* text;
        const char16_t* escaped;
    };
    for (const Case& c : std::vector<Case>{{u"plain text 1.5", u"plain text 1.5"},
                                           {u"a~b", u"a\\R\\b"},
                                           {u"a&b", u"a&b"},
                                           {u"^", u"\\S\\"},
                                           {u"x\\", u"x\\E\\"}}) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(EscapeHl7Text(QString::fromUtf16(c.text)), QString::fromUtf16(c.escaped));
    }
    set.componentSep = QStringLiteral("^^");
    // A two-character separator is escaped only as a whole: "^^" becomes \S\, while the lone '^'
    // stays.
    EXPECT_EQ(EscapeHl7Text(QStringLiteral("a^^b^c")), QStringLiteral("a\\S\\b^c"));
}

TEST_F(Hl7DelimitersTest, EscapeSequencePatternAndDelimiterClass) {
    set = QvDelimiterSet::defaults();
    // The class lists the defaults as field, component, subcomponent, repetition and escape, with
    // the backslash escaped for the regex.
    EXPECT_EQ(BuildDelimiterClass(set), QStringLiteral("[|^&~\\\\]"));
    QvRegex re(EscapeSequenceRegex(), true);
    ASSERT_TRUE(re.isValid()) << re.errorString().toStdString();
    for (const char* valid :
         {"\\F\\", "\\X0D0A\\", "\\C2842\\", "\\M284241\\", "\\.sp2\\", "\\.br\\", "\\H\\\\N\\", "\\f\\", "\\x0d\\"}) {
        SCOPED_TRACE(valid);
        EXPECT_TRUE(re.exactMatch(QString::fromLatin1(valid)));
    }
    // A comma is neither an escape letter nor a hexadecimal digit.
    for (const char* invalid :
         {"\\Q\\", "\\X0\\", "\\C12\\", "\\.xx\\", "\\,\\", "\\,12\\", "\\C0,A1\\", "\\M12,456\\"}) {
        SCOPED_TRACE(invalid);
        EXPECT_FALSE(re.exactMatch(QString::fromLatin1(invalid)));
    }
    set.escapeChar = QStringLiteral("#");
    QvRegex hash(EscapeSequenceRegex());
    // With '#' as the escape character, sequences are delimited by '#', and backslash forms no
    // longer match.
    EXPECT_TRUE(hash.exactMatch(QStringLiteral("#F##X41#")));
    EXPECT_FALSE(hash.exactMatch(QStringLiteral("\\F\\")));
    EXPECT_TRUE(hash.match(QStringLiteral("#.sp12#")));  // the digit class stays
}

TEST_F(Hl7DelimitersTest, EscapedTextCheck) {
    struct Case {
        const char* fault;
        const char* componentSep;
        const char* text;
        bool escaped;
    };
    const std::vector<Case> cases = {
        {"hexadecimal data in lower case taken for raw text", "^", "\\X0d0a\\", true},
        {"hexadecimal data of mixed case taken for raw text", "^", "line\\X0D0a\\break", true},
        {"a comma beside valid escapes taken for a delimiter", "^", "Smith, John\\S\\Jr", true},
        // Written between commas, "-" made a range of them and was never matched.
        {"a raw '-' component separator missed", "-", "a-b\\T\\c", false},
        {"a comma between escape characters taken for an escape sequence", "^", "12\\,\\34", false},
        {"a comma inside a character code taken for a digit", "^", "\\C0,A1\\", false},
        {"a lower-case escape letter taken for a raw escape character", "^", "a\\f\\b\\x0d\\", true},
    };
    QvRegex regex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Defaults are reset in each case, so a separator set in one case never carries into the
        // next; one regex object serves every call.
        set = QvDelimiterSet::defaults();
        set.componentSep = QString::fromLatin1(c.componentSep);
        EXPECT_EQ(QvDelimiters::isEscapedHl7Text(QString::fromLatin1(c.text), regex), c.escaped);
    }
}

TEST(ModelHelpers, FormatTableIdPadsShortNumericIds) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"76", "0076"}, {" 1 ", "0001"}, {"0076", "0076"}, {"12345", "12345"},
                 {"HL70076", "HL70076"}, {"", ""}, {"A1", "A1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // An id of digits, spaces trimmed, shorter than four characters is zero-padded to four;
        // longer, alphanumeric and empty ids stay as given.
        EXPECT_EQ(FormatTableId(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
}

TEST(ModelHelpers, GuidTexts) {
    const QString a = NewGuidText(), b = NewGuidText();
    // 36 characters is the hyphenated GUID form without braces; the braced form adds one brace at
    // each end, 38 in all.
    EXPECT_EQ(a.size(), 36);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(u'{'));
    const QString braced = QvIds::newBracedGuidText();
    EXPECT_EQ(braced.size(), 38);
    EXPECT_TRUE(braced.startsWith(u'{') && braced.endsWith(u'}'));
}
