/*
 * Unpacks 0x00BBGGRR into red, green and blue; -1 gives pure red.
 */
#include "platform/widgets/QvHighlightColour.h"

QColor QvHighlight::colour(int hiliteColor) {
    const int bgr = hiliteColor == -1 ? 255 : hiliteColor;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
