/*
 * Runs a diagram canvas window whose model is a QvDiagramCanvas. eventFilter routes mouse and drag
 * events from the surface and from each object's widget to the model. apply() turns the resulting
 * QvCanvasOutcome into bench calls, text edits, drags and popup menus. sync() then aligns the
 * widgets with the model: it keeps one widget per object tag in widgets_ and pictures under the
 * same tags in pictures_, and it places the line overlay and grab handle above them. Most handlers
 * and every rendering call run sync(), so the model alone decides what is shown.
 */
#include "publishing/diagrams/ui/TfDraw.h"

#include "platform/QvPrompter.h"
#include "publishing/diagrams/QvDiagramStream.h"
#include "publishing/diagrams/ui/QvBenchContext.h"
#include "publishing/diagrams/ui/QvDiagramPaint.h"
#include "publishing/diagrams/ui/QvLinePaintState.h"
#include "publishing/diagrams/ui/QvStretchHandle.h"
#include "publishing/diagrams/ui/TfDiagPic.h"
#include "publishing/diagrams/ui/TjvShapeO.h"

#include <QActionGroup>
#include <QBuffer>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDrag>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSet>
#include <QShowEvent>

namespace {

// Dynamic property holding an object widget's canvas tag; eventFilter routes events only for
// widgets that carry it.
const char* const kTagProperty = "qvTag";
// Decoration kinds passed to the canvas line commands; they match the decoration values PaintLines
// draws as arrow heads and dots.
constexpr quint8 kArrow = 1;
constexpr quint8 kDot = 2;
// Flank length of the arrow heads drawn into the picture form bitmap.
constexpr int kPictureFormArrow = 10;
const QStringList kPictureFilters{
    QStringLiteral("All (*.jpg *.jpeg *.bmp *.emf *.wmf)"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
    QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Enhanced Metafiles (*.emf)"), QStringLiteral("Metafiles (*.wmf)")};

// Any button other than right or middle, including no button, counts as left.
QvMouseButton buttonOf(const QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        return QvMouseButton::Right;
    return event->button() == Qt::MiddleButton ? QvMouseButton::Middle : QvMouseButton::Left;
}

bool shiftOf(const QInputEvent* event) { return event->modifiers() & Qt::ShiftModifier; }


// Paints the connector lines over the objects; the mouse goes through it to what lies below.
class QvLineOverlay : public QWidget {
public:
    // The overlay is transparent for the mouse, so presses reach the objects and surface below. It
    // has no system background, so the objects show through.
    QvLineOverlay(const QvDiagramCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The scroll stays at (0, 0): the overlay lies on the surface, so line points are used in
        // surface coordinates as they are.
        QvLinePaintState state;
        for (const auto& line : canvas_.Lines)
            state.lines.append(line.get());
        state.tolerance = canvas_.HitTolerance;
        state.editState = canvas_.EditState;
        state.current = canvas_.CurrentLine;
        QPainter painter(this);
        PaintLines(state, painter);
    }

private:
    const QvDiagramCanvas& canvas_;
};

// A picture: centred, scaled to fit keeping its proportions, on a transparent ground, with its
// caption written from its left edge under the part it had before the caption was added. Text
// written on the picture's drawing surface gets a ground of that surface's brush colour, so the
// caption sits on a cell of it.
class QvPictureView : public QWidget {
public:
    using QWidget::QWidget;
    void set(const QImage& image, const QvCanvasObject& object) {
        image_ = image;
        caption_ = object.Text;
        // A negative CaptionTop means no caption, and paintEvent then gives the whole height to
        // the image.
        captionTop_ = object.CaptionTop;
        // The caption's cell, font and pen are worked out here, once per change, not per paint.
        captionCell_ = QRect(QPoint(0, captionTop_), QvDiagramPaint::textExtent(object.Font, caption_));
        captionFont_ = QvDiagramPaint::font(object.Font);
        captionPen_ = QvDiagramPaint::color(object.Font.Color);
        brush_ = QvDiagramPaint::color(object.PictureBrush);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // In an 80 x 100 view with captionTop_ 70, a 200 x 100 image is fitted to 80 x 40 inside
        // the top 80 x 70 area and centred there.
        const QRect area(0, 0, width(), captionTop_ < 0 ? height() : captionTop_);
        if (!image_.isNull()) {
            const QSize fitted = image_.size().scaled(area.size(), Qt::KeepAspectRatio);
            const QRect target(area.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.drawImage(target, image_);
        }
        if (captionTop_ < 0)
            return;
        // The cell is filled before the text, so the caption sits on the brush colour.
        painter.fillRect(captionCell_, brush_);
        painter.setFont(captionFont_);
        painter.setPen(captionPen_);
        painter.drawText(captionCell_, Qt::AlignLeft | Qt::AlignTop, caption_);
    }

private:
    QImage image_;
    QString caption_;
    int captionTop_ = -1;
    QRect captionCell_;
    QFont captionFont_;
    QColor captionPen_;
    QColor brush_;
};

}  // namespace

TfDraw::TfDraw(QvBenchContext& bench, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), bench_(bench), canvas_(QvDiagramPaint::textExtent) {
    ui.setupUi(this);
    setFont(QvDiagramPaint::font(QvDiagramContent().formFont));
    surface_ = ui.surface;
    QPalette white = surface_->palette();
    white.setColor(QPalette::Window, Qt::white);
    surface_->setPalette(white);
    surface_->setAutoFillBackground(true);
    // Mouse tracking makes moves without a button held reach FormMouseMove.
    surface_->setMouseTracking(true);
    surface_->setAcceptDrops(true);
    surface_->installEventFilter(this);
    // Clicks on the background picture fall through to the surface.
    ui.Image0->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay and handle read the canvas, and sync() stacks them above the objects.
    overlay_ = new QvLineOverlay(canvas_, surface_);
    sh = new QvStretchHandle(surface_);
    connect(sh, &QvStretchHandle::changed, this, [this](QRect rect) {
        // While the handle is dragged, the held object's rectangle and widget follow directly
        // without a full sync; the release handler does the sync.
        QvCanvasObject* held = canvas_.object(canvas_.HandleObject);
        if (!held)
            return;
        held->Rect = rect;
        if (QWidget* widget = widgets_.value(held->Tag))
            widget->setGeometry(rect);
        overlay_->update();
    });
    connect(sh, &QvStretchHandle::released, this, &TfDraw::shMouseUp);
    // The popup, drag and colour dialog calls are held as function members so they can be
    // replaced.
    popupMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };
    execDrag = [](QDrag& drag) { drag.exec(Qt::LinkAction | Qt::CopyAction); };
    cd = new QColorDialog(this);
    cd->setObjectName(QStringLiteral("cd"));
    chooseColor = [this](QColor initial) -> std::optional<QColor> {
        cd->setCurrentColor(initial);
        // A cancelled dialog yields nullopt, which the callers pass on to the canvas.
        return cd->exec() == QDialog::Accepted ? std::optional<QColor>(cd->selectedColor()) : std::nullopt;
    };
    // Made with the window as designed; the canvas itself never opens it.
    opd = new QFileDialog(this, QStringLiteral("Open"));
    opd->setObjectName(QStringLiteral("opd"));
    opd->setFileMode(QFileDialog::ExistingFile);
    opd->setNameFilters(kPictureFilters);
    buildMenus();
    // One sync at the end makes the designed template controls match the canvas from the start.
    sync();
}

TfDraw::~TfDraw() = default;

// --- menus ---

void TfDraw::buildMenus() {
    pmfrm = new QMenu(this);
    pmfrm->setObjectName(QStringLiteral("pmfrm"));
    connect(pmfrm->addAction(QStringLiteral("Create Picture Form")), &QAction::triggered, this, &TfDraw::muPFCreateClick);
    pmLine = lineMenu();
    objectMenus();
}

QMenu* TfDraw::lineMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmLine"));
    // Builds a submenu of four exclusive checkable actions in the order none, start, end, both.
    // Each action runs the matching canvas command for kind, so items must hold four captions.
    const auto decorations = [&](const QString& title, quint8 kind, const QStringList& items) {
        QMenu* sub = menu->addMenu(title);
        auto* group = new QActionGroup(sub);
        const std::function<void()> commands[] = {[this, kind] { canvas_.ClearLineDecorations(kind); },
                                                  [this, kind] { canvas_.SetLineStart(kind); },
                                                  [this, kind] { canvas_.SetLineEnd(kind); },
                                                  [this, kind] { canvas_.SetLineBoth(kind); }};
        QList<QAction*> actions;
        for (int i = 0; i < 4; ++i) {
            QAction* action = sub->addAction(items[i]);
            action->setCheckable(true);
            group->addAction(action);
            // Decoration commands go through lineCommand so the overlay repaints after the change.
            connect(action, &QAction::triggered, this, [this, command = commands[i]] { lineCommand(command); });
            actions.append(action);
        }
        return actions;
    };
    // Only the arrow actions are kept, so pmLinePopup can check the current line's setting.
    arrowItems_ = decorations(QStringLiteral("Arrows..."), kArrow,
                              {"No Arrows", "Start Point", "End Point", "Both Ends"});
    decorations(QStringLiteral("Dots..."), kDot, {"No Dots", "Start Point", "End Point", "Both"});
    QMenu* lines = menu->addMenu(QStringLiteral("Lines"));
    QMenu* style = lines->addMenu(QStringLiteral("Line Style..."));
    const QStringList styles{"Solid", "Dash", "Dot", "DashDot"};
    for (int i = 0; i < styles.size(); ++i)
        connect(style->addAction(styles[i]), &QAction::triggered, this, [this, i] { canvas_.SetLinePenStyle(quint8(i)); });
    connect(lines->addAction(QStringLiteral("Line Color")), &QAction::triggered, this, [this] {
        if (!canvas_.CurrentLine)
            return;
        const auto chosen = chooseColor(QvDiagramPaint::color(canvas_.CurrentLine->Color));
        // The chosen colour is stored packed by bgr; cancelling passes nullopt.
        canvas_.SetLineColor(chosen ? std::optional<quint32>(QvDiagramPaint::bgr(*chosen)) : std::nullopt);
    });
    QMenu* width = lines->addMenu(QStringLiteral("Line Width..."));
    connect(width->addAction(QStringLiteral("Thicker")), &QAction::triggered, this, [this] { canvas_.ThickerLine(); });
    connect(width->addAction(QStringLiteral("Thinner")), &QAction::triggered, this, [this] { canvas_.ThinnerLine(); });
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            [this] { lineCommand([this] { canvas_.DeleteCurrentLine(); }); });
    return menu;
}

void TfDraw::objectMenus() {
    // Adds a hidden separator and item whose names end in Sep and Voc. apply() finds them by those
    // endings, shows them and sets the item's text when the object has a vocabulary caption.
    const auto vocabularyItems = [](QMenu* menu, const QString& separator, const QString& item) {
        QAction* sep = menu->addSeparator();
        sep->setObjectName(separator);
        sep->setVisible(false);
        QAction* voc = menu->addAction(QStringLiteral("xxx"));
        voc->setObjectName(item);
        voc->setVisible(false);
    };
    pmShape = new QMenu(this);
    pmShape->setObjectName(QStringLiteral("pmShape"));
    QMenu* shapes = pmShape->addMenu(QStringLiteral("Shape"));
    shapes->addActions({new QAction("Circle", shapes), new QAction("Ellipse", shapes), new QAction("Rectangle", shapes),
                        new QAction("Round Rectangle", shapes), new QAction("Round Square", shapes),
                        new QAction("Square", shapes)});
    // The shape list is built, but its submenu stays hidden.
    shapes->menuAction()->setVisible(false);
    connect(pmShape->addAction(QStringLiteral("Color")), &QAction::triggered, this, &TfDraw::muColorClick);
    connect(pmShape->addAction(QStringLiteral("Caption Enter/Edit")), &QAction::triggered, this, &TfDraw::muSCapClick);
    pmShape->addSeparator();
    connect(pmShape->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &TfDraw::Delete1Click);
    vocabularyItems(pmShape, QStringLiteral("mushpSep"), QStringLiteral("mushpVoc"));

    pmImg = new QMenu(this);
    pmImg->setObjectName(QStringLiteral("pmImg"));
    // menuTarget_ is read when the action fires; apply() sets it just before the menu pops up.
    connect(pmImg->addAction(QStringLiteral("Load Image")), &QAction::triggered, this, [this] { muLoadImgClick(menuTarget_); });
    pmImg->addSeparator();
    connect(pmImg->addAction(QStringLiteral("Caption")), &QAction::triggered, this, &TfDraw::muCaptionClick);
    pmImg->addSeparator();
    connect(pmImg->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &TfDraw::Delete1Click);
    vocabularyItems(pmImg, QStringLiteral("muImgSep"), QStringLiteral("muImgVoc"));

    pmTxt = new QMenu(this);
    pmTxt->setObjectName(QStringLiteral("pmTxt"));
    connect(pmTxt->addAction(QStringLiteral("Enter/Edit text")), &QAction::triggered, this, [this] { muEEtxtClick(menuTarget_); });
    pmTxt->addSeparator();
    connect(pmTxt->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &TfDraw::Delete1Click);
    vocabularyItems(pmTxt, QStringLiteral("mutxtSep"), QStringLiteral("mutxtVoc"));
}

void TfDraw::pmLinePopup() {
    const int checked = canvas_.CheckedArrowsItem();
    // An index outside the arrow actions, such as -1, leaves the group's check as it was.
    if (checked >= 0 && checked < arrowItems_.size())
        arrowItems_[checked]->setChecked(true);
}

void TfDraw::lineCommand(const std::function<void()>& command) {
    command();
    overlay_->update();
}

void TfDraw::muColorClick() {
    const QvCanvasObject* selected = canvas_.object(canvas_.SelectedObject);
    if (!selected)
        return;
    // Pictures keep their colour in PictureBrush, other objects in their brush properties.
    const quint32 now = selected->kind == QvCanvasObject::Picture ? selected->PictureBrush : selected->Props.Brush.Color;
    const auto chosen = chooseColor(QvDiagramPaint::color(now));
    canvas_.ColorSelected(chosen ? std::optional<quint32>(QvDiagramPaint::bgr(*chosen)) : std::nullopt);
    sync();
}

void TfDraw::muSCapClick() {
    const qint32 tag = menuTarget_;
    if (!canvas_.object(tag))
        return;
    // A cancelled edit changes nothing, but the widgets are still synced.
    const auto edit = bench_.editText(canvas_.GetObjectText(tag), canvas_.toolFont());
    if (edit)
        canvas_.ApplyShapeCaption(tag, *edit);
    sync();
}

void TfDraw::muEEtxtClick(qint32 tag) {
    if (!canvas_.object(tag))
        return;
    // The tool font applies while a tool state exists, otherwise the Label0 template's font.
    const QvFontRecord& font = canvas_.ToolState ? canvas_.ToolState->ToolFont : canvas_.Label0.Font;
    // The optional edit result is passed on as it is, cancelled or not, and the canvas may report
    // that the pin was released.
    const QvCanvasOutcome outcome = canvas_.ApplyLabelText(tag, bench_.editText(canvas_.GetObjectText(tag), font));
    if (outcome.pinReleased)
        bench_.releasePin();
    sync();
}

void TfDraw::muCaptionClick() {
    const qint32 tag = menuTarget_;
    if (!canvas_.object(tag))
        return;
    const auto edit = bench_.editText(canvas_.GetObjectText(tag), canvas_.toolFont());
    if (edit)
        canvas_.ApplyPictureCaption(tag, *edit);
    sync();
}

void TfDraw::muLoadImgClick(qint32 tag) {
    // An unknown tag returns without syncing.
    if (!canvas_.object(tag))
        return;
    if (const auto picture = bench_.choosePicture())
        pictures_[tag] = *picture;
    sync();
}

void TfDraw::Delete1Click() {
    canvas_.DeleteSelected();
    sync();
}

// --- objects ---

qint32 TfDraw::CreateShape(int toolCode, QPoint at, const QString& caption) {
    const qint32 tag = canvas_.CreateShape(toolCode, at, caption);
    sync();
    return tag;
}

qint32 TfDraw::CreatePictureAt(QPoint at, const QString& caption) {
    const qint32 tag = canvas_.CreatePictureAt(at, caption);
    // muLoadImgClick does the sync, also when no picture is chosen.
    muLoadImgClick(tag);
    return tag;
}

qint32 TfDraw::CreateTextLabel(QPoint at, const QString& text) {
    const qint32 tag = canvas_.CreateTextLabel(at, text);
    sync();
    // An empty label opens the text editor at once.
    if (text.isEmpty())
        muEEtxtClick(tag);
    // The tool stays chosen only while the bench's pin is down.
    if (!bench_.pinDown())
        bench_.clearTool();
    return tag;
}

void TfDraw::SetObjectText(qint32 tag, const QString& text, bool fit) {
    canvas_.SetObjectText(tag, text, fit);
    sync();
}

QWidget* TfDraw::makeWidget(const QvCanvasObject& object) {
    // Shapes become TjvShapeO, labels become word-wrapping translucent QLabels and any other kind
    // becomes a QvPictureView. Every widget carries its tag and sends its events through
    // eventFilter.
    QWidget* widget = nullptr;
    if (object.kind == QvCanvasObject::Shape) {
        widget = new TjvShapeO(surface_);
    } else if (object.kind == QvCanvasObject::Label) {
        auto* label = new QLabel(surface_);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TranslucentBackground);
        widget = label;
    } else {
        widget = new QvPictureView(surface_);
    }
    widget->setProperty(kTagProperty, object.Tag);
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
    widget->show();
    return widget;
}

void TfDraw::updateWidget(QWidget* widget, const QvCanvasObject& object) {
    widget->setGeometry(object.Rect);
    if (auto* shape = qobject_cast<TjvShapeO*>(widget)) {
        shape->setProperties(object.Props);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setFont(QvDiagramPaint::font(object.Font));
        label->setText(object.Text);
    } else {
        // Any widget that is neither a TjvShapeO nor a QLabel is taken as the QvPictureView that
        // makeWidget makes for pictures. A tag with no picture gives a null image, so only the
        // caption is painted.
        static_cast<QvPictureView*>(widget)->set(pictures_.value(object.Tag), object);
    }
}

void TfDraw::sync() {
    // The three designed template controls mirror the canvas's template objects.
    updateWidget(ui.Shape0, canvas_.Shape0);
    updateWidget(ui.Label0, canvas_.Label0);
    updateWidget(ui.jvShapeO1, canvas_.jvShapeO1);
    QSet<qint32> present;
    for (const QvCanvasObject& object : canvas_.Objects) {
        present.insert(object.Tag);
        // The QPointer is null for a new tag or for a widget already destroyed, and in both cases
        // a new widget is made.
        QPointer<QWidget>& widget = widgets_[object.Tag];
        if (!widget)
            widget = makeWidget(object);
        updateWidget(widget, object);
        // Raising in the order of Objects puts later objects on top.
        widget->raise();
    }
    // Widgets whose tags have left the model are hidden, deleted later and dropped together with
    // their pictures.
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        if (*it) {
            (*it)->hide();
            (*it)->deleteLater();  // it may be the control whose event is being handled
        }
        pictures_.remove(it.key());
        it = widgets_.erase(it);
    }
    // The surface takes the size the canvas asks for this viewport, and never shrinks below the
    // background picture.
    surface_->resize(canvas_.SnapshotSize(ui.saDoc->viewport()->size()).expandedTo(image0_.size()));
    overlay_->setGeometry(surface_->rect());
    // The overlay is raised after the objects, so lines are drawn over them; attach() then raises
    // the handle above the lines.
    overlay_->raise();
    overlay_->update();
    const QvCanvasObject* held = canvas_.object(canvas_.HandleObject);
    sh->attach(held ? std::optional<QRect>(held->Rect) : std::nullopt);
    // Indexed by the canvas Cursor value, which must lie in 0 to 2.
    static const Qt::CursorShape cursors[] = {Qt::ArrowCursor, Qt::SizeAllCursor, Qt::PointingHandCursor};
    surface_->setCursor(cursors[int(canvas_.Cursor)]);
}

// --- events ---

void TfDraw::syncToolState() {
    // Copies the bench's tool, pin, paint mode and shape colour into the canvas tool state, when
    // there is one, so presses and releases see the current bench settings.
    if (!canvas_.ToolState)
        return;
    TToolState& tools = *canvas_.ToolState;
    tools.ToolCode = quint8(bench_.toolCode());
    tools.Pinned = bench_.pinDown();
    tools.PaintMode = bench_.paintDown();
    tools.ShapeColor = bench_.shapeColor();
}

std::optional<QString> TfDraw::takeVocabulary() {
    const auto entry = bench_.vocabularyEntry();
    return entry ? std::optional<QString>(entry->value) : std::nullopt;
}

bool TfDraw::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_) {
        const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
            || event->type() == QEvent::Drop;
        if (drag)
            backgroundDrop(static_cast<QDropEvent*>(event));
        else
            surfaceEvent(event);
        // Drag events on the surface are consumed; other surface events still reach the surface
        // after surfaceEvent.
        return drag;
    }
    const QVariant tag = watched->property(kTagProperty);
    // Objects without the tag property are not handled.
    if (!tag.isValid())
        return false;
    // Object events in these cases are consumed; double-clicks and all other events go to the
    // widget itself.
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        objectDrag(tag.toInt(), event);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        objectEvent(tag.toInt(), event);
        return true;
    default:
        return false;
    }
}

void TfDraw::surfaceEvent(QEvent* event) {
    // mouse is null for non-mouse events, and at is then (0, 0); only the mouse cases use them.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    const QPoint at = mouse ? mouse->position().toPoint() : QPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        syncToolState();
        const QvCanvasOutcome outcome = canvas_.FormMouseDown(buttonOf(mouse), shiftOf(mouse), at);
        sync();
        // A line hit pops up the line menu with its arrow setting checked; any other right press
        // pops up the form menu.
        if (outcome.menu == QvCanvasMenu::Line) {
            pmLinePopup();
            popupMenu(*pmLine, mouse->globalPosition().toPoint());
        } else if (mouse->button() == Qt::RightButton) {
            popupMenu(*pmfrm, mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::MouseMove:
        canvas_.FormMouseMove(at, shiftOf(mouse));
        sync();
        break;
    case QEvent::MouseButtonRelease: {
        syncToolState();
        // In PictureMode the bench's vocabulary entry is not taken.
        std::optional<QString> vocabulary = canvas_.PictureMode ? std::nullopt : takeVocabulary();
        // Tag 0 marks the background for apply().
        apply(canvas_.FormMouseUp(at, std::move(vocabulary)), mouse->globalPosition().toPoint(), 0);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const QScreen* screen = this->screen();
        // The bench is placed from this window's frame, the bench's own size and the screen
        // height, which is 0 when the window has no screen.
        bench_.placeAt(QvDiagramCanvas::BenchPlacement(frameGeometry(), bench_.geometry().size(),
                                                       screen ? screen->geometry().height() : 0));
        break;
    }
    default:
        break;
    }
}

// Only a picture-library item is taken on the background, and nothing in PictureMode.
void TfDraw::backgroundDrop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (canvas_.PictureMode || !data->hasFormat(QvDiagramMime::kPicture) || !data->hasImage()) {
        event->ignore();
        return;
    }
    // Accepting on enter and move lets the drag show that it can drop; only the Drop itself
    // creates the picture.
    event->acceptProposedAction();
    if (event->type() != QEvent::Drop)
        return;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    const QString caption = QString::fromUtf8(data->data(QvDiagramMime::kPicture));
    // The new picture object is sized from the image, and the image is stored under the returned
    // tag.
    const qint32 tag = canvas_.DropPicture(event->position().toPoint(), picture.size(), caption);
    pictures_[tag] = picture;
    sync();
}

void TfDraw::objectEvent(qint32 tag, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        syncToolState();
        // apply() syncs first, so by beginMove the handle already holds the pressed object's
        // rectangle if that object became the handle object.
        apply(canvas_.ObjectMouseDown(tag, buttonOf(mouse), shiftOf(mouse)), mouse->globalPosition().toPoint(), tag);
        movePress_ = mouse->globalPosition().toPoint();
        moved_ = false;
        sh->beginMove();
        return;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    const bool ours = data->hasFormat(QvDiagramMime::kVocabulary) || data->hasFormat(QvDiagramMime::kObject);
    // Only vocabulary entries and canvas objects can be dropped on an object.
    if (!ours) {
        drop->ignore();
        return;
    }
    drop->acceptProposedAction();
    if (event->type() != QEvent::Drop)
        return;
    if (data->hasFormat(QvDiagramMime::kVocabulary)) {
        // The vocabulary payload must split into exactly three lines; the first is read as a
        // number, giving 0 if it is not one.
        const QStringList parts = QString::fromUtf8(data->data(QvDiagramMime::kVocabulary)).split(QLatin1Char('\n'));
        if (parts.size() == 3 && canvas_.DropVocabulary(tag, parts[0].toInt(), parts[1], parts[2]))
            bench_.takeVocabularyWindow();
    } else {
        // The payload is the dragged object's tag, as startObjectDrag writes it.
        canvas_.DropObject(data->data(QvDiagramMime::kObject).toInt(), tag);
    }
    sync();
}

// Dragging the object that the grab handle holds moves it; letting go ends the move as letting go
// of the handle does.
void TfDraw::objectDrag(qint32 tag, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (canvas_.HandleObject != tag)
        return;
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        moved_ = true;
        sh->moveBy(mouse->globalPosition().toPoint() - movePress_);
    } else if (event->type() == QEvent::MouseButtonRelease && moved_) {
        moved_ = false;
        // Shift, Ctrl or Alt collapse to one flag, as the handle's released signal gives it.
        shMouseUp(mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }
}

void TfDraw::shMouseUp(bool modifiers) {
    canvas_.HandleMouseUp(modifiers);
    sync();
}

void TfDraw::apply(const QvCanvasOutcome& outcome, QPoint globalPos, qint32 tag) {
    // Bench effects are carried out before any editing, the sync, the drag or the menu.
    if (outcome.vocabularyTaken)
        bench_.takeVocabularyWindow();
    if (outcome.toolCleared)
        bench_.clearTool();
    if (outcome.paintReleased)
        bench_.releasePaint();
    const QvCanvasObject* created = canvas_.object(outcome.created);
    // A newly created picture asks for its image at once.
    if (created && created->kind == QvCanvasObject::Picture)
        muLoadImgClick(outcome.created);
    // editText holds the tag of the label to edit; 0 means none.
    if (outcome.editText)
        muEEtxtClick(outcome.editText);
    sync();
    if (outcome.startDrag)
        startObjectDrag(tag);
    // Indexed by the outcome's menu value, which must lie in 0 to 4; the line menu is popped up by
    // surfaceEvent instead.
    QMenu* menus[] = {nullptr, pmLine, pmShape, pmImg, pmTxt};
    QMenu* menu = menus[int(outcome.menu)];
    if (!menu || menu == pmLine)
        return;
    menuTarget_ = tag;
    // The vocabulary items show only when the object has a vocabulary caption, which becomes the
    // item's text.
    const QString key = canvas_.VocabularyItemCaption(tag);
    for (QAction* action : menu->actions()) {
        if (action->objectName().endsWith(QStringLiteral("Sep")) || action->objectName().endsWith(QStringLiteral("Voc")))
            action->setVisible(!key.isEmpty());
        if (action->objectName().endsWith(QStringLiteral("Voc")))
            action->setText(key);
    }
    popupMenu(*menu, globalPos);
}

void TfDraw::startObjectDrag(qint32 tag) {
    QWidget* source = widgets_.value(tag);
    if (!source)
        return;
    // The drag carries the object's tag as decimal text, and the QDrag is parented to the object's
    // widget.
    auto* data = new QMimeData;
    data->setData(QvDiagramMime::kObject, QByteArray::number(tag));
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    execDrag(*drag);
}

// Each showing starts a new tool state and puts every line back on its objects.
void TfDraw::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows that come from the window system, such as a restore, skip the reset.
    if (event->spontaneous())
        return;
    canvas_.Show();
    sync();
}

void TfDraw::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only the window becoming active counts.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    canvas_.Activate();
    sync();
    bench_.setCurrentCanvas(this);
    if (bench_.closingAll())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfDraw::closeEvent(QCloseEvent* event) {
    // Refusing the close question keeps the window open.
    if (canvas_.NeedsCloseQuestion() && !QvPrompter::current().askYesNo(canvas_.CloseQuestion())) {
        event->ignore();
        return;
    }
    event->accept();
    // A close asked for by the bench deletes the window. A user close keeps it, re-enables new
    // draw forms on the bench and clears the bench's current canvas.
    if (benchClose_) {
        deleteLater();
        return;
    }
    bench_.enableNewDrawForm(true);
    bench_.setCurrentCanvas(nullptr);
}

void TfDraw::closeFromBench() {
    benchClose_ = true;
    // If the close is refused the flag is reset, so a later user close takes the usual path.
    if (!close())
        benchClose_ = false;
}

// --- rendering ---

void TfDraw::setPicture(qint32 tag, const QImage& picture) {
    pictures_[tag] = picture;
    sync();
}

void TfDraw::setImage0(const QImage& picture) {
    image0_ = picture;
    ui.Image0->setPixmap(QPixmap::fromImage(picture));
    // The background picture sits at the surface origin, hidden when null and lowered beneath the
    // objects; sync() resizes the surface to hold it.
    ui.Image0->setGeometry(QRect(QPoint(), picture.size()));
    ui.Image0->setVisible(!picture.isNull());
    ui.Image0->lower();
    sync();
}

QImage TfDraw::RenderToBitmap() {
    sync();
    // The bitmap is the whole surface, children included, rendered over white.
    QImage bitmap(surface_->size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    surface_->render(&bitmap);
    return bitmap;
}

QByteArray TfDraw::SnapshotJpeg() {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    RenderToBitmap().save(&buffer, "JPEG");
    return jpeg;
}

bool TfDraw::SaveCanvasImage(const QString& fileName) {
    // Only a name ending in lower-case ".bmp" is saved as BMP; every other name is saved as JPEG.
    return RenderToBitmap().save(fileName, fileName.endsWith(QStringLiteral(".bmp")) ? "BMP" : "JPEG");
}

QImage TfDraw::pictureFormBitmap() {
    sync();
    // The extent is at least 1 x 1, so the bitmap is never empty.
    const QSize extent = canvas_.Extent().expandedTo(QSize(1, 1));
    QImage bitmap(extent, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    // The overlay is hidden while rendering, and the lines are drawn again below in plain black, 1
    // pixel wide.
    overlay_->hide();
    surface_->render(&bitmap, QPoint(), QRegion(QRect(QPoint(), extent)));
    overlay_->show();
    QPainter painter(&bitmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    for (const auto& line : canvas_.Lines) {
        const QPoint s = line->StartPoint;
        const QPoint e = line->EndPoint;
        painter.drawLine(s, e);
        // Arrow heads follow Ends alone, at both ends for 3. Decorations, dots and the lines' own
        // colours, widths and styles are not used.
        if (line->Ends == 1 || line->Ends == 3)
            DrawArrowHead(painter, s, kPictureFormArrow, 0, LineAngle(s, e));
        if (line->Ends == 2 || line->Ends == 3)
            DrawArrowHead(painter, e, kPictureFormArrow, 0, LineAngle(e, s));
    }
    return bitmap;
}

TfDiagPic* TfDraw::muPFCreateClick() {
    // The picture window has no parent and deletes itself when closed.
    auto* picture = new TfDiagPic(pictureFormBitmap());
    picture->show();
    return picture;
}

void TfDraw::PrintCanvas(QPrinter& printer) {
    sync();
    // The surface is rendered at the painter's origin at its own size, without scaling to the
    // page.
    QPainter painter(&printer);
    surface_->render(&painter);
}
