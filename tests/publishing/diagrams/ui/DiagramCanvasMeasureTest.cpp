// The canvas fitting shapes and labels to text measured with the font metrics of their font.
#include "publishing/diagrams/QvDiagramCanvas.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// nearbyint rounds to the nearest integer under the default rounding mode, ties to even, so 1.5 *
// 101 = 151.5 gives 152 but 1.5 * 103 = 154.5 gives 154.
int half(double value) { return int(std::nearbyint(value)); }

}  // namespace

TEST(DiagramCanvasMeasure, FitShapeToCaptionWithTheShapesFontMetrics) {
    const QString caption = QStringLiteral("Admit a patient");
    // The canvas measures text through QvDiagramPaint::textExtent, and the expected sizes are
    // computed from the same font's metrics, so the test does not depend on a particular font.
    QvDiagramCanvas canvas(QvDiagramPaint::textExtent);
    canvas.Show();
    const QFontMetrics metrics(QvDiagramPaint::font(canvas.ToolState->ToolFont));
    const int tw = metrics.horizontalAdvance(caption);
    const int th = metrics.height();
    const int empty = metrics.horizontalAdvance(QStringLiteral("MMMMM"));
    ASSERT_GT(tw, 65);  // wide enough that every rule grows the shape
    const struct {
        const char* name;
        int tool;
        QString caption;
        // Rectangles are expected at 1.5 text widths by 1.5 line heights, squares and circles at
        // 1.5 widths on both sides, the ellipse at 2 widths by 3 heights and the diamond at 2 by
        // 5.
        QSize size;
    } cases[] = {
        {"rectangle", 3, caption, {half(1.5 * tw), half(1.5 * th)}},
        {"round rectangle", 4, caption, {half(1.5 * tw), half(1.5 * th)}},
        {"square", 6, caption, {half(1.5 * tw), half(1.5 * tw)}},
        {"round square", 5, caption, {half(1.5 * tw), half(1.5 * tw)}},
        {"ellipse", 2, caption, {2 * tw, 3 * th}},
        {"circle", 1, caption, {half(1.5 * tw), half(1.5 * tw)}},
        {"diamond", 7, caption, {2 * tw, 5 * th}},
        {"an empty caption measures MMMMM", 1, "", {half(1.5 * empty), half(1.5 * empty)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 tag = canvas.CreateShape(c.tool, {0, 0}, c.caption);
        EXPECT_EQ(canvas.object(tag)->Rect.size(), c.size);
    }
}

// A label's rect starts at the given point and is exactly the text's advance wide and one line
// high, with no padding.
TEST(DiagramCanvasMeasure, ALabelTakesTheExtentOfItsText) {
    QvDiagramCanvas canvas(QvDiagramPaint::textExtent);
    const QFontMetrics metrics(QvDiagramPaint::font(canvas.Label0.Font));
    const qint32 label = canvas.CreateTextLabel({3, 4}, QStringLiteral("Note"));
    EXPECT_EQ(canvas.object(label)->Rect,
              QRect(3, 4, metrics.horizontalAdvance(QStringLiteral("Note")), metrics.height()));
}
