#pragma once
// The profile editor's notes as other parts reach them through the frame's registry.

#include <QString>

#include <functional>

class QObject;
class QPoint;

struct QvNotesService {
    // Opens the notes editor on the selected element at a note kind ("UsageNote", ...; empty: all).
    std::function<void(const QString& kind)> openNotesEditor;
    // Shows the reference index of an attribute kind (1 usage, 2 repeatability, 4 data type,
    // 8 reference); nothing in batch-selection mode.
    std::function<void(int kind)> showAttributeIndex;
    // The selection of the profile tree is about to move: the note boxes go into the element left.
    std::function<void()> selectionLeaving;
    // The selected element's page of the HL7 documents.
    std::function<void()> showStandardDocument;
    // A spreadsheet row dropped from grid at pos of the profile tree's viewport.
    std::function<void(QObject* grid, const QPoint& pos)> gridDrop;
};
