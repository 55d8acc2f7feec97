#pragma once
// The diagram canvas as data: its objects, its connector lines and the mouse and menu operations
// that edit them. Headless: the window feeds it mouse events in document coordinates (the canvas
// widget's own coordinates) and measures text for it, then shows what it holds.

#include "publishing/diagrams/QvShapeProperties.h"
#include "publishing/diagrams/TLineObject.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The drawing tool and its options as the bench keeps them in step with its own controls.
struct TToolState {
    quint8 ToolCode = 0;  // 1-7 shapes, 8 picture, 9 text, 10 line; 0 no tool
    quint32 ShapeColor = 0xFFFFFF;
    bool Pinned = false;
    bool PaintMode = false;
    quint8 LineEnds = 0;
    // "Arial Black" of 12 points: 16 pixels at the 96 dpi the diagrams were drawn at.
    QvFontRecord ToolFont{QStringLiteral("Arial Black"), -16, 0, 0};
};

// One object on the canvas. Its Tag is its identity: given at creation, never reused on the
// canvas and never changed, so line ends and bindings keep pointing at it.
struct QvCanvasObject {
    enum Kind : quint8 { Shape, Picture, Label };
    static constexpr qint32 kJunctionContext = 9999;

    qint32 Tag = 0;
    Kind kind = Shape;
    QRect Rect;  // document rectangle
    QString HelpKeyword;  // binding: kind letter + vocabulary key; empty when unbound
    qint32 HelpContext = 0;  // 9999 marks a junction; a picture's width from before its caption
    QvShapeProperties Props;  // shapes: figure, brush, caption and caption font
    QString Text;  // a label's text or a picture's caption (its hint)
    QvFontRecord Font;  // a label's font
    quint32 PictureBrush = 0xFFFFFF;  // a picture's drawing-surface brush colour
    int CaptionTop = -1;  // a picture's caption strip starts here, from its top; -1 without caption

    bool isJunction() const { return kind == Shape && HelpContext == kJunctionContext; }
};

// What the text editor hands back for an object's caption or text.
struct QvTextEditResult {
    QString text;
    QvFontRecord font;
    bool setDefaultFont = false;  // "Set as default font" was checked
    QString binding;  // kind letter + key when the editor took a vocabulary entry; else empty
};

enum class QvCanvasMenu { None, Line, Shape, Picture, Text };
enum class QvCanvasCursor { Default, Drag, Hand };
enum class QvMouseButton { Left, Right, Middle };

// What a mouse event asks of the window beyond the canvas state.
struct QvCanvasOutcome {
    QvCanvasMenu menu = QvCanvasMenu::None;  // pop up this menu at the event's point
    bool startDrag = false;  // the clicked object starts a drag (to connect)
    bool toolCleared = false;  // the bench's tool code and tool box are cleared
    bool paintReleased = false;  // the bench's paint toggle is released
    bool pinReleased = false;  // the bench's pin toggle is released
    bool vocabularyTaken = false;  // the bench's open vocabulary window is taken
    qint32 created = 0;  // Tag of the object a placement made; 0 none
    qint32 editText = 0;  // Tag of a new empty label whose text the editor is to ask for
};

class QvDiagramCanvas {
public:
    // Width and height of text in a font, as the window's drawing surface measures it.
    using Measure = std::function<QSize(const QvFontRecord& font, const QString& text)>;
    static constexpr int kNoTool = 0, kPictureTool = 8, kTextTool = 9, kLineTool = 10;
    static constexpr int kJunctionToggleSize = 8;
    static constexpr QSize kShapeSize{65, 65};  // a new shape control's size before it fits its caption

    explicit QvDiagramCanvas(Measure measure);

    // State (names as the window's fields).
    QList<QvCanvasObject> Objects;  // the stacking order: the last is in front
    std::vector<std::unique_ptr<TLineObject>> Lines;  // creation and paint order
    TLineObject* CurrentLine = nullptr;
    quint8 EditState = 0;  // 0 nothing held, 1 start, 2 end, 3 body of CurrentLine held
    qint32 HitTolerance = 4;
    QPoint DownPoint;
    QPoint BodyGrabPoint{-1, -1};
    qint32 SelectedObject = 0;  // Tag; 0 none
    qint32 HandleObject = 0;  // Tag of the object the grab handle holds; 0 none
    QvCanvasCursor Cursor = QvCanvasCursor::Default;
    bool Modified = false;
    bool PictureMode = false;
    bool VocabularyUsed = false;
    QStringList LocalVocabulary;  // name=value
    QvLineDefaults LineDefaults;
    qint32 JunctionSize = 0;
    std::optional<TToolState> ToolState;  // made when the window is shown
    QString Title, StorageName;
    // The design's invisible templates, as the window shows them. They are never in Objects, so no
    // click, menu or "Delete" reaches them. Label0's font is the font of new labels without a tool
    // state; jvShapeO1's font is the default caption font "Set as default font" sets. The store
    // keeps both fonts.
    QvCanvasObject Shape0 = designShape0();
    QvCanvasObject Label0 = designLabel0();
    QvCanvasObject jvShapeO1 = designShapeO1();

    // The binding letters by vocabulary kind number, and the kinds' names.
    static const QString& kindLetters();
    static const QStringList& kindNames();

    // The tool state's font, or a new tool state's before the window is shown.
    const QvFontRecord& toolFont() const;
    QvCanvasObject* object(qint32 tag);
    const QvCanvasObject* object(qint32 tag) const;

    // Objects and lines.
    qint32 CreateShape(int toolCode, QPoint at, const QString& caption);
    qint32 CreatePicture(QPoint at, QSize size);  // records its width as its help context
    // A picture of a new picture control's size with a caption in the tool font when not empty.
    qint32 CreatePictureAt(QPoint at, const QString& caption);
    qint32 CreateTextLabel(QPoint at, const QString& text);
    qint32 CreateJunction(QPoint at, int size);
    TLineObject* CreateLine(QPoint start, QPoint end);
    TLineObject* ConnectObjects(qint32 source, qint32 target);
    std::pair<QPoint, QPoint> ConnectionPoints(qint32 a, qint32 b) const;
    void FollowShape(qint32 tag);
    void ToggleLineJunctions(TLineObject& line);
    void DeleteObject(qint32 tag);
    TLineObject* HitTestLines(QPoint point);
    void BringToFront(qint32 tag);
    void SendToBack(qint32 tag);

    // Mouse on the background, in document coordinates.
    QvCanvasOutcome FormMouseDown(QvMouseButton button, bool shift, QPoint point);
    void FormMouseMove(QPoint point, bool shift);
    QvCanvasOutcome FormMouseUp(QPoint point, std::optional<QString> vocabularyValue = {});
    QvCanvasOutcome PlaceTool(QPoint point, bool pinned, std::optional<QString> vocabularyValue = {});
    // Mouse on an object.
    QvCanvasOutcome ObjectMouseDown(qint32 tag, QvMouseButton button, bool shift);
    void HandleMouseUp(bool modifiers);
    // Drops on an object: a vocabulary entry binds it, another object connects to it.
    bool DropVocabulary(qint32 target, int kind, const QString& key, const QString& value);
    void DropObject(qint32 source, qint32 target);
    // A picture-library item dropped on the background: a picture of its size with its caption
    // below; none in PictureMode.
    qint32 DropPicture(QPoint at, QSize size, const QString& caption);

    // A stored diagram in place of what the canvas holds: the objects keep their Tags (later ones
    // follow them), a picture's caption strip is measured again, and the canvas is in PictureMode
    // exactly when it holds no object.
    void Restore(QList<QvCanvasObject> objects, std::vector<std::unique_ptr<TLineObject>> lines);

    // Window events.
    void Show();
    void Activate();
    bool NeedsCloseQuestion() const { return Modified || StorageName.isEmpty(); }
    QString CloseQuestion() const;

    // Captions.
    void FitShapeToCaption(QvCanvasObject& shape);
    void SetObjectText(qint32 tag, const QString& text, bool fit);
    QString GetObjectText(qint32 tag) const;
    void SetPictureCaption(qint32 tag, const QString& text, const QvFontRecord& font);
    // The vocabulary item of an object's menu: its key, shown only when not empty.
    QString VocabularyItemCaption(qint32 tag) const;

    // Line menu, on CurrentLine.
    int CheckedArrowsItem() const;  // the "Arrows..." item checked on opening
    void SetLineStart(quint8 kind);
    void SetLineEnd(quint8 kind);
    void SetLineBoth(quint8 kind);
    void ClearLineDecorations(quint8 kind);
    void SetLinePenStyle(quint8 style);
    void SetLineColor(std::optional<quint32> color);
    void ThickerLine();
    void ThinnerLine();
    void DeleteCurrentLine();

    // Object menus.
    void ColorSelected(std::optional<quint32> color);
    void ApplyShapeCaption(qint32 tag, const QvTextEditResult& edit);
    // The label's text after the editor (cancelled: its text as it was); an empty text deletes it.
    QvCanvasOutcome ApplyLabelText(qint32 tag, const std::optional<QvTextEditResult>& edit);
    void ApplyPictureCaption(qint32 tag, const QvTextEditResult& edit);
    void DeleteSelected();

    // Geometry of the whole diagram.
    QSize Extent() const;  // right and bottom of the objects and line points
    QSize SnapshotSize(QSize viewport) const;
    // Where the bench goes on a double click on the background.
    static QPoint BenchPlacement(QRect window, QSize bench, int screenHeight);

    // The templates as designed: what a new canvas starts from and a stored diagram's templates
    // are written over.
    static QvCanvasObject designShape0();
    static QvCanvasObject designLabel0();
    static QvCanvasObject designShapeO1();

private:
    qint32 addObject(QvCanvasObject object);
    void release(QPoint point);
    int indexOf(qint32 tag) const;
    void grabLine(QPoint point, bool shift);
    void splitAtJunction(QPoint point);
    void bind(QvCanvasObject& object, const QString& binding, const QString& text);
    void paintShape(qint32 tag, QvCanvasOutcome& outcome);

    Measure measure_;
    qint32 nextTag_ = 1;
};
