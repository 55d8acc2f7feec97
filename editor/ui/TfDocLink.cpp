/*
 * Binds one line edit to the DocLink of the selected element. leDocLinkClick fills the edit from
 * the element the selected callback returns, and each later edit writes straight through a
 * QvNoteAccessor. filling_ marks changes made by code, so filling or clearing the field writes
 * nothing. Whenever the window is activated with no element selected, the field is cleared and
 * disabled.
 */
#include "editor/ui/TfDocLink.h"

#include "model/element/QvNoteAccessor.h"
#include "model/element/TMsgElement.h"

#include <QEvent>

TfDocLink::TfDocLink(std::function<TMsgElement*()> selected, QWidget* parent)
    : QDialog(parent), selected_(std::move(selected)) {
    ui.setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui.leDocLink, &QLineEdit::textChanged, this, &TfDocLink::leDocLinkChange);
}

void TfDocLink::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfDocLink::FormActivate() {
    // With an element selected the window keeps what it shows; only the no-selection case clears
    // the field.
    if (selected_ && selected_())
        return;
    filling_ = true;
    ui.leDocLink->clear();
    ui.leDocLink->setEnabled(false);
    ui.stElement->clear();
    filling_ = false;
}

void TfDocLink::leDocLinkClick() {
    TMsgElement* e = selected_ ? selected_() : nullptr;
    if (!e) {
        FormActivate();
        return;
    }
    filling_ = true;
    ui.leDocLink->setEnabled(true);
    ui.leDocLink->setText(e->DocLink());
    ui.stElement->setText(e->Name());
    filling_ = false;
}

void TfDocLink::leDocLinkChange(const QString& text) {
    TMsgElement* e = selected_ ? selected_() : nullptr;
    if (filling_ || !e)
        return;
    // The element is looked up afresh on every keystroke, and a null header is passed, so only the
    // element's DocLink is written.
    QvNoteAccessor(e, nullptr).write(QStringLiteral("DocLink"), text);
}
