#pragma once
// Small helpers for grid, list and radio group widgets.

class QGroupBox;
class QListWidget;
class QTableWidget;

// Deletes the row; when rows remain the current row becomes the same index, or the last row when
// that index is gone.
void DeleteGridRow(QTableWidget* grid, int row);
// Lets the list scroll sideways as far as its widest item text plus 25 pixels.
void FitListBoxExtent(QListWidget* list);

namespace QvWindows {

// The form's radio groups hold their buttons as <group>0, <group>1, ...: the index of the checked
// one (0 when none), and checking the button of an index (nothing when there is none).
int radioIndex(const QGroupBox* group);
void setRadioIndex(QGroupBox* group, int index);

}  // namespace QvWindows
