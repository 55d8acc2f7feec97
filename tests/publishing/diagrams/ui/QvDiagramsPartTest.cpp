// The diagrams' part over the program and a test frame, offscreen, on a copy of the shipped sample
// profile: the command without and with a profile, the one bench, the bench closing with its
// profile, and a diagram drawn, committed, saved, reopened and shown in the specification XML.
#include "publishing/diagrams/ui/QvDiagramsPart.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/profile/QvProfileDocument.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPaths.h"
#include "publishing/diagrams/QvDiagramStore.h"
#include "publishing/diagrams/QvVocabularies.h"
#include "publishing/diagrams/ui/TfDraw.h"
#include "publishing/diagrams/ui/TfDrawMain.h"
#include "tests/ProgramFolder.h"
#include "tests/PythonScript.h"
#include "tests/StorageTestSupport.h"
#include "tests/TestFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Reads the JPEG with libjpeg's own decoder from memory rather than through Qt, so the size is
// checked by a second decoder. A header that does not parse leaves the default QSize, which is
// empty; the big test relies on this when it asserts the snapshot is not empty.
QSize libjpegSize(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    QSize size;
    // Only after a good header is decompression started; every scanline is then read so the whole
    // stream is decoded, not just its header, before jpeg_finish_decompress.
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        jpeg_start_decompress(&info);
        size = QSize(int(info.output_width), int(info.output_height));
        // One reusable row buffer of width times components bytes, e.g. 400 pixels of 3 components
        // give 1200 bytes; each scanline overwrites the last, since only the size is kept.
        std::vector<unsigned char> row(size_t(info.output_width) * info.output_components);
        while (info.output_scanline < info.output_height) {
            unsigned char* rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
        }
        jpeg_finish_decompress(&info);
    }
    // The decompressor is destroyed on both paths, including when the header fails.
    jpeg_destroy_decompress(&info);
    return size;
}

// Builds the part over a program and a fake frame for each test, on a private copy of the sample
// profile, and gives tests helpers to load it, open the bench and ask the frame's discard guards.
class DiagramsPartTest : public ::testing::Test {
protected:
    // An ASSERT failure here returns from SetUp, and gtest then skips the test body, so no test
    // runs without the copied profile.
    void SetUp() override {
        program.create();
        profile = folder.startPath() + "Lab.qvn";
        // QFile::copy does not overwrite, so each run needs a fresh folder; the copy keeps the
        // shipped sample unchanged by saves in the tests.
        ASSERT_TRUE(QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", profile));
        part = std::make_unique<QvDiagramsPart>(frame, document(), program.settings(), folder.startPath() + "QVNProps.qvp");
    }
    // A test that closed the bench leaves part->bench() null, and deleting null does nothing;
    // otherwise the open bench is deleted before the part that handed it out goes.
    void TearDown() override {
        delete part->bench();
        part.reset();
    }
    QvProfileDocument& document() const { return *program.document(); }
    // Sets ProfilePath before loading, so the document already holds the path while LoadProfile
    // runs; returns LoadProfile's result for the test to assert.
    bool load(const QString& path) {
        document().ProfilePath = path;
        return document().LoadProfile(path);
    }
    // Opens the bench through the same command the toolbar uses, or reaches the one already open,
    // then replaces its dialogs. The name prompt answers with the fixture's name, read when asked
    // ("Flow" unless a test changes it); the file dialog always returns an empty string.
    TfDrawMain& bench() {
        part->tbDiagClick();
        EXPECT_TRUE(part->bench());
        part->bench()->askName = [this](const QString&) { return std::optional<QString>(name); };
        part->bench()->askFile = [](const QString&, const QString&, const QString&, bool) { return QString(); };
        return *part->bench();
    }
    // Asks each guard the part registered with the frame in turn; the first refusal returns false
    // and later guards are not asked; with no guards the answer is true.
    bool discardAllowed() {
        for (const auto& guard : frame.discardGuards)
            if (!guard())
                return false;
        return true;
    }

    // Member order matters: folder is built before program, whose initializer reads
    // folder.startFrom(), and frame exists before SetUp hands it to the part.
    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    QString profile;
    QString name = "Flow";
    std::unique_ptr<QvDiagramsPart> part;
};

// The part registers exactly one tool with the frame, paired with the object name used for it, and
// also places that action in the Tools menu.
TEST_F(DiagramsPartTest, TheCommandSitsInTheToolBarAndTools) {
    ASSERT_EQ(frame.tools.size(), 1);
    EXPECT_EQ(frame.tools[0].first, part->tbDiag);
    EXPECT_EQ(frame.tools[0].second, "tbDiag");
    EXPECT_EQ(part->tbDiag->text(), "Add/Edit Diagrams");
    EXPECT_TRUE(frame.menu("Tools")->actions().contains(part->tbDiag));
}

// With no profile loaded the command only beeps once and shows its message; no bench is made and
// the document is not marked modified.
TEST_F(DiagramsPartTest, AnEmptyTreeBeepsAndOpensNothing) {
    part->tbDiagClick();
    EXPECT_EQ(frame.recorder.beeps(), 1);
    EXPECT_EQ(frame.recorder.messages(), QStringList{"A profile must be loaded to use the drawing tool"});
    EXPECT_FALSE(part->bench());
    EXPECT_EQ(frame.modifiedMarks, 0);
}

// A header change made before the bench opens is written into the store's MsgStats stream; a
// second click reuses the same bench but refreshes the stream again, and each click marks the
// document modified once, giving 2.
TEST_F(DiagramsPartTest, OneBenchOverTheRefreshedHeader) {
    ASSERT_TRUE(load(profile));
    document().CurrentHeader()->SpecName = "Renamed";
    TfDrawMain* first = &bench();
    const QString store = document().DiagramStore;
    EXPECT_TRUE(streamLines(store, "MsgStats").contains("fSpecName=Renamed"));
    document().CurrentHeader()->SpecName = "Again";
    part->tbDiagClick();
    EXPECT_EQ(part->bench(), first);
    EXPECT_TRUE(streamLines(store, "MsgStats").contains("fSpecName=Again"));
    EXPECT_EQ(frame.modifiedMarks, 2);
    EXPECT_TRUE(frame.saveEnabled());
    EXPECT_TRUE(first->ui.miVProfile->isEnabled());
}

// A new diagram makes the bench changed, so the guard asks; the queued No refuses the discard and
// keeps bench and window. With Yes as default the guard lets go, and the bench only disappears
// once deferred deletes are processed.
TEST_F(DiagramsPartTest, ClosingTheProfileAsksAndNoKeepsEverything) {
    ASSERT_TRUE(load(profile));
    TfDrawMain& b = bench();
    b.NewExecute();
    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    EXPECT_FALSE(discardAllowed());
    EXPECT_TRUE(frame.recorder.messages().contains("Abandon changes to diagram file?"));
    ASSERT_TRUE(part->bench());
    EXPECT_EQ(b.openWindows().size(), 1);
    frame.recorder.setDefaultAnswer(QvPrompter::Answer::Yes);
    EXPECT_TRUE(discardAllowed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(part->bench());
}

// Draws a shape bound to the profile's spec name and a label joined by a line, saves it as "Flow",
// commits and exits, saves the profile, checks the storage with Python, reloads and reopens the
// bench, then checks the diagram and the XML image.
TEST_F(DiagramsPartTest, ADrawnDiagramIsCommittedSavedReopenedAndReported) {
    ASSERT_TRUE(load(profile));
    TfDrawMain& b = bench();
    b.NewExecute();
    TfDraw& window = *b.currentWindow();
    QvDiagramCanvas& canvas = window.canvas();
    // Shape kind 3 reads back below as jstRectangle.
    const qint32 box = window.CreateShape(3, QPoint(20, 20), QString());
    const QString specName = document().CurrentHeader()->SpecName;
    ASSERT_TRUE(canvas.DropVocabulary(box, QvVocabularies::Profile, "fSpecName", specName));
    const qint32 label = window.CreateTextLabel(QPoint(200, 200), "note");
    ASSERT_TRUE(canvas.ConnectObjects(box, label));
    // Brings the widgets in line with the canvas before the box's rectangle is taken, so the
    // rectangle compared after reloading is the one shown.
    window.sync();
    const QRect boxRect = canvas.object(box)->Rect;
    // Saving asks whether to save as a template; No keeps it a plain diagram.
    frame.recorder.setDefaultAnswer(QvPrompter::Answer::No);  // no template
    ASSERT_TRUE(b.SaveExecute());
    const QSize snapshot = libjpegSize(window.SnapshotJpeg());
    ASSERT_FALSE(snapshot.isEmpty());
    frame.recorder.setDefaultAnswer(QvPrompter::Answer::Yes);
    b.CommitExitExecute();
    // CommitExitExecute closes the bench through a deferred delete, so posted deletes are sent
    // before checking it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(part->bench());
    ASSERT_EQ(document().SaveProfile(profile, false), QvSaveResult::Saved);

    // Lists the compound file through Python's olefile: the Diagrams/Index stream and every entry
    // under Diagrams/Dgm0, sorted, so the expected text is stable.
    const PythonRun listing = runPython(
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(o.openstream('Diagrams/Index').read().decode('latin-1').strip())\n"
        "print(sorted('/'.join(e) for e in o.listdir() if e[:2]==['Diagrams','Dgm0']))\n",
        {profile});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    EXPECT_EQ(listing.out, "Dgm0=Flow\n['Diagrams/Dgm0/Diagram', 'Diagrams/Dgm0/Jpeg', 'Diagrams/Dgm0/Lines']\n");

    // Drops the loaded profile without saving, so the following load reads back what was written
    // to the file.
    document().discard(false);
    ASSERT_TRUE(load(profile));
    TfDrawMain& again = bench();
    ASSERT_EQ(again.openWindows().size(), 1);
    const QvDiagramCanvas& back = again.openWindows()[0]->canvas();
    EXPECT_EQ(back.Title, "Flow");
    ASSERT_EQ(back.Objects.size(), 2);
    EXPECT_EQ(back.Objects[0].kind, QvCanvasObject::Shape);
    EXPECT_EQ(back.Objects[0].Props.Shape, jstRectangle);
    EXPECT_EQ(back.Objects[0].Rect, boxRect);
    EXPECT_EQ(back.Objects[0].Props.Caption, specName);
    EXPECT_TRUE(back.Objects[0].HelpKeyword.isEmpty());
    EXPECT_EQ(back.Objects[1].kind, QvCanvasObject::Label);
    EXPECT_EQ(back.Objects[1].Text, "note");
    ASSERT_EQ(back.Lines.size(), 1u);
    EXPECT_EQ(back.Lines[0]->StartShape, back.Objects[0].Tag);
    EXPECT_EQ(back.Lines[0]->EndShape, back.Objects[1].Tag);

    QStringList lines;
    WriteDiagramsSection(lines, QvProfileXml::fromSettings(document().CurrentHeader(), program.settings(),
                                                           document().DiagramStore));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], "\t<Diagram title=\"Flow\">");
    const QRegularExpressionMatch img = QRegularExpression("<img src=\"([^\"]+)\"/>").match(lines[2]);
    ASSERT_TRUE(img.hasMatch());
    QFile picture(img.captured(1));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(libjpegSize(picture.readAll()), snapshot);
}

}  // namespace
