// Connector lines painted into an image: decorations, dots and the highlight of a held line,
// checked at a few pixels each.
#include "publishing/diagrams/ui/QvLinePaintState.h"

#include "tests/publishing/diagrams/ui/DiagramPixels.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace DiagramPixels;

namespace {

// Every probe that the painting must not touch compares against this colour.
constexpr QRgb kBackground = kWhite;

// A line from (10, 50) to (100, 50) on the screen; the document is scrolled by (5, 7).
TLineObject horizontalLine() {
    // Points are in document coordinates; with the scroll of (5, 7) from stateOf they land on the
    // screen at (15 − 5, 57 − 7) = (10, 50) and (105 − 5, 57 − 7) = (100, 50).
    TLineObject line;
    line.StartPoint = QPoint(15, 57);
    line.EndPoint = QPoint(105, 57);
    line.Width = 1;
    return line;
}

// A fresh 120 by 100 image filled with the background for each paint, so no pixel carries over
// from an earlier case.
QImage paint(const QvLinePaintState& state) {
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    PaintLines(state, painter);
    return image;
}

// The state keeps a pointer to the line, so the line must outlive the state and every paint made
// from it.
QvLinePaintState stateOf(const TLineObject& line) {
    QvLinePaintState state;
    state.lines = {&line};
    state.scroll = QPoint(5, 7);
    return state;
}

struct Sample {
    int x, y;
    QRgb colour;
};

// The trace names the pixel, so a failure shows which sample of a list went wrong.
void expectPixels(const QImage& image, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "pixel (" << s.x << ", " << s.y << ")");
        EXPECT_EQ(image.pixel(s.x, s.y), s.colour);
    }
}

}  // namespace

TEST(LinePainter, ARedLineWithAnEndArrowHasABlackHeadOutlinedInRed) {
    TLineObject line = horizontalLine();
    // The colour value 0x0000FF paints as kRed, so its lowest byte is the red part.
    line.Color = 0x0000FF;
    line.Ends = 2;
    // Ends 2 lets the end decoration show and decoration 1 is the arrow. The base sits 9 pixels
    // back from the tip at x 100, 5 above and below the line; inside is the black brush, the
    // outline is the line's red.
    line.EndDecoration = 1;
    // The head's base points are (91, 45) and (91, 55), its tip the line's end.
    expectPixels(paint(stateOf(line)), {{50, 50, kRed}, {100, 50, kRed}, {91, 45, kRed}, {91, 55, kRed},
                                        {94, 48, kBlack}, {94, 52, kBlack}, {95, 50, kBlack}, {89, 50, kRed},
                                        {12, 47, kBackground}});
}

// The cases show Ends as two flags: 1 allows the start's decoration, 2 the end's, 3 both and 0
// neither; a decoration set on an end its flag does not allow is not drawn.
TEST(LinePainter, DecorationsOnlyAtTheEndsTheyAreMeantFor) {
    const struct {
        const char* name;
        quint8 ends, start, end;
        bool headAtEnd, headAtStart;
    } cases[] = {{"ends 1 with an end arrow draws no arrow", 1, 0, 1, false, false},
                 {"ends 2 with an end arrow", 2, 0, 1, true, false},
                 {"ends 0 with arrows at both ends", 0, 1, 1, false, false},
                 {"ends 3 with arrows at both ends", 3, 1, 1, true, true},
                 {"ends 1 with a start arrow", 1, 1, 0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineObject line = horizontalLine();
        line.Ends = c.ends;
        line.StartDecoration = c.start;
        line.EndDecoration = c.end;
        const QImage image = paint(stateOf(line));
        // (94, 48) lies inside an end head and (16, 48) inside a start head, both off the 1-pixel
        // line at y 50.
        EXPECT_EQ(image.pixel(94, 48), c.headAtEnd ? kBlack : kBackground);
        EXPECT_EQ(image.pixel(16, 48), c.headAtStart ? kBlack : kBackground);
    }
}

TEST(LinePainter, ADotAtALineEnd) {
    TLineObject line = horizontalLine();
    line.Color = 0x0000FF;
    line.Ends = 2;
    // Decoration 2 is the dot: filled black inside, with the red outline at x 96 and y 46, and
    // nothing below y 54 at (100, 57).
    line.EndDecoration = 2;
    // A circle of radius 4 (the tolerance) from (96, 46) up to (104, 54), filled black.
    expectPixels(paint(stateOf(line)), {{100, 52, kBlack}, {98, 48, kBlack}, {100, 46, kRed}, {96, 50, kRed},
                                        {100, 57, kBackground}, {10, 52, kBackground}});
}

// Edit state 1 holds the start, 2 the end, 3 the body, 0 nothing; a shape of −1 means an
// unattached end. One attached end still highlights, while a line with both ends on shapes (0 and
// 1) shows none.
TEST(LinePainter, AHeldLineIsHighlightedUnlessItIsAttached) {
    const struct {
        const char* name;
        int editState;
        qint32 startShape, endShape;
        bool highlighted;
    } cases[] = {{"the start held", 1, -1, -1, true},
                 {"the end held", 2, -1, 0, true},
                 {"the body held", 3, 4, -1, true},
                 {"nothing held", 0, -1, -1, false},
                 {"an attached line", 3, 0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLineObject line = horizontalLine();
        line.StartShape = c.startShape;
        line.EndShape = c.endShape;
        QvLinePaintState state = stateOf(line);
        // The highlight needs both the edit state and the current line pointing at this line.
        state.editState = c.editState;
        state.current = &line;
        const QImage image = paint(state);
        // The red line is 3 pixels wide; the squares of half-side 4 are outlined black.
        if (c.highlighted)
            expectPixels(image, {{50, 49, kRed}, {50, 51, kRed}, {8, 48, kYellow}, {12, 52, kYellow}, {6, 46, kBlack},
                                 {98, 48, kLime}, {102, 52, kLime}, {103, 50, kBlack}});
        else
            expectPixels(image, {{50, 49, kBackground}, {50, 50, kBlack}, {50, 51, kBackground}, {8, 48, kBackground},
                                 {98, 48, kBackground}});
    }
}

// The held line is painted first, yet where the crossing line (document x 55, screen x 50) meets
// it the pixel is the highlight's red, so the highlight is painted after all lines.
TEST(LinePainter, TheHighlightEndsOnTopOfLaterLines) {
    TLineObject held = horizontalLine();
    TLineObject crossing;
    crossing.StartPoint = QPoint(55, 7);
    crossing.EndPoint = QPoint(55, 107);
    crossing.Width = 1;
    QvLinePaintState state = stateOf(held);
    state.lines = {&held, &crossing};
    state.editState = 3;
    state.current = &held;
    // The crossing line is black at x 50; where it crosses the held line the highlight is on top.
    expectPixels(paint(state), {{50, 30, kBlack}, {50, 50, kRed}});
}

// Draws heads straight with the painter's own pen and brush: red outline, black fill for the
// filled style.
TEST(LinePainter, ArrowHeadStyles) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setPen(Qt::red);
    painter.setBrush(Qt::black);
    // The fourth argument picks the style; the fifth stays 0 in both calls.
    DrawArrowHead(painter, QPoint(30, 10), 10, 0, 0);
    DrawArrowHead(painter, QPoint(30, 30), 10, 1, 0);
    painter.end();
    // Style 0 is a filled triangle, style 1 its two flanks only.
    expectPixels(image, {{30, 10, kRed}, {24, 10, kBlack}, {30, 30, kRed}, {21, 25, kRed}, {24, 30, kBackground}});
}
