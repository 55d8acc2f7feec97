// The diagram store on real compound files: writing and reading one diagram in both modes,
// opening a working copy, merging, removing, committing and exporting, and the picture library.
#include "publishing/diagrams/QvDiagramStore.h"

#include "tests/StorageTestSupport.h"
#include "platform/QvPrompter.h"
#include "publishing/diagrams/QvPictureLibrary.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QvDiagramStore;

namespace {

// Measures text with fixed numbers so layouts do not depend on installed fonts: each character is
// 7 pixels wide, and the height is the absolute font height minus 3. For example, "Order" at
// Height -16 measures 35 by 13.
QSize storeMeasure(const QvFontRecord& font, const QString& text) {
    return QSize(7 * int(text.size()), std::abs(font.Height) - 3);
}

// A diagram canvas built with storeMeasure, so every canvas in these tests measures captions the
// same way.
struct StoreCanvas : QvDiagramCanvas {
    StoreCanvas() : QvDiagramCanvas(storeMeasure) {}
};

// Each test gets its own temporary directory and a recording prompter. Tests read
// prompter.messages() to check what the store reported to the user.
class DiagramStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    // Members are built in declaration order, so prompter already exists when the scope takes its
    // address. The scope installs it for the lifetime of the test object.
    QvPrompterScope scope{&prompter};

    QString file(const QString& name) const { return dir.filePath(name); }

    // A store file holding the index and, for each listed storage name, a diagram with one shape
    // captioned by its title.
    QString store(const QString& name, const QStringList& index, const QStringList& withSub) {
        const QString path = file(name);
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef diagrams = CreateSubStorage(root, kDiagrams);
        // The index is saved exactly as given, including empty lines and repeated titles, so the
        // opening tests see a raw index.
        QStringList lines = index;
        SaveListToStream(diagrams, kIndex, lines);
        for (const QString& line : index) {
            // Only names listed in withSub get a diagram sub-storage. Other index entries point at
            // nothing, which the import test relies on.
            if (!withSub.contains(GetNamePart(line)))
                continue;
            StoreCanvas canvas;
            // The caption is the value part of the index line, so "Dgm0=Mine" gives one shape
            // captioned "Mine". Tests then identify diagrams by that caption.
            canvas.CreateShape(3, QPoint(10, 10), GetValuePart(line));
            SaveDiagramToStorage(CreateSubStorage(diagrams, GetNamePart(line)), canvas, {}, "jpeg", Mode::Diagram);
        }
        // The root must be committed before the path is returned; otherwise reopening the file
        // would not find the written storages.
        root->commit();
        return path;
    }

    // Opens the file from disk on every call, so each load sees only what was committed. An empty
    // optional means the load failed.
    std::optional<QvDiagramWindow> load(const QString& path, const QString& sub, StoreCanvas& canvas,
                                        const RefreshCaption& refresh = {}) {
        QvStorageRef root = OpenStorageFile(path);
        QvStorageRef diagrams = OpenSubStorage(root, kDiagrams);
        return LoadDiagramFromStorage(OpenSubStorage(diagrams, sub), sub, GetValuePart(sub), canvas, refresh);
    }

    // Writes a diagram of canvas as Dgm0 of a new file, then the given "Lines" text over its lines.
    QString saved(const StoreCanvas& canvas, Mode mode, const QString& lines = {}, QvDiagramWindow window = {}) {
        // count_ gives each call a new file (d0.qvd, d1.qvd, ...), so a loop over cases never
        // reopens an earlier case's file.
        const QString path = file(QStringLiteral("d%1.qvd").arg(count_++));
        QvStorageRef root = CreateStorageFile(path);
        QvStorageRef sub = CreateSubStorage(CreateSubStorage(root, kDiagrams), "Dgm0");
        SaveDiagramToStorage(sub, canvas, window, "jpeg", mode);
        // Null and empty differ here: only the default null string keeps the Lines stream written
        // by the save. Any other text is written as the Lines stream, so tests can load hand-made
        // line records.
        if (!lines.isNull())
            CreateStream(sub, "Lines")->write(lines.toLatin1());
        root->commit();
        return path;
    }

private:
    int count_ = 0;
};

// The empty index line is dropped, and the second "A" becomes "copy of A". highestNew is 7 because
// "New Dgm12x" has a trailing letter and is not counted.
TEST_F(DiagramStore, OpeningMakesRepeatedTitlesUniqueAndFindsTheHighestNewNumber) {
    const QString source = store("a.qvd", {"Dgm0=A", "", "Dgm1=A", "Dgm2=New Dgm7", "Dgm3=New Dgm12x"}, {});
    QvWorkingStore working;
    QStringList temps;
    ASSERT_TRUE(working.open(source, dir.path(), [&](const QString& p) { temps << p; }));
    EXPECT_EQ(working.index, QStringList({"Dgm0=A", "Dgm1=copy of A", "Dgm2=New Dgm7", "Dgm3=New Dgm12x"}));
    EXPECT_EQ(working.highestNew, 7);
    // The callback is told the working copy's path once. close() deletes that file.
    EXPECT_EQ(temps, QStringList{working.path()});
    EXPECT_TRUE(QFileInfo(working.path()).fileName().startsWith("Dgm"));
    EXPECT_EQ(readIndex(working.path()), working.index);
    EXPECT_EQ(readIndex(source)[1], "Dgm1=A");  // the source is never written
    working.close();
    EXPECT_FALSE(QFile::exists(temps[0]));
}

TEST_F(DiagramStore, ALineWithOneAttachedEndIsDropped) {
    // Fields as written by writeLines: both points, Ends 3, StartShape 5, EndShape -1.
    const QString line = "10,20,30,40,3,5,-1,0,0,1,1,2,\r\n";
    const struct {
        int objects;
        size_t lines;
    } cases[] = {{2, 0}, {1, 1}};  // stored Tags 4 and 5; 4 only
    // With two shapes saved, Tags 4 and 5 exist, so the start attaches to 5 while the end is free,
    // and the line is dropped. With one shape, Tag 5 does not exist, so neither end attaches and
    // the line is kept with StartShape -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        StoreCanvas canvas;
        for (int i = 0; i < c.objects; ++i)
            canvas.CreateShape(3, QPoint(100 * i, 0), "S");
        StoreCanvas back;
        ASSERT_TRUE(load(saved(canvas, Mode::Diagram, line), "Dgm0", back));
        ASSERT_EQ(back.Lines.size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(back.Lines[0]->StartShape, -1);
            EXPECT_EQ(back.Lines[0]->StartPoint, QPoint(10, 20));
            EXPECT_EQ(back.Lines[0]->Ends, 3);
        }
    }
}

TEST_F(DiagramStore, LinesBetweenObjectsFollowTheirObjects) {
    StoreCanvas canvas;
    canvas.CreateShape(3, QPoint(300, 0), "far");
    const qint32 a = canvas.CreateShape(3, QPoint(0, 0), "A");
    const qint32 b = canvas.CreateTextLabel(QPoint(0, 200), "B");
    // Deleting the first shape leaves a gap before A and B. On save they are renumbered, and the
    // connection must be rewritten to their new Tags.
    canvas.DeleteObject(canvas.Objects[0].Tag);
    canvas.ConnectObjects(a, b);
    // A free line with no objects; it must come back unattached, with StartShape -1.
    canvas.CreateLine(QPoint(5, 5), QPoint(50, 5));
    StoreCanvas back;
    ASSERT_TRUE(load(saved(canvas, Mode::Diagram), "Dgm0", back));
    ASSERT_EQ(back.Objects.size(), 2);
    ASSERT_EQ(back.Lines.size(), 2u);
    EXPECT_EQ(back.Lines[0]->StartShape, back.Objects[0].Tag);
    EXPECT_EQ(back.Lines[0]->EndShape, back.Objects[1].Tag);
    EXPECT_EQ(back.Lines[1]->StartShape, -1);
    EXPECT_EQ(back.Objects[0].Props.Caption, "A");
    EXPECT_EQ(back.Objects[1].Text, "B");
    EXPECT_EQ(back.StorageName, "Dgm0");
    // Tags go on after the loaded ones.
    const qint32 lastLoaded = back.Objects[1].Tag;  // read before the list grows
    // A new object must get a Tag above every loaded Tag, so it never duplicates one.
    EXPECT_GT(back.CreateShape(3, QPoint(), "C"), lastLoaded);
}

TEST_F(DiagramStore, EmptyAndPictureDiagramsReopenInPictureMode) {
    QvDiagramWindow picture;
    picture.templatePicture = {"TJPEGImage", "jpeg bytes"};
    StoreCanvas empty, withShape;
    withShape.CreateShape(3, QPoint(), "S");
    const struct {
        const char* name;
        const StoreCanvas& canvas;
        QvDiagramWindow window;
        bool pictureMode;
    } cases[] = {{"empty", empty, {}, true}, {"picture", empty, picture, true}, {"shape", withShape, {}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreCanvas back;
        const auto window = load(saved(c.canvas, Mode::Diagram, QString(), c.window), "Dgm0", back);
        ASSERT_TRUE(window);
        EXPECT_EQ(back.PictureMode, c.pictureMode);
        EXPECT_EQ(window->templatePicture, c.window.templatePicture);
    }
}

TEST_F(DiagramStore, TemplatesKeepBindingsAndDiagramsKeepCaptions) {
    StoreCanvas canvas;
    const qint32 shape = canvas.CreateShape(3, QPoint(), "Orders");
    canvas.object(shape)->HelpKeyword = "PfSpecName";
    const qint32 label = canvas.CreateTextLabel(QPoint(0, 100), "local text");
    canvas.object(label)->HelpKeyword = "Lnote";
    const qint32 free = canvas.CreateTextLabel(QPoint(0, 200), "free");
    // Stands in for the caption refresh: it rebuilds the text from the keyword without its first
    // letter. For example, "PfSpecName" becomes "-+-fSpecName-+-".
    const auto refresh = [](QvDiagramCanvas& c, qint32 tag) {
        c.SetObjectText(tag, "-+-" + c.object(tag)->HelpKeyword.mid(1) + "-+-", false);
    };
    const struct {
        Mode mode;
        QStringList texts, keywords;
    } cases[] = {
        {Mode::Template, {"-+-fSpecName-+-", "-+-note-+-", "free"}, {"PfSpecName", "Lnote", ""}},
        {Mode::Diagram, {"Orders", "local text", "free"}, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        StoreCanvas back;
        ASSERT_TRUE(load(saved(canvas, c.mode), "Dgm0", back, refresh));
        QStringList texts, keywords;
        for (const QvCanvasObject& o : back.Objects) {
            texts << back.GetObjectText(o.Tag);
            keywords << o.HelpKeyword;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(keywords, c.keywords);
    }
    // The canvas itself keeps both.
    EXPECT_EQ(canvas.object(shape)->Props.Caption, "Orders");
    EXPECT_EQ(canvas.object(shape)->HelpKeyword, "PfSpecName");
    EXPECT_EQ(canvas.object(free)->Text, "free");
}

TEST_F(DiagramStore, TheTemplatesFontsGoRoundTheStore) {
    StoreCanvas canvas;
    canvas.CreateShape(3, QPoint(), "S");
    const QvFontRecord labelFont{"Courier", -9, QvFontRecord::kStrikeOut, 0x0000FF};
    const QvFontRecord shapeFont{"Serif", -20, QvFontRecord::kItalic, 0xFF0000};
    // Label0 and jvShapeO1 carry the fonts that new labels and shapes start from; both must
    // survive saving and loading.
    canvas.Label0.Font = labelFont;
    canvas.jvShapeO1.Props.Font = shapeFont;
    StoreCanvas back;
    ASSERT_TRUE(load(saved(canvas, Mode::Diagram), "Dgm0", back));
    EXPECT_EQ(back.Label0.Font, labelFont);
    EXPECT_EQ(back.jvShapeO1.Props.Font, shapeFont);
    // A label made before the window is shown takes Label0's font.
    EXPECT_EQ(back.object(back.CreateTextLabel(QPoint(), "note"))->Font, labelFont);
}

TEST_F(DiagramStore, ADamagedDiagramLoadsNothing) {
    StoreCanvas canvas;
    canvas.CreateShape(3, QPoint(), "S");
    const struct {
        const char* name;
        QString lines;
        QString message;
    } cases[] = {{"bad lines", "1,2,x,4,0,\r\n", "'x' is not a valid integer value"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        StoreCanvas back;
        // The object made before loading must still be there after the failure, so a failed load
        // leaves the canvas as it was.
        back.CreateShape(3, QPoint(), "kept");
        EXPECT_FALSE(load(saved(canvas, Mode::Diagram, c.lines), "Dgm0", back));
        // The unreadable Lines field gives exactly one message: the integer parse error.
        EXPECT_EQ(prompter.messages(), QStringList{c.message});
        ASSERT_EQ(back.Objects.size(), 1);
        EXPECT_EQ(back.Objects[0].Props.Caption, "kept");
    }
    // A sub-storage without "Diagram".
    const QString path = file("nodiagram.qvd");
    {
        QvStorageRef root = CreateStorageFile(path);
        // A diagram sub-storage is created but nothing is written into it.
        CreateSubStorage(CreateSubStorage(root, kDiagrams), "Dgm0");
        root->commit();
    }
    prompter.clear();
    StoreCanvas back;
    EXPECT_FALSE(load(path, "Dgm0", back));
    // The missing Diagram stream is reported as the corrupted-stream message.
    EXPECT_EQ(prompter.messages(), QStringList{QvDiagramStream::kCorrupted});
}

TEST_F(DiagramStore, ImportAddsUnderNewNamesAndKeepsTheOldDiagrams) {
    QvWorkingStore working;
    ASSERT_TRUE(working.open(store("mine.qvd", {"Dgm0=Mine", "Dgm1=Other"}, {"Dgm0", "Dgm1"}), dir.path(), {}));
    // "Dgm5=Gone" has no sub-storage and is not imported.
    const QString other = store("other.qvd", {"Dgm0=Theirs", "Dgm5=Gone", "Dgm1=Other"}, {"Dgm0", "Dgm1"});
    const QStringList added = working.ImportDiagrams(other);
    // Imported diagrams take the next free storage names after the working copy's (Dgm2, Dgm3). A
    // title that already exists gains the "copy of " prefix.
    EXPECT_EQ(added, QStringList({"Dgm2=Theirs", "Dgm3=copy of Other"}));
    EXPECT_EQ(working.index, QStringList({"Dgm0=Mine", "Dgm1=Other", "Dgm2=Theirs", "Dgm3=copy of Other"}));
    EXPECT_EQ(readIndex(working.path()), working.index);
    StoreCanvas theirs, mine;
    ASSERT_TRUE(working.withDiagram("Dgm2", [&](const QvStorageRef& sub) {
        LoadDiagramFromStorage(sub, "Dgm2", "Theirs", theirs, {});
    }));
    ASSERT_TRUE(working.withDiagram("Dgm0", [&](const QvStorageRef& sub) {
        LoadDiagramFromStorage(sub, "Dgm0", "Mine", mine, {});
    }));
    EXPECT_EQ(theirs.Objects.value(0).Props.Caption, "Theirs");
    EXPECT_EQ(mine.Objects.value(0).Props.Caption, "Mine");

    // A store without an index changes nothing.
    const QString noIndex = file("noindex.qvd");
    {
        QvStorageRef root = CreateStorageFile(noIndex);
        CreateSubStorage(CreateSubStorage(root, kDiagrams), "Dgm0");
        root->commit();
    }
    prompter.clear();
    const QStringList before = working.index;
    // An import from a file without an index adds nothing and leaves both the memory and disk
    // index alone. It reports one message.
    EXPECT_TRUE(working.ImportDiagrams(noIndex).isEmpty());
    EXPECT_EQ(working.index, before);
    EXPECT_EQ(readIndex(working.path()), before);
    EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(DiagramStore, RemoveKeepsTheOtherDiagramsAndTheStoreGoesWithTheLast) {
    QvWorkingStore working;
    ASSERT_TRUE(working.open(store("two.qvd", {"Dgm0=Open", "Dgm1=Closed"}, {"Dgm0", "Dgm1"}), dir.path(), {}));
    ASSERT_TRUE(working.Remove("Dgm0"));
    EXPECT_EQ(working.index, QStringList{"Dgm1=Closed"});
    EXPECT_EQ(readIndex(working.path()), working.index);
    StoreCanvas closed;
    EXPECT_TRUE(working.withDiagram("Dgm1", [&](const QvStorageRef& sub) {
        EXPECT_TRUE(LoadDiagramFromStorage(sub, "Dgm1", "Closed", closed, {}));
    }));
    // After Dgm0 is removed, its name is the lowest free one again and is offered for reuse.
    EXPECT_EQ(working.freeStorageName(), "Dgm0");
    ASSERT_TRUE(working.Remove("Dgm1"));
    // Removing the last diagram removes the whole Diagrams storage from the working file.
    QvStorageRef root = OpenStorageFile(working.path());
    EXPECT_FALSE(root->hasElement(kDiagrams));
}

TEST_F(DiagramStore, CommitReplacesTheTargetsDiagrams) {
    QvWorkingStore working;
    ASSERT_TRUE(working.open(store("w.qvd", {"Dgm0=New"}, {"Dgm0"}), dir.path(), {}));
    const QString target = store("target.qvn", {"Dgm4=Old"}, {"Dgm4"});
    ASSERT_TRUE(CommitDiagrams(working.path(), target));
    // The target's old index and its Dgm4 sub-storage are replaced by the working copy's, not
    // merged.
    EXPECT_EQ(readIndex(target), QStringList{"Dgm0=New"});
    QvStorageRef root = OpenStorageFile(target);
    QvStorageRef diagrams = OpenSubStorage(root, kDiagrams);
    EXPECT_FALSE(diagrams->hasElement("Dgm4"));
    // The Jpeg stream holds the format name "jpeg" passed when store() saved the diagram.
    EXPECT_EQ(streamBytes(OpenSubStorage(diagrams, "Dgm0"), "Jpeg"), "jpeg");
    // A target that does not exist makes the commit fail instead of creating a file.
    EXPECT_FALSE(CommitDiagrams(working.path(), file("missing.qvn")));
}

TEST_F(DiagramStore, ExportIntoAnExistingFileKeepsItsDiagrams) {
    const QString target = store("x.qvd", {"Dgm0=Flow", "Dgm1=Other"}, {"Dgm0", "Dgm1"});
    StoreCanvas canvas;
    canvas.CreateShape(3, QPoint(), "replaced");
    const auto write = [&](const QvStorageRef& sub) { SaveDiagramToStorage(sub, canvas, {}, "j", Mode::Diagram); };
    // Exporting under an existing title overwrites that diagram in place, at Dgm0. A new title
    // takes the next free name, Dgm2. Other diagrams stay as they were.
    ASSERT_TRUE(ExportDiagramFile(target, "Flow", write));
    ASSERT_TRUE(ExportDiagramFile(target, "Third", write));
    EXPECT_EQ(readIndex(target), QStringList({"Dgm0=Flow", "Dgm1=Other", "Dgm2=Third"}));
    StoreCanvas flow, other;
    ASSERT_TRUE(load(target, "Dgm0", flow));
    ASSERT_TRUE(load(target, "Dgm1", other));
    EXPECT_EQ(flow.Objects.value(0).Props.Caption, "replaced");
    EXPECT_EQ(other.Objects.value(0).Props.Caption, "Other");
    // A missing file is made.
    ASSERT_TRUE(ExportDiagramFile(file("new.qvd"), "Flow", write));
    EXPECT_EQ(readIndex(file("new.qvd")), QStringList{"Dgm0=Flow"});
}

TEST_F(DiagramStore, ATemplateFileHoldsOneDiagram) {
    const QString path = store("t.mdt", {"Dgm0=A", "Dgm1=B"}, {"Dgm0"});
    StoreCanvas canvas;
    // The file's earlier index entries are replaced by a single entry under the given storage name
    // and title.
    ASSERT_TRUE(WriteTemplateFile(path, "Dgm3", "Mine", [&](const QvStorageRef& sub) {
        SaveDiagramToStorage(sub, canvas, {}, "j", Mode::Template);
    }));
    EXPECT_EQ(readIndex(path), QStringList{"Dgm3=Mine"});
    QvStorageRef root = OpenStorageFile(path);
    EXPECT_EQ(EnumStorageElements(OpenSubStorage(root, kDiagrams)).size(), 2);
}

QByteArray jpeg(QColor color) {
    QImage image(QvPictureLibrary::kSide, QvPictureLibrary::kSide, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

TEST_F(DiagramStore, ThePictureLibraryReadsBackInOrder) {
    const QString settings = file("QVNProps.qvp");
    // The settings file must already exist as a committed compound file; write only opens it and
    // never creates it.
    CreateStorageFile(settings)->commit();
    // Written in non-alphabetical order, so reading back proves the library keeps the written
    // order and does not sort.
    const QList<QvLibraryPicture> pictures{{"zeta", jpeg(Qt::red)}, {"alpha", jpeg(Qt::blue)}};
    QvPictureLibrary::write(settings, pictures);
    const QList<QvLibraryPicture> back = QvPictureLibrary::read(settings);
    EXPECT_EQ(back, pictures);
    for (const QvLibraryPicture& p : back)
        EXPECT_EQ(QImage::fromData(p.jpeg).size(), QSize(64, 64));
    // An unopenable settings file is skipped silently.
    QvPictureLibrary::write(file("missing.qvp"), pictures);
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(file("missing.qvp")));
    EXPECT_TRUE(QvPictureLibrary::read(file("missing.qvp")).isEmpty());
}

TEST(QvPictureLibrary, NamesComeFromTheFileAndFitAStream) {
    const struct {
        const char* file;
        const char* name;
    } cases[] = {{"/p/logo.v2.bmp", "logo"},
                 {"/p/a:b!c.bmp", "a_b_c"},
                 {"/p/0123456789012345678901234567890123456789.bmp", "0123456789012345678901234567890"}};
    for (const auto& c : cases)
        EXPECT_EQ(QvPictureLibrary::pictureName(c.file), c.name) << c.file;
}

}  // namespace
