// The diagram canvas as data: hit tests, dragging and splitting lines, placing with tools,
// connecting, following, deleting, captions and their sizes, and the line and object menus.
#include "publishing/diagrams/QvDiagramCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Text measures 7 pixels a character and |Height| - 3 high, so sizes are easy to work out by hand.
QSize fakeMeasure(const QvFontRecord& font, const QString& text) {
    // The abs is there because font heights are negative: "abc" in a font of Height -16 measures
    // 21 x 13.
    return QSize(7 * int(text.size()), std::abs(font.Height) - 3);
}

// Constructed with fakeMeasure, so every caption-driven size in these tests follows the
// 7-per-character rule. Lines and Objects are reached directly.
struct Canvas : QvDiagramCanvas {
    Canvas() : QvDiagramCanvas(fakeMeasure) {}
    // Puts a line straight into Lines without going through the canvas's own creation path, so it
    // has width 1 and no shape ends set here. The returned reference lives as long as the line
    // stays in Lines.
    TLineObject& addLine(QPoint start, QPoint end) {
        auto line = std::make_unique<TLineObject>();
        line->StartPoint = start;
        line->EndPoint = end;
        line->Width = 1;
        Lines.push_back(std::move(line));
        return *Lines.back();
    }
    // Creates a picture, 50 x 50 unless told otherwise, and returns its tag.
    qint32 box(int x, int y, int w = 50, int h = 50) { return CreatePicture(QPoint(x, y), QSize(w, h)); }
    // Turns a line pointer into its position so table cases can name lines by index. Gives -1 for
    // null or for a line not in Lines.
    int lineIndex(const TLineObject* line) const {
        for (size_t i = 0; i < Lines.size(); ++i)
            if (Lines[i].get() == line)
                return int(i);
        return -1;
    }
    // Position in Objects is stacking order: the tests treat index 0 as the back and the last
    // index as the front.
    int stackIndex(qint32 tag) const {
        for (int i = 0; i < Objects.size(); ++i)
            if (Objects[i].Tag == tag)
                return i;
        return -1;
    }
};

// Two shapes side by side joined by an attached line from (50, 25) to (100, 25).
struct Joined : Canvas {
    qint32 a = 0, b = 0;
    TLineObject* line = nullptr;
    // The boxes span x 0..50 and 100..150, so ConnectionPoints puts the line at the middles of the
    // facing edges, (50, 25) and (100, 25).
    Joined() {
        a = box(0, 0);
        b = box(100, 0);
        line = ConnectObjects(a, b);
    }
};

}  // namespace

TEST(DiagramCanvas, MouseDownGrabsEndsBeforeBodiesAndTheFirstLineWins) {
    const struct {
        const char* name;
        QPoint click;
        QvMouseButton button;
        // 0 is nothing held, 1 the start, 2 the end and 3 the body, as the case names below use
        // them.
        int editState;
        int current;  // index in Lines; -1 none
        bool lineMenu;
    } cases[] = {
        {"4 px off the end in x and y grabs the end", {114, 14}, QvMouseButton::Left, 2, 0, false},
        {"5 px off the end grabs nothing", {115, 15}, QvMouseButton::Left, 0, -1, false},
        {"4 px off the start grabs the start", {6, 6}, QvMouseButton::Left, 1, 0, false},
        {"the middle button grabs too", {6, 6}, QvMouseButton::Middle, 1, 0, false},
        {"on the body holds the body", {40, 12}, QvMouseButton::Left, 3, 0, false},
        {"an end of a later line wins over the body of an earlier one", {60, 10}, QvMouseButton::Left, 2, 1, false},
        {"the first of two lines with the same end wins", {200, 200}, QvMouseButton::Left, 2, 2, false},
        {"the right button leaves state 0 with the line current", {114, 14}, QvMouseButton::Right, 0, 0, true},
        {"the right button off every line leaves none", {300, 10}, QvMouseButton::Right, 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.addLine({10, 10}, {110, 10});
        canvas.addLine({60, 100}, {60, 10});
        canvas.addLine({150, 200}, {200, 200});
        canvas.addLine({250, 200}, {200, 200});
        const QvCanvasOutcome outcome = canvas.FormMouseDown(c.button, false, c.click);
        EXPECT_EQ(canvas.EditState, c.editState);
        EXPECT_EQ(canvas.lineIndex(canvas.CurrentLine), c.current);
        EXPECT_EQ(outcome.menu == QvCanvasMenu::Line, c.lineMenu);
        // Modified is expected in every case, even when the click hits nothing.
        EXPECT_TRUE(canvas.Modified);
    }
}

TEST(DiagramCanvas, HitTestLinesFindsEndsFirstThenBodies) {
    Canvas canvas;
    canvas.addLine({10, 10}, {110, 10});
    canvas.addLine({60, 100}, {60, 10});
    EXPECT_EQ(canvas.HitTestLines({60, 12}), canvas.Lines[1].get());
    EXPECT_EQ(canvas.EditState, 2);
    EXPECT_EQ(canvas.HitTestLines({30, 10}), canvas.Lines[0].get());
    EXPECT_EQ(canvas.EditState, 3);
    EXPECT_EQ(canvas.HitTestLines({300, 300}), nullptr);
    EXPECT_EQ(canvas.CurrentLine, nullptr);
}

// After the mouse up, every case must also be released: no state, no current line, and the body
// grab point reset to (-1, -1).
TEST(DiagramCanvas, HeldPointsOfAFreeLineFollowTheMouseUntilTheMouseUp) {
    const struct {
        const char* name;
        QPoint down, move;
        QPoint start, end;
    } cases[] = {
        {"the start", {10, 10}, {20, 30}, {20, 30}, {110, 10}},
        {"the end", {110, 10}, {120, 40}, {10, 10}, {120, 40}},
        {"the body moves both by the mouse's movement", {50, 10}, {55, 30}, {15, 30}, {115, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        TLineObject& line = canvas.addLine({10, 10}, {110, 10});
        // In the body case, down at (50, 10) and a move to (55, 30) give a delta of (5, 20). Both
        // ends shift by it: (10, 10) goes to (15, 30) and (110, 10) to (115, 30).
        canvas.FormMouseDown(QvMouseButton::Left, false, c.down);
        canvas.FormMouseMove(c.move, false);
        canvas.FormMouseUp(c.move);
        EXPECT_EQ(line.StartPoint, c.start);
        EXPECT_EQ(line.EndPoint, c.end);
        EXPECT_EQ(canvas.EditState, 0);
        EXPECT_EQ(canvas.CurrentLine, nullptr);
        EXPECT_EQ(canvas.BodyGrabPoint, QPoint(-1, -1));
    }
}

TEST(DiagramCanvas, TheCursorShowsAHandOverTheCurrentLineWhenNothingIsHeld) {
    Canvas canvas;
    canvas.addLine({10, 10}, {110, 10});
    // The right button makes the line current without holding it, so the following moves only
    // change the cursor. (60, 11) is 1 px off the body and (60, 40) is far off.
    canvas.FormMouseDown(QvMouseButton::Right, false, {50, 10});
    canvas.FormMouseMove({60, 11}, false);
    EXPECT_EQ(canvas.Cursor, QvCanvasCursor::Hand);
    canvas.FormMouseMove({60, 40}, false);
    EXPECT_EQ(canvas.Cursor, QvCanvasCursor::Default);
}

// The body of Joined's line is grabbed at its middle (75, 25). A split needs a move of at least 4
// in both x and y, in either direction, and Shift suppresses it.
TEST(DiagramCanvas, AnAttachedLineSplitsOnlyWhenItsBodyIsDraggedFourPixelsInBothAxes) {
    const struct {
        const char* name;
        QPoint by;
        bool shift;
        bool splits;
    } cases[] = {
        {"3 px in both", {3, 3}, false, false},
        {"4 px in x only", {4, 3}, false, false},
        {"4 px in y only", {3, -4}, false, false},
        {"4 px in both", {4, 4}, false, true},
        {"4 px in both, backwards", {-4, -4}, false, true},
        {"held Shift", {6, 6}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Joined canvas;
        canvas.FormMouseDown(QvMouseButton::Left, false, {75, 25});
        ASSERT_EQ(canvas.EditState, 3);
        canvas.FormMouseMove(QPoint(75, 25) + c.by, c.shift);
        // A split adds one junction object and one line.
        EXPECT_EQ(canvas.Objects.size(), c.splits ? 3 : 2);
        EXPECT_EQ(int(canvas.Lines.size()), c.splits ? 2 : 1);
        if (!c.splits) {
            // An attached line's body does not follow the mouse, so without a split its start
            // stays at A's connection point.
            EXPECT_EQ(canvas.line->StartPoint, QPoint(50, 25));
        }
    }
}

TEST(DiagramCanvas, ASplitPutsAJunctionOfTheLinesWidthAndChainsTheReferences) {
    for (const int width : {1, 3}) {
        SCOPED_TRACE(width);
        Joined canvas;
        // LineDefaults lists Ends, StartDecoration and EndDecoration in that order, as the checks
        // on the new line show.
        canvas.LineDefaults = {3, 1, 2};
        canvas.line->Width = width;
        canvas.line->Color = 0xFF;
        canvas.line->PenStyle = 2;
        canvas.FormMouseDown(QvMouseButton::Left, false, {75, 25});
        canvas.FormMouseMove({80, 60}, false);
        ASSERT_EQ(canvas.Objects.size(), 3);
        const QvCanvasObject& junction = canvas.Objects.last();
        EXPECT_TRUE(junction.isJunction());
        // The junction's top-left is the mouse point, and its size is the line width. JunctionSize
        // records that width.
        EXPECT_EQ(junction.Rect, QRect(80, 60, width, width));
        EXPECT_EQ(junction.Props.Shape, jstCircle);
        EXPECT_EQ(canvas.JunctionSize, width);
        TLineObject& old = *canvas.Lines[0];
        TLineObject& rest = *canvas.Lines[1];
        // The old line ends at (80, 60 + width), e.g. (80, 61) for width 1. The new line starts at
        // the junction's top-left (80, 60) and keeps the old end at B.
        EXPECT_EQ(old.EndPoint, QPoint(80, 60 + width));
        EXPECT_EQ(old.StartShape, canvas.a);
        EXPECT_EQ(old.EndShape, junction.Tag);
        EXPECT_EQ(rest.StartPoint, QPoint(80, 60));
        EXPECT_EQ(rest.EndPoint, QPoint(100, 25));
        EXPECT_EQ(rest.StartShape, junction.Tag);
        EXPECT_EQ(rest.EndShape, canvas.b);
        // The new line takes the canvas's defaults, not the old line's pen.
        EXPECT_EQ(rest.Width, 1);
        EXPECT_EQ(rest.Color, 0u);
        EXPECT_EQ(rest.PenStyle, 0);
        EXPECT_EQ(rest.Ends, 3);
        EXPECT_EQ(rest.StartDecoration, 1);
        EXPECT_EQ(rest.EndDecoration, 2);
        EXPECT_EQ(canvas.EditState, 0);
        EXPECT_EQ(canvas.CurrentLine, nullptr);
        // After a split the junction is both the grab-handle object and the selection, and nothing
        // is held.
        EXPECT_EQ(canvas.HandleObject, junction.Tag);
        EXPECT_EQ(canvas.SelectedObject, junction.Tag);
    }
}

TEST(DiagramCanvas, ToggleLineJunctionsSwitchesJunctionsBetweenEightAndTheLineWidth) {
    Joined canvas;
    canvas.FormMouseDown(QvMouseButton::Left, false, {75, 25});
    canvas.FormMouseMove({80, 60}, false);
    // A split of a width-1 line gives a 1 x 1 junction; the toggle then grows it to 8 x 8.
    canvas.FormMouseUp({80, 60});
    const qint32 junction = canvas.Objects.last().Tag;
    TLineObject& old = *canvas.Lines[0];
    const QRect shapeA = canvas.object(canvas.a)->Rect;
    canvas.ToggleLineJunctions(old);
    EXPECT_EQ(canvas.object(junction)->Rect.size(), QSize(8, 8));
    EXPECT_EQ(canvas.JunctionSize, 8);
    // Only junctions are resized: shape A keeps its rectangle. The old line's end is recomputed
    // from the new junction size.
    EXPECT_EQ(canvas.object(canvas.a)->Rect, shapeA);
    EXPECT_EQ(old.EndPoint, canvas.ConnectionPoints(canvas.a, junction).second);
    // Shift on the body of the attached line toggles it back.
    const QPoint body = (old.StartPoint + old.EndPoint) / 2;
    // Shift-clicking the body toggles the junctions back to the line width (1) and grabs nothing.
    canvas.FormMouseDown(QvMouseButton::Left, true, body);
    EXPECT_EQ(canvas.object(junction)->Rect.size(), QSize(1, 1));
    EXPECT_EQ(canvas.JunctionSize, 1);
    EXPECT_EQ(canvas.EditState, 0);
    EXPECT_EQ(canvas.CurrentLine, nullptr);
}

TEST(DiagramCanvas, ToggleLineJunctionsLeavesAShapeThatIsNoJunctionAlone) {
    Canvas canvas;
    const qint32 a = canvas.box(0, 0, 8, 8);
    // Neither end is a junction: one is a picture and the other a rectangle shape (tool 3).
    const qint32 b = canvas.CreateShape(3, {100, 0}, "x");
    canvas.object(b)->Rect.setSize(QSize(8, 8));
    TLineObject* line = canvas.ConnectObjects(a, b);
    canvas.ToggleLineJunctions(*line);
    EXPECT_EQ(canvas.object(a)->Rect.size(), QSize(8, 8));
    EXPECT_EQ(canvas.object(b)->Rect.size(), QSize(8, 8));
}

// Side by side uses the middles of the vertical edges that face each other; stacked uses the
// horizontal ones. Objects count as stacked once one's top reaches the other's y + height, so 49
// against 50 is still side by side.
TEST(DiagramCanvas, ConnectionPointsJoinSideBySideOrStackedObjects) {
    const struct {
        const char* name;
        QRect a, b;
        QPoint pa, pb;
    } cases[] = {
        {"B right of A", {0, 0, 50, 50}, {100, 10, 50, 50}, {50, 25}, {100, 35}},
        {"B left of A", {100, 10, 50, 50}, {0, 0, 50, 50}, {100, 35}, {50, 25}},
        {"B below A", {0, 0, 50, 50}, {0, 100, 50, 50}, {25, 50}, {25, 100}},
        {"B above A", {0, 100, 50, 50}, {0, 0, 50, 50}, {25, 100}, {25, 50}},
        {"touching edges count as stacked", {0, 0, 50, 50}, {60, 50, 50, 50}, {25, 50}, {85, 50}},
        {"one pixel of overlap is side by side", {0, 0, 50, 50}, {60, 49, 50, 50}, {50, 25}, {60, 74}},
        {"odd sizes halve towards zero", {0, 0, 51, 51}, {0, 100, 51, 51}, {25, 51}, {25, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        const qint32 a = canvas.box(c.a.x(), c.a.y(), c.a.width(), c.a.height());
        const qint32 b = canvas.box(c.b.x(), c.b.y(), c.b.width(), c.b.height());
        // For "B right of A", A (0, 0, 50, 50) and B (100, 10, 50, 50) give (0 + 50, 0 + 50 / 2) =
        // (50, 25) and (100, 10 + 25) = (100, 35).
        const auto [pa, pb] = canvas.ConnectionPoints(a, b);
        EXPECT_EQ(pa, c.pa);
        EXPECT_EQ(pb, c.pb);
    }
}

TEST(DiagramCanvas, ConnectObjectsMakesAnAttachedLineAndReleasesEverything) {
    Joined canvas;
    ASSERT_NE(canvas.line, nullptr);
    EXPECT_EQ(canvas.line->StartShape, canvas.a);
    EXPECT_EQ(canvas.line->EndShape, canvas.b);
    EXPECT_EQ(canvas.line->StartPoint, QPoint(50, 25));
    EXPECT_EQ(canvas.line->EndPoint, QPoint(100, 25));
    EXPECT_EQ(canvas.CurrentLine, nullptr);
    EXPECT_EQ(canvas.EditState, 0);
    EXPECT_TRUE(canvas.Modified);
    // A dropped object connects too.
    canvas.DropObject(canvas.b, canvas.a);
    ASSERT_EQ(canvas.Lines.size(), 2u);
    EXPECT_EQ(canvas.Lines[1]->StartShape, canvas.b);
    EXPECT_EQ(canvas.Lines[1]->EndShape, canvas.a);
}

TEST(DiagramCanvas, FollowShapeRecomputesBothEndsOfEveryAttachedLine) {
    Joined canvas;
    TLineObject& free = canvas.addLine({0, 300}, {10, 300});
    // With B moved to (0, 200) the boxes are stacked, so the line runs from A's bottom middle (25,
    // 50) to B's top middle (25, 200). The free line has no shape ends and is untouched.
    canvas.object(canvas.b)->Rect.moveTo(0, 200);
    canvas.FollowShape(canvas.b);
    EXPECT_EQ(canvas.line->StartPoint, QPoint(25, 50));
    EXPECT_EQ(canvas.line->EndPoint, QPoint(25, 200));
    EXPECT_EQ(free.StartPoint, QPoint(0, 300));
    // The grab handle's release follows the object it holds, unless a modifier is held.
    canvas.ObjectMouseDown(canvas.a, QvMouseButton::Left, false);
    canvas.object(canvas.a)->Rect.moveTo(300, 200);
    canvas.HandleMouseUp(true);
    EXPECT_EQ(canvas.line->StartPoint, QPoint(25, 50));
    canvas.HandleMouseUp(false);
    // Without a modifier the release follows A. A at (300, 200) is now right of B at (0, 200), so
    // the line starts at A's left middle (300, 225).
    EXPECT_EQ(canvas.line->StartPoint, QPoint(300, 225));
}

TEST(DiagramCanvas, ShowFollowsEveryObjectAndMakesTheToolState) {
    Joined canvas;
    canvas.object(canvas.a)->Rect.moveTo(0, 200);
    // ToolState does not exist until the first Show.
    EXPECT_FALSE(canvas.ToolState.has_value());
    canvas.Show();
    ASSERT_TRUE(canvas.ToolState.has_value());
    EXPECT_EQ(canvas.ToolState->ToolFont.Name, "Arial Black");
    EXPECT_EQ(canvas.ToolState->ShapeColor, 0xFFFFFFu);
    // With A at (0, 200) and B at (100, 0) the boxes are stacked with B on top. The line joins A's
    // top middle (25, 200) to B's bottom middle (125, 50).
    EXPECT_EQ(canvas.line->StartPoint, QPoint(25, 200));
    EXPECT_EQ(canvas.line->EndPoint, QPoint(125, 50));
}

TEST(DiagramCanvas, PlacingWithAToolClearsTheToolUnlessPinned) {
    const struct {
        const char* name;
        int tool;
        bool pinned;
        int objects, lines;
        // Tool codes as the case names use them: 3 rectangle, 7 diamond, 8 picture, 9 label, 10
        // line. 0 and 11 place nothing.
        bool editsText;
    } cases[] = {
        {"a rectangle", 3, false, 1, 0, false},
        {"a pinned diamond", 7, true, 1, 0, false},
        {"a picture", 8, false, 1, 0, false},
        {"an empty label asks for its text", 9, false, 1, 0, true},
        {"a pinned line", 10, true, 0, 1, false},
        {"no tool", 0, false, 0, 0, false},
        {"an unknown tool", 11, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Show();
        canvas.ToolState->ToolCode = quint8(c.tool);
        canvas.ToolState->Pinned = c.pinned;
        canvas.FormMouseDown(QvMouseButton::Left, false, {10, 10});
        const QvCanvasOutcome outcome = canvas.FormMouseUp({10, 10});
        EXPECT_EQ(canvas.Objects.size(), c.objects);
        EXPECT_EQ(int(canvas.Lines.size()), c.lines);
        // An unpinned tool is cleared and reported cleared even when nothing was placed, as in the
        // "no tool" and unknown-tool cases.
        EXPECT_EQ(canvas.ToolState->ToolCode, c.pinned ? c.tool : 0);
        EXPECT_EQ(outcome.toolCleared, !c.pinned);
        EXPECT_EQ(outcome.editText != 0, c.editsText);
        if (c.objects) {
            // The placed object's top-left is the click point.
            EXPECT_EQ(canvas.Objects[0].Rect.topLeft(), QPoint(10, 10));
        }
    }
}

TEST(DiagramCanvas, TheLineToolDrawsTwentyPixelsRightWithItsEndHeld) {
    Canvas canvas;
    canvas.Show();
    canvas.ToolState->ToolCode = QvDiagramCanvas::kLineTool;
    canvas.LineDefaults = {2, 0, 1};
    // LineDefaults {2, 0, 1} reappear as Ends 2 and EndDecoration 1 on the new line. Its width is
    // 1, and -1 at both shape ends marks it as free.
    canvas.PlaceTool({10, 10}, false);
    ASSERT_EQ(canvas.Lines.size(), 1u);
    const TLineObject& line = *canvas.Lines[0];
    EXPECT_EQ(line.StartPoint, QPoint(10, 10));
    EXPECT_EQ(line.EndPoint, QPoint(30, 10));
    EXPECT_EQ(line.Width, 1);
    EXPECT_EQ(line.StartShape, -1);
    EXPECT_EQ(line.EndShape, -1);
    EXPECT_EQ(line.Ends, 2);
    EXPECT_EQ(line.EndDecoration, 1);
    EXPECT_EQ(canvas.CurrentLine, &line);
    // The new line is current with its end held (state 2), so the next moves drag that end.
    EXPECT_EQ(canvas.EditState, 2);
    // No second line while one is current.
    EXPECT_EQ(canvas.CreateLine({0, 0}, {5, 5}), nullptr);
}

TEST(DiagramCanvas, AVocabularyValueCaptionsThePlacedObjectWithoutBindingIt) {
    Canvas canvas;
    canvas.Show();
    canvas.ToolState->ToolCode = 3;
    // A vocabulary value passed with the mouse up becomes the placed object's caption.
    const QvCanvasOutcome outcome = canvas.FormMouseUp({10, 10}, QStringLiteral("Admit"));
    EXPECT_TRUE(outcome.vocabularyTaken);
    EXPECT_TRUE(canvas.VocabularyUsed);
    ASSERT_EQ(canvas.Objects.size(), 1);
    EXPECT_EQ(canvas.Objects[0].Props.Caption, "Admit");
    // Unlike DropVocabulary, this leaves HelpKeyword empty, so the object is not bound.
    EXPECT_TRUE(canvas.Objects[0].HelpKeyword.isEmpty());
}

TEST(DiagramCanvas, ANewShapeIsFilledWithTheBenchColourInTheToolFont) {
    Canvas canvas;
    canvas.Show();
    canvas.ToolState->ShapeColor = 0x00FF00;
    // Tool 4 gives a round rectangle. Its solid brush takes ToolState's ShapeColor, and its
    // caption uses the tool font, centered.
    const QvCanvasObject& shape = *canvas.object(canvas.CreateShape(4, {5, 6}, "abc"));
    EXPECT_EQ(shape.Props.Shape, jstRoundRect);
    EXPECT_EQ(shape.Props.Brush, (QvBrushRecord{0x00FF00, QvBrushRecord::kSolid}));
    EXPECT_EQ(shape.Props.Font, canvas.ToolState->ToolFont);
    EXPECT_TRUE(shape.Props.CaptionCentered);
    EXPECT_GT(shape.Tag, 0);
}

TEST(DiagramCanvas, ThePaintToggleRecoloursSendsBackAndIsReleasedUnlessPinned) {
    for (const bool pinned : {false, true}) {
        SCOPED_TRACE(pinned);
        Canvas canvas;
        canvas.Show();
        // The box is made first, so the shape starts at stack index 1, in front. Index 0 after the
        // click shows that it was sent back.
        canvas.box(0, 0);
        const qint32 shape = canvas.CreateShape(3, {100, 0}, "x");
        canvas.ToolState->PaintMode = true;
        canvas.ToolState->Pinned = pinned;
        canvas.ToolState->ShapeColor = 0x0000FF;
        const QvCanvasOutcome outcome = canvas.ObjectMouseDown(shape, QvMouseButton::Left, false);
        EXPECT_EQ(canvas.object(shape)->Props.Brush, (QvBrushRecord{0x0000FF, QvBrushRecord::kSolid}));
        EXPECT_EQ(canvas.stackIndex(shape), 0);
        // Paint mode survives the click only when pinned, and the outcome reports its release
        // otherwise.
        EXPECT_EQ(canvas.ToolState->PaintMode, pinned);
        EXPECT_EQ(outcome.paintReleased, !pinned);
        EXPECT_EQ(canvas.SelectedObject, shape);
    }
}

TEST(DiagramCanvas, ClicksOnObjectsSelectGrabMenuOrDrag) {
    const struct {
        const char* name;
        int kind;  // 0 shape, 1 picture, 2 label
        QvMouseButton button;
        bool shift;
        QvCanvasMenu menu;
        bool drag;
        bool front;
        bool handle;
    } cases[] = {
        {"shape left", 0, QvMouseButton::Left, false, QvCanvasMenu::None, false, true, true},
        {"shape middle", 0, QvMouseButton::Middle, false, QvCanvasMenu::None, false, true, true},
        {"shape left with Shift stays behind", 0, QvMouseButton::Left, true, QvCanvasMenu::None, false, false, true},
        {"shape right", 0, QvMouseButton::Right, false, QvCanvasMenu::Shape, false, false, false},
        {"shape right with Shift drags", 0, QvMouseButton::Right, true, QvCanvasMenu::None, true, false, false},
        {"picture left", 1, QvMouseButton::Left, false, QvCanvasMenu::None, false, true, true},
        {"picture right", 1, QvMouseButton::Right, false, QvCanvasMenu::Picture, false, false, false},
        {"picture right with Shift drags", 1, QvMouseButton::Right, true, QvCanvasMenu::None, true, false, false},
        {"label left", 2, QvMouseButton::Left, false, QvCanvasMenu::None, false, true, true},
        {"label right", 2, QvMouseButton::Right, false, QvCanvasMenu::Text, false, false, false},
        {"label right with Shift drags", 2, QvMouseButton::Right, true, QvCanvasMenu::None, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Show();
        const qint32 tag = c.kind == 0   ? canvas.CreateShape(3, {0, 0}, "s")
                           : c.kind == 1 ? canvas.box(0, 0)
                                         : canvas.CreateTextLabel({0, 0}, "t");
        // The second box leaves the clicked object at index 0. Being brought to the front moves it
        // to index 1.
        canvas.box(100, 0);
        const QvCanvasOutcome outcome = canvas.ObjectMouseDown(tag, c.button, c.shift);
        EXPECT_EQ(outcome.menu, c.menu);
        EXPECT_EQ(outcome.startDrag, c.drag);
        EXPECT_EQ(canvas.stackIndex(tag), c.front ? 1 : 0);
        // Only left and middle clicks make the object the grab handle. Right clicks open the
        // kind's menu, or, with Shift, start a drag instead of a menu.
        EXPECT_EQ(canvas.HandleObject, c.handle ? tag : 0);
        // A shape clicked with Shift keeps the selection it had.
        EXPECT_EQ(canvas.SelectedObject, c.kind == 0 && c.shift ? 0 : tag);
    }
}

TEST(DiagramCanvas, PictureModeIgnoresClicksMovesAndDrops) {
    Canvas canvas;
    canvas.Show();
    TLineObject& line = canvas.addLine({10, 10}, {110, 10});
    const qint32 picture = canvas.box(200, 200);
    // Picture mode is set after the objects exist, so none of the calls below may change them or
    // the Modified flag.
    canvas.PictureMode = true;
    canvas.ToolState->ToolCode = 3;
    canvas.FormMouseDown(QvMouseButton::Left, false, {110, 10});
    canvas.FormMouseMove({150, 50}, false);
    canvas.FormMouseUp({150, 50});
    const QvCanvasOutcome click = canvas.ObjectMouseDown(picture, QvMouseButton::Right, false);
    EXPECT_FALSE(canvas.Modified);
    EXPECT_EQ(line.EndPoint, QPoint(110, 10));
    EXPECT_EQ(canvas.Objects.size(), 1);
    EXPECT_EQ(click.menu, QvCanvasMenu::None);
    EXPECT_EQ(canvas.SelectedObject, 0);
    // A picture drop is refused with tag 0.
    EXPECT_EQ(canvas.DropPicture({0, 0}, {64, 64}, "x"), 0);
    EXPECT_EQ(canvas.Objects.size(), 1);
}

TEST(DiagramCanvas, DeletingTheFirstOfThreeChainedShapesKeepsTheOtherLineFollowingBoth) {
    Canvas canvas;
    const qint32 a = canvas.box(0, 0);
    const qint32 b = canvas.box(100, 0);
    const qint32 c = canvas.box(200, 0);
    canvas.ConnectObjects(a, b);
    TLineObject* bc = canvas.ConnectObjects(b, c);
    // The left click selects a, which DeleteSelected then removes together with line ab.
    canvas.ObjectMouseDown(a, QvMouseButton::Left, false);
    canvas.DeleteSelected();
    ASSERT_EQ(canvas.Lines.size(), 1u);
    EXPECT_EQ(canvas.Lines[0].get(), bc);
    EXPECT_EQ(canvas.SelectedObject, 0);
    EXPECT_EQ(canvas.HandleObject, 0);
    canvas.object(c)->Rect.moveTo(100, 200);
    // bc still follows both its shapes. B (100, 0) over C (100, 200) is stacked, giving (125, 50)
    // and (125, 200).
    canvas.FollowShape(c);
    EXPECT_EQ(bc->StartPoint, QPoint(125, 50));
    EXPECT_EQ(bc->EndPoint, QPoint(125, 200));
    canvas.object(b)->Rect.moveTo(300, 200);
    canvas.FollowShape(b);
    // With B moved to (300, 200), right of C at (100, 200), the line runs from B's left middle
    // (300, 225) to C's right middle (150, 225).
    EXPECT_EQ(bc->StartPoint, QPoint(300, 225));
    EXPECT_EQ(bc->EndPoint, QPoint(150, 225));
    // A later object never takes a deleted one's identity.
    EXPECT_GT(canvas.box(0, 0), c);
}

TEST(DiagramCanvas, ALabelBoundToTheProfileVocabularyIsStillDeletedWithItsLines) {
    Canvas canvas;
    canvas.Show();
    const qint32 label = canvas.CreateTextLabel({0, 0}, "old");
    const qint32 shape = canvas.box(100, 0);
    canvas.ConnectObjects(label, shape);
    // The keyword "PADT" binds the label without changing its tag, so the deletion below must
    // still find it by tag.
    canvas.ApplyLabelText(label, QvTextEditResult{"new", {}, false, "PADT"});
    EXPECT_EQ(canvas.object(label)->HelpKeyword, "PADT");
    EXPECT_EQ(canvas.object(label)->Tag, label);
    canvas.ObjectMouseDown(label, QvMouseButton::Left, false);
    canvas.DeleteSelected();
    EXPECT_EQ(canvas.object(label), nullptr);
    // The line joining the label to the shape goes with it.
    EXPECT_TRUE(canvas.Lines.empty());
}

TEST(DiagramCanvas, DeletingAnObjectFreesItsLinesAtEitherEndAndNeverLeavesOneCurrent) {
    Canvas canvas;
    const qint32 a = canvas.box(0, 0);
    const qint32 b = canvas.box(100, 0);
    const qint32 c = canvas.box(200, 0);
    canvas.ConnectObjects(a, b);
    canvas.ConnectObjects(c, b);
    TLineObject* ac = canvas.ConnectObjects(a, c);
    // (60, 25) lies on the body of line a-b, which runs from (50, 25) to (100, 25), so that line
    // becomes current.
    canvas.FormMouseDown(QvMouseButton::Right, false, {60, 25});
    ASSERT_NE(canvas.CurrentLine, nullptr);
    canvas.DeleteObject(b);
    // b is the end of a-b and the start of c-b, so both go. The current line a-b is cleared
    // instead of left dangling.
    ASSERT_EQ(canvas.Lines.size(), 1u);
    EXPECT_EQ(canvas.Lines[0].get(), ac);
    EXPECT_EQ(canvas.CurrentLine, nullptr);
    // Tag 0 (the design components) and unknown tags are left alone.
    canvas.DeleteObject(0);
    canvas.DeleteObject(99);
    canvas.SelectedObject = 0;
    canvas.DeleteSelected();
    // The two remaining boxes show that tag 0, tag 99 and an empty selection deleted nothing.
    EXPECT_EQ(canvas.Objects.size(), 2);
}

TEST(DiagramCanvas, FitShapeToCaption) {
    // tw = 7 a character, th = |Height| - 3; the tool font's Height is -16, so th is 13 and an
    // empty caption ("MMMMM") measures 35 x 13. Ties round to even: 52.5 gives 52, 19.5 gives 20.
    const struct {
        const char* name;
        int tool;
        QString caption;
        int fontHeight;
        QSize size;
    } cases[] = {
        {"rectangle, empty caption", 3, "", -16, {65, 20}},
        {"rectangle grows to 1.5 tw", 3, "0123456789", -16, {105, 20}},
        {"round rectangle", 4, "0123456789", -16, {105, 20}},
        {"square keeps its width", 6, "", -16, {65, 65}},
        {"square grows to 1.5 tw", 5, "0123456789", -16, {105, 105}},
        {"square grows to 1.5 th", 6, "ab", -60, {86, 86}},
        {"ellipse", 2, "abc", -16, {42, 39}},
        {"circle", 1, "abc", -16, {32, 32}},
        {"circle of an empty caption", 1, "", -16, {52, 52}},
        {"diamond keeps its width", 7, "abc", -16, {65, 65}},
        {"diamond grows to 2 tw", 7, "0123456789", -16, {140, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Show();
        canvas.ToolState->ToolFont.Height = c.fontHeight;
        // Rectangle with "0123456789": tw 70 gives 1.5 x 70 = 105 wide, and 1.5 x 13 = 19.5 rounds
        // to 20 high. With an empty caption, 1.5 x 35 = 52.5 gives 52, below the 65 the rectangle
        // keeps. The ellipse with "abc" is 2 x 21 = 42 by 3 x 13 = 39.
        const qint32 tag = canvas.CreateShape(c.tool, {0, 0}, c.caption);
        EXPECT_EQ(canvas.object(tag)->Rect.size(), c.size);
    }
    Canvas canvas;
    const qint32 tag = canvas.CreateShape(3, {0, 0}, "");
    QvCanvasObject& other = *canvas.object(tag);
    other.Props.Shape = jstHexagon;
    other.Rect.setSize(QSize(33, 44));
    // A hexagon is not among the fitted shapes, so its 33 x 44 is left as it was.
    canvas.FitShapeToCaption(other);
    EXPECT_EQ(other.Rect.size(), QSize(33, 44));
}

TEST(DiagramCanvas, LineMenu) {
    const struct {
        const char* name;
        // Ends works as bits, 1 for the start and 2 for the end. Per the case names, decoration 1
        // is an arrow and 2 a dot.
        quint8 ends, start, end;
        std::function<void(QvDiagramCanvas&)> act;
        quint8 wantEnds, wantStart, wantEnd;
    } cases[] = {
        {"dots at both ends, No Arrows", 3, 2, 2, [](auto& c) { c.ClearLineDecorations(1); }, 3, 2, 2},
        {"dots at both ends, No Dots", 3, 2, 2, [](auto& c) { c.ClearLineDecorations(2); }, 0, 0, 0},
        {"an arrow and a dot, No Arrows", 3, 1, 2, [](auto& c) { c.ClearLineDecorations(1); }, 2, 0, 2},
        {"an arrow and a dot, No Dots", 3, 1, 2, [](auto& c) { c.ClearLineDecorations(2); }, 1, 1, 0},
        {"Start Point from 0", 0, 0, 0, [](auto& c) { c.SetLineStart(1); }, 1, 1, 0},
        {"Start Point from 2", 2, 0, 2, [](auto& c) { c.SetLineStart(1); }, 3, 1, 2},
        {"End Point from 0", 0, 0, 0, [](auto& c) { c.SetLineEnd(2); }, 2, 0, 2},
        {"End Point from 1", 1, 1, 0, [](auto& c) { c.SetLineEnd(2); }, 3, 1, 2},
        {"Both", 0, 0, 0, [](auto& c) { c.SetLineBoth(2); }, 3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        TLineObject& line = canvas.addLine({10, 10}, {110, 10});
        line.Ends = c.ends;
        line.StartDecoration = c.start;
        line.EndDecoration = c.end;
        // The right click on the body makes the line current, as the menu actions need.
        // CheckedArrowsItem then mirrors Ends.
        canvas.FormMouseDown(QvMouseButton::Right, false, {50, 10});
        EXPECT_EQ(canvas.CheckedArrowsItem(), c.ends);
        // ClearLineDecorations removes only ends whose decoration matches. With an arrow at the
        // start and a dot at the end, clearing dots (2) leaves Ends 1, start 1, end 0.
        c.act(canvas);
        EXPECT_EQ(line.Ends, c.wantEnds);
        EXPECT_EQ(line.StartDecoration, c.wantStart);
        EXPECT_EQ(line.EndDecoration, c.wantEnd);
    }
}

TEST(DiagramCanvas, LineMenuPenWidthColourAndDelete) {
    Canvas canvas;
    TLineObject& line = canvas.addLine({10, 10}, {110, 10});
    canvas.addLine({10, 50}, {110, 50});
    // Only the first line is current, so the pen changes below touch it alone.
    canvas.FormMouseDown(QvMouseButton::Right, false, {50, 10});
    canvas.ThinnerLine();
    // Width never goes below 1, so thinning a width-1 line changes nothing. A hundred thickenings
    // then reach 101.
    EXPECT_EQ(line.Width, 1);
    for (int i = 0; i < 100; ++i)
        canvas.ThickerLine();
    EXPECT_EQ(line.Width, 101);
    canvas.ThinnerLine();
    EXPECT_EQ(line.Width, 100);
    canvas.SetLinePenStyle(3);
    EXPECT_EQ(line.PenStyle, 3);
    // No colour resets the line to 0.
    canvas.SetLineColor(std::nullopt);
    EXPECT_EQ(line.Color, 0u);
    canvas.SetLineColor(0xFF00FF);
    EXPECT_EQ(line.Color, 0xFF00FFu);
    canvas.DeleteCurrentLine();
    EXPECT_EQ(canvas.CurrentLine, nullptr);
    ASSERT_EQ(canvas.Lines.size(), 1u);
    // DeleteCurrentLine removes only the current line; the second line remains.
    EXPECT_EQ(canvas.Lines[0]->StartPoint, QPoint(10, 50));
}

TEST(DiagramCanvas, ColorSetsTheBrushOnlyOnOkAndAlwaysSendsBack) {
    Canvas canvas;
    canvas.box(0, 0);
    const qint32 shape = canvas.CreateShape(3, {100, 0}, "x");
    const QvBrushRecord before = canvas.object(shape)->Props.Brush;
    // The shape was created second, at index 1, and the right click opens its menu without
    // bringing it forward.
    canvas.ObjectMouseDown(shape, QvMouseButton::Right, false);
    // A cancelled colour choice keeps the brush but still sends the shape to the back.
    canvas.ColorSelected(std::nullopt);
    EXPECT_EQ(canvas.object(shape)->Props.Brush, before);
    EXPECT_EQ(canvas.stackIndex(shape), 0);
    canvas.BringToFront(shape);
    canvas.ColorSelected(0x123456);
    EXPECT_EQ(canvas.object(shape)->Props.Brush.Color, 0x123456u);
    EXPECT_EQ(canvas.stackIndex(shape), 0);
}

TEST(DiagramCanvas, CaptionEnterEditSetsCaptionFontSizeAndBinding) {
    Canvas canvas;
    canvas.Show();
    const qint32 shape = canvas.CreateShape(3, {0, 0}, "x");
    canvas.object(shape)->Props.CaptionCentered = false;
    const QvFontRecord font{"Serif", -20, QvFontRecord::kItalic, 0xFF};
    // Font Height -20 gives th 17. The new size is 1.5 x 70 = 105 by 1.5 x 17 = 25.5, rounded to
    // 26.
    canvas.ApplyShapeCaption(shape, {"0123456789", font, true, "Lgoal"});
    const QvCanvasObject& o = *canvas.object(shape);
    EXPECT_EQ(o.Props.Caption, "0123456789");
    EXPECT_EQ(o.Props.Font, font);
    EXPECT_TRUE(o.Props.CaptionCentered);
    EXPECT_EQ(o.Rect.size(), QSize(105, 26));  // th 17: 25.5 rounds to 26
    EXPECT_EQ(o.HelpKeyword, "Lgoal");
    EXPECT_EQ(o.Tag, shape);
    EXPECT_EQ(canvas.jvShapeO1.Props.Font, font);
    // The binding keyword "Lgoal" with caption "0123456789" produces the local vocabulary entry
    // "goal=0123456789". VocabularyItemCaption reads "goal" back for the shape.
    EXPECT_EQ(canvas.LocalVocabulary, QStringList{"goal=0123456789"});
    EXPECT_EQ(canvas.VocabularyItemCaption(shape), "goal");
}

TEST(DiagramCanvas, AnEmptiedLabelIsDeletedAndThePinReleased) {
    const struct {
        const char* name;
        std::optional<QvTextEditResult> edit;
        bool kept;
    } cases[] = {
        {"emptied", QvTextEditResult{"", {}, false, {}}, false},
        {"new label cancelled", std::nullopt, false},
        {"edited", QvTextEditResult{"hello", {}, false, {}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Show();
        canvas.ToolState->Pinned = true;
        const qint32 label = canvas.CreateTextLabel({0, 0}, "");
        // An empty label is sized from the five-character fallback: 35 x 13.
        EXPECT_EQ(canvas.object(label)->Rect.size(), QSize(35, 13));
        const QvCanvasOutcome outcome = canvas.ApplyLabelText(label, c.edit);
        // An emptied or cancelled edit deletes the label and releases the pin; a real edit keeps
        // both.
        EXPECT_EQ(canvas.object(label) != nullptr, c.kept);
        EXPECT_EQ(canvas.ToolState->Pinned, c.kept);
        EXPECT_EQ(outcome.pinReleased, !c.kept);
    }
}

TEST(DiagramCanvas, SetPictureCaptionAddsReplacesAndRemoves) {
    Canvas canvas;
    const qint32 picture = canvas.box(0, 0, 100, 80);
    const QvFontRecord font{"Arial", -16, 0, 0};  // th 13
    const QvCanvasObject& p = *canvas.object(picture);
    // HelpContext holds the width the picture was created with, as the dropped picture's 64 also
    // shows.
    EXPECT_EQ(p.HelpContext, 100);
    canvas.SetPictureCaption(picture, "abc", font);
    // The caption is laid below the picture: CaptionTop is the old height, 80. The height grows by
    // |Height| = 16 to 96.
    EXPECT_EQ(p.Rect.size(), QSize(100, 96));
    EXPECT_EQ(p.CaptionTop, 80);
    EXPECT_EQ(canvas.GetObjectText(picture), "abc");
    canvas.SetPictureCaption(picture, QString(20, QLatin1Char('w')), font);
    // Twenty characters measure 140, so the width becomes 140 + 3 = 143. A narrower caption leaves
    // the picture's own width of 100.
    EXPECT_EQ(p.Rect.size(), QSize(143, 96));
    EXPECT_EQ(p.CaptionTop, 80);
    // A caption in another font gives back exactly what the one before took.
    canvas.SetPictureCaption(picture, "x", QvFontRecord{"Arial", -30, 0, 0});
    // The earlier 16 is taken off first, so the -30 font gives 80 + 30 = 110, not 96 + 30.
    EXPECT_EQ(p.Rect.size(), QSize(100, 110));
    canvas.SetPictureCaption(picture, "", font);
    EXPECT_EQ(p.Rect.size(), QSize(100, 80));
    // An empty caption restores 100 x 80 and marks "no caption" with CaptionTop -1.
    EXPECT_EQ(p.CaptionTop, -1);
    EXPECT_EQ(canvas.GetObjectText(picture), "");
}

TEST(DiagramCanvas, AVocabularyDropBindsTheObjectAndCaptionsIt) {
    const struct {
        const char* name;
        int kind;
        bool taken;
        QString binding;
    } cases[] = {
        {"Profile", 0, true, "PADT"},
        {"MSH", 1, true, "MADT"},
        {"Derivative Event", 10, true, "DADT"},
        {"an unknown kind", 11, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Show();
        const qint32 shape = canvas.CreateShape(3, {0, 0}, "");
        EXPECT_EQ(canvas.DropVocabulary(shape, c.kind, "ADT", "0123456789"), c.taken);
        // The binding is the kind's letter followed by the name, e.g. kind 1 with "ADT" gives
        // "MADT". Kind 11 is refused and leaves no binding.
        EXPECT_EQ(canvas.object(shape)->HelpKeyword, c.binding);
        EXPECT_EQ(canvas.VocabularyUsed, c.taken);
        // A taken drop also captions the shape and refits it: ten characters give 105 instead of
        // the empty caption's 65.
        EXPECT_EQ(canvas.object(shape)->Rect.width(), c.taken ? 105 : 65);
    }
    // kindNames and kindLetters are read in parallel, so their sizes must agree.
    EXPECT_EQ(QvDiagramCanvas::kindNames().size(), QvDiagramCanvas::kindLetters().size());
}

TEST(DiagramCanvas, APictureDroppedFromTheLibraryKeepsItsWidthAndTakesItsCaption) {
    Canvas canvas;
    canvas.Show();
    const qint32 picture = canvas.DropPicture({5, 5}, {64, 64}, "abc");
    const QvCanvasObject& p = *canvas.object(picture);
    EXPECT_EQ(p.HelpContext, 64);
    // The width stays 64 and the height grows by |Height| = 16 for the caption in the tool font,
    // giving 80.
    EXPECT_EQ(p.Rect, QRect(5, 5, 64, 80));
    EXPECT_EQ(p.Font, canvas.ToolState->ToolFont);
}

TEST(DiagramCanvas, SnapshotSizeIsTheLargerOfViewportAndExtent) {
    Canvas canvas;
    EXPECT_EQ(canvas.SnapshotSize({300, 200}), QSize(300, 200));
    // The box reaches 250 + 100 = 350 in x, and the line reaches 420 in y. Extent takes the
    // largest right and bottom over objects and lines.
    canvas.box(250, 10, 100, 50);
    canvas.addLine({0, 0}, {20, 420});
    EXPECT_EQ(canvas.Extent(), QSize(350, 420));
    EXPECT_EQ(canvas.SnapshotSize({300, 200}), QSize(350, 420));
    // Each axis is taken separately as the larger of the viewport and the extent.
    EXPECT_EQ(canvas.SnapshotSize({900, 900}), QSize(900, 900));
}

TEST(DiagramCanvas, ClosingAsksAfterAnActivationOrWithoutAStorageName) {
    Canvas canvas;
    canvas.Title = "Admit";
    // Without a StorageName the question is asked even when nothing was modified.
    EXPECT_TRUE(canvas.NeedsCloseQuestion());
    canvas.StorageName = "Dgm1";
    EXPECT_FALSE(canvas.NeedsCloseQuestion());
    // Activate sets Modified, which brings the question back even with a storage name.
    canvas.Activate();
    EXPECT_TRUE(canvas.Modified);
    EXPECT_TRUE(canvas.NeedsCloseQuestion());
    EXPECT_EQ(canvas.CloseQuestion(), "Abandon Admit Diagram changes?");
}

TEST(DiagramCanvas, ADoubleClickPlacesTheBenchAboveBelowOrOverTheWindow) {
    const struct {
        const char* name;
        QRect window;
        int screenHeight;
        QPoint at;
    } cases[] = {
        {"above", {100, 300, 400, 200}, 1000, {200, 140}},
        {"below when there is no room above", {100, 50, 400, 200}, 1000, {200, 260}},
        {"over its middle when neither fits", {100, 50, 400, 200}, 260, {200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a 300 x 150 bench, the expected y values match a 10-pixel gap. Above, 300 - 150 -
        // 10 = 140; below, 250 + 10 = 260. When the second window's screen height of 260 cannot
        // fit 260 + 150, the bench goes to 150, the window's vertical middle (50 + 200 / 2).
        EXPECT_EQ(QvDiagramCanvas::BenchPlacement(c.window, {300, 150}, c.screenHeight), c.at);
    }
}
