// The parse trace window fed by an interactive parse of the capture service, and the instance
// tree legend with its pictures.

#include "messaging/capture/ui/QvPresenceImages.h"
#include "messaging/capture/ui/TfDebugParse.h"
#include "messaging/capture/ui/TfIlegend.h"

#include "messaging/capture/QvCaptureService.h"
#include "model/text/QvDelimiterSet.h"
#include "tests/QvEngineFixture.h"
#include "tests/TestPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfDebugParseTest : public ::testing::Test, protected QvEngineFixture {};

// The capture service hands each parse trace to ParseTrace; the test keeps a copy and forwards it
// to the window, so the rich edit can be checked against the exact rows produced.
TEST_F(TfDebugParseTest, TheTraceOfATwoSegmentParseFillsTheRichEdit) {
    // CurrentDelimiters() is shared state; assigning a fresh QvDelimiterSet keeps delimiters left
    // by an earlier test from changing how the MSH line is split.
    CurrentDelimiters() = QvDelimiterSet();
    TfDebugParse window;
    QvCaptureService capture;
    QStringList rows;
    capture.ParseTrace = [&](const QStringList& trace) {
        rows = trace;
        window.showTrace(trace);
    };
    QStringList lines{QStringLiteral("MSH|^~\\&|A"), QStringLiteral("PID|1")};
    ASSERT_TRUE(capture.parseMessage(false, false, lines));
    // More than three rows shows the trace holds more than one line per segment, so the join
    // comparison below tests real content.
    ASSERT_GT(rows.size(), 3);
    // The rows, then the empty line AddLine puts after them.
    EXPECT_EQ(window.ui.re->toPlainText(), rows.join(u'\n') + u'\n');
    // Wrapping is off so each trace row stays on one visual line.
    EXPECT_EQ(window.ui.re->lineWrapMode(), QTextEdit::NoWrap);
    // The two-segment message gives exactly two "Top\tEnter" rows in the trace.
    EXPECT_EQ(window.ui.re->toPlainText().count(QStringLiteral("Top\tEnter")), 2);
}

// Clicking a tree node replaces the rich edit's text with the line list stored in the node's
// UserRole data; the earlier "first" line must not survive.
TEST_F(TfDebugParseTest, ANodeOfTheTreeShowsItsLines) {
    TfDebugParse window;
    window.AddLine(QStringLiteral("first"));
    auto* node = new QTreeWidgetItem(window.ui.tv, QStringList{QStringLiteral("MSH")});
    node->setData(0, Qt::UserRole, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    // The window must be shown so the tree's viewport has geometry and visualItemRect gives a
    // clickable point.
    window.show();
    QTest::mouseClick(window.ui.tv->viewport(), Qt::LeftButton, {}, window.ui.tv->visualItemRect(node).center());
    // The node's lines are joined by newlines with no trailing empty line, unlike text added
    // through AddLine.
    EXPECT_EQ(window.ui.re->toPlainText(), QStringLiteral("a\nb"));
}

// Each legend row carries its picture index in UserRole and its caption as text; the test joins
// them as "index caption" and checks the order and the pairing.
TEST(TfIlegend, ListsEveryPictureWithItsText) {
    TfIlegend legend;
    EXPECT_EQ(legend.windowTitle(), QStringLiteral("QVN Instance Tree Legend"));
    const QStringList expected{"7 Structure Always Present",   "6 Element Always Present",
                               "4 Strucrure Sometimes Present", "3 Element Sometimes Present",
                               "1 Structure Never Present",    "0 Element Never Present",
                               "9 Repeating Element"};
    QStringList shown;
    for (int i = 0; i < legend.ui.tvLegend->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = legend.ui.tvLegend->topLevelItem(i);
        shown << QString::number(item->data(0, Qt::UserRole).toInt()) + u' ' + item->text(0);
        // Every row must have a picture, so each index listed above must resolve to a loaded
        // image.
        EXPECT_FALSE(item->icon(0).isNull());
    }
    EXPECT_EQ(shown, expected);
    // The image list and its declared count must agree, or an index in the legend could fall
    // outside the list.
    EXPECT_EQ(QvPresenceImages::images().size(), QvPresenceImages::kImageCount);
}

}  // namespace
