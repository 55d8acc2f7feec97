#pragma once
// The checks of the grid-line items "Horizontal", "Vertical" and "Both": which lines the grids
// draw. Each toggle is the handler that runs after its item changed its own check.

class QvGridLines {
public:
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    bool both() const { return both_; }

    // Sets the checks as stored, without the handlers' rules.
    void setChecks(bool horizontal, bool vertical, bool both);

    // Horizontal checked: both checked too once vertical is. Unchecked: Both unchecked.
    void horizontalClicked(bool checked);
    void verticalClicked(bool checked);
    // Both sets or clears all three.
    void bothClicked(bool checked);

private:
    bool horizontal_ = false;
    bool vertical_ = false;
    bool both_ = false;
};
