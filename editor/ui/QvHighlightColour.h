#pragma once
// The colour that marks what needs the user's attention (invalid patterns, unlinked elements).

#include <QColor>

class TQVNSettings;

namespace QvHighlight {

// The settings keep it as 0x00BBGGRR; none chosen (or no settings) means red.
QColor colour(const TQVNSettings* settings);

}  // namespace QvHighlight
