/*
 * Draws every tree picture with a painter on a transparent 16-pixel pixmap, so no image files are
 * needed. legend builds the five coloured entries and works out the image indexes of each; images
 * fills the node list from the legend plus three uncoloured pictures, and stateImages puts the
 * repetition mark in its slot. Each list is built on its first call into a function-local static
 * and shared from then on, so every view gets the same icons.
 */
#include "profileview/ui/QvNodeImages.h"

#include "engine/profile/QvTreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 16;
const QColor kOutline(0x40, 0x40, 0x40);
const QColor kPlain(0xd8, 0xd8, 0xd8);

using Shape = QvNodeImages::Shape;

QIcon picture(Shape shape, const QColor& colour) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes lie on half-pixel coordinates, so the one-pixel outline falls on pixel centres.
    p.setPen(QPen(kOutline, 1));
    switch (shape) {
    case Shape::Folder: {
        QPainterPath tab;
        tab.addRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
        // The darker tab is drawn first, so the body painted after it covers its lower half.
        p.setBrush(colour.darker(115));
        p.drawPath(tab);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
        break;
    }
    case Shape::OpenFolder: {
        // A darker back panel with a lighter slanted front over it gives the open look.
        p.setBrush(colour.darker(120));
        p.drawRoundedRect(QRectF(1.5, 2.5, 12, 11), 1, 1);
        QPainterPath front;
        front.moveTo(3.5, 6.5);
        front.lineTo(15.0, 6.5);
        front.lineTo(12.5, 13.5);
        front.lineTo(1.5, 13.5);
        front.closeSubpath();
        p.setBrush(colour.lighter(115));
        p.drawPath(front);
        break;
    }
    case Shape::Page: {
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(10.0, 1.5);
        page.lineTo(13.5, 5.0);
        page.lineTo(13.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setBrush(colour);
        p.drawPath(page);
        // The two lines mark the folded corner cut off by the path.
        p.drawLine(QPointF(10.0, 1.5), QPointF(10.0, 5.0));
        p.drawLine(QPointF(10.0, 5.0), QPointF(13.5, 5.0));
        break;
    }
    }
    return QIcon(pixmap);
}

// A small circular arrow: the node repeats the element before it.
QIcon repetitionMark() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9a), 2));
    // Angles are in sixteenths of a degree: the arc starts at 60 and runs 280 degrees, leaving a
    // gap at the upper right where the head is drawn.
    p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(10.5, 1.0);
    head.lineTo(14.5, 4.0);
    head.lineTo(10.0, 6.5);
    head.closeSubpath();
    // The head is filled without an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x9a));
    p.drawPath(head);
    return QIcon(pixmap);
}

}  // namespace

QIcon QvNodeImages::drawn(Shape shape, const QColor& colour) { return picture(shape, colour); }

QIcon QvNodeImages::repetition() { return repetitionMark(); }

const std::array<QvLegendEntry, 5>& QvNodeImages::legend() {
    // Built once on the first call; images calls legend, so the legend exists before the node
    // list.
    static const std::array<QvLegendEntry, 5> entries = [] {
        std::array<QvLegendEntry, 5> e{{
            {QColor(0xd0, 0x30, 0x30), QStringLiteral("Required unlinked"), dlPrequnlnk},
            {QColor(0x3c, 0xa0, 0x3c), QStringLiteral("Required linked"), dlPreqlnk},
            {QColor(0xf0, 0xc0, 0x30), QStringLiteral("Not required, but in use with ") + QStringLiteral("required unlinked child"),
             dlPoptunlnk},
            {QColor(0x40, 0x70, 0xd0), QStringLiteral("Not required but linked"), dlPoptlnk},
            {QColor(0xa8, 0xa8, 0xa8), QStringLiteral("Not required, not in use, not linked"), dlPnolnk},
        }};
        // The element image rows of the link statuses (TMsgElement::RefreshNodeImage), primitive
        // then composite, so every picture of a status has its colour.
        constexpr int kPageOf[5] = {4, 3, 9, 12, 17};
        for (QvLegendEntry& entry : e) {
            // Primitive status values must lie in 0-4, since they index kPageOf; the composite
            // status is the same offset past dlCnolnk, e.g. a status of value 1 gets page 3 and
            // composite value 1 + dlCnolnk.
            const int status = int(entry.primitiveStatus);
            const auto composite = TDataLinkType(status + int(dlCnolnk));
            entry.page = kPageOf[status];
            entry.folder = QvTreeImages::expansionImage(composite, false);
            entry.openFolder = QvTreeImages::expansionImage(composite, true);
        }
        return e;
    }();
    return entries;
}

const QList<QIcon>& QvNodeImages::images() {
    static const QList<QIcon> list = [] {
        QList<QIcon> icons(kImageCount);
        icons[0] = picture(Shape::Folder, kPlain);
        icons[1] = picture(Shape::OpenFolder, kPlain);
        icons[2] = picture(Shape::Page, kPlain);
        // Any index neither written above nor named by a legend entry stays a null icon.
        for (const QvLegendEntry& entry : legend()) {
            icons[entry.page] = picture(Shape::Page, entry.colour);
            icons[entry.folder] = picture(Shape::Folder, entry.colour);
            icons[entry.openFolder] = picture(Shape::OpenFolder, entry.colour);
        }
        return icons;
    }();
    return list;
}

const QList<QIcon>& QvNodeImages::stateImages() {
    static const QList<QIcon> list = [] {
        QList<QIcon> icons(kStateImageCount);
        // Only the repetition slot is filled; the others stay null, so the delegate draws those
        // rows with no state image.
        icons[QvTreeImages::kRepetitionStateImage] = repetitionMark();
        return icons;
    }();
    return list;
}
