// The canvas window over a fake bench: real mouse events and drops, the menus through their hook,
// closing, and rendering to images, files and a PDF printer.
#include "publishing/diagrams/ui/QvBenchContext.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/QvStretchHandle.h"
#include "publishing/diagrams/ui/TfDiagPic.h"
#include "publishing/diagrams/ui/TfDraw.h"
#include "publishing/diagrams/ui/TjvShapeO.h"

#include "platform/QvPrompter.h"

#include "DiagramPixels.h"

#include <QApplication>
#include <QColorDialog>
#include <QDrag>
#include <QFileDialog>
#include <QLabel>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Stands in for the bench a canvas window calls back: it returns the fields a test sets and counts
// or records each call the window makes, with a fixed 200 by 100 geometry and a picture chooser
// that always cancels.
struct FakeBench : QvBenchContext {
    int tool = 0;
    bool pin = false, paint = false, closing = false;
    std::optional<QvVocabularyEntry> entry;
    int vocabularyTaken = 0, toolsCleared = 0;
    TfDraw* current = nullptr;
    bool newDrawForm = false;
    std::optional<QvTextEditResult> edit;

    int toolCode() const override { return tool; }
    bool pinDown() const override { return pin; }
    bool paintDown() const override { return paint; }
    quint32 shapeColor() const override { return 0xFFFFFF; }
    std::optional<QvVocabularyEntry> vocabularyEntry() const override { return entry; }
    bool closingAll() const override { return closing; }
    QRect geometry() const override { return {0, 0, 200, 100}; }
    void clearTool() override {
        tool = 0;
        ++toolsCleared;
    }
    void releasePin() override { pin = false; }
    void releasePaint() override { paint = false; }
    void takeVocabularyWindow() override {
        entry.reset();
        ++vocabularyTaken;
    }
    void setCurrentCanvas(TfDraw* canvas) override { current = canvas; }
    void enableNewDrawForm(bool enabled) override { newDrawForm = enabled; }
    std::optional<QPoint> placed;
    void placeAt(QPoint topLeft) override { placed = topLeft; }
    // Returns whatever the test put in edit, so nullopt acts as a cancelled text editor.
    std::optional<QvTextEditResult> editText(const QString&, const QvFontRecord&) override { return edit; }
    std::optional<QImage> choosePicture() override { return std::nullopt; }
};

// bench is declared before draw, so it exists when the window is built from it; the destructor
// body deletes the window while the bench still lives. The popup hook records each menu the window
// would show instead of running it.
struct Window {
    FakeBench bench;
    TfDraw* draw = new TfDraw(bench);
    QList<QMenu*> popups;
    Window() {
        draw->popupMenu = [this](QMenu& menu, QPoint) { popups.append(&menu); };
        draw->resize(400, 300);
    }
    ~Window() { delete draw; }
    QvDiagramCanvas& canvas() { return draw->canvas(); }
    QWidget* surface() { return draw->surface(); }
};

// Returns the first action whose text matches exactly, or null, which the tests compare against.
QAction* item(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Sends drag enter and then drop at (2, 2) straight to the widget, in the order a real drag
// delivers them, with one mime entry of the given format.
void drop(QWidget* target, const QString& format, const QByteArray& data) {
    QMimeData mime;
    mime.setData(format, data);
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Width and height from libjpeg's own decompressor, reading the whole image.
QSize decodedJpegSize(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(size_t(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    const QSize size(int(info.output_width), int(info.output_height));
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

// Returns at most n leading bytes, or an empty array when the file cannot be opened.
QByteArray head(const QString& path, int n) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

}  // namespace

TEST(DrawWindow, TheFormAsDesigned) {
    Window w;
    EXPECT_EQ(w.draw->windowTitle(), "fDraw");
    EXPECT_TRUE(w.draw->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.surface()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(w.draw->ui.saDoc->widget(), w.surface());
    QStringList line;
    for (QAction* action : w.draw->pmLine->actions())
        line.append(action->text());
    EXPECT_EQ(line, QStringList({"Arrows...", "Dots...", "Lines", "Delete"}));
    EXPECT_NE(item(w.draw->pmShape, "Caption Enter/Edit"), nullptr);
    EXPECT_NE(item(w.draw->pmImg, "Load Image"), nullptr);
    EXPECT_NE(item(w.draw->pmTxt, "Enter/Edit text"), nullptr);
}

// A click with the line tool makes a line from (20, 20) and clears the tool; pressing at (40, 20)
// holds its end (edit state 2), and release moves only that end, then drops the hold.
TEST(DrawWindow, DraggingALineEndWithTheMouse) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    w.bench.tool = QvDiagramCanvas::kLineTool;
    QTest::mouseClick(w.surface(), Qt::LeftButton, {}, {20, 20});
    ASSERT_EQ(w.canvas().Lines.size(), 1u);
    EXPECT_EQ(w.bench.tool, 0);
    QTest::mousePress(w.surface(), Qt::LeftButton, {}, {40, 20});
    EXPECT_EQ(w.canvas().EditState, 2);
    QTest::mouseMove(w.surface(), {90, 70});
    QTest::mouseRelease(w.surface(), Qt::LeftButton, {}, {90, 70});
    EXPECT_EQ(w.canvas().Lines[0]->StartPoint, QPoint(20, 20));
    EXPECT_EQ(w.canvas().Lines[0]->EndPoint, QPoint(90, 70));
    EXPECT_EQ(w.canvas().EditState, 0);
}

TEST(DrawWindow, RightClickingALineOpensItsMenuWithItsEndsChecked) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    // The defaults give new lines Ends 2 and an end arrow; FormMouseUp ends each creation so the
    // next line starts fresh.
    w.canvas().LineDefaults = {2, 0, 1};
    w.canvas().CreateLine({10, 50}, {110, 50});
    w.canvas().FormMouseUp({0, 0});
    w.canvas().CreateLine({10, 100}, {110, 100});
    w.canvas().FormMouseUp({0, 0});
    // A right press on the second line makes it current without holding it and opens the line menu
    // with its arrow end ticked; Dots "Both" sets Ends to 3 and Delete removes only the current
    // line.
    QTest::mousePress(w.surface(), Qt::RightButton, {}, {60, 100});
    ASSERT_EQ(w.popups.size(), 1);
    EXPECT_EQ(w.popups[0], w.draw->pmLine);
    EXPECT_EQ(w.canvas().CurrentLine, w.canvas().Lines[1].get());
    EXPECT_EQ(w.canvas().EditState, 0);
    QMenu* arrows = item(w.draw->pmLine, "Arrows...")->menu();
    EXPECT_TRUE(item(arrows, "End Point")->isChecked());
    item(item(w.draw->pmLine, "Dots...")->menu(), "Both")->trigger();
    EXPECT_EQ(w.canvas().Lines[1]->Ends, 3);
    item(w.draw->pmLine, "Delete")->trigger();
    EXPECT_EQ(w.canvas().CurrentLine, nullptr);
    EXPECT_EQ(w.canvas().Lines.size(), 1u);
}

// The drop binds "P" plus the key, takes the caption from the dropped third part, marks the canvas
// as using a vocabulary, takes the bench's vocabulary window, and the widget follows the object's
// new rectangle.
TEST(DrawWindow, AVocabularyEntryDroppedOnAShapeBindsIt) {
    Window w;
    w.bench.entry = QvVocabularyEntry{0, "ADT", "Admit"};
    const qint32 shape = w.draw->CreateShape(3, {10, 10}, "");
    drop(w.draw->objectWidget(shape), QvDiagramMime::kVocabulary, "0\nADT\nAdmit a patient");
    const QvCanvasObject& o = *w.canvas().object(shape);
    EXPECT_EQ(o.HelpKeyword, "PADT");
    EXPECT_EQ(o.Props.Caption, "Admit a patient");
    EXPECT_TRUE(w.canvas().VocabularyUsed);
    EXPECT_EQ(w.bench.vocabularyTaken, 1);
    EXPECT_EQ(w.draw->objectWidget(shape)->geometry(), o.Rect);
}

// The object drop carries the dragged shape's tag as decimal text and joins the dragged shape to
// the target in that order.
TEST(DrawWindow, AShapeDroppedOnAShapeConnectsThem) {
    Window w;
    const qint32 a = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {200, 10}, "b");
    drop(w.draw->objectWidget(b), QvDiagramMime::kObject, QByteArray::number(a));
    ASSERT_EQ(w.canvas().Lines.size(), 1u);
    EXPECT_EQ(w.canvas().Lines[0]->StartShape, a);
    EXPECT_EQ(w.canvas().Lines[0]->EndShape, b);
}

// The vocabulary item shows the keyword without its first letter, "ADT" from "MADT". Even with the
// colour dialog cancelled the shape is sent back, to the front of the object list.
TEST(DrawWindow, ShapeMenuColourCancelledStillSendsBack) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {10, 100}, "b");
    w.canvas().object(b)->HelpKeyword = "MADT";
    w.draw->chooseColor = [](QColor) { return std::nullopt; };
    QTest::mousePress(w.draw->objectWidget(b), Qt::RightButton, {}, {3, 3});
    ASSERT_EQ(w.popups.size(), 1);
    ASSERT_EQ(w.popups[0], w.draw->pmShape);
    QAction* voc = w.draw->pmShape->findChild<QAction*>("mushpVoc");
    EXPECT_TRUE(voc->isVisible());
    EXPECT_EQ(voc->text(), "ADT");
    item(w.draw->pmShape, "Color")->trigger();
    EXPECT_EQ(w.canvas().Objects[0].Tag, b);
}

// Activating the window makes it the bench's current canvas; closing then asks with the diagram's
// title, and No keeps it open.
TEST(DrawWindow, ClosingAfterAnActivationAsksAndNoKeepsTheWindow) {
    QvRecordingPrompter prompter;
    QvPrompterScope scope(&prompter);
    Window w;
    w.canvas().Title = "Admit";
    w.canvas().StorageName = "Dgm1";
    w.draw->show();
    w.draw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.draw));
    EXPECT_EQ(w.bench.current, w.draw);
    prompter.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(w.draw->close());
    EXPECT_EQ(prompter.messages(), QStringList{"Abandon Admit Diagram changes?"});
    EXPECT_TRUE(w.draw->isVisible());
}

// The user's close only hides the window, so it survives deferred deletes; the bench clears its
// current canvas and enables the new-form command. closeFromBench frees it.
TEST(DrawWindow, TheUsersCloseHidesAndTheBenchsCloseFrees) {
    QvRecordingPrompter prompter;
    prompter.setDefaultAnswer(QvPrompter::Answer::Yes);
    QvPrompterScope scope(&prompter);
    FakeBench bench;
    QPointer<TfDraw> draw = new TfDraw(bench);
    draw->show();
    bench.current = draw;
    EXPECT_TRUE(draw->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(draw.isNull());
    EXPECT_FALSE(draw->isVisible());
    EXPECT_TRUE(bench.newDrawForm);
    EXPECT_EQ(bench.current, nullptr);
    draw->show();
    draw->closeFromBench();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(draw.isNull());
}

// With everything inside the view the snapshot is the viewport's size; a far shape grows it to
// SnapshotSize, beyond the shape's corner at (900, 700).
TEST(DrawWindow, TheSnapshotCoversTheViewportAndTheExtent) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const QSize viewport = w.draw->ui.saDoc->viewport()->size();
    EXPECT_EQ(w.draw->RenderToBitmap().size(), viewport);
    w.draw->CreateShape(3, {900, 700}, "far");
    EXPECT_EQ(w.draw->RenderToBitmap().size(), w.canvas().SnapshotSize(viewport));
    EXPECT_GT(w.draw->RenderToBitmap().width(), 900);
    EXPECT_GT(w.draw->RenderToBitmap().height(), 700);
}

// Scrolling 300 to the right does not move the snapshot: it is drawn in document coordinates, so
// the connector's midpoint stays black.
TEST(DrawWindow, WhenScrolledALinesMidpointIsDarkInTheSnapshot) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 a = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {700, 10}, "b");
    w.canvas().ConnectObjects(a, b);
    w.draw->sync();
    w.draw->ui.saDoc->horizontalScrollBar()->setValue(300);
    const TLineObject& line = *w.canvas().Lines[0];
    const QPoint middle = (line.StartPoint + line.EndPoint) / 2;
    const QImage snapshot = w.draw->RenderToBitmap();
    EXPECT_EQ(snapshot.pixel(middle), DiagramPixels::kBlack);
    EXPECT_EQ(line.EndPoint.x(), w.canvas().object(b)->Rect.left());
}

// Lower-case ".bmp" writes a bitmap starting "BM"; ".BMP" gives the same first bytes as ".jpg".
TEST(DrawWindow, SavingTheImageByExtension) {
    QTemporaryDir dir;
    Window w;
    w.draw->CreateShape(3, {10, 10}, "a");
    const struct {
        const char* name;
        QByteArray magic;
    } cases[] = {{"a.bmp", "BM"}, {"a.BMP", "\xFF\xD8"}, {"a.jpg", "\xFF\xD8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(w.draw->SaveCanvasImage(path));
        EXPECT_EQ(head(path, 2), c.magic);
    }
}

TEST(DrawWindow, TheJpegSnapshotDecodesToTheSnapshotSize) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    w.draw->CreateShape(3, {600, 500}, "far");
    const QSize expected = w.canvas().SnapshotSize(w.draw->ui.saDoc->viewport()->size());
    EXPECT_EQ(decodedJpegSize(w.draw->SnapshotJpeg()), expected);
}

TEST(DrawWindow, PrintingToAPdfPrinter) {
    QTemporaryDir dir;
    Window w;
    w.draw->CreateShape(3, {10, 10}, "a");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("a.pdf"));
    w.draw->PrintCanvas(printer);
    EXPECT_EQ(head(dir.filePath("a.pdf"), 4), "%PDF");
}

TEST(DrawWindow, ARightClickOffEveryLineOpensTheFormMenu) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    QTest::mousePress(w.surface(), Qt::RightButton, {}, {60, 100});
    ASSERT_EQ(w.popups.size(), 1);
    EXPECT_EQ(w.popups[0], w.draw->pmfrm);
    EXPECT_NE(item(w.draw->pmfrm, "Create Picture Form"), nullptr);
}

// With dots at both ends, (−5, 2) from the end lies outside the dot's radius of 4 and is white in
// the snapshot. The picture form draws arrow heads there instead, black at both ends, on an image
// the size of the canvas's extent, and closing the form frees it.
TEST(DrawWindow, ThePictureFormShowsArrowHeadsWhereALineHasDots) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 a = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {300, 10}, "b");
    TLineObject* line = w.canvas().ConnectObjects(a, b);
    line->StartDecoration = 2;
    line->EndDecoration = 2;
    line->Ends = 3;
    // Inside an arrow head at the end, outside the dot of radius 4 drawn there otherwise.
    const QPoint inHead = line->EndPoint + QPoint(-5, 2);
    EXPECT_EQ(w.draw->RenderToBitmap().pixel(inHead), DiagramPixels::kWhite);
    QPointer<TfDiagPic> picture = w.draw->muPFCreateClick();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture->windowTitle(), "QVN Diagram Picture");
    EXPECT_EQ(picture->size(), QSize(677, 489));
    EXPECT_EQ(picture->ui.imDiag->size(), QSize(533, 393));
    EXPECT_TRUE(picture->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(picture->picture().size(), w.canvas().Extent());
    EXPECT_EQ(picture->picture().pixel(inHead), DiagramPixels::kBlack);
    EXPECT_EQ(picture->picture().pixel(line->StartPoint + QPoint(5, 2)), DiagramPixels::kBlack);
    picture->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picture.isNull());
}

// A left press on a shape makes it the handle object and shows the stretch handle 6 pixels outside
// it on every side. Moving from (5, 5) to (25, 205) shifts it by (20, 200), from (300, 10) to
// (320, 210), and the line's end is recomputed.
TEST(DrawWindow, TheGrabHandleMovesAndSizesAnObjectAndItsLinesFollow) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 a = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {300, 10}, "b");
    const TLineObject* line = w.canvas().ConnectObjects(a, b);
    w.draw->sync();
    QWidget* shape = w.draw->objectWidget(b);
    QTest::mousePress(shape, Qt::LeftButton, {}, {5, 5});
    ASSERT_EQ(w.canvas().HandleObject, b);
    EXPECT_TRUE(w.draw->sh->isVisible());
    EXPECT_EQ(w.draw->sh->geometry(), w.canvas().object(b)->Rect.adjusted(-6, -6, 6, 6));
    QTest::mouseMove(shape, {25, 205});
    QTest::mouseRelease(shape, Qt::LeftButton, {}, {25, 205});
    EXPECT_EQ(w.canvas().object(b)->Rect.topLeft(), QPoint(320, 210));
    EXPECT_EQ(line->EndPoint, w.canvas().ConnectionPoints(a, b).second);
    EXPECT_EQ(line->EndPoint.y(), 210);
    // The bottom right square widens and heightens it.
    QTest::mousePress(shape, Qt::LeftButton, {}, {5, 5});
    const QRect before = w.canvas().object(b)->Rect;
    // In the handle's own coordinates: its size less 2 on each axis, inside the bottom right
    // square.
    const QPoint grip = w.draw->sh->geometry().bottomRight() - w.draw->sh->geometry().topLeft() - QPoint(2, 2);
    QTest::mousePress(w.draw->sh, Qt::LeftButton, {}, grip);
    QTest::mouseMove(w.draw->sh, grip + QPoint(10, 20));
    QTest::mouseRelease(w.draw->sh, Qt::LeftButton, {}, grip + QPoint(10, 20));
    EXPECT_EQ(w.canvas().object(b)->Rect, before.adjusted(0, 0, 10, 20));
    EXPECT_EQ(w.draw->objectWidget(b)->geometry(), before.adjusted(0, 0, 10, 20));
}

// The background only accepts a picture library item outside picture mode; in picture mode nothing
// is created. Otherwise the picture lands at the drop point with the item's name as its text, and
// its rectangle is taller than the 64-pixel image.
TEST(DrawWindow, APictureLibraryItemDroppedOnTheBackgroundBecomesAPicture) {
    for (const bool pictureMode : {false, true}) {
        SCOPED_TRACE(pictureMode);
        Window w;
        w.canvas().PictureMode = pictureMode;
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QMimeData mime;
        mime.setData(QvDiagramMime::kPicture, "Doctor");
        mime.setImageData(picture);
        const QPoint at(30, 40);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.surface(), &enter);
        EXPECT_EQ(enter.isAccepted(), !pictureMode);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.surface(), &event);
        ASSERT_EQ(w.canvas().Objects.size(), pictureMode ? 0 : 1);
        if (pictureMode)
            continue;
        const QvCanvasObject& o = w.canvas().Objects[0];
        EXPECT_EQ(o.kind, QvCanvasObject::Picture);
        EXPECT_EQ(o.Rect.topLeft(), at);
        EXPECT_EQ(o.HelpContext, 64);
        EXPECT_EQ(o.Text, "Doctor");
        EXPECT_GT(o.Rect.height(), 64);
        EXPECT_EQ(w.draw->RenderToBitmap().pixel(at + QPoint(32, 20)), DiagramPixels::kRed);
    }
}

// A label with no keyword hides the vocabulary item; the editor's binding becomes the label's
// keyword, and Delete removes the label with its line.
TEST(DrawWindow, ALabelBoundThroughTheEditorIsDeletedWithItsLinesFromItsMenu) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 label = w.draw->CreateTextLabel({10, 10}, "Nurse");
    const qint32 shape = w.draw->CreateShape(3, {300, 10}, "b");
    w.canvas().ConnectObjects(label, shape);
    w.draw->sync();
    QTest::mousePress(w.draw->objectWidget(label), Qt::RightButton, {}, {2, 2});
    ASSERT_EQ(w.popups.size(), 1);
    ASSERT_EQ(w.popups[0], w.draw->pmTxt);
    EXPECT_FALSE(w.draw->pmTxt->findChild<QAction*>("mutxtVoc")->isVisible());
    w.bench.edit = QvTextEditResult{"Nurse", {}, false, "PNUR"};
    item(w.draw->pmTxt, "Enter/Edit text")->trigger();
    EXPECT_EQ(w.canvas().object(label)->HelpKeyword, "PNUR");
    item(w.draw->pmTxt, "Delete")->trigger();
    EXPECT_EQ(w.canvas().object(label), nullptr);
    EXPECT_TRUE(w.canvas().Lines.empty());
}

// The text tool with an empty editor result deletes the new label and releases the pin.
TEST(DrawWindow, AnEmptiedLabelIsDeletedAndThePinReleased) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    w.bench.pin = true;
    w.bench.tool = QvDiagramCanvas::kTextTool;
    w.bench.edit = QvTextEditResult{"", {}, false, {}};
    QTest::mouseClick(w.surface(), Qt::LeftButton, {}, {50, 50});
    EXPECT_TRUE(w.canvas().Objects.isEmpty());
    EXPECT_FALSE(w.bench.pin);
}

// Placing a shape with a vocabulary entry open captions it with the entry's text, takes the
// vocabulary window, clears the tool and marks the canvas.
TEST(DrawWindow, PlacingTakesTheOpenVocabularyEntryAsCaption) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    w.bench.tool = 3;
    w.bench.entry = QvVocabularyEntry{1, "ADT", "Admit"};
    QTest::mouseClick(w.surface(), Qt::LeftButton, {}, {50, 50});
    ASSERT_EQ(w.canvas().Objects.size(), 1);
    EXPECT_EQ(w.canvas().Objects[0].Props.Caption, "Admit");
    EXPECT_EQ(w.bench.vocabularyTaken, 1);
    EXPECT_EQ(w.bench.tool, 0);
    EXPECT_TRUE(w.canvas().VocabularyUsed);
}

// A double-click on empty canvas places the bench a quarter of the window's frame width to the
// right of the frame's left edge.
TEST(DrawWindow, ADoubleClickOnTheBackgroundPlacesTheBench) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    QTest::mouseDClick(w.surface(), Qt::LeftButton, {}, {50, 50});
    ASSERT_TRUE(w.bench.placed.has_value());
    const QRect frame = w.draw->frameGeometry();
    EXPECT_EQ(w.bench.placed->x(), frame.left() + frame.width() / 4);
}

// The four design templates are hidden children of the surface. A stored Label0 font reaches the
// template when a label is made, and with no tool state the new label takes the template's font.
TEST(DrawWindow, TheDesignTemplatesAreHiddenAndShowWhatTheCanvasHoldsOfThem) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    QLabel* label0 = w.draw->ui.Label0;
    TjvShapeO* shapeO1 = w.draw->ui.jvShapeO1;
    for (QWidget* design : std::initializer_list<QWidget*>{w.draw->ui.Shape0, w.draw->ui.Image0, label0, shapeO1}) {
        SCOPED_TRACE(design->objectName().toStdString());
        EXPECT_EQ(design->parentWidget(), w.surface());
        EXPECT_FALSE(design->isVisible());
    }
    EXPECT_EQ(w.draw->ui.Shape0->properties().Shape, jstRoundRect);
    EXPECT_EQ(shapeO1->geometry(), QRect(280, 8, 41, 47));
    EXPECT_EQ(shapeO1->properties().CaptionX, 0);
    EXPECT_EQ(label0->text(), "Label0");
    EXPECT_EQ(label0->font(), QvDiagramPaint::font(w.canvas().Label0.Font));
    // A stored font reaches its template, and a new label without a tool state takes it.
    const QvFontRecord stored{"DejaVu Serif", -30, QvFontRecord::kItalic, 0};
    w.canvas().Label0.Font = stored;
    w.canvas().ToolState.reset();
    const qint32 label = w.draw->CreateTextLabel({10, 10}, "Note");
    EXPECT_EQ(label0->font(), QvDiagramPaint::font(stored));
    EXPECT_EQ(w.canvas().object(label)->Font, stored);
    EXPECT_EQ(static_cast<QLabel*>(w.draw->objectWidget(label))->font(), label0->font());
}

// The loop runs false before true: the false case leaves jvShapeO1's font unchanged while the
// shape's caption still takes the editor's font.
TEST(DrawWindow, SetAsDefaultFontGivesJvShapeO1TheEditorsFont) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 shape = w.draw->CreateShape(3, {10, 10}, "a");
    QTest::mousePress(w.draw->objectWidget(shape), Qt::RightButton, {}, {3, 3});
    ASSERT_EQ(w.popups.size(), 1);
    const QvFontRecord chosen{"DejaVu Serif", -20, QvFontRecord::kItalic, 0xFF};
    for (const bool setDefault : {false, true}) {
        SCOPED_TRACE(setDefault);
        w.bench.edit = QvTextEditResult{"Admit", chosen, setDefault, {}};
        item(w.draw->pmShape, "Caption Enter/Edit")->trigger();
        EXPECT_EQ(w.canvas().object(shape)->Props.Font, chosen);
        EXPECT_EQ(w.draw->ui.jvShapeO1->properties().Font == chosen, setDefault);
    }
}

// Selecting a design tag and deleting through any of the three menus removes nothing and keeps the
// templates on the surface; one tag covers Shape0, Image0 and Label0.
TEST(DrawWindow, DeleteIgnoresTheDesignComponents) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 shape = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 label = w.draw->CreateTextLabel({100, 10}, "b");
    w.canvas().ConnectObjects(shape, label);
    const struct {
        const char* name;
        qint32 tag;
    } designTags[] = {{"jvShapeO1", w.canvas().jvShapeO1.Tag}, {"Shape0, Image0 and Label0", w.canvas().Label0.Tag}};
    for (const auto& c : designTags) {
        SCOPED_TRACE(c.name);
        for (QMenu* menu : {w.draw->pmShape, w.draw->pmImg, w.draw->pmTxt}) {
            w.canvas().SelectedObject = c.tag;
            item(menu, "Delete")->trigger();
        }
        EXPECT_EQ(w.canvas().Objects.size(), 2);
        EXPECT_EQ(w.canvas().Lines.size(), 1u);
        EXPECT_EQ(w.draw->ui.jvShapeO1->parentWidget(), w.surface());
        EXPECT_EQ(w.draw->ui.Label0->parentWidget(), w.surface());
    }
    // A created object goes.
    w.canvas().SelectedObject = label;
    item(w.draw->pmTxt, "Delete")->trigger();
    EXPECT_EQ(w.canvas().Objects.size(), 1);
    EXPECT_TRUE(w.canvas().Lines.empty());
}

// The colour and picture dialogs exist as named children, and the picture dialog's filters include
// bmp, wmf and jpg; placing a picture never shows it.
TEST(DrawWindow, TheColourAndPictureDialogsAreMadeAndThePictureDialogIsNeverOpened) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    ASSERT_NE(w.draw->cd, nullptr);
    ASSERT_NE(w.draw->opd, nullptr);
    EXPECT_EQ(w.draw->findChild<QFileDialog*>("opd"), w.draw->opd);
    EXPECT_EQ(w.draw->findChild<QColorDialog*>("cd"), w.draw->cd);
    const QStringList filters = w.draw->opd->nameFilters();
    for (const char* pattern : {"*.bmp", "*.wmf", "*.jpg"})
        EXPECT_TRUE(filters.join(' ').contains(pattern)) << pattern;
    // Placing a picture and loading its image run without it.
    w.bench.tool = QvDiagramCanvas::kPictureTool;
    QTest::mouseClick(w.surface(), Qt::LeftButton, {}, {50, 50});
    ASSERT_EQ(w.canvas().Objects.size(), 1);
    EXPECT_FALSE(w.draw->opd->isVisible());
}

// The caption's cell starts at the picture's left edge, CaptionTop pixels down, and is white by
// default. A red choice is stored as 0x0000FF, lowest byte red, and fills the cell to the text's
// last column but not the row below it.
TEST(DrawWindow, APicturesBrushColourIsTheGroundOfItsCaption) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 picture = w.draw->CreatePictureAt({20, 20}, "Doctor");
    const QvCanvasObject& o = *w.canvas().object(picture);
    ASSERT_GE(o.CaptionTop, 0);
    // The cell's top left: above every glyph, left of the caption's first one.
    const QPoint cell = o.Rect.topLeft() + QPoint(0, o.CaptionTop);
    EXPECT_EQ(w.draw->RenderToBitmap().pixel(cell), DiagramPixels::kWhite);
    w.draw->chooseColor = [](QColor) { return QColor(Qt::red); };
    w.canvas().SelectedObject = picture;
    item(w.draw->pmShape, "Color")->trigger();
    EXPECT_EQ(o.PictureBrush, 0x0000FFu);
    const QImage painted = w.draw->RenderToBitmap();
    EXPECT_EQ(painted.pixel(cell), DiagramPixels::kRed);
    // The caption is written from the picture's left edge: its cell ends where its text does.
    const QSize text = QvDiagramPaint::textExtent(o.Font, o.Text);
    EXPECT_EQ(painted.pixel(cell + QPoint(text.width() - 1, 0)), DiagramPixels::kRed);
    EXPECT_EQ(painted.pixel(cell + QPoint(0, text.height())), DiagramPixels::kWhite);
}

// The drag hook records the dragged payload and source instead of running the drag. Without Shift
// a right press opens the shape menu; with Shift it starts a drag from the shape and opens no
// menu. Releasing connects nothing; only dropping the payload on b makes the line.
TEST(DrawWindow, DraggingAShapeWithTheRightButtonAndShiftConnectsItToTheShapeItIsDroppedOn) {
    Window w;
    w.draw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.draw));
    const qint32 a = w.draw->CreateShape(3, {10, 10}, "a");
    const qint32 b = w.draw->CreateShape(3, {200, 10}, "b");
    std::optional<QByteArray> dragged;
    QObject* source = nullptr;
    w.draw->execDrag = [&](QDrag& drag) {
        dragged = drag.mimeData()->data(QvDiagramMime::kObject);
        source = drag.source();
    };
    QTest::mousePress(w.draw->objectWidget(a), Qt::RightButton, {}, {5, 5});
    EXPECT_FALSE(dragged.has_value());  // without Shift: the shape menu
    ASSERT_EQ(w.popups.size(), 1);
    QTest::mousePress(w.draw->objectWidget(a), Qt::RightButton, Qt::ShiftModifier, {5, 5});
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(source, w.draw->objectWidget(a));
    EXPECT_EQ(w.popups.size(), 1);
    QTest::mouseRelease(w.draw->objectWidget(a), Qt::RightButton, Qt::ShiftModifier, {5, 5});
    EXPECT_TRUE(w.canvas().Lines.empty());
    drop(w.draw->objectWidget(b), QvDiagramMime::kObject, *dragged);
    ASSERT_EQ(w.canvas().Lines.size(), 1u);
    EXPECT_EQ(w.canvas().Lines[0]->StartShape, a);
    EXPECT_EQ(w.canvas().Lines[0]->EndShape, b);
    EXPECT_EQ(w.canvas().Lines[0]->EndPoint, w.canvas().ConnectionPoints(a, b).second);
}
