// The small dialogs' rules that need no window.
#include "editor/QvDialogRules.h"

#include <gtest/gtest.h>

namespace {

// Each comma item splits at its first '=', so "Eq=a=b" keeps "a=b" as the expression. The quotes
// around the first item are removed, and its backslash stays. An item with no '=' gets a null
// expression.
TEST(QvDialogRules, RegexLibRowsKeepAnEqualsSignInTheExpression) {
    const auto rows = QvDialogRules::regexLibRows(QStringLiteral("\"Digits=\\d+\",Eq=a=b,Bare"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("Digits"), QStringLiteral("\\d+")));
    EXPECT_EQ(rows[1], std::make_pair(QStringLiteral("Eq"), QStringLiteral("a=b")));
    EXPECT_EQ(rows[2], std::make_pair(QStringLiteral("Bare"), QString()));
}

// Mode 0 shows only the text page, mode 1 only the web page (current page 1), and mode 2 both
// (current page 0). Any other mode, including 3 and -1, gives no value.
TEST(QvDialogRules, DocumentViewerPagesByMode) {
    const struct {
        int mode;
        bool known, text, web;
        int current;
    } rows[] = {{0, true, true, false, 0}, {1, true, false, true, 1}, {2, true, true, true, 0}, {3, false, false, false, 0}, {-1, false, false, false, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        const auto pages = QvDialogRules::docPagesForMode(r.mode);
        ASSERT_EQ(pages.has_value(), r.known);
        if (!pages)
            continue;
        EXPECT_EQ(pages->text, r.text);
        EXPECT_EQ(pages->web, r.web);
        EXPECT_EQ(pages->current, r.current);
    }
}

// Only the last address is remembered, so /a.html navigates again once /b.html has come between.
TEST(QvDialogRules, TheSameAddressNavigatesOnce) {
    QvDialogRules::DocNavigation nav;
    EXPECT_TRUE(nav.shouldNavigate(QStringLiteral("/a.html")));
    EXPECT_FALSE(nav.shouldNavigate(QStringLiteral("/a.html")));
    EXPECT_TRUE(nav.shouldNavigate(QStringLiteral("/b.html")));
    EXPECT_TRUE(nav.shouldNavigate(QStringLiteral("/a.html")));
}

TEST(QvDialogRules, VersionText) {
    EXPECT_EQ(QvDialogRules::versionText(QString()), QStringLiteral("???"));
    EXPECT_EQ(QvDialogRules::versionText(QStringLiteral("1.2.3")), QStringLiteral("Version 1.2.3"));
    EXPECT_EQ(QvDialogRules::versionText(QvDialogRules::programVersion()), QStringLiteral("Version " QV_PROJECT_VERSION));
}

}  // namespace
