/*
 * Converts diagram content to and from a form-description byte stream through QvFormStream, and
 * connectors to and from comma-separated text. write builds a "TfDraw" root holding the form's
 * properties, four hidden template children and one child per object, tagged by its child
 * position. read parses this back: children of object classes with a Tag above 0 become objects,
 * and the others feed readTemplate. Props collects properties in write order, and Values looks
 * them up with a fallback when a property is missing or of another kind. Pictures are stored as a
 * length-prefixed class name, a little-endian size and the image bytes.
 */
#include "publishing/diagrams/QvDiagramStream.h"

#include "platform/QvError.h"
#include "platform/QvText.h"
#include "publishing/diagrams/QvFormColors.h"
#include "publishing/diagrams/QvFormStream.h"

#include <QtEndian>

namespace {

// Class names written for the root and children; read compares the child names ignoring case but
// the root name exactly.
const QString kRootClass = QStringLiteral("TfDraw");
const QString kShapeClass = QStringLiteral("TjvShapeO");
const QString kImageClass = QStringLiteral("TImage");
const QString kLabelClass = QStringLiteral("TLabel");
const QString kBitmap = QStringLiteral("TBitmap");
const QString kJpeg = QStringLiteral("TJPEGImage");

// A list position equals the stored enum value, so pen style 2 is written as "psDot"; values out
// of range are written as the first name.
const QStringList kPenStyles{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
const QStringList kBrushStyles{"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                               "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
// Bit i of a font's Style maps to kFontStyles[i]; Style 3 writes fsBold and fsItalic.
const QStringList kFontStyles{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// ---- writing ----

class Props {
public:
    // Properties in the order they were added, which is the order they are written.
    std::vector<QvFormProperty> list;

    void add(const QString& name, QvFormValue value) { list.push_back({name, std::move(value)}); }
    void integer(const QString& name, qint64 value) { add(name, QvFormValue::ofInt(value)); }
    void text(const QString& name, const QString& value) { add(name, QvFormValue::ofString(value)); }
    void ident(const QString& name, const QString& value) { add(name, QvFormValue::ofIdent(value)); }
    void boolean(const QString& name, bool value) { add(name, QvFormValue::ofBool(value)); }
    // Uses a colour name when QvFormColors has one, else the integer cast to qint32; a value with
    // the top bit set is written as a negative number, and Values::color restores its bits with
    // the quint32 cast.
    void color(const QString& name, quint32 value) {
        const QString named = QvFormColors::name(value);
        add(name, named.isEmpty() ? QvFormValue::ofInt(qint32(value)) : QvFormValue::ofIdent(named));
    }
    void font(const QString& prefix, const QvFontRecord& f) {
        // Charset is always written as DEFAULT_CHARSET and is never read back.
        ident(prefix + QStringLiteral(".Charset"), QStringLiteral("DEFAULT_CHARSET"));
        color(prefix + QStringLiteral(".Color"), f.Color);
        integer(prefix + QStringLiteral(".Height"), f.Height);
        text(prefix + QStringLiteral(".Name"), f.Name);
        QStringList styles;
        for (int i = 0; i < kFontStyles.size(); ++i)
            if (f.Style & (1 << i))
                styles.append(kFontStyles[i]);
        add(prefix + QStringLiteral(".Style"), QvFormValue::ofSet(styles));
    }
    void bounds(const QRect& r) {
        integer(QStringLiteral("Left"), r.left());
        integer(QStringLiteral("Top"), r.top());
        integer(QStringLiteral("Width"), r.width());
        integer(QStringLiteral("Height"), r.height());
    }
    void handlers(const QStringList& pairs) {
        // Takes event/handler pairs; a trailing unpaired entry is ignored.
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            ident(pairs[i], pairs[i + 1]);
    }
    void picture(const QvStoredPicture& p) {
        // An empty picture writes no Picture.Data, and reading then yields an empty picture.
        if (!p.isEmpty())
            add(QStringLiteral("Picture.Data"), QvFormValue::ofBinary(QvDiagramStream::pictureData(p)));
    }
};

// Drag handlers shared by every object and the jvShapeO1 template; each kind appends its own
// OnMouseDown.
const QStringList kObjectDrag{"OnDragDrop", "jvShapeO1DragDrop", "OnDragOver", "jvShapeO1DragOver"};

QvFormComponent component(const QString& className, const QString& name, Props props) {
    QvFormComponent c;
    c.className = className;
    c.name = name;
    c.properties = std::move(props.list);
    return c;
}

void shapeProperties(Props& p, const QvShapeProperties& s) {
    p.font(QStringLiteral("Font"), s.Font);
    p.boolean(QStringLiteral("ParentFont"), false);
    // Rectangle shapes, false Gradient and caption offsets of 5 are omitted, so reading keeps
    // QvShapeProperties' own defaults for them.
    if (s.Shape != jstRectangle)
        p.ident(QStringLiteral("Shape"), QvShapes::shapeTypeNames().value(s.Shape));
    p.ident(QStringLiteral("FillDirection"), QvShapes::fillDirectionNames().value(s.FillDirection));
    if (s.Gradient)
        p.boolean(QStringLiteral("Gradient"), true);
    p.color(QStringLiteral("GradientColor"), s.GradientColor);
    p.color(QStringLiteral("Pen.Color"), s.Pen.Color);
    p.integer(QStringLiteral("Pen.Width"), s.Pen.Width);
    p.ident(QStringLiteral("Pen.Style"), kPenStyles.value(s.Pen.Style, kPenStyles[0]));
    p.color(QStringLiteral("Brush.Color"), s.Brush.Color);
    p.ident(QStringLiteral("Brush.Style"), kBrushStyles.value(s.Brush.Style, kBrushStyles[0]));
    p.text(QStringLiteral("Caption"), s.Caption);
    if (s.CaptionX != 5)
        p.integer(QStringLiteral("CaptionX"), s.CaptionX);
    if (s.CaptionY != 5)
        p.integer(QStringLiteral("CaptionY"), s.CaptionY);
    p.boolean(QStringLiteral("CaptionCentered"), s.CaptionCentered);
    p.integer(QStringLiteral("CaptionAngle"), s.CaptionAngle);
    p.boolean(QStringLiteral("byUser"), s.byUser);
}

// tag is both the written Tag and the "Obj" + tag name; the picture is still looked up by the
// object's own o.Tag.
QvFormComponent objectComponent(const QvCanvasObject& o, qint32 tag, const QvDiagramContent& content) {
    Props p;
    p.integer(QStringLiteral("Tag"), tag);
    p.bounds(o.Rect);
    if (o.HelpContext != 0)
        p.integer(QStringLiteral("HelpContext"), o.HelpContext);
    if (!o.HelpKeyword.isEmpty())
        p.text(QStringLiteral("HelpKeyword"), o.HelpKeyword);
    const QString name = QStringLiteral("Obj%1").arg(tag);
    switch (o.kind) {
    case QvCanvasObject::Shape:
        shapeProperties(p, o.Props);
        p.handlers(kObjectDrag + QStringList{"OnMouseDown", "jvShapeO1MouseDown"});
        return component(kShapeClass, name, std::move(p));
    case QvCanvasObject::Picture:
        if (!o.Text.isEmpty())
            p.text(QStringLiteral("Hint"), o.Text);
        p.boolean(QStringLiteral("Center"), true);
        p.picture(content.pictures.value(o.Tag));
        p.boolean(QStringLiteral("Transparent"), true);
        p.handlers(kObjectDrag + QStringList{"OnMouseDown", "Image0MouseDown"});
        return component(kImageClass, name, std::move(p));
    // Labels leave the switch and are written by the code below it.
    case QvCanvasObject::Label:
        break;
    }
    p.text(QStringLiteral("Caption"), o.Text);
    p.font(QStringLiteral("Font"), o.Font);
    p.boolean(QStringLiteral("ParentFont"), false);
    p.boolean(QStringLiteral("Transparent"), true);
    p.boolean(QStringLiteral("WordWrap"), true);
    p.handlers(kObjectDrag + QStringList{"OnMouseDown", "Label0MouseDown"});
    return component(kLabelClass, name, std::move(p));
}

// The design's invisible templates: Shape0, Image0, Label0 and jvShapeO1.
std::vector<QvFormComponent> templates(const QvDiagramContent& content) {
    std::vector<QvFormComponent> list;
    Props shape;
    // Tag -1 makes read send this template to readTemplate rather than readObject.
    shape.integer(QStringLiteral("Tag"), -1);
    shape.bounds(QvDiagramCanvas::designShape0().Rect);
    shape.ident(QStringLiteral("Shape"), QStringLiteral("stRoundRect"));
    shape.boolean(QStringLiteral("Visible"), false);
    shape.handlers({"OnDragDrop", "Shape0DragDrop", "OnDragOver", "Shape0DragOver", "OnMouseDown", "Shape0MouseDown"});
    list.push_back(component(QStringLiteral("TShape"), QStringLiteral("Shape0"), std::move(shape)));
    Props image;
    image.integer(QStringLiteral("Tag"), -1);
    image.bounds(QRect(80, 8, 105, 105));
    image.boolean(QStringLiteral("Center"), true);
    image.picture(content.templatePicture);
    image.boolean(QStringLiteral("Transparent"), true);
    image.boolean(QStringLiteral("Visible"), false);
    image.handlers({"OnMouseDown", "Image0MouseDown"});
    list.push_back(component(kImageClass, QStringLiteral("Image0"), std::move(image)));
    Props label;
    label.integer(QStringLiteral("Tag"), -1);
    label.bounds(QvDiagramCanvas::designLabel0().Rect);
    label.text(QStringLiteral("Caption"), QStringLiteral("Label0"));
    label.font(QStringLiteral("Font"), content.labelFont);
    label.boolean(QStringLiteral("ParentFont"), false);
    label.boolean(QStringLiteral("Transparent"), true);
    label.boolean(QStringLiteral("Visible"), false);
    label.boolean(QStringLiteral("WordWrap"), true);
    label.handlers({"OnMouseDown", "Label0MouseDown"});
    list.push_back(component(kLabelClass, QStringLiteral("Label0"), std::move(label)));
    // jvShapeO1 has no Tag, so read falls back to 0 and treats it as a template too.
    Props jv;
    jv.bounds(QvDiagramCanvas::designShapeO1().Rect);
    jv.font(QStringLiteral("Font"), content.shapeTemplateFont);
    jv.boolean(QStringLiteral("ParentFont"), false);
    jv.boolean(QStringLiteral("Visible"), false);
    jv.ident(QStringLiteral("FillDirection"), QStringLiteral("jgdUp"));
    jv.color(QStringLiteral("GradientColor"), 0);
    jv.integer(QStringLiteral("CaptionX"), 0);
    jv.integer(QStringLiteral("CaptionY"), 0);
    jv.boolean(QStringLiteral("CaptionCentered"), true);
    jv.integer(QStringLiteral("CaptionAngle"), 0);
    jv.boolean(QStringLiteral("byUser"), false);
    jv.handlers(kObjectDrag + QStringList{"OnMouseDown", "jvShapeO1MouseDown"});
    list.push_back(component(kShapeClass, QStringLiteral("jvShapeO1"), std::move(jv)));
    return list;
}

// Event/handler pairs written on the form.
const QStringList kFormHandlers{"OnActivate",  "FormActivate",  "OnClose",     "FormClose",     "OnCloseQuery",
                                "FormCloseQuery", "OnCreate",   "FormCreate",  "OnDblClick",    "FormDblClick",
                                "OnDragDrop",  "FormDragDrop",  "OnDragOver",  "FormDragOver",  "OnMouseDown",
                                "FormMouseDown", "OnMouseMove", "FormMouseMove", "OnMouseUp",   "FormMouseUp",
                                "OnResize",    "FormResize",    "OnShow",      "FormShow"};

// ---- reading ----

[[noreturn]] void corrupt(const QString& reason) {
    // Every read failure carries the kCorrupted text followed by ": " and its reason.
    throw QvFormatError(QvDiagramStream::kCorrupted + QStringLiteral(": ") + reason);
}

class Values {
public:
    // Holds a reference, so a Values must not outlive its component.
    explicit Values(const QvFormComponent& c) : c_(c) {}

    const QvFormValue* get(const QString& name) const { return c_.find(name); }
    qint64 integer(const QString& name, qint64 fallback) const {
        const QvFormValue* v = get(name);
        return v && v->isInteger() ? v->integer : fallback;
    }
    bool boolean(const QString& name, bool fallback) const {
        const QvFormValue* v = get(name);
        // A Bool property counts as true only when its kind is True.
        return v && v->isBool() ? v->kind == QvFormValue::True : fallback;
    }
    QString text(const QString& name, const QString& fallback = {}) const {
        const QvFormValue* v = get(name);
        return v && v->isString() ? v->text : fallback;
    }
    QString ident(const QString& name) const {
        const QvFormValue* v = get(name);
        return v && v->kind == QvFormValue::Ident ? v->text : QString();
    }
    quint32 color(const QString& name, quint32 fallback) const {
        const QvFormValue* v = get(name);
        if (v && v->isInteger())
            return quint32(v->integer);
        if (v && v->kind == QvFormValue::Ident)
            return QvFormColors::fromName(v->text).value_or(fallback);
        return fallback;
    }
    template <typename T>
    T enumeration(const QString& name, const QStringList& names, T fallback) const {
        // A missing or non-identifier property gives an empty string, which indexOf cannot find,
        // so the fallback is returned.
        const int i = names.indexOf(ident(name));
        return i < 0 ? fallback : T(i);
    }
    QRect bounds(const QRect& fallback) const {
        return QRect(int(integer(QStringLiteral("Left"), fallback.left())),
                     int(integer(QStringLiteral("Top"), fallback.top())),
                     int(integer(QStringLiteral("Width"), fallback.width())),
                     int(integer(QStringLiteral("Height"), fallback.height())));
    }
    QvFontRecord font(const QString& prefix, QvFontRecord f) const {
        f.Color = color(prefix + QStringLiteral(".Color"), f.Color);
        f.Height = int(integer(prefix + QStringLiteral(".Height"), f.Height));
        f.Name = text(prefix + QStringLiteral(".Name"), f.Name);
        // Style is replaced only when a Set is present, matching names ignoring case; other font
        // fields fall back one by one.
        if (const QvFormValue* v = get(prefix + QStringLiteral(".Style")); v && v->kind == QvFormValue::Set) {
            f.Style = 0;
            for (int i = 0; i < kFontStyles.size(); ++i)
                if (v->set.contains(kFontStyles[i], Qt::CaseInsensitive))
                    f.Style |= quint8(1 << i);
        }
        return f;
    }
    QvStoredPicture picture() const {
        const QvFormValue* v = get(QStringLiteral("Picture.Data"));
        return v && v->kind == QvFormValue::Binary ? QvDiagramStream::pictureFromData(v->bytes) : QvStoredPicture{};
    }

private:
    const QvFormComponent& c_;
};

// Starts from a default QvShapeProperties so every missing property keeps its default; Caption
// alone falls back to empty.
QvShapeProperties readShape(const Values& v) {
    QvShapeProperties s;
    if (const auto shape = QvShapes::shapeTypeFromName(v.ident(QStringLiteral("Shape"))))
        s.Shape = *shape;
    if (const auto fill = QvShapes::fillDirectionFromName(v.ident(QStringLiteral("FillDirection"))))
        s.FillDirection = *fill;
    s.Gradient = v.boolean(QStringLiteral("Gradient"), s.Gradient);
    s.GradientColor = v.color(QStringLiteral("GradientColor"), s.GradientColor);
    s.Pen.Color = v.color(QStringLiteral("Pen.Color"), s.Pen.Color);
    s.Pen.Width = int(v.integer(QStringLiteral("Pen.Width"), s.Pen.Width));
    s.Pen.Style = v.enumeration<quint8>(QStringLiteral("Pen.Style"), kPenStyles, s.Pen.Style);
    s.Brush.Color = v.color(QStringLiteral("Brush.Color"), s.Brush.Color);
    s.Brush.Style = v.enumeration<quint8>(QStringLiteral("Brush.Style"), kBrushStyles, s.Brush.Style);
    s.Caption = v.text(QStringLiteral("Caption"));
    s.CaptionX = qint32(v.integer(QStringLiteral("CaptionX"), s.CaptionX));
    s.CaptionY = qint32(v.integer(QStringLiteral("CaptionY"), s.CaptionY));
    s.CaptionCentered = v.boolean(QStringLiteral("CaptionCentered"), s.CaptionCentered);
    s.CaptionAngle = qint32(v.integer(QStringLiteral("CaptionAngle"), s.CaptionAngle));
    s.byUser = v.boolean(QStringLiteral("byUser"), s.byUser);
    s.Font = v.font(QStringLiteral("Font"), s.Font);
    return s;
}

// Names are matched ignoring case; template components with other names are ignored.
void readTemplate(const QvFormComponent& c, QvDiagramContent& content) {
    const Values v(c);
    if (c.name.compare(QStringLiteral("Image0"), Qt::CaseInsensitive) == 0)
        content.templatePicture = v.picture();
    else if (c.name.compare(QStringLiteral("Label0"), Qt::CaseInsensitive) == 0)
        content.labelFont = v.font(QStringLiteral("Font"), content.labelFont);
    else if (c.name.compare(QStringLiteral("jvShapeO1"), Qt::CaseInsensitive) == 0)
        content.shapeTemplateFont = v.font(QStringLiteral("Font"), content.shapeTemplateFont);
}

void readObject(const QvFormComponent& c, QvDiagramContent& content) {
    const Values v(c);
    QvCanvasObject o;
    // A missing Tag reads as 0, though read only calls this for Tags above 0.
    o.Tag = qint32(v.integer(QStringLiteral("Tag"), 0));
    o.Rect = v.bounds(QRect());
    o.HelpKeyword = v.text(QStringLiteral("HelpKeyword"));
    o.HelpContext = qint32(v.integer(QStringLiteral("HelpContext"), 0));
    // A shape keeps QvCanvasObject's default kind; only pictures and labels set it.
    if (c.className.compare(kShapeClass, Qt::CaseInsensitive) == 0) {
        o.Props = readShape(v);
    } else if (c.className.compare(kImageClass, Qt::CaseInsensitive) == 0) {
        o.kind = QvCanvasObject::Picture;
        o.Text = v.text(QStringLiteral("Hint"));
        // Pictures are keyed by the stored tag; a repeated tag keeps the last picture.
        content.pictures.insert(o.Tag, v.picture());
    } else {
        o.kind = QvCanvasObject::Label;
        o.Text = v.text(QStringLiteral("Caption"));
        // A label's font falls back to labelFont, which holds Label0's font only when that
        // template comes first, as write places it.
        o.Font = v.font(QStringLiteral("Font"), content.labelFont);
    }
    content.objects.append(std::move(o));
}

bool isObjectClass(const QString& className) {
    return className.compare(kShapeClass, Qt::CaseInsensitive) == 0 ||
           className.compare(kImageClass, Qt::CaseInsensitive) == 0 ||
           className.compare(kLabelClass, Qt::CaseInsensitive) == 0;
}

qint32 lineValue(const QStringList& values, int position, std::optional<qint32> fallback) {
    // position is 1-based; a missing field is an empty string that fails toInt, so it gets the
    // fallback or throws when there is none.
    const QString text = values.value(position - 1);
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (ok)
        return value;
    if (!fallback)
        throw QvFormatError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    return *fallback;
}

}  // namespace

// FormStyle, Position and the handler names are fixed and are not read back.
QByteArray QvDiagramStream::write(const QvDiagramContent& content) {
    Props form;
    form.bounds(content.formGeometry);
    form.text(QStringLiteral("Caption"), content.formCaption);
    form.color(QStringLiteral("Color"), content.formColor);
    form.font(QStringLiteral("Font"), content.formFont);
    form.ident(QStringLiteral("FormStyle"), QStringLiteral("fsStayOnTop"));
    form.ident(QStringLiteral("Position"), QStringLiteral("poDesktopCenter"));
    form.handlers(kFormHandlers);
    QvFormComponent root = component(kRootClass, QStringLiteral("fDraw"), std::move(form));
    root.children = templates(content);
    for (const QvCanvasObject& o : content.objects)
        root.children.push_back(objectComponent(o, qint32(root.children.size()), content));
    return QvFormStream::write(root);
}

QvDiagramContent QvDiagramStream::read(const QByteArray& bytes) {
    QvFormComponent root;
    try {
        root = QvFormStream::read(bytes);
    } catch (const QvFormatError& e) {
        // A parse failure is rethrown with the corrupted-file prefix.
        corrupt(e.message());
    }
    if (root.className != kRootClass)
        corrupt(QStringLiteral("the stream holds a %1, not a %2").arg(root.className, kRootClass));
    QvDiagramContent content;
    const Values form(root);
    content.formGeometry = form.bounds(content.formGeometry);
    content.formCaption = form.text(QStringLiteral("Caption"), content.formCaption);
    content.formColor = form.color(QStringLiteral("Color"), content.formColor);
    content.formFont = form.font(QStringLiteral("Font"), content.formFont);
    // Children of other classes, such as the TShape "Shape0", are skipped entirely.
    for (const QvFormComponent& c : root.children) {
        if (!isObjectClass(c.className))
            continue;
        if (Values(c).integer(QStringLiteral("Tag"), 0) > 0)
            readObject(c, content);
        else
            readTemplate(c, content);
    }
    return content;
}

QByteArray QvDiagramStream::pictureData(const QvStoredPicture& picture) {
    QByteArray data;
    const QByteArray name = QvText::toWin1252(picture.className).left(255);
    // Layout: one length byte, a name of up to 255 Windows-1252 bytes, a 4-byte little-endian
    // size, then the bytes. "TBitmap" gives a 12-byte header.
    data.append(char(name.size()));
    data.append(name);
    char size[4];
    qToLittleEndian<quint32>(quint32(picture.bytes.size()), size);
    data.append(size, 4);
    data.append(picture.bytes);
    return data;
}

QvStoredPicture QvDiagramStream::pictureFromData(const QByteArray& data) {
    if (data.isEmpty())
        return {};
    // Checks that the length byte, the name and the 4-byte size fit before reading any of them.
    const int nameLength = quint8(data[0]);
    if (data.size() < 1 + nameLength + 4)
        corrupt(QStringLiteral("a picture's data is cut short"));
    QvStoredPicture picture;
    picture.className = QvText::fromWin1252(data.mid(1, nameLength));
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + 1 + nameLength);
    // A size running past the data is an error rather than being cut short.
    if (qint64(size) > data.size() - 1 - nameLength - 4)
        corrupt(QStringLiteral("a picture's size passes the end of its data"));
    // A well-formed picture of a class other than TBitmap or TJPEGImage yields an empty picture
    // without error.
    if (picture.className != kBitmap && picture.className != kJpeg)
        return {};
    picture.bytes = data.mid(1 + nameLength + 4, size);
    return picture;
}

QString QvDiagramStream::writeLines(const std::vector<std::unique_ptr<TLineObject>>& lines) {
    QString text;
    for (const auto& l : lines) {
        // Twelve fields in a fixed order: start x, y, end x, y, Ends, StartShape, EndShape,
        // PenStyle, Color (as qint32), Width and the two decorations.
        const QList<qint64> values{l->StartPoint.x(), l->StartPoint.y(), l->EndPoint.x(), l->EndPoint.y(), l->Ends,
                                   l->StartShape,     l->EndShape,       l->PenStyle,     qint32(l->Color), l->Width,
                                   l->StartDecoration, l->EndDecoration};
        for (qint64 v : values)
            text += QString::number(v) + u',';
        text += QStringLiteral("\r\n");
    }
    return text;
}

std::vector<TLineObject> QvDiagramStream::readLines(const QStringList& lines) {
    std::vector<TLineObject> result;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList v = line.split(u',');
        TLineObject l;
        // The first five fields are required and throw when missing or not numeric.
        l.StartPoint = QPoint(lineValue(v, 1, {}), lineValue(v, 2, {}));
        l.EndPoint = QPoint(lineValue(v, 3, {}), lineValue(v, 4, {}));
        l.Ends = quint8(lineValue(v, 5, {}));
        // Later fields fall back; "10,20,30,40,0" gives free ends (-1), PenStyle 0, Color 0, Width
        // 1 and no decorations.
        l.StartShape = lineValue(v, 6, -1);
        l.EndShape = lineValue(v, 7, -1);
        l.PenStyle = quint8(lineValue(v, 8, 0));
        l.Color = quint32(lineValue(v, 9, 0));
        l.Width = lineValue(v, 10, 1);
        l.StartDecoration = quint8(lineValue(v, 11, 0));
        l.EndDecoration = quint8(lineValue(v, 12, 0));
        result.push_back(l);
    }
    return result;
}
