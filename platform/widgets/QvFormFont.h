#pragma once
// The program's window font. ApplyFormFont gives a window the font and scaling the caller takes
// from the settings ("FontName", "FontSize", "ScaleForm"). Dialogs that have no settings take it
// through the hook: the main window, which owns the settings, installs it at start-up. Without one
// the dialogs keep Qt's font (tests, tools).

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// What ApplyFormFont does to a window on a screen of the given size.
struct QvFormScale {
    bool scale = false;  // false: only the font is set
    int fontSize = 0;    // the font's point size
    QSize size;          // the window's new size (when scaling)
    int percent = 100;   // controls' scale: screen width against 1024
};

namespace QvWindows {

// The program's windows were laid out for a 1024 x 768 screen: with "ScaleForm" on and another
// screen width, the font grows with the width (round(width x size / 1024) + 1) and the window with
// the screen height (both sides, so it keeps its proportions).
QvFormScale computeFormScale(bool scaleForm, QSize screen, QSize window, int fontSize);

}  // namespace QvWindows

// Gives the window the font (an empty name or a size of 0 keeps the window's own) and, as
// QvWindows::computeFormScale says, scales it; direct children that set a font of their own take
// the window's again. Nothing for a null window.
void ApplyFormFont(QWidget* form, const QString& fontName, int fontSize, bool scaleForm);

namespace QvFormFont {

void setApplier(std::function<void(QWidget*)> applier);
void apply(QWidget* form);

}  // namespace QvFormFont
