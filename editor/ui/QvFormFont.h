#pragma once
// The editor's dialogs take the program's window font (ApplyFormFont) through this hook: the
// main window, which owns the settings and the font service, installs it at start-up. Without
// one the dialogs keep Qt's font (tests, tools).

#include <functional>

class QWidget;

namespace QvFormFont {

void setApplier(std::function<void(QWidget*)> applier);
void apply(QWidget* form);

}  // namespace QvFormFont
