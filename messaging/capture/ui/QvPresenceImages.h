#pragma once
// The pictures of an instance profile's element tree: image 3 x presence + 0 for a primitive
// element (a page), + 1 for a structure (a folder), + 2 for an open structure; red for never
// present, yellow for sometimes, green for always; 9 marks a repeating element. The legend rows
// are the ones the instance tree legend lists, in its order.

#include <QIcon>
#include <QList>
#include <QString>

#include <array>

struct QvPresenceLegendRow {
    int image;
    QString text;
};

namespace QvPresenceImages {

constexpr int kImageCount = 10;

const QList<QIcon>& images();
const std::array<QvPresenceLegendRow, 7>& legend();

}  // namespace QvPresenceImages
