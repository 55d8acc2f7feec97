/*
 * Keeps the three grid-line checks consistent: Both follows Horizontal and Vertical when one of
 * them changes, and Both sets the other two.
 */
#include "viewer/QvGridLines.h"

void QvGridLines::setChecks(bool horizontal, bool vertical, bool both) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    both_ = both;
}

// Checking sets Both only when vertical is already checked. Unchecking clears Both but leaves
// vertical as it was.
void QvGridLines::horizontalClicked(bool checked) {
    horizontal_ = checked;
    if (checked && vertical_)
        both_ = true;
    else if (!checked)
        both_ = false;
}

void QvGridLines::verticalClicked(bool checked) {
    vertical_ = checked;
    if (checked && horizontal_)
        both_ = true;
    else if (!checked)
        both_ = false;
}

void QvGridLines::bothClicked(bool checked) {
    both_ = checked;
    horizontal_ = checked;
    vertical_ = checked;
}
