#pragma once
// What a user sees of a window, read from widget rectangles and paint calls: widgets drawn over
// one another, texts cut off, texts drawn more than once.

#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextItem>
#include <QWidget>

namespace QvWidgetGeometry {

// "a / b" for each two shown widgets under page whose rectangles meet, neither holding the other.
// A scroll area's inner widgets and the parts a complex widget draws itself (its viewport, scroll
// bars, header) are not the page's layout and are left out.
inline QStringList overlaps(QWidget* page) {
    QList<QWidget*> shown;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith(u"qt_"))
            continue;
        shown << w;
    }
    QStringList found;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown.at(i);
            QWidget* b = shown.at(j);
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra(a->mapTo(page, QPoint()), a->size());
            const QRect rb(b->mapTo(page, QPoint()), b->size());
            if (ra.intersects(rb))
                found << a->objectName() + QStringLiteral(" / ") + b->objectName();
        }
    return found;
}

// True when a line edit's whole text fits its text area.
inline bool textFits(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kHorizontalMargin = 2;  // QLineEdit's own inner margin on each side
    return edit->fontMetrics().horizontalAdvance(edit->text()) <=
           area.width() - margins.left() - margins.right() - 2 * kHorizontalMargin;
}

// A paint device that keeps the texts drawn on it, one entry per text drawn.
class TextRecorder : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return 1000;
        case PdmHeight: return 200;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    mutable Engine engine_;
};

}  // namespace QvWidgetGeometry
