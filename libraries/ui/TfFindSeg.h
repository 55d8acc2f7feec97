#pragma once
// "QVN Find Segs": looks through the library folder's libraries for a segment id and lists those
// that hold it; adds them to the active list, or (opened from the segment selector, without Clear
// and Add) hands the chosen ones back on OK.

#include "libraries/QvSegmentLibraries.h"

#include "ui_fFindSeg.h"

#include <QDialog>

class TfFindSeg : public QDialog {
    Q_OBJECT
public:
    // activeLibraryList: where "Add to Conformance List" appends; null when the window has no Add.
    TfFindSeg(const QString& libraryFolder, QStringList* activeLibraryList, QWidget* parent = nullptr);

    // The segment selector's form: no Clear, no Add.
    void hideListButtons();
    // The Found lines of the selected rows, in list order.
    QStringList selectedFound() const;

    Ui::fFindSeg ui;

    void sbSearchClick();
    void sbClrClick();
    void sbAddClick();

private:
    bool ebSfindKeyPress(QKeyEvent* event);
    QList<int> selectedRows() const;

    QvSegmentSearch search_;
    QStringList* active_;
};
