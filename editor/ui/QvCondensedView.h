#pragma once
// Whether the condensed tree view is shown: while it is, the commands that reshape the profile
// tree are refused. Offered through the frame's registry by the owner of the view.

#include "platform/QvPrompter.h"

#include <QString>

#include <functional>

struct QvCondensedView {
    std::function<bool()> shown;
    // Hides the view (before the tree it shows is replaced).
    std::function<void()> hide;

    // True, after a beep and the refusal, while the view is shown.
    bool refuses(QvPrompter& prompter) const {
        if (!shown || !shown())
            return false;
        prompter.beep();
        prompter.showMessage(QStringLiteral("Option not available with condensed message tree view"));
        return true;
    }
};
