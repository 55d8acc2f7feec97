#pragma once
// Small helpers for grid and list widgets.

class QListWidget;
class QTableWidget;

// Deletes the row; when rows remain the current row becomes the same index, or the last row when
// that index is gone.
void DeleteGridRow(QTableWidget* grid, int row);
// Lets the list scroll sideways as far as its widest item text plus 25 pixels.
void FitListBoxExtent(QListWidget* list);
