/*
 * Tests the SQL text helpers on names and statements built to break out of an identifier or add a
 * second statement. quoteIdentifier must wrap any name in double quotes and double each quote
 * inside, taking no dot, bracket or quote as already quoted. quoteQualified quotes schema and name
 * apart and drops an empty schema. isOneStatement refuses a semicolon followed by more text and
 * accepts only trailing semicolons and blanks, which withoutTrailingSemicolons strips.
 */
#include "engine/database/QvSqlText.h"

#include <gtest/gtest.h>

namespace {

struct QuoteCase {
    const char* fault;
    QString name;
    QString quoted;
};

TEST(QvSqlTextTest, QuoteIdentifierKeepsEveryNameOneIdentifier) {
    const std::vector<QuoteCase> cases = {
        {"plain name", QStringLiteral("patients"), QStringLiteral("\"patients\"")},
        {"quote inside ends the identifier", QStringLiteral("x\"; DROP TABLE patients; --"),
         QStringLiteral("\"x\"\"; DROP TABLE patients; --\"")},
        {"name wrapped in quotes left as it stands", QStringLiteral("\"q\""), QStringLiteral("\"\"\"q\"\"\"")},
        {"dot splits schema and name", QStringLiteral("a.b"), QStringLiteral("\"a.b\"")},
        {"brackets taken as already quoted", QStringLiteral("[a] ; DELETE FROM patients"),
         QStringLiteral("\"[a] ; DELETE FROM patients\"")},
        {"non-ASCII name", QStringLiteral("Zoë"), QStringLiteral("\"Zoë\"")},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvSqlText::quoteIdentifier(c.name), c.quoted);
    }
}

TEST(QvSqlTextTest, QuoteQualifiedQuotesSchemaAndNameApart) {
    EXPECT_EQ(QvSqlText::quoteQualified(QStringLiteral("lnk"), QStringLiteral("a.b")), QStringLiteral("\"lnk\".\"a.b\""));
    // An empty schema gives the bare quoted name with no leading dot.
    EXPECT_EQ(QvSqlText::quoteQualified(QString(), QStringLiteral("a.b")), QStringLiteral("\"a.b\""));
}

struct StatementCase {
    const char* fault;
    QString sql;
    bool one;
};

// A semicolon inside a string literal is refused as well, so values go in as bound parameters
// rather than in the text.
TEST(QvSqlTextTest, OneStatementRefusesASemicolonBeforeTheEnd) {
    const std::vector<StatementCase> cases = {
        {"second statement", QStringLiteral("SELECT * FROM patients; DROP TABLE patients"), false},
        {"second statement after blanks", QStringLiteral("SELECT 1 ;  DELETE FROM patients ;"), false},
        {"semicolon inside a literal (values are bound instead)", QStringLiteral("SELECT 'a;b'"), false},
        {"plain statement", QStringLiteral("SELECT * FROM patients"), true},
        {"trailing semicolon and line end", QStringLiteral("SELECT * FROM patients;\r\n"), true},
        {"trailing semicolons", QStringLiteral("SELECT 1;;  "), true},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvSqlText::isOneStatement(c.sql), c.one);
    }
    EXPECT_EQ(QvSqlText::withoutTrailingSemicolons(QStringLiteral("SELECT 1; \r\n")), QStringLiteral("SELECT 1"));
}

}  // namespace
