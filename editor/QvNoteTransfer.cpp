/*
 * Joins a transferred spreadsheet cell with an element box's text, by action and box kind, and
 * asks first before a transfer onto an element whose usage calls for it.
 */
#include "editor/QvNoteTransfer.h"

#include "model/element/TMsgElement.h"
#include "platform/QvPrompter.h"

namespace QvNoteTransfer {

QString combine(const QString& existing, const QString& cell, Action action, Target target) {
    if (existing.isEmpty() || action == Action::Replace)
        return cell;
    if (target == Target::NoteBox)
        return action == Action::Add ? existing + QStringLiteral("\n\n") + cell : cell + QStringLiteral("\n\n") + existing;
    // Value boxes use the opposite order: Add gives "B A" and Insert gives "A B" for existing "A"
    // and cell "B".
    return action == Action::Add ? cell + u' ' + existing : existing + u' ' + cell;
}

bool asksBeforeTransfer(const TMsgElement& element) { return QvUsage::isNotSupported(element.Optionality()); }

bool confirmTransfer(const TMsgElement& element) {
    if (!asksBeforeTransfer(element))
        return true;
    QvPrompter& prompter = QvPrompter::current();
    prompter.beep();
    return prompter.askYesNo(
        QStringLiteral("Message Element usage indicates not supported\rContinue with transfer anyway?"));
}

}  // namespace QvNoteTransfer
