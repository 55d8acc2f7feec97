#pragma once
// The pictures of the profile tree: the node image list (indexes 0-17) and the state images.
// Folders stand for composite elements (closed and open), pages for primitive ones, each in the
// colour of its link status as the tree legend explains it; 0-2 are an uncoloured closed folder,
// open folder and page. State image 3 marks a repetition node.
//
// Made once, on first use, for the whole program (a QGuiApplication must exist); a view's model
// takes the list as it is and looks pictures up by index.

#include "model/element/TMsgElement.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include <array>

struct QvLegendEntry {
    QColor colour;
    QString text;
    TDataLinkType primitiveStatus;  // the page's status; the folder's is the composite one
    int page = -1;                  // image indexes: page, closed folder, open folder
    int folder = -1;
    int openFolder = -1;
};

namespace QvNodeImages {

constexpr int kImageCount = 18;
constexpr int kStateImageCount = 4;

const QList<QIcon>& images();
// Index 3 is the repetition mark; the others are empty.
const QList<QIcon>& stateImages();
// The pictures the lists are drawn from, for other trees' lists.
enum class Shape { Folder, OpenFolder, Page };
QIcon drawn(Shape shape, const QColor& colour);
QIcon repetition();
// The legend's five colours with their texts, in the legend's order.
const std::array<QvLegendEntry, 5>& legend();

}  // namespace QvNodeImages
