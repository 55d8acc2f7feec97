// The shape control painted into images: figure edges, holes, gradients and captions, checked at a
// few pixels each; text sizes come from the metrics of the font the control uses.
#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/TjvShapeO.h"

#include "tests/publishing/diagrams/ui/DiagramPixels.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace DiagramPixels;

namespace {

// Colours given to the control keep red in the low byte and blue in the high byte, the reverse of
// QRgb, so kRedBgr paints as kRed.
constexpr quint32 kRedBgr = 0x0000FF;
constexpr quint32 kBlueBgr = 0xFF0000;

// The shape painted onto a grey image 15 pixels larger than the control each way.
QImage paint(TjvShapeO& shape) {
    // The extra 15 pixels right and below let a test see that nothing is painted past the control.
    // For example, row 200 of a 200-row control must stay grey.
    QImage image(shape.size() + QSize(15, 15), QImage::Format_RGB32);
    // Grey stands for the parent's pixels, so any other colour was painted by the control.
    image.fill(kGrey);
    QPainter painter(&image);
    shape.Paint(painter);
    return image;
}

// The rightmost pixel of the row that differs from the background; -1 for none.
int rightmost(const QImage& image, int y) {
    // Scanning from the right edge of the larger image, the first non-grey pixel is the control's
    // last painted one. A 65-wide rectangle gives 64.
    for (int x = image.width() - 1; x >= 0; --x)
        if (image.pixel(x, y) != kGrey)
            return x;
    return -1;
}

// The pixels of the given colour inside the control's outline.
QList<QPoint> pixelsOf(const QImage& image, QRgb colour, QSize control) {
    QList<QPoint> found;
    // Row and column 0 and the last of each are skipped, since the outline lies there. Black found
    // inside is then caption ink, on the white fill a new shape has.
    for (int y = 1; y < control.height() - 1; ++y)
        for (int x = 1; x < control.width() - 1; ++x)
            if (image.pixel(x, y) == colour)
                found.append(QPoint(x, y));
    return found;
}

QRect boundsOf(const QList<QPoint>& points) {
    // A null rectangle for an empty list. Each point widens the union by its own 1 x 1 cell.
    QRect r;
    for (const QPoint& p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

}  // namespace

TEST(ShapeControl, ANewShapeIs65By65WithTheConstructionValuesAndNoBackground) {
    TjvShapeO shape;
    EXPECT_EQ(shape.size(), QSize(65, 65));
    EXPECT_EQ(shape.properties(), QvShapeProperties());
    EXPECT_FALSE(shape.autoFillBackground());
    // Outside the figure the parent's pixels stay: a jstCircle of 100 x 40 leaves the sides.
    shape.resize(100, 40);
    shape.setShape(jstCircle);
    const QImage image = paint(shape);
    EXPECT_EQ(image.pixel(10, 20), kGrey);
    EXPECT_EQ(image.pixel(30, 20), kBlack);
    EXPECT_EQ(image.pixel(50, 20), kWhite);
}

// In a 65-wide box starting at 0, the last pixel of a full-box figure is 0 + 65 - 1 = 64. Figures
// whose corner is Rt stop at 63.
TEST(ShapeControl, EdgesOfBoxesWithTheirSecondCornerExclusive) {
    const struct {
        const char* name;
        TjvShapeType shape;
        int lastX;
    } cases[] = {{"a rectangle's last pixel is at x + W - 1", jstRectangle, 64},
                 {"an ellipse of the whole box too", jstEllipse, 64},
                 {"an ellipse whose corner is Rt ends one pixel short", jstTorus, 63},
                 {"a rectangle whose corner is Rt too", jstFrame, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjvShapeO shape;
        shape.setShape(c.shape);
        const QImage image = paint(shape);
        // Row 32 is the middle of the 65-pixel height, where each figure is at its widest.
        EXPECT_EQ(rightmost(image, 32), c.lastX);
        EXPECT_EQ(image.pixel(c.lastX, 32), kBlack);
    }
}

TEST(ShapeControl, PiesRunCounterClockwiseFromTheirFirstPoint) {
    const struct {
        const char* name;
        TjvShapeType shape;
        QPoint painted, untouched;
    } cases[] = {{"the left half", jstBowlLeft, {10, 32}, {55, 32}},
                 {"the right half", jstBowlRight, {55, 32}, {10, 32}},
                 {"the lower half", jstBowlDown, {32, 55}, {32, 10}},
                 {"the upper half", jstBowlUp, {32, 10}, {32, 55}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjvShapeO shape;
        shape.setShape(c.shape);
        const QImage image = paint(shape);
        // The painted half is white fill, and the other half keeps the parent's grey.
        EXPECT_EQ(image.pixel(c.painted), kWhite);
        EXPECT_EQ(image.pixel(c.untouched), kGrey);
    }
}

TEST(ShapeControl, ATorusHoleIsFilledWithoutAGradientAndLeftUnpaintedWithOne) {
    TjvShapeO shape;
    shape.setShape(jstTorus);
    // Solid red brush without a gradient: the hole at the centre is filled red.
    shape.setBrush({kRedBgr, QvBrushRecord::kSolid});
    EXPECT_EQ(paint(shape).pixel(32, 32), kRed);
    shape.setGradient(true);
    // The gradient colour equals the brush colour, so the ring reads red at x 8 whichever step
    // lands there. The hole at the centre stays grey, and x 0 is the black outline.
    shape.setGradientColor(kRedBgr);
    const QImage gradient = paint(shape);
    EXPECT_EQ(gradient.pixel(32, 32), kGrey);
    EXPECT_EQ(gradient.pixel(8, 32), kRed);
    EXPECT_EQ(gradient.pixel(0, 32), kBlack);
}

// 200 rows: the bands of 200 / 256 rows each round so that the first and the last band both
// have a row of their own.
TEST(ShapeControl, DownHasTheGradientColourOnTopAndUpTheBrushColour) {
    const struct {
        const char* name;
        TjvFillDirection direction;
        QRgb top, bottom;
    } cases[] = {{"jgdDown", jgdDown, kBlue, kRed}, {"jgdUp", jgdUp, kRed, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjvShapeO shape;
        shape.resize(65, 200);
        shape.setPen({0, 1, 5});  // no outline over the first and last rows
        shape.setBrush({kRedBgr, QvBrushRecord::kSolid});
        shape.setGradient(true);
        shape.setGradientColor(kBlueBgr);
        shape.setFillDirection(c.direction);
        const QImage image = paint(shape);
        // Left, middle and right columns show that each band covers the full width.
        for (int x : {0, 32, 64}) {
            EXPECT_EQ(image.pixel(x, 0), c.top);
            EXPECT_EQ(image.pixel(x, 199), c.bottom);
        }
        // The row just below the control stays grey, so the last band does not run past the 200
        // rows.
        EXPECT_EQ(image.pixel(32, 200), kGrey);
    }
}

TEST(ShapeControl, AGradientEllipseLeavesThePixelsOutsideItsAreaUntouched) {
    TjvShapeO shape;
    shape.setShape(jstEllipse);
    shape.setGradient(true);
    shape.setGradientColor(kBlueBgr);
    shape.setFillDirection(jgdLeft);
    const QImage image = paint(shape);
    // (3, 3) and (61, 61) lie inside the bounding box but outside the ellipse, so the gradient is
    // clipped to the figure.
    for (QPoint corner : {QPoint(0, 0), QPoint(3, 3), QPoint(61, 61), QPoint(64, 0)})
        EXPECT_EQ(image.pixel(corner), kGrey);
    EXPECT_NE(image.pixel(32, 32), kGrey);
    EXPECT_EQ(image.pixel(32, 0), kBlack);  // the outline drawn over the gradient
}

// Each pattern from a black brush to a white gradient colour on 1020 x 1020 pixels, where every
// step of every pattern moves on by at least one pixel: the pixel of its first step is black (white
// for the patterns that run towards the brush colour) and that of its last visible step is within a
// few steps of the other colour. The nested rectangles begin Wc / 510 pixels in, the nested
// ellipses touch their box only at the middle of its sides.
TEST(ShapeControl, EveryGradientPatternRunsFromItsFirstStepToItsLast) {
    const struct {
        TjvFillDirection direction;
        QPoint first, last;
    } cases[] = {{jgdUp, {510, 0}, {510, 1019}},        {jgdDown, {510, 0}, {510, 1019}},
                 {jgdLeft, {0, 510}, {1019, 510}},      {jgdRight, {0, 510}, {1019, 510}},
                 {jgdRectOut, {2, 2}, {510, 510}},      {jgdRectIn, {2, 1018}, {510, 510}},
                 {jgdHorizCenter, {0, 510}, {510, 510}}, {jgdVertCenter, {510, 1019}, {510, 510}},
                 {jgdCircOut, {3, 510}, {510, 510}},    {jgdCircIn, {510, 3}, {510, 510}},
                 {jgdNWSE, {0, 0}, {1019, 1019}},       {jgdNESW, {1019, 0}, {0, 1019}},
                 {jgdSENW, {1019, 1019}, {0, 0}},       {jgdSWNE, {0, 1019}, {1019, 0}},
                 {jgdUright, {0, 510}, {1019, 510}},    {jgdULeft, {1019, 510}, {0, 510}},
                 {jgdUUp, {510, 1019}, {510, 0}},       {jgdUDown, {510, 0}, {510, 1019}},
                 {jgdRCMix, {0, 0}, {510, 510}},        {jgdRCModulo, {1019, 1019}, {510, 510}},
                 {jgdQuatro, {1019, 1019}, {255, 255}}, {jgdDuo, {1019, 0}, {255, 510}},
                 {jgdLNE, {0, 510}, {1019, 0}},         {jgdLNW, {1019, 510}, {0, 0}},
                 {jgdUpDown, {1019, 1019}, {0, 1019}},  {jgdLeftRight, {1019, 1019}, {1019, 0}}};
    // The table must name every direction, so adding a direction fails this test until it has a
    // case.
    ASSERT_EQ(std::size(cases), size_t(QvShapes::kFillDirectionCount));
    TjvShapeO shape;
    shape.resize(1020, 1020);
    shape.setPen({0, 1, 5});
    shape.setBrush({0x000000, QvBrushRecord::kSolid});
    shape.setGradient(true);
    shape.setGradientColor(0xFFFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(QvShapes::fillDirectionNames().at(c.direction).toStdString());
        shape.setFillDirection(c.direction);
        const QImage image = paint(shape);
        // These four run towards the brush: their first step is the white gradient colour and
        // their last the black brush.
        const bool towardsBrush = c.direction == jgdDown || c.direction == jgdRight || c.direction == jgdRectOut
                               || c.direction == jgdCircOut;
        EXPECT_EQ(qGray(image.pixel(c.first)), towardsBrush ? 255 : 0);
        // The last visible step may stop short of the end colour, hence a tolerance of 4 grey
        // levels.
        EXPECT_NEAR(qGray(image.pixel(c.last)), towardsBrush ? 0 : 255, 4);
    }
}

TEST(ShapeControl, ACaptionIsCentredWhenItFitsAndStartsAt5WhenWider) {
    const struct {
        const char* name;
        QString caption;
        bool fits;
    } cases[] = {{"a short caption", QStringLiteral("Ab"), true},
                 {"a caption wider than the box", QStringLiteral("A caption far wider than its box"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjvShapeO shape;
        shape.setFontRecord({QStringLiteral("Arial"), -16, 0, 0});
        shape.setCaption(c.caption);
        // Placement is measured in the record's font, not the 16-pixel cell font that draws the
        // text.
        const QFontMetrics measured(QvDiagramPaint::font(shape.properties().Font));
        const int tw = measured.horizontalAdvance(c.caption);
        const int th = measured.height();
        // Guards that each case really fits or overflows with this font on this system.
        ASSERT_EQ(tw <= 64, c.fits);
        // Centred as (65 - tw) / 2; a 20-pixel caption starts at 22. A wider one starts at 5.
        const int x = c.fits ? (65 - tw) / 2 : 5;
        const int y = (65 - th) / 2;
        // The text is written in the font of cell height 16 from (x, y); its ink starts where its
        // tight bounding rectangle says.
        const QFont cell = QvDiagramPaint::cellFont(shape.properties().Font, 16);
        EXPECT_LE(QFontMetrics(cell).height(), 16);
        const QRect ink = QFontMetrics(cell).tightBoundingRect(c.caption);
        // Caption ink is the black pixels inside the outline on the white fill.
        const QRect drawn = boundsOf(pixelsOf(paint(shape), kBlack, shape.size()));
        EXPECT_NEAR(drawn.left(), x + ink.left(), 1);
        // The ink's top is the baseline, y + ascent, plus the negative top of its tight rectangle.
        // The tolerance of 1 absorbs rounding.
        EXPECT_NEAR(drawn.top(), y + QFontMetrics(cell).ascent() + ink.top(), 1);
    }
}

TEST(ShapeControl, ACaptionAtItsOwnPlaceWhenNotCentred) {
    TjvShapeO shape;
    shape.setFontRecord({QStringLiteral("Arial"), -16, 0, 0});
    shape.setCaption(QStringLiteral("Ab"));
    // Not centred, so CaptionX and CaptionY are used directly as the text's starting point, with
    // no width or height measured.
    shape.setCaptionCentered(false);
    shape.setCaptionX(30);
    shape.setCaptionY(40);
    const QFont cell = QvDiagramPaint::cellFont(shape.properties().Font, 16);
    const QRect ink = QFontMetrics(cell).tightBoundingRect(QStringLiteral("Ab"));
    const QRect drawn = boundsOf(pixelsOf(paint(shape), kBlack, shape.size()));
    EXPECT_NEAR(drawn.left(), 30 + ink.left(), 1);
    EXPECT_NEAR(drawn.top(), 40 + QFontMetrics(cell).ascent() + ink.top(), 1);
}

TEST(ShapeControl, CaptionsThatLeaveNoPixel) {
    TjvShapeO shape;
    shape.setBrush({kRedBgr, QvBrushRecord::kSolid});
    shape.setFontRecord({QStringLiteral("Arial"), -16, 0, 0});
    shape.setCaption(QStringLiteral("Ab"));
    const QList<QPoint> ink = pixelsOf(paint(shape), kBlack, shape.size());
    // More than 10 pixels proves the reference caption left ink for the cases to compare against.
    ASSERT_GT(ink.size(), 10);
    const struct {
        const char* name;
        void (*change)(TjvShapeO&);
    } cases[] = {{"a white caption", [](TjvShapeO& s) { s.setFontRecord({QStringLiteral("Arial"), -16, 0, 0xFFFFFF}); }},
                 {"by the user without a hook", [](TjvShapeO& s) { s.setByUser(true); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TjvShapeO changed;
        // Copying every property makes the case's change the only difference from the reference.
        changed.setProperties(shape.properties());
        c.change(changed);
        const QImage image = paint(changed);
        for (const QPoint& p : ink)
            ASSERT_EQ(image.pixel(p), kRed) << p.x() << ", " << p.y();
    }
}

TEST(ShapeControl, TheOwnersHookDrawsInsteadOfTheCaption) {
    TjvShapeO shape;
    shape.setCaption(QStringLiteral("Ab"));
    shape.setByUser(true);
    QList<TjvShapeO*> senders;
    // The hook is handed the shape and the painter that paints it, and draws in place of the
    // caption.
    shape.onUserDraw = [&](TjvShapeO& sender, QPainter& painter) {
        senders.append(&sender);
        painter.fillRect(QRect(20, 20, 5, 5), Qt::blue);
    };
    const QImage image = paint(shape);
    EXPECT_EQ(senders, QList<TjvShapeO*>({&shape}));
    EXPECT_EQ(image.pixel(22, 22), kBlue);
    // No black pixel inside, so the caption is not drawn when the hook is.
    EXPECT_TRUE(pixelsOf(image, kBlack, shape.size()).isEmpty());
}

TEST(ShapeControl, ACaptionAt90DegreesIsTallerThanItIsWide) {
    TjvShapeO shape;
    shape.resize(65, 120);
    shape.setFontRecord({QStringLiteral("Arial"), -12, 0, 0});
    shape.setCaption(QStringLiteral("Abcdef"));
    const QRect level = boundsOf(pixelsOf(paint(shape), kBlack, shape.size()));
    EXPECT_GT(level.width(), level.height());
    shape.setCaptionAngle(90);
    const QRect upright = boundsOf(pixelsOf(paint(shape), kBlack, shape.size()));
    EXPECT_GT(upright.height(), upright.width());
    // Written upwards from the point the unrotated extent centres it on.
    const QFontMetrics measured(QvDiagramPaint::font(shape.properties().Font));
    // The unrotated line height centres the text vertically. At 90 degrees it is written upwards
    // from there, so the ink ends at or above y + 1.
    const int y = (120 - measured.height()) / 2;
    EXPECT_LE(upright.bottom(), y + 1);
    // Turned upright, the caption's height matches its level width within 2 pixels.
    EXPECT_NEAR(upright.height(), level.width(), 2);
}

TEST(ShapeControl, SettersRepaintOnlyWhenTheValueChanges) {
    QWidget parent;
    parent.resize(100, 100);
    auto* shape = new TjvShapeO(&parent);
    struct PaintCounter : QObject {
        int paints = 0;
        // Counts Paint events and returns false, so each paint still reaches the control.
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    shape->installEventFilter(&counter);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const struct {
        const char* name;
        // Each "same" repeats the current value, which for most properties is the construction
        // default, since each case changes a different property. "all at once" must stay last: by
        // then earlier cases have moved values off the defaults, so resetting them is a change.
        std::function<void()> same, other;
    } cases[] = {
        {"Shape", [&] { shape->setShape(jstRectangle); }, [&] { shape->setShape(jstDiamond); }},
        {"FillDirection", [&] { shape->setFillDirection(jgdUp); }, [&] { shape->setFillDirection(jgdDuo); }},
        {"Gradient", [&] { shape->setGradient(false); }, [&] { shape->setGradient(true); }},
        {"GradientColor", [&] { shape->setGradientColor(0); }, [&] { shape->setGradientColor(7); }},
        {"Pen", [&] { shape->setPen({}); }, [&] { shape->setPen({0, 3, 0}); }},
        {"Brush", [&] { shape->setBrush({}); }, [&] { shape->setBrush({0xFF, 0}); }},
        {"Caption", [&] { shape->setCaption(QString()); }, [&] { shape->setCaption(QStringLiteral("x")); }},
        {"CaptionX", [&] { shape->setCaptionX(5); }, [&] { shape->setCaptionX(6); }},
        {"CaptionY", [&] { shape->setCaptionY(5); }, [&] { shape->setCaptionY(6); }},
        {"CaptionCentered", [&] { shape->setCaptionCentered(true); }, [&] { shape->setCaptionCentered(false); }},
        {"CaptionAngle", [&] { shape->setCaptionAngle(0); }, [&] { shape->setCaptionAngle(45); }},
        {"byUser", [&] { shape->setByUser(false); }, [&] { shape->setByUser(true); }},
        {"Font", [&] { shape->setFontRecord({}); }, [&] { shape->setFontRecord({QStringLiteral("Arial"), -20, 0, 0}); }},
        {"all at once", [&] { shape->setProperties(shape->properties()); },
         [&] { shape->setProperties(QvShapeProperties()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pending paints from the previous case are flushed before the counter is zeroed.
        QCoreApplication::processEvents();
        counter.paints = 0;
        c.same();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 0);
        c.other();
        QCoreApplication::processEvents();
        // At least one, since the event loop may deliver more than one Paint event for a change.
        EXPECT_GE(counter.paints, 1);
    }
}
