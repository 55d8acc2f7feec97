/*
 * Keeps a diagram's objects and connector lines and applies the window's mouse, drop and menu
 * commands to them, drawing nothing itself. Objects sit in Objects in stacking order and are named
 * by the Tags addObject hands out; Lines owns the connectors, which attach to objects by those
 * Tags. A press goes through FormMouseDown, which clears the selection and may grab a line end or
 * body (CurrentLine with EditState); FormMouseMove drags or splits what is held, and FormMouseUp
 * places the current tool. Many operations reset state through release, a simulated left press, so
 * a selection or grab meant to survive must be set after release runs. Text sizes come from the
 * measure function the window supplies.
 */
#include "publishing/diagrams/QvDiagramCanvas.h"

#include "platform/QvText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

// What an empty caption is measured as, so an empty shape or label still has a usable size.
const QString kEmptyMeasure = QStringLiteral("MMMMM");
// A simulated mouse-down here hits nothing: it releases whatever is held and repaints.
constexpr QPoint kNowhere(-1000, -1000);
// A new picture control's size; loading a picture does not change it.
constexpr QSize kPictureSize(105, 105);
// A held body of an attached line splits only once the mouse is this far away in both axes.
constexpr int kSplitDistance = 4;
// The gap between a picture and the caption written under it.
constexpr int kCaptionGap = 3;

// Nearest whole number, ties to even: the sizes diagrams were drawn with.
int roundEven(double value) { return int(std::nearbyint(value)); }

// Maps tool codes 1 to 7 onto figures by index toolCode - 1, so tool 3 gives jstRectangle; callers
// check the range first, because any other code reads outside the table.
TjvShapeType shapeOfTool(int toolCode) {
    static const TjvShapeType shapes[] = {jstCircle, jstEllipse, jstRectangle, jstRoundRect,
                                          jstRoundSquare, jstSquare, jstDiamond};
    return shapes[toolCode - 1];
}

}  // namespace

// measure_ is the canvas's only way to size text; captions, labels and picture caption strips all
// depend on it.
QvDiagramCanvas::QvDiagramCanvas(Measure measure) : measure_(std::move(measure)) {}

// Tag -1 keeps the template apart from objects made by addObject, whose tags start at 1.
QvCanvasObject QvDiagramCanvas::designShape0() {
    QvCanvasObject shape;
    shape.Tag = -1;
    shape.Rect = QRect(8, 8, 65, 65);
    shape.Props.Shape = jstRoundRect;
    return shape;
}

QvCanvasObject QvDiagramCanvas::designLabel0() {
    QvCanvasObject label;
    label.Tag = -1;
    label.kind = QvCanvasObject::Label;
    label.Rect = QRect(192, 8, 80, 31);
    label.Text = QStringLiteral("Label0");
    label.Font = {QStringLiteral("Arial Black"), -22, 0, 0};
    return label;
}

QvCanvasObject QvDiagramCanvas::designShapeO1() {
    QvCanvasObject shape;
    shape.Rect = QRect(280, 8, 41, 47);
    shape.Props.GradientColor = 0;
    shape.Props.FillDirection = jgdUp;
    shape.Props.CaptionX = 0;
    shape.Props.CaptionY = 0;
    shape.Props.CaptionCentered = true;
    shape.Props.CaptionAngle = 0;
    shape.Props.byUser = false;
    shape.Props.Font = {QStringLiteral("Arial Black"), -14, QvFontRecord::kBold, 0};
    return shape;
}

// Indexed by vocabulary kind number, and in step with kindNames: eleven letters for eleven names.
// 'L' is Local's letter, which bind treats specially.
const QString& QvDiagramCanvas::kindLetters() {
    static const QString letters = QStringLiteral("PMTCLNAFROD");
    return letters;
}

const QStringList& QvDiagramCanvas::kindNames() {
    static const QStringList names = {
        QStringLiteral("Profile"),     QStringLiteral("MSH"),           QStringLiteral("Table"),
        QStringLiteral("Custom"),      QStringLiteral("Local"),         QStringLiteral("Annotation"),
        QStringLiteral("Actors"),      QStringLiteral("Event Flow"),    QStringLiteral("PreCondition"),
        QStringLiteral("PostCondition"), QStringLiteral("Derivative Event")};
    return names;
}

// Linear scan returning the first object with that Tag, or -1 when there is none.
int QvDiagramCanvas::indexOf(qint32 tag) const {
    for (int i = 0; i < Objects.size(); ++i)
        if (Objects[i].Tag == tag)
            return i;
    return -1;
}

// The pointer points into Objects, so it holds only until the list next changes (append, removeAt
// or move).
QvCanvasObject* QvDiagramCanvas::object(qint32 tag) {
    const int i = indexOf(tag);
    return i < 0 ? nullptr : &Objects[i];
}

const QvCanvasObject* QvDiagramCanvas::object(qint32 tag) const {
    const int i = indexOf(tag);
    return i < 0 ? nullptr : &Objects[i];
}

// Any Tag already in object is overwritten; tags only increase, so a deleted object's Tag is never
// handed out again.
qint32 QvDiagramCanvas::addObject(QvCanvasObject object) {
    object.Tag = nextTag_++;
    Objects.append(std::move(object));
    return Objects.last().Tag;
}

// Before Show there is no tool state, so a default-made one supplies the font.
const QvFontRecord& QvDiagramCanvas::toolFont() const {
    static const TToolState defaults;
    return ToolState ? ToolState->ToolFont : defaults.ToolFont;
}

// A left press without shift: it clears selection, handle and EditState, sets Modified, and grabs
// whatever line end or body lies at point. In PictureMode it does nothing.
void QvDiagramCanvas::release(QPoint point) { FormMouseDown(QvMouseButton::Left, false, point); }

// CurrentLine is cleared because it pointed into the replaced Lines. nextTag_ ends one past the
// largest restored Tag, e.g. tags 3 and 7 give 8. CaptionTop is rebuilt with SetPictureCaption's
// layout: a 130-high picture with a 22-high caption gets 130 - 22 - 3 = 105.
void QvDiagramCanvas::Restore(QList<QvCanvasObject> objects, std::vector<std::unique_ptr<TLineObject>> lines) {
    Objects = std::move(objects);
    Lines = std::move(lines);
    CurrentLine = nullptr;
    EditState = 0;
    SelectedObject = HandleObject = 0;
    nextTag_ = 1;
    for (QvCanvasObject& o : Objects) {
        nextTag_ = std::max(nextTag_, o.Tag + 1);
        if (o.kind == QvCanvasObject::Picture && !o.Text.isEmpty())
            o.CaptionTop = o.Rect.height() - measure_(o.Font, o.Text).height() - kCaptionGap;
    }
    PictureMode = Objects.isEmpty();
}

// --- objects and lines ---

qint32 QvDiagramCanvas::CreateShape(int toolCode, QPoint at, const QString& caption) {
    // Out-of-range tool codes make nothing and return 0, which is "none" in a Tag.
    if (toolCode < 1 || toolCode > 7)
        return 0;
    QvCanvasObject shape;
    shape.Rect = QRect(at, kShapeSize);
    shape.Props.Brush = {0xFFFFFF, QvBrushRecord::kClear};
    shape.Props.CaptionCentered = true;
    shape.Props.Font = toolFont();
    shape.Props.Caption = caption;
    shape.Props.Shape = shapeOfTool(toolCode);
    // Fitting happens after the font and caption are set, starting from kShapeSize, so rectangles,
    // squares and diamonds are at least 65 wide.
    FitShapeToCaption(shape);
    // Without a tool state the default-made TToolState's colour, white, is used.
    shape.Props.Brush.setColor(ToolState ? ToolState->ShapeColor : TToolState().ShapeColor);
    return addObject(std::move(shape));
}

qint32 QvDiagramCanvas::CreatePicture(QPoint at, QSize size) {
    QvCanvasObject picture;
    picture.kind = QvCanvasObject::Picture;
    picture.Rect = QRect(at, size);
    // HelpContext keeps the width from before any caption; SetPictureCaption restores it when a
    // caption is replaced.
    picture.HelpContext = size.width();
    return addObject(std::move(picture));
}

qint32 QvDiagramCanvas::CreatePictureAt(QPoint at, const QString& caption) {
    const qint32 picture = CreatePicture(at, kPictureSize);
    if (!caption.isEmpty())
        SetPictureCaption(picture, caption, toolFont());
    return picture;
}

qint32 QvDiagramCanvas::CreateTextLabel(QPoint at, const QString& text) {
    QvCanvasObject label;
    label.kind = QvCanvasObject::Label;
    label.Font = ToolState ? ToolState->ToolFont : Label0.Font;
    label.Text = text;
    // An empty label is measured as kEmptyMeasure so it still has a clickable size.
    label.Rect = QRect(at, measure_(label.Font, text.isEmpty() ? kEmptyMeasure : text));
    return addObject(std::move(label));
}

qint32 QvDiagramCanvas::CreateJunction(QPoint at, int size) {
    QvCanvasObject junction;
    // This HelpContext value is what isJunction checks for; JunctionSize records the size most
    // recently given to a junction.
    junction.HelpContext = QvCanvasObject::kJunctionContext;
    junction.Rect = QRect(at, QSize(size, size));
    junction.Props.Brush = {0xFFFFFF, QvBrushRecord::kClear};
    junction.Props.Shape = jstCircle;
    JunctionSize = size;
    return addObject(std::move(junction));
}

TLineObject* QvDiagramCanvas::CreateLine(QPoint start, QPoint end) {
    // Only one line may be in progress: while CurrentLine is set this returns nullptr, and callers
    // such as ConnectObjects and DropObject then do nothing.
    if (CurrentLine)
        return nullptr;
    auto line = std::make_unique<TLineObject>();
    line->StartPoint = start;
    line->EndPoint = end;
    line->Width = 1;
    line->Ends = LineDefaults.Ends;
    line->StartDecoration = LineDefaults.StartDecoration;
    line->EndDecoration = LineDefaults.EndDecoration;
    TLineObject* made = line.get();
    Lines.push_back(std::move(line));
    CurrentLine = made;
    // HitTestLines checks the lines' ends in creation order, so an older line whose end lies
    // within HitTolerance of end is grabbed instead of this one.
    release(end);  // grabs the new end, so the user drags it on
    return made;
}

// Both tags must exist, since the rects are read without checks. Worked case: A (0,0,50,40) and B
// (100,10,50,40) overlap vertically, so the line runs right side to left side, (50,20) to
// (100,30); A (0,0,50,40) over B (0,60,50,40) gives (25,40) to (25,60).
std::pair<QPoint, QPoint> QvDiagramCanvas::ConnectionPoints(qint32 a, qint32 b) const {
    const QRect A = object(a)->Rect;
    const QRect B = object(b)->Rect;
    const auto middle = [](const QRect& r) { return r.top() + r.height() / 2; };
    const auto centre = [](const QRect& r) { return r.left() + r.width() / 2; };
    // Stacked means one rect ends at or above the other's top; touching edges count as stacked.
    const bool stacked = A.top() <= B.top() ? A.top() + A.height() <= B.top() : B.top() + B.height() <= A.top();
    if (!stacked) {
        if (A.left() < B.left())
            return {{A.left() + A.width(), middle(A)}, {B.left(), middle(B)}};
        return {{A.left(), middle(A)}, {B.left() + B.width(), middle(B)}};
    }
    if (A.top() > B.top())
        return {{centre(A), A.top()}, {centre(B), B.top() + B.height()}};
    return {{centre(A), A.top() + A.height()}, {centre(B), B.top()}};
}

TLineObject* QvDiagramCanvas::ConnectObjects(qint32 source, qint32 target) {
    if (!object(source) || !object(target))
        return nullptr;
    const auto [a, b] = ConnectionPoints(source, target);
    TLineObject* line = CreateLine(a, b);
    if (!line)
        return nullptr;
    line->StartShape = source;
    line->EndShape = target;
    // Drops the end grab CreateLine made, so the new connector is not dragged and is no longer
    // current.
    release(kNowhere);
    return line;
}

void QvDiagramCanvas::FollowShape(qint32 tag) {
    // Ends are recomputed only for lines whose two objects both still exist; the closing release
    // clears selection and handle and sets Modified.
    CurrentLine = nullptr;
    EditState = 0;
    for (const auto& line : Lines) {
        if (line->StartShape != tag && line->EndShape != tag)
            continue;
        if (!object(line->StartShape) || !object(line->EndShape))
            continue;
        std::tie(line->StartPoint, line->EndPoint) = ConnectionPoints(line->StartShape, line->EndShape);
    }
    release(kNowhere);
}

void QvDiagramCanvas::ToggleLineJunctions(TLineObject& line) {
    for (const qint32 tag : {line.StartShape, line.EndShape}) {
        QvCanvasObject* junction = object(tag);
        if (!junction || !junction->isJunction())
            continue;
        // Toggles between kJunctionToggleSize and the line's width: with width 3, a 3-high
        // junction becomes 8 and an 8-high one becomes 3; at width 8 it stays 8.
        const int size = junction->Rect.height() == kJunctionToggleSize ? line.Width : kJunctionToggleSize;
        junction->Rect.setSize(QSize(size, size));
        JunctionSize = size;
        // FollowShape clears CurrentLine and EditState, so a shift press that toggles junctions
        // holds nothing afterwards.
        FollowShape(tag);
    }
}

void QvDiagramCanvas::DeleteObject(qint32 tag) {
    const int i = indexOf(tag);
    if (i < 0)
        return;
    Objects.removeAt(i);
    if (SelectedObject == tag)
        SelectedObject = 0;
    if (HandleObject == tag)
        HandleObject = 0;
    // Walks backwards, and erase returns the element after the erased one, so the next --it
    // reaches the line before it without skipping any. Every line with either end on tag goes, and
    // CurrentLine is cleared first if it is among them.
    for (auto it = Lines.end(); it != Lines.begin();) {
        --it;
        if ((*it)->StartShape != tag && (*it)->EndShape != tag)
            continue;
        if (CurrentLine == it->get())
            CurrentLine = nullptr;
        it = Lines.erase(it);
    }
}

// Ends of all lines are checked before any body, so an end beats a body even of a later line; for
// one line the start wins when both ends are near. On a miss CurrentLine is null and EditState is
// left unchanged.
TLineObject* QvDiagramCanvas::HitTestLines(QPoint point) {
    CurrentLine = nullptr;
    for (const auto& line : Lines) {
        if (IsPointNear(line->StartPoint, HitTolerance, point))
            EditState = 1;
        else if (IsPointNear(line->EndPoint, HitTolerance, point))
            EditState = 2;
        else
            continue;
        return CurrentLine = line.get();
    }
    for (const auto& line : Lines)
        if (IsPointOnLine(point, line->StartPoint, line->EndPoint)) {
            EditState = 3;
            return CurrentLine = line.get();
        }
    return nullptr;
}

// The last object paints in front; moving to the end raises it.
void QvDiagramCanvas::BringToFront(qint32 tag) {
    const int i = indexOf(tag);
    if (i >= 0)
        Objects.move(i, Objects.size() - 1);
}

void QvDiagramCanvas::SendToBack(qint32 tag) {
    const int i = indexOf(tag);
    if (i >= 0)
        Objects.move(i, 0);
}

// --- mouse on the background ---

QvCanvasOutcome QvDiagramCanvas::FormMouseDown(QvMouseButton button, bool shift, QPoint point) {
    QvCanvasOutcome outcome;
    // In PictureMode presses change nothing, not even Modified.
    if (PictureMode)
        return outcome;
    Modified = true;
    HandleObject = 0;
    SelectedObject = 0;
    EditState = 0;
    Cursor = QvCanvasCursor::Default;
    DownPoint = point;
    if (Lines.empty())
        return outcome;
    if (button == QvMouseButton::Right) {
        // The right button only finds a line for the menu; it never grabs one.
        if (HitTestLines(point))
            outcome.menu = QvCanvasMenu::Line;
        EditState = 0;  // the hit line stays current for its menu's commands
        return outcome;
    }
    // Left and middle presses both try to grab a line.
    grabLine(point, shift);
    if (EditState == 0)
        CurrentLine = nullptr;
    return outcome;
}

void QvDiagramCanvas::grabLine(QPoint point, bool shift) {
    TLineObject* line = HitTestLines(point);
    if (!line)
        return;
    Cursor = QvCanvasCursor::Drag;
    // The grab point is kept only for a body grab; FormMouseMove measures the split distance from
    // it.
    if (EditState != 3)
        return;
    BodyGrabPoint = point;
    // Shift on an attached line's body toggles its junctions instead of holding it.
    if (IsLineAttached(*line) && shift)
        ToggleLineJunctions(*line);
}

void QvDiagramCanvas::FormMouseMove(QPoint point, bool shift) {
    if (PictureMode || Lines.empty() || !CurrentLine)
        return;
    // Lines IsLineAttached reports are never dragged by an end or moved whole; only a body grab
    // without shift can split them.
    if (IsLineAttached(*CurrentLine)) {
        if (EditState == 1 || EditState == 2 || shift || BodyGrabPoint.x() == -1)
            return;
        // Both axes must move at least kSplitDistance: grabbed at (100,100), a move to (103,110)
        // does nothing, one to (105,110) splits.
        if (std::abs(point.x() - BodyGrabPoint.x()) < kSplitDistance
            || std::abs(point.y() - BodyGrabPoint.y()) < kSplitDistance)
            return;
        splitAtJunction(point);
        return;
    }
    if (EditState == 1) {
        CurrentLine->StartPoint = point;
    } else if (EditState == 2) {
        CurrentLine->EndPoint = point;
    } else if (EditState == 3) {
        // DownPoint moves with the mouse, so each move shifts the line by the step since the last
        // one, not since the press.
        const QPoint by = point - DownPoint;
        CurrentLine->StartPoint += by;
        CurrentLine->EndPoint += by;
        DownPoint = point;
    } else {
        // Nothing held but a current line, as a right press leaves it: only the cursor shows
        // whether the mouse is over that line.
        const bool over = IsPointNear(CurrentLine->StartPoint, HitTolerance, point)
            || IsPointNear(CurrentLine->EndPoint, HitTolerance, point)
            || IsPointOnLine(point, CurrentLine->StartPoint, CurrentLine->EndPoint);
        Cursor = over ? QvCanvasCursor::Hand : QvCanvasCursor::Default;
    }
}

// The held body of an attached line moved far enough: a junction goes in at the mouse, the old
// line ends at it and a new line runs from it to the old line's far object.
void QvDiagramCanvas::splitAtJunction(QPoint point) {
    // Capturing old and clearing CurrentLine first lets CreateLine make the second line, so rest
    // is never null. old stays valid as Lines grows, because the vector moves unique_ptrs, not the
    // lines.
    TLineObject* old = CurrentLine;
    CurrentLine = nullptr;
    EditState = 0;
    const int size = old->Width;
    // The junction is made before the second line so rest->StartShape names an existing object;
    // its top-left is at the mouse and the old line ends at its bottom-left, (x, y + size).
    const qint32 junction = CreateJunction(point, size);
    const QPoint formerEnd = old->EndPoint;
    const qint32 formerEndShape = old->EndShape;
    old->EndPoint = QPoint(point.x(), point.y() + size);
    TLineObject* rest = CreateLine(point, formerEnd);
    rest->StartShape = junction;
    rest->EndShape = formerEndShape;
    old->EndShape = junction;
    // Drops the grab CreateLine's release made on the new line's end.
    EditState = 0;
    CurrentLine = nullptr;
    // Comes last because CreateLine's release cleared selection and handle; this selects the
    // junction, raises it and puts the handle on it.
    ObjectMouseDown(junction, QvMouseButton::Left, false);
}

QvCanvasOutcome QvDiagramCanvas::FormMouseUp(QPoint point, std::optional<QString> vocabularyValue) {
    if (PictureMode)
        return {};
    // Resetting BodyGrabPoint keeps FormMouseMove from splitting until a new body grab.
    BodyGrabPoint = QPoint(-1, -1);
    // Every release on the background places the current tool, and an unpinned tool is used up.
    const QvCanvasOutcome outcome = PlaceTool(point, ToolState && ToolState->Pinned, std::move(vocabularyValue));
    HandleObject = 0;
    if (!Lines.empty()) {
        Cursor = QvCanvasCursor::Default;
        EditState = 0;
        CurrentLine = nullptr;
    }
    return outcome;
}

QvCanvasOutcome QvDiagramCanvas::PlaceTool(QPoint point, bool pinned, std::optional<QString> vocabularyValue) {
    QvCanvasOutcome outcome;
    QString caption;
    if (vocabularyValue) {
        caption = *vocabularyValue;
        VocabularyUsed = true;
        outcome.vocabularyTaken = true;
    }
    const int tool = ToolState ? ToolState->ToolCode : kNoTool;
    if (tool >= 1 && tool <= 7) {
        outcome.created = CreateShape(tool, point, caption);
    } else if (tool == kPictureTool) {
        outcome.created = CreatePictureAt(point, caption);
    } else if (tool == kTextTool) {
        outcome.created = CreateTextLabel(point, caption);
        // An empty new label asks the window for its text; ApplyLabelText deletes it if the text
        // stays empty.
        if (caption.isEmpty())
            outcome.editText = outcome.created;
    } else if (tool == kLineTool) {
        // A 20-pixel horizontal line whose end CreateLine grabs; when called from FormMouseUp that
        // grab is dropped again right after, since Lines is then not empty.
        CreateLine(point, point + QPoint(20, 0));
    }
    // An unpinned tool is cleared after one placement, and toolCleared is set even when there was
    // no tool.
    if (!pinned && ToolState) {
        ToolState->ToolCode = kNoTool;
        outcome.toolCleared = true;
    }
    return outcome;
}

// --- mouse on objects ---

QvCanvasOutcome QvDiagramCanvas::ObjectMouseDown(qint32 tag, QvMouseButton button, bool shift) {
    QvCanvasOutcome outcome;
    const QvCanvasObject* clicked = object(tag);
    if (!clicked)
        return outcome;
    const bool right = button == QvMouseButton::Right;
    // Shift with right starts a connecting drag and leaves no handle; otherwise the object gets
    // the handle, raised only without shift.
    const auto commonClick = [&] {
        HandleObject = 0;
        SelectedObject = tag;
        if (right && shift) {
            outcome.startDrag = true;
            return;
        }
        if (!shift)
            BringToFront(tag);
        HandleObject = tag;
    };
    switch (clicked->kind) {
    case QvCanvasObject::Picture:
        // Pictures ignore clicks in PictureMode.
        if (PictureMode)
            return outcome;
        SelectedObject = tag;
        if (right && !shift) {
            HandleObject = 0;
            outcome.menu = QvCanvasMenu::Picture;
        } else {
            commonClick();
        }
        return outcome;
    case QvCanvasObject::Label:
        if (right && !shift) {
            HandleObject = 0;
            SelectedObject = tag;
            outcome.menu = QvCanvasMenu::Text;
        } else {
            commonClick();
        }
        return outcome;
    case QvCanvasObject::Shape:
        break;
    }
    if (!shift) {
        HandleObject = 0;
        SelectedObject = tag;
        // In paint mode a press without shift paints, with either button, so the shape menu does
        // not open.
        if (ToolState && ToolState->PaintMode) {
            paintShape(tag, outcome);
            return outcome;
        }
    }
    if (right) {
        // Shift with right starts a drag and opens no menu; on shapes this path leaves selection
        // and handle as they were.
        outcome.startDrag = shift;
        outcome.menu = shift ? QvCanvasMenu::None : QvCanvasMenu::Shape;
        return outcome;
    }
    if (!shift)
        BringToFront(tag);
    HandleObject = tag;
    return outcome;
}

// A click with the paint toggle down paints and ends there, so the painted shape stays behind
// the others.
void QvDiagramCanvas::paintShape(qint32 tag, QvCanvasOutcome& outcome) {
    // Called only while ToolState exists and PaintMode is on; the pointer is used before
    // SendToBack moves the list.
    object(tag)->Props.Brush.setColor(ToolState->ShapeColor);
    SendToBack(tag);
    if (!ToolState->Pinned) {
        ToolState->PaintMode = false;
        outcome.paintReleased = true;
    }
}

void QvDiagramCanvas::HandleMouseUp(bool modifiers) {
    // After an object is dragged by its handle without modifiers, its lines follow it;
    // FollowShape's release then drops selection and handle.
    if (!modifiers && HandleObject)
        FollowShape(HandleObject);
}

bool QvDiagramCanvas::DropVocabulary(qint32 target, int kind, const QString& key, const QString& value) {
    QvCanvasObject* dropped = object(target);
    // kind must index kindLetters; the binding is letter plus key, e.g. kind 2 with key "K12"
    // gives "TK12".
    if (!dropped || kind < 0 || kind >= kindLetters().size())
        return false;
    dropped->HelpKeyword = kindLetters()[kind] + key;
    // fit is true, so a shape resizes to its new caption.
    SetObjectText(target, value, true);
    VocabularyUsed = true;
    return true;
}

// Makes nothing while a line is current, because CreateLine refuses.
void QvDiagramCanvas::DropObject(qint32 source, qint32 target) { ConnectObjects(source, target); }

qint32 QvDiagramCanvas::DropPicture(QPoint at, QSize size, const QString& caption) {
    if (PictureMode)
        return 0;
    const qint32 picture = CreatePicture(at, size);
    if (!caption.isEmpty())
        SetPictureCaption(picture, caption, toolFont());
    return picture;
}

// --- window events ---

void QvDiagramCanvas::Show() {
    // emplace replaces any earlier tool state with a fresh default one.
    ToolState.emplace();
    QList<qint32> tags;
    for (const QvCanvasObject& o : Objects)
        tags.append(o.Tag);
    // Objects are followed from front to back, so every attached line has its ends recomputed from
    // the stored rects.
    for (auto it = tags.crbegin(); it != tags.crend(); ++it)
        FollowShape(*it);
}

// A simulated press at the origin, which drops any selection and grab.
void QvDiagramCanvas::Activate() { release(QPoint(0, 0)); }

QString QvDiagramCanvas::CloseQuestion() const {
    return QStringLiteral("Abandon ") + Title + QStringLiteral(" Diagram changes?");
}

// --- captions ---

void QvDiagramCanvas::FitShapeToCaption(QvCanvasObject& shape) {
    const QString& caption = shape.Props.Caption;
    const QSize text = measure_(shape.Props.Font, caption.isEmpty() ? kEmptyMeasure : caption);
    const int tw = text.width();
    const int th = text.height();
    QRect& r = shape.Rect;
    switch (shape.Props.Shape) {
    case jstRectangle:
    case jstRoundRect:
        // Worked case: th 16 gives height 24; th 17 gives 25.5, rounded to 26; th 15 gives 22.5,
        // rounded to 22. Width only grows: a 65-wide rectangle with tw 40 stays max(65, 60) = 65.
        r.setHeight(roundEven(1.5 * th));
        r.setWidth(std::max(r.width(), roundEven(1.5 * tw)));
        break;
    case jstSquare:
    case jstRoundSquare:
        // Width is at least 1.5 times the text width and the text height, then the figure is
        // squared: tw 60 and th 16 from 65 give 90 by 90.
        r.setWidth(std::max(r.width(), roundEven(1.5 * tw)));
        if (r.width() < 1.5 * th)
            r.setWidth(roundEven(1.5 * th));
        r.setHeight(r.width());
        break;
    case jstEllipse:
        // Ellipses and circles ignore their current size; a circle is sized from the text width
        // alone.
        r.setSize(QSize(2 * tw, 3 * th));
        break;
    case jstCircle:
        r.setSize(QSize(roundEven(1.5 * tw), roundEven(1.5 * tw)));
        break;
    case jstDiamond:
        r.setHeight(5 * th);
        r.setWidth(std::max(r.width(), 2 * tw));
        break;
    default:
        break;
    }
}

void QvDiagramCanvas::SetObjectText(qint32 tag, const QString& text, bool fit) {
    QvCanvasObject* o = object(tag);
    if (!o)
        return;
    if (o->kind == QvCanvasObject::Shape) {
        o->Props.Caption = text;
        if (fit)
            FitShapeToCaption(*o);
    } else if (o->kind == QvCanvasObject::Label) {
        o->Text = text;
    } else {
        // Pictures take the caption in the current tool font.
        SetPictureCaption(tag, text, toolFont());
    }
}

QString QvDiagramCanvas::GetObjectText(qint32 tag) const {
    const QvCanvasObject* o = object(tag);
    if (!o)
        return {};
    // Labels and pictures both answer with Text; shapes answer with their caption.
    return o->kind == QvCanvasObject::Shape ? o->Props.Caption : o->Text;
}

// The old caption is measured in the font it was written in, so a change of font between two
// captions gives the picture back its height before the first.
void QvDiagramCanvas::SetPictureCaption(qint32 tag, const QString& text, const QvFontRecord& font) {
    QvCanvasObject* picture = object(tag);
    if (!picture || picture->kind != QvCanvasObject::Picture)
        return;
    QRect& r = picture->Rect;
    if (!picture->Text.isEmpty()) {
        // The old caption strip and gap are taken off and the width returns to the pre-caption
        // width in HelpContext.
        r.setHeight(r.height() - measure_(picture->Font, picture->Text).height() - kCaptionGap);
        r.setWidth(picture->HelpContext);
        picture->CaptionTop = -1;
    }
    picture->Text = text;
    picture->Font = font;
    // An empty caption leaves the picture at its base size with CaptionTop -1, while its font is
    // still stored.
    if (text.isEmpty())
        return;
    // Worked case: a 105 by 105 picture with a 40 by 16 caption gets CaptionTop 105, height 105 +
    // 16 + 3 = 124 and width max(105, 43) = 105; replacing it takes 124 - 16 - 3 = 105 back off.
    const QSize size = measure_(font, text);
    picture->CaptionTop = r.height();
    r.setHeight(r.height() + size.height() + kCaptionGap);
    r.setWidth(std::max(r.width(), size.width() + kCaptionGap));
}

QString QvDiagramCanvas::VocabularyItemCaption(qint32 tag) const {
    const QvCanvasObject* o = object(tag);
    // Drops the kind letter; an unbound object gives an empty string.
    return o ? o->HelpKeyword.mid(1) : QString();
}

// --- line menu ---

int QvDiagramCanvas::CheckedArrowsItem() const { return CurrentLine ? CurrentLine->Ends : -1; }

void QvDiagramCanvas::SetLineStart(quint8 kind) {
    if (!CurrentLine)
        return;
    CurrentLine->StartDecoration = kind;
    // Ends 0 becomes 1; any other value becomes 3.
    CurrentLine->Ends = CurrentLine->Ends != 0 ? 3 : 1;
}

void QvDiagramCanvas::SetLineEnd(quint8 kind) {
    if (!CurrentLine)
        return;
    CurrentLine->EndDecoration = kind;
    CurrentLine->Ends = CurrentLine->Ends != 0 ? 3 : 2;
}

void QvDiagramCanvas::SetLineBoth(quint8 kind) {
    if (!CurrentLine)
        return;
    CurrentLine->StartDecoration = kind;
    CurrentLine->EndDecoration = kind;
    CurrentLine->Ends = 3;
}

void QvDiagramCanvas::ClearLineDecorations(quint8 kind) {
    if (!CurrentLine)
        return;
    if (CurrentLine->StartDecoration == kind)
        CurrentLine->StartDecoration = 0;
    if (CurrentLine->EndDecoration == kind)
        CurrentLine->EndDecoration = 0;
    // Recomputed from what is left: start kind 1 and end kind 2, cleared of kind 2, give Ends 1;
    // both ends of the cleared kind give 0.
    CurrentLine->Ends = (CurrentLine->StartDecoration ? 1 : 0) | (CurrentLine->EndDecoration ? 2 : 0);
}

void QvDiagramCanvas::SetLinePenStyle(quint8 style) {
    if (CurrentLine)
        CurrentLine->PenStyle = style;
}

void QvDiagramCanvas::SetLineColor(std::optional<quint32> color) {
    // An empty optional leaves the colour as it was.
    if (CurrentLine && color)
        CurrentLine->Color = *color;
}

void QvDiagramCanvas::ThickerLine() {
    if (CurrentLine)
        ++CurrentLine->Width;
}

// A line never gets thinner than one pixel.
void QvDiagramCanvas::ThinnerLine() {
    if (CurrentLine && CurrentLine->Width > 1)
        --CurrentLine->Width;
}

void QvDiagramCanvas::DeleteCurrentLine() {
    const auto it = std::find_if(Lines.begin(), Lines.end(), [&](const auto& l) { return l.get() == CurrentLine; });
    // CurrentLine is cleared before the erase frees the line; when the line is not found nothing
    // is erased.
    CurrentLine = nullptr;
    if (it != Lines.end())
        Lines.erase(it);
}

// --- object menus ---

void QvDiagramCanvas::ColorSelected(std::optional<quint32> color) {
    QvCanvasObject* selected = object(SelectedObject);
    if (!selected)
        return;
    // Labels take no colour; the selected object goes to the back even when no colour is given.
    if (color && selected->kind == QvCanvasObject::Shape)
        selected->Props.Brush.setColor(*color);
    else if (color && selected->kind == QvCanvasObject::Picture)
        selected->PictureBrush = *color;
    SendToBack(SelectedObject);
}

void QvDiagramCanvas::bind(QvCanvasObject& object, const QString& binding, const QString& text) {
    // An empty binding keeps the object's old binding.
    if (binding.isEmpty())
        return;
    object.HelpKeyword = binding;
    // 'L' bindings also pass the key without its letter and the text to QvText::setValue on
    // LocalVocabulary.
    if (binding.startsWith(QLatin1Char('L')))
        QvText::setValue(LocalVocabulary, binding.mid(1), text);
}

void QvDiagramCanvas::ApplyShapeCaption(qint32 tag, const QvTextEditResult& edit) {
    QvCanvasObject* shape = object(tag);
    if (!shape || shape->kind != QvCanvasObject::Shape)
        return;
    shape->Props.Caption = edit.text;
    shape->Props.Font = edit.font;
    shape->Props.CaptionCentered = true;
    // The default font changes only on jvShapeO1; the edited shape takes edit.font either way.
    if (edit.setDefaultFont)
        jvShapeO1.Props.Font = edit.font;
    FitShapeToCaption(*shape);
    bind(*shape, edit.binding, edit.text);
}

QvCanvasOutcome QvDiagramCanvas::ApplyLabelText(qint32 tag, const std::optional<QvTextEditResult>& edit) {
    QvCanvasOutcome outcome;
    QvCanvasObject* label = object(tag);
    if (!label || label->kind != QvCanvasObject::Label)
        return outcome;
    if (edit) {
        label->Text = edit->text;
        label->Font = edit->font;
        if (edit->setDefaultFont)
            Label0.Font = edit->font;
        bind(*label, edit->binding, edit->text);
    }
    // Runs also when the edit was cancelled, so a label left empty is deleted either way and
    // pinReleased is set even without a tool state.
    if (!label->Text.isEmpty())
        return outcome;
    DeleteObject(tag);
    if (ToolState)
        ToolState->Pinned = false;
    outcome.pinReleased = true;
    return outcome;
}

void QvDiagramCanvas::ApplyPictureCaption(qint32 tag, const QvTextEditResult& edit) {
    SetPictureCaption(tag, edit.text, edit.font);
    if (QvCanvasObject* picture = object(tag))
        bind(*picture, edit.binding, edit.text);
}

void QvDiagramCanvas::DeleteSelected() {
    if (SelectedObject != 0)
        DeleteObject(SelectedObject);
}

// --- geometry of the whole diagram ---

QSize QvDiagramCanvas::Extent() const {
    QSize extent;
    // Rect.x() + width() is one past the right edge. With no objects and no lines the extent stays
    // QSize()'s (-1, -1), which SnapshotSize's expandedTo leaves at the viewport.
    for (const QvCanvasObject& o : Objects)
        extent = extent.expandedTo(QSize(o.Rect.x() + o.Rect.width(), o.Rect.y() + o.Rect.height()));
    for (const auto& line : Lines)
        for (const QPoint& p : {line->StartPoint, line->EndPoint})
            extent = extent.expandedTo(QSize(p.x(), p.y()));
    return extent;
}

QSize QvDiagramCanvas::SnapshotSize(QSize viewport) const { return viewport.expandedTo(Extent()); }

QPoint QvDiagramCanvas::BenchPlacement(QRect window, QSize bench, int screenHeight) {
    // Above the window with a 10-pixel gap; at or above the screen top it goes 10 below, and past
    // the screen bottom half way down the window. Worked case: window (200,50,400,300), bench 120
    // high, screen 768: 50 - 130 = -80, so 360; the point is (300,360).
    int top = window.top() - bench.height() - 10;
    if (top <= 0) {
        top = window.top() + window.height() + 10;
        if (top >= screenHeight)
            top = window.top() + window.height() / 2;
    }
    return QPoint(window.left() + window.width() / 4, top);
}
