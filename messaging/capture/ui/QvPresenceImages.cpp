/*
 * Builds the instance tree's picture list once and pairs picture indices with the legend texts
 * TfIlegend shows.
 */
#include "messaging/capture/ui/QvPresenceImages.h"

#include "engine/message/QvInstanceProfileTree.h"
#include "profileview/ui/QvNodeImages.h"

#include <QColor>

const QList<QIcon>& QvPresenceImages::images() {
    // The function-local static is built on the first call and shared afterwards, so every caller
    // indexes the same list.
    static const QList<QIcon> list = [] {
        const QColor colours[3] = {QColor(0xd0, 0x30, 0x30), QColor(0xf0, 0xc0, 0x30), QColor(0x3c, 0xa0, 0x3c)};
        QList<QIcon> icons;
        // Three shapes per colour give index 3 x colour + shape. For example, the yellow open
        // folder is 3 x 1 + 2 = 5.
        for (const QColor& colour : colours) {
            icons << QvNodeImages::drawn(QvNodeImages::Shape::Page, colour)
                  << QvNodeImages::drawn(QvNodeImages::Shape::Folder, colour)
                  << QvNodeImages::drawn(QvNodeImages::Shape::OpenFolder, colour);
        }
        // The repetition picture comes after the nine coloured ones, at index 9.
        icons << QvNodeImages::repetition();
        return icons;
    }();
    return list;
}

const std::array<QvPresenceLegendRow, 7>& QvPresenceImages::legend() {
    // Each number is an index into images(). For example, 7 = 3 x 2 + 1 is the green folder.
    static const std::array<QvPresenceLegendRow, 7> rows{{
        {7, QStringLiteral("Structure Always Present")},
        {6, QStringLiteral("Element Always Present")},
        {4, QStringLiteral("Strucrure Sometimes Present")},
        {3, QStringLiteral("Element Sometimes Present")},
        {1, QStringLiteral("Structure Never Present")},
        {0, QStringLiteral("Element Never Present")},
        {QvInstanceProfileTree::kRepeatingStateImage, QStringLiteral("Repeating Element")},
    }};
    return rows;
}
