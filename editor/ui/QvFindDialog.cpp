/*
 * Finds and replaces text in a QTextEdit for the find and replace dialogs. Both dialogs search
 * through FindInRichEdit, which searches the editor's plain text and either selects the match or
 * reports that nothing was found. Replace swaps whatever is selected, as Find Next leaves it, for
 * the replacement text. Replace All rewrites the text from the caret onward.
 */
#include "editor/ui/QvFindDialog.h"

#include "editor/QvTextFind.h"
#include "platform/QvPrompter.h"

#include <QTextCursor>
#include <QTextEdit>

bool FindInRichEdit(QTextEdit* editor, const QString& text, bool wholeWord, bool matchCase, bool down) {
    if (!editor)
        return false;
    const QString plain = editor->toPlainText();
    QTextCursor cursor = editor->textCursor();
    qsizetype at = -1;
    if (down) {
        // The forward search starts after the current selection, so Find Next moves past the last
        // match: a match selected from 10 to 14 resumes at 14. With no selection it starts at the
        // beginning.
        const qsizetype from = cursor.hasSelection() ? cursor.selectionEnd() : 0;
        at = QvTextFind::findForward(text, plain, from, wholeWord, matchCase);
    } else {
        // The backward result is lowered by one, so a result of 0 becomes -1 and counts as not
        // found.
        at = FindBackward(text, plain, wholeWord, matchCase, cursor.selectionStart()) - 1;
    }
    if (at < 0) {
        QvPrompter::current().showMessage(QStringLiteral("Cannot find ") + text);
        // On failure the selection collapses to its start, so the next downward search begins
        // again at the text's start.
        cursor.setPosition(cursor.selectionStart());
        editor->setTextCursor(cursor);
        return false;
    }
    cursor.setPosition(int(at));
    // Selects the match: "abc" found at 5 selects 5 to 8.
    cursor.setPosition(int(at + text.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus();
    return true;
}

QvFindDialog::QvFindDialog(QTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    ui.setupUi(this);
    connect(ui.bbFindNext, &QPushButton::clicked, this, &QvFindDialog::FindDialogFind);
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::close);
}

bool QvFindDialog::FindDialogFind() {
    return FindInRichEdit(editor_, ui.ebFind->text(), ui.ckWholeWord->isChecked(), ui.ckMatchCase->isChecked(),
                          ui.rbDown->isChecked());
}

QvReplaceDialog::QvReplaceDialog(QTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    ui.setupUi(this);
    connect(ui.bbFindNext, &QPushButton::clicked, this, &QvReplaceDialog::ReplaceDialogFind);
    connect(ui.bbReplace, &QPushButton::clicked, this, [this] { ReplaceDialogReplace(false); });
    connect(ui.bbReplaceAll, &QPushButton::clicked, this, [this] { ReplaceDialogReplace(true); });
    connect(ui.bbCancel, &QPushButton::clicked, this, &QDialog::close);
}

bool QvReplaceDialog::ReplaceDialogFind() {
    // The replace dialog always searches downward.
    return FindInRichEdit(editor_, ui.ebFind->text(), ui.ckWholeWord->isChecked(), ui.ckMatchCase->isChecked(), true);
}

void QvReplaceDialog::ReplaceDialogReplace(bool all) {
    if (!editor_)
        return;
    QTextCursor cursor = editor_->textCursor();
    if (all) {
        const qsizetype caret = cursor.selectionStart();
        const QString text = QvTextFind::replaceAllFrom(ui.ebFind->text(), ui.ebReplace->text(), editor_->toPlainText(),
                                                        caret, ui.ckMatchCase->isChecked());
        // One edit over the whole text, so it undoes as one step.
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        // The caret returns to where Replace All began.
        cursor.setPosition(int(caret));
        editor_->setTextCursor(cursor);
        editor_->setFocus();
        return;
    }
    const int start = cursor.selectionStart();
    // Replaces the selection, or inserts at the caret when nothing is selected, then selects the
    // inserted text.
    cursor.insertText(ui.ebReplace->text());
    cursor.setPosition(start);
    cursor.setPosition(start + int(ui.ebReplace->text().size()), QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
}
