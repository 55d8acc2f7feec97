/*
 * Stores one font hook in a static; apply runs it only if hook and form are set.
 */
#include "editor/ui/QvFormFont.h"

namespace {

std::function<void(QWidget*)>& applier() {
    static std::function<void(QWidget*)> f;
    return f;
}

}  // namespace

void QvFormFont::setApplier(std::function<void(QWidget*)> f) { applier() = std::move(f); }

void QvFormFont::apply(QWidget* form) {
    if (applier() && form)
        applier()(form);
}
