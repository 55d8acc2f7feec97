/*
 * Sets a window's font and, when asked, scales its font and size from the 1024 by 768 design to
 * the screen. A single hook, stored by setApplier, lets apply run other code's treatment of a
 * form.
 */
#include "platform/widgets/QvFormFont.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

// The layout the windows were designed on.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;

// A function-local static that stays empty until setApplier is called; while it is empty, apply
// does nothing.
std::function<void(QWidget*)>& applier() {
    static std::function<void(QWidget*)> f;
    return f;
}

}  // namespace

// Screen 1280 by 1024, window 800 by 600, font 8: font lround(10.0) + 1 = 11, size 1066 by 800
// (both sides scaled by the screen height), percent 125. A screen exactly 1024 wide keeps
// everything.
QvFormScale QvWindows::computeFormScale(bool scaleForm, QSize screen, QSize window, int fontSize) {
    QvFormScale out;
    out.fontSize = fontSize;
    out.size = window;
    if (!scaleForm || screen.width() == kDesignWidth)
        return out;
    out.scale = true;
    out.fontSize = int(std::lround(double(screen.width()) * fontSize / kDesignWidth)) + 1;
    out.size = QSize(window.width() * screen.height() / kDesignHeight, window.height() * screen.height() / kDesignHeight);
    out.percent = screen.width() * 100 / kDesignWidth;
    return out;
}

void ApplyFormFont(QWidget* form, const QString& fontName, int fontSize, bool scaleForm) {
    if (!form)
        return;
    QFont font = form->font();
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    if (fontSize > 0)
        font.setPointSize(fontSize);
    form->setFont(font);
    form->update();
    // A form that has not been shown falls back to the primary screen; with no screen at all, only
    // the font is set.
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QvFormScale scale = QvWindows::computeFormScale(scaleForm, screen->geometry().size(), form->size(), font.pointSize());
    if (!scale.scale)
        return;
    font.setPointSize(scale.fontSize);
    form->setFont(font);
    form->resize(scale.size);
    // Layouts place and size the controls; what is left is that every control speaks the
    // window's font, not one it was given.
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only the direct children that were given their own font are reset, so that they take on
        // the window's font.
        if (child->testAttribute(Qt::WA_SetFont)) {
            child->setFont(QFont());
            child->setAttribute(Qt::WA_SetFont, false);
        }
    }
}

void QvFormFont::setApplier(std::function<void(QWidget*)> f) { applier() = std::move(f); }

void QvFormFont::apply(QWidget* form) {
    if (applier() && form)
        applier()(form);
}
