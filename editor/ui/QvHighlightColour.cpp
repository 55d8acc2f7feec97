/*
 * Unpacks stored 0x00BBGGRR byte by byte; -1 or no settings gives 255, pure red.
 */
#include "editor/ui/QvHighlightColour.h"

#include "model/program/TQVNSettings.h"

QColor QvHighlight::colour(const TQVNSettings* settings) {
    const int bgr = !settings || settings->HiliteColor == -1 ? 255 : settings->HiliteColor;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
