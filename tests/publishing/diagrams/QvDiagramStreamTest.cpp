// The "Diagram" and "Lines" codecs on streams built byte by byte: what is read, what is written,
// round trips, and damaged streams.
#include "publishing/diagrams/QvDiagramStream.h"

#include "tests/publishing/diagrams/FormBytes.h"
#include "platform/QvError.h"
#include "publishing/diagrams/QvFormStream.h"

#include <gtest/gtest.h>

namespace {

// Opaque picture payloads. The reader must return them byte for byte in pictures under the image's
// Tag.
const QByteArray kBmp = QByteArrayLiteral("BM\x3a\0\0\0 bitmap file");
const QByteArray kJpeg = QByteArrayLiteral("\xff\xd8\xff\xe0 jpeg file");

// Starts a stream with the signature and a TfDraw root named fDraw with bounds, caption and
// colour. The caller closes its property list with end().
FormBytes root() {
    FormBytes b;
    b.bytes = QByteArrayLiteral("TPF0");
    b.begin(QStringLiteral("TfDraw"), QStringLiteral("fDraw")).bounds(10, 20, 700, 500);
    b.str(QStringLiteral("Caption"), QStringLiteral("fDraw")).ident(QStringLiteral("Color"), QStringLiteral("clBtnFace"));
    return b;
}

// Every value kind once, under names no reader knows.
FormBytes& unknownProperties(FormBytes& b) {
    b.shortString("U1").raw({1, 2, 1, 6, 1, 'x', 0});
    b.int8("U2", 1).int16("U3", 300).int32("U4", 70000);
    b.shortString("U5").raw({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f});
    b.str("U6", "s").ident("U7", "i").boolean("U8", false).boolean("U9", true);
    b.binary("U10", "bin").set("U11", {"a", "b"});
    b.shortString("U12").raw({12}).le(2, 4).raw({'l', 's'});
    b.shortString("U13").raw({13});
    b.shortString("U14").raw({14, 2, 0, 1}).int8("X", 1).raw({0, 1}).raw({0, 0});
    b.shortString("U15").raw({15, 0, 0, 0x80, 0x3f});
    b.shortString("U16").raw({16}).le(1, 8).shortString("U17").raw({17}).le(2, 8);
    b.shortString("U18").raw({18}).le(1, 4).raw({'w', 0});
    b.shortString("U19").raw({19}).le(5, 8);
    return b.shortString("U20").raw({20}).le(2, 4).raw({0xc3, 0xa9});
}

QByteArray fullFixture() {
    FormBytes b = root();
    // Closes the root's property list; the objects that follow are its children.
    b.end();
    // A shape with every property of its own; CaptionX is left out.
    b.begin("TjvShapeO", "S1").int8("Tag", 5).bounds(30, 40, 90, 60).int8("HelpContext", 3);
    b.str("HelpKeyword", "PfSpecName").str("Hint", "h");
    b.font("clRed", -16, "Arial Black", {"fsBold", "fsItalic"});
    b.ident("Shape", "jstDiamond").ident("FillDirection", "jgdCircIn").boolean("Gradient", true);
    b.int32("GradientColor", 0x123456).ident("Pen.Color", "clBlue").int8("Pen.Width", 3);
    b.ident("Pen.Style", "psDot").int32("Brush.Color", 0x00ABCDEF).ident("Brush.Style", "bsCross");
    b.str("Caption", "Order").int8("CaptionY", 7).boolean("CaptionCentered", false).int8("CaptionAngle", 45);
    b.boolean("byUser", true);
    // The first end() closes the shape's properties and the second closes its (empty) child list.
    // Every object below follows the same pattern.
    unknownProperties(b).end().end();
    // HelpContext is written as a 16-bit value here, so the reader must accept wider integer
    // kinds.
    b.begin("TjvShapeO", "J").int8("Tag", 6).bounds(1, 2, 8, 8).int16("HelpContext", 9999).ident("Shape", "jstCircle").end().end();
    b.begin("TImage", "P1").int8("Tag", 7).bounds(0, 0, 105, 105).str("Hint", "logo");
    b.binary("Picture.Data", FormBytes::pictureData("TBitmap", kBmp)).end().end();
    b.begin("TImage", "P2").int8("Tag", 8).bounds(0, 0, 64, 64);
    b.binary("Picture.Data", FormBytes::pictureData("TJPEGImage", kJpeg)).end().end();
    // A metafile picture: the image object is kept but no picture is stored for Tag 9.
    b.begin("TImage", "P3").int8("Tag", 9).binary("Picture.Data", FormBytes::pictureData("TMetafile", "wmf")).end().end();
    b.begin("TButton", "B").int8("Tag", 10).end().end();
    b.begin("TLabel", "L1").int8("Tag", 11).bounds(5, 6, 70, 20).str("Caption", "note");
    b.font("clGreen", -12, "Tahoma", {"fsUnderline"}).end().end();
    // This final end() closes the root's child list.
    return b.end().bytes;
}

TEST(QvDiagramStream, ReadsEveryKeptProperty) {
    const QvDiagramContent c = QvDiagramStream::read(fullFixture());
    EXPECT_EQ(c.formGeometry, QRect(10, 20, 700, 500));
    // clBtnFace is read as a system colour value, not an RGB one.
    EXPECT_EQ(c.formColor, 0xFF00000Fu);
    ASSERT_EQ(c.objects.size(), 6);  // the button is skipped
    const QvCanvasObject& s = c.objects[0];
    EXPECT_EQ(s.Tag, 5);
    EXPECT_EQ(s.Rect, QRect(30, 40, 90, 60));
    EXPECT_EQ(s.HelpContext, 3);
    EXPECT_EQ(s.HelpKeyword, "PfSpecName");
    QvShapeProperties want;
    want.Shape = jstDiamond;
    want.FillDirection = jgdCircIn;
    want.Gradient = true;
    want.GradientColor = 0x123456;
    // Named colours come out in the byte order the expectations show: clBlue gives 0xFF0000 here
    // and clRed 0x0000FF in the font.
    want.Pen = {0xFF0000, 3, 2};
    want.Brush = {0xABCDEF, 6};
    want.Caption = "Order";
    // 5 is the CaptionX value the reader supplies when the property is absent.
    want.CaptionX = 5;
    want.CaptionY = 7;
    want.CaptionCentered = false;
    want.CaptionAngle = 45;
    want.byUser = true;
    want.Font = {"Arial Black", -16, QvFontRecord::kBold | QvFontRecord::kItalic, 0x0000FF};
    EXPECT_EQ(s.Props, want);
    EXPECT_TRUE(c.objects[1].isJunction());
    EXPECT_EQ(c.objects[1].Props.Shape, jstCircle);
    EXPECT_EQ(c.objects[2].kind, QvCanvasObject::Picture);
    EXPECT_EQ(c.objects[2].Text, "logo");
    // Pictures are keyed by Tag and keep their class name with the raw bytes.
    EXPECT_EQ(c.pictures.value(7), (QvStoredPicture{"TBitmap", kBmp}));
    EXPECT_EQ(c.pictures.value(8), (QvStoredPicture{"TJPEGImage", kJpeg}));
    EXPECT_TRUE(c.pictures.value(9).isEmpty());
    const QvCanvasObject& label = c.objects[5];
    EXPECT_EQ(label.kind, QvCanvasObject::Label);
    EXPECT_EQ(label.Tag, 11);
    EXPECT_EQ(label.Text, "note");
    EXPECT_EQ(label.Font, (QvFontRecord{"Tahoma", -12, QvFontRecord::kUnderline, 0x008000}));
}

// Tag 17 is deliberately not the first written Tag. The expected bytes name the object Obj4 with
// Tag 4, so the writer must renumber by position.
QvDiagramContent oneShape() {
    QvDiagramContent c;
    QvCanvasObject s;
    s.Tag = 17;
    s.Rect = QRect(10, 20, 65, 20);
    s.Props.Caption = "A";
    c.objects.append(s);
    return c;
}

// The exact expected stream. It has the form with fixed bounds, font, style and handlers, then
// hidden Shape0, Image0 and Label0 with Tag -1, the hidden jvShapeO1 shape template, and finally
// the one shape as Obj4.
QByteArray handBuiltOneShape() {
    FormBytes b;
    b.bytes = QByteArrayLiteral("TPF0");
    b.begin("TfDraw", "fDraw").bounds(0, 0, 640, 480).str("Caption", "fDraw").ident("Color", "clWhite");
    b.font("clBlack", -14, "Arial Black", {"fsBold"}).ident("FormStyle", "fsStayOnTop").ident("Position", "poDesktopCenter");
    b.handlers({"OnActivate", "FormActivate", "OnClose", "FormClose", "OnCloseQuery", "FormCloseQuery", "OnCreate",
                "FormCreate", "OnDblClick", "FormDblClick", "OnDragDrop", "FormDragDrop", "OnDragOver", "FormDragOver",
                "OnMouseDown", "FormMouseDown", "OnMouseMove", "FormMouseMove", "OnMouseUp", "FormMouseUp", "OnResize",
                "FormResize", "OnShow", "FormShow"}).end();
    b.begin("TShape", "Shape0").int8("Tag", -1).bounds(8, 8, 65, 65).ident("Shape", "stRoundRect").boolean("Visible", false);
    b.handlers({"OnDragDrop", "Shape0DragDrop", "OnDragOver", "Shape0DragOver", "OnMouseDown", "Shape0MouseDown"}).end().end();
    b.begin("TImage", "Image0").int8("Tag", -1).bounds(80, 8, 105, 105).boolean("Center", true);
    b.boolean("Transparent", true).boolean("Visible", false).ident("OnMouseDown", "Image0MouseDown").end().end();
    b.begin("TLabel", "Label0").int8("Tag", -1).bounds(192, 8, 80, 31).str("Caption", "Label0");
    b.font("clBlack", -22, "Arial Black", {}).boolean("ParentFont", false).boolean("Transparent", true);
    b.boolean("Visible", false).boolean("WordWrap", true).ident("OnMouseDown", "Label0MouseDown").end().end();
    const QStringList drag{"OnDragDrop", "jvShapeO1DragDrop", "OnDragOver", "jvShapeO1DragOver", "OnMouseDown",
                           "jvShapeO1MouseDown"};
    b.begin("TjvShapeO", "jvShapeO1").bounds(280, 8, 41, 47).font("clBlack", -14, "Arial Black", {"fsBold"});
    b.boolean("ParentFont", false).boolean("Visible", false).ident("FillDirection", "jgdUp").ident("GradientColor", "clBlack");
    b.int8("CaptionX", 0).int8("CaptionY", 0).boolean("CaptionCentered", true).int8("CaptionAngle", 0);
    b.boolean("byUser", false).handlers(drag).end().end();
    b.begin("TjvShapeO", "Obj4").int8("Tag", 4).bounds(10, 20, 65, 20).font("clBlack", -11, "Arial", {});
    b.boolean("ParentFont", false).ident("FillDirection", "jgdUp").ident("GradientColor", "clBlack");
    b.ident("Pen.Color", "clBlack").int8("Pen.Width", 1).ident("Pen.Style", "psSolid").ident("Brush.Color", "clWhite");
    b.ident("Brush.Style", "bsSolid").str("Caption", "A").boolean("CaptionCentered", true).int8("CaptionAngle", 0);
    b.boolean("byUser", false).handlers(drag).end().end();
    return b.end().bytes;
}

TEST(QvDiagramStream, WritesOneShapeCanvasAsBuiltByHand) {
    // Compared as hex so a failure shows where the bytes first differ.
    EXPECT_EQ(QvDiagramStream::write(oneShape()).toHex(), handBuiltOneShape().toHex());
}

TEST(QvDiagramStream, WriteThenReadGivesAnEqualModel) {
    QvDiagramContent c = QvDiagramStream::read(fullFixture());
    // Values chosen to test the encodings: a non-default label font, a template picture, and a
    // 300-character caption ending in a character outside Latin-1.
    c.labelFont = {"Courier", -9, QvFontRecord::kStrikeOut, 0xFF000008};
    c.templatePicture = {"TJPEGImage", kJpeg};
    c.objects[0].Props.Caption = QString(300, u'x') + QStringLiteral("\u20ac");  // long, Windows-1252
    c.objects[5].Text = QStringLiteral("\u4e2d");  // UTF-8
    // 40000 does not fit in 16 signed bits, so the writer must choose a wider integer kind.
    c.objects[0].Props.CaptionX = 40000;
    c.formCaption = QStringLiteral("QVN Diagram - Flow");
    // Writing gives Tags from their positions; the pictures follow their objects.
    QvDiagramContent want = c;
    QHash<qint32, QvStoredPicture> pictures;
    for (int i = 0; i < want.objects.size(); ++i) {
        // Each picture moves with its object to the Tag the writer gives by position. For example,
        // the bitmap at index 2, stored under Tag 7, is expected under kFirstTag + 2.
        pictures.insert(QvDiagramStream::kFirstTag + i, c.pictures.value(want.objects[i].Tag));
        want.objects[i].Tag = QvDiagramStream::kFirstTag + i;
    }
    const QvDiagramContent back = QvDiagramStream::read(QvDiagramStream::write(c));
    EXPECT_EQ(back.formGeometry, want.formGeometry);
    EXPECT_EQ(back.formCaption, want.formCaption);
    EXPECT_EQ(back.formColor, want.formColor);
    EXPECT_EQ(back.formFont, want.formFont);
    EXPECT_EQ(back.labelFont, want.labelFont);
    EXPECT_EQ(back.shapeTemplateFont, want.shapeTemplateFont);
    EXPECT_EQ(back.templatePicture, want.templatePicture);
    ASSERT_EQ(back.objects.size(), want.objects.size());
    for (int i = 0; i < want.objects.size(); ++i) {
        SCOPED_TRACE(i);
        const QvCanvasObject &a = back.objects[i], &b = want.objects[i];
        EXPECT_EQ(a.Tag, b.Tag);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.Rect, b.Rect);
        EXPECT_EQ(a.HelpKeyword, b.HelpKeyword);
        EXPECT_EQ(a.HelpContext, b.HelpContext);
        EXPECT_EQ(a.Text, b.Text);
        // Shape properties are compared only for shapes, and fonts only for labels.
        if (a.kind == QvCanvasObject::Shape) {
            EXPECT_EQ(a.Props, b.Props);
        }
        if (a.kind == QvCanvasObject::Label) {
            EXPECT_EQ(a.Font, b.Font);
        }
        EXPECT_EQ(back.pictures.value(a.Tag), pictures.value(b.Tag));
    }
}

// Builds depth TPanel objects, each nested in the previous one. The loop of depth + 1 ends closes
// every panel's child list and then the root's.
QByteArray nested(int depth) {
    FormBytes b = root();
    b.end();
    for (int i = 0; i < depth; ++i)
        b.begin("TPanel", "P").end();
    for (int i = 0; i <= depth; ++i)
        b.end();
    return b.bytes;
}

TEST(QvDiagramStream, DamagedStreamsGiveTheMessageAndNothing) {
    const QByteArray good = handBuiltOneShape();
    QByteArray pastEnd = root().bytes;
    // A Caption whose declared length of 1000 runs past the three bytes that follow.
    pastEnd += FormBytes().shortString("Caption").raw({12}).le(1000, 4).bytes + "abc";
    FormBytes kind99 = root();
    // A value kind byte that no reader knows.
    kind99.shortString("Bad").raw({99});
    FormBytes form1;
    form1.bytes = "TPF0";
    // A well-formed stream whose root class is not TfDraw.
    form1.begin("TForm1", "Form1").end().end();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"no signature", good.mid(4)},
        {"cut", good.left(good.size() / 2)},
        {"cut by one", good.chopped(1)},
        {"a length past the end", pastEnd},
        {"kind 99", kind99.end().end().bytes},
        {"root TForm1", form1.bytes},
        {"deep nesting", nested(QvFormStream::kMaxDepth + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            QvDiagramStream::read(c.bytes);
            // Reaching this line means a damaged stream was accepted.
            ADD_FAILURE() << "read";
        } catch (const QvFormatError& e) {
            // Every damage must be reported as the corrupted message followed by ": " and the
            // detail.
            EXPECT_TRUE(e.message().startsWith(QvDiagramStream::kCorrupted + ": ")) << e.message().toStdString();
        }
    }
    // One level below the limit must still read.
    EXPECT_NO_THROW(QvDiagramStream::read(nested(QvFormStream::kMaxDepth - 1)));
}

TEST(QvDiagramStream, LinesKeepTheirNumbersAndDefaults) {
    std::vector<std::unique_ptr<TLineObject>> lines;
    // Constructor order differs from text order: Ends (3) is written before StartShape (5) and
    // EndShape (-1).
    lines.push_back(std::make_unique<TLineObject>(TLineObject{{10, 20}, {30, 40}, 5, -1, 3, 1, 0xFF, 2, 1, 2}));
    const QString text = QvDiagramStream::writeLines(lines);
    // Each record ends with a comma and CRLF. The input to readLines is trimmed to match what it
    // is given.
    EXPECT_EQ(text, "10,20,30,40,3,5,-1,1,255,2,1,2,\r\n");
    const std::vector<TLineObject> back = QvDiagramStream::readLines({text.trimmed()});
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].StartShape, 5);
    EXPECT_EQ(back[0].EndShape, -1);
    EXPECT_EQ(back[0].Color, 0xFFu);
    // Only the first five fields must be integers. Non-numeric later fields fall back to defaults:
    // ends unattached (-1), width 1, pen style 0.
    const std::vector<TLineObject> defaults = QvDiagramStream::readLines({"1,2,3,4,0,a,b,c,d,e,f,g,"});
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].StartShape, -1);
    EXPECT_EQ(defaults[0].EndShape, -1);
    EXPECT_EQ(defaults[0].Width, 1);
    EXPECT_EQ(defaults[0].PenStyle, 0);
    // Rejected records: a non-integer coordinate, a missing fifth field, and a non-integer fifth
    // field.
    for (const char* bad : {"x,2,3,4,0,", "1,2,3,4,", "1,2,3,4,q,0,"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(QvDiagramStream::readLines({bad}), QvFormatError);
    }
    try {
        QvDiagramStream::readLines({"1,2,x,4,0,"});
    } catch (const QvFormatError& e) {
        EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    }
}

}  // namespace
