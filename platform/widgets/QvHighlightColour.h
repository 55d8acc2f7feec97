#pragma once
// The colour that marks what needs the user's attention (invalid patterns, unlinked elements).

#include <QColor>

namespace QvHighlight {

// The colour of the settings' "HiliteColor", kept as 0x00BBGGRR; -1 (none chosen) means red.
QColor colour(int hiliteColor);

}  // namespace QvHighlight
