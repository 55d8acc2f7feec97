#pragma once
// The diagram canvas window: a white, always-on-top window whose scrolled document holds the
// diagram's objects as child controls and paints its connector lines above them. Every rule lives
// in QvDiagramCanvas; the window turns mouse events, drops and menu choices into its operations
// and shows what it holds. The bench is reached only through QvBenchContext.

#include "publishing/diagrams/QvDiagramCanvas.h"

#include "ui_fDraw.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QColorDialog;
class QDrag;
class QFileDialog;
class QMenu;
class QPrinter;
class QvBenchContext;
class QvStretchHandle;
class TfDiagPic;

// The drag formats of our own: a vocabulary entry (kind, key, value) and a diagram object.
namespace QvDiagramMime {
inline const QString kVocabulary = QStringLiteral("application/x-qvn-vocabulary-entry");
inline const QString kObject = QStringLiteral("application/x-qvn-diagram-object");
// A picture-library item: its caption here, its picture as the drag's image data.
inline const QString kPicture = QStringLiteral("application/x-qvn-picture-library-item");
}  // namespace QvDiagramMime

class TfDraw : public QWidget {
    Q_OBJECT
public:
    explicit TfDraw(QvBenchContext& bench, QWidget* parent = nullptr);
    ~TfDraw() override;

    QvDiagramCanvas& canvas() { return canvas_; }
    // The document surface: its coordinates are the diagram's document coordinates.
    QWidget* surface() const { return surface_; }
    QWidget* objectWidget(qint32 tag) const { return widgets_.value(tag); }
    // Brings the objects' controls and the document's size in step with the canvas.
    void sync();
    // The picture of a picture object; null when it has none.
    QImage picture(qint32 tag) const { return pictures_.value(tag); }
    void setPicture(qint32 tag, const QImage& picture);
    // Image0: the picture of a picture-only diagram, shown at the document's top left.
    void setImage0(const QImage& picture);
    const QImage& image0() const { return image0_; }

    // Pop-ups and dialogs go through these, so tests can replace them.
    std::function<void(QMenu& menu, QPoint globalPos)> popupMenu;
    std::function<std::optional<QColor>(QColor initial)> chooseColor;
    // Runs an object's drag (to connect it) to its drop; the drag belongs to the dragged control.
    std::function<void(QDrag& drag)> execDrag;

    // Object creation at a document point (placement, load, drops).
    qint32 CreateShape(int toolCode, QPoint at, const QString& caption);
    qint32 CreatePictureAt(QPoint at, const QString& caption);
    qint32 CreateTextLabel(QPoint at, const QString& text);

    // Captions and rendering.
    void SetObjectText(qint32 tag, const QString& text, bool fit);
    QString GetObjectText(qint32 tag) const { return canvas_.GetObjectText(tag); }
    QImage RenderToBitmap();
    QByteArray SnapshotJpeg();
    // A name ending in ".bmp" (exactly) gets a bitmap file, any other the JPEG; false when the
    // file cannot be written.
    bool SaveCanvasImage(const QString& fileName);
    void PrintCanvas(QPrinter& printer);

    // "Create Picture Form": the diagram as one picture in a new picture window, each line a plain
    // segment with a filled arrow head at each end that carries a decoration, whatever its kind.
    TfDiagPic* muPFCreateClick();

    // The bench closes the window for good; the user's close only hides it.
    void closeFromBench();

    QvStretchHandle* sh = nullptr;
    QColorDialog* cd = nullptr;  // the default colour choice
    QFileDialog* opd = nullptr;
    QMenu* pmfrm = nullptr;
    QMenu* pmLine = nullptr;
    QMenu* pmShape = nullptr;
    QMenu* pmImg = nullptr;
    QMenu* pmTxt = nullptr;
    Ui::fDraw ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QMenu* lineMenu();
    void objectMenus();
    void surfaceEvent(QEvent* event);
    void backgroundDrop(QDropEvent* event);
    void objectEvent(qint32 tag, QEvent* event);
    void objectDrag(qint32 tag, QEvent* event);
    void shMouseUp(bool modifiers);
    void apply(const QvCanvasOutcome& outcome, QPoint globalPos, qint32 tag);
    void syncToolState();
    std::optional<QString> takeVocabulary();
    void pmLinePopup();
    void lineCommand(const std::function<void()>& command);
    void muColorClick();
    void muSCapClick();
    void muEEtxtClick(qint32 tag);
    void muCaptionClick();
    void muLoadImgClick(qint32 tag);
    void Delete1Click();
    void startObjectDrag(qint32 tag);
    QImage pictureFormBitmap();
    QWidget* makeWidget(const QvCanvasObject& object);
    void updateWidget(QWidget* widget, const QvCanvasObject& object);

    QvBenchContext& bench_;
    QvDiagramCanvas canvas_;
    QWidget* surface_ = nullptr;
    QWidget* overlay_ = nullptr;
    QHash<qint32, QPointer<QWidget>> widgets_;
    QHash<qint32, QImage> pictures_;
    QImage image0_;
    QList<QAction*> arrowItems_;
    qint32 menuTarget_ = 0;
    QPoint movePress_;  // where a press on the held object began, for moving it
    bool moved_ = false;
    bool benchClose_ = false;
};
