/*
 * Filters the events of one line edit so that it takes data-node drops, reports focus and turns
 * printable keys into a callback instead of text. The constructor enables drops and installs
 * itself as the edit's filter; eventFilter answers only for that edit and calls the std::function
 * hooks, each tested before the call so an unset hook does nothing.
 */
#include "messaging/datalinks/ui/QvDataLinkEdit.h"

#include "messaging/datalinks/ui/TfData.h"
#include "platform/QvPrompter.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

QvDataLinkEdit::QvDataLinkEdit(QLineEdit* edit, QObject* parent) : QObject(parent), edit_(edit) {
    edit_->setAcceptDrops(true);
    edit_->installEventFilter(this);
}

bool QvDataLinkEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only our own drag format: the data-link window's tree is the one that makes it.
        if (!drag->mimeData()->hasFormat(kDataNodeMimeType)) {
            drag->ignore();
            return true;
        }
        // A drag is accepted only when both hooks say yes: a primitive element and a level-2 field
        // node. With PrimitiveSelected unset, every drag is refused.
        const bool primitive = PrimitiveSelected && PrimitiveSelected();
        // The beep comes once on entering, not on every move, when the element can't take a link.
        if (!primitive && event->type() == QEvent::DragEnter)
            QvPrompter::current().beep();
        if (primitive && FieldSelected && FieldSelected())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop of another format is swallowed without being accepted, so the edit's own drop
        // handling never runs.
        if (!drop->mimeData()->hasFormat(kDataNodeMimeType))
            return true;
        drop->acceptProposedAction();
        if (Dropped)
            Dropped();
        return true;
    }
    case QEvent::FocusIn:
        if (Entered)
            Entered();
        // Returns false so the edit still takes focus as usual.
        return false;
    case QEvent::KeyPress: {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys with no text or non-printable text, such as arrows or Backspace, go on to the edit;
        // printable keys are consumed and never reach the text.
        if (typed.isEmpty() || !typed.front().isPrint())
            return false;
        if (KeyTyped)
            KeyTyped(typed);
        return true;
    }
    default:
        return false;
    }
}
