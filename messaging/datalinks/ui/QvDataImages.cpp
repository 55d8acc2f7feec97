/*
 * Builds, once, the icon list that the data-source trees index by QvDataImage, and greys the text
 * of nodes whose state marks them unavailable. images() fills a ten-slot list on its first call,
 * and later calls return that same list; slots not assigned below stay null icons. Each icon is a
 * 16-pixel badge drawn by badge(). The delegate changes only the text colour, after the base class
 * has set up the rest of the option.
 */
#include "messaging/datalinks/ui/QvDataImages.h"

#include "messaging/datalinks/QvDataLinks.h"
#include "platform/widgets/QvTreeItemModel.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A rounded square of the colour with a letter: enough to tell the kinds apart at a glance.
QIcon badge(const QColor& colour, const QString& letter) {
    QPixmap pm(16, 16);
    // A transparent fill keeps the corners outside the rounded rectangle from showing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The half-pixel offset puts the one-pixel pen on pixel centres, so the 15-by-15 outline stays
    // sharp and inside the 16-pixel map.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    return QIcon(pm);
}

}  // namespace

const QList<QIcon>& QvDataImages::images() {
    // A function-local static set by a lambda: the badges are painted on the first call only.
    static const QList<QIcon> list = [] {
        QList<QIcon> icons(10);
        icons[QvDataImage::Database] = badge(QColor(0x35, 0x5c, 0x9a), QStringLiteral("D"));
        icons[QvDataImage::Query] = badge(QColor(0x7a, 0x4f, 0x9e), QStringLiteral("Q"));
        icons[QvDataImage::StoredProc] = badge(QColor(0xa0, 0x6a, 0x1e), QStringLiteral("P"));
        icons[QvDataImage::Table] = badge(QColor(0x2e, 0x7d, 0x5b), QStringLiteral("T"));
        icons[QvDataImage::Field] = badge(QColor(0x80, 0x80, 0x80), QStringLiteral("f"));
        icons[QvDataImage::LinkedField] = badge(QColor(0x1e, 0x88, 0xc8), QStringLiteral("L"));
        icons[QvDataImage::ExtraLinkNode] = badge(QColor(0x5a, 0xa8, 0xd8), QStringLiteral("+"));
        icons[QvDataImage::FieldWithExtraLinks] = badge(QColor(0x0d, 0x5c, 0x94), QStringLiteral("M"));
        icons[QvDataImage::UnavailableField] = badge(QColor(0xc0, 0x40, 0x40), QStringLiteral("x"));
        return icons;
    }();
    return list;
}

void QvDataStateDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // StateIndexRole carries the node's state image; only UnavailableState greys the text, by
    // copying the disabled text colour into the normal Text role.
    if (index.data(QvTreeItemModel::StateIndexRole).toInt() == QvDataImage::UnavailableState)
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
}
