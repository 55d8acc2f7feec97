#pragma once
// Find and replace in a text editor (the report editor of the main window): modeless dialogs over
// the plain text, with the program's own whole-word rule (editor/QvTextFind.h).

#include "ui_fFind.h"
#include "ui_fReplace.h"

#include <QDialog>
#include <QPointer>

class QTextEdit;

// Searches editor for text: downwards from the end of the selection (the start of the text when
// nothing is selected), upwards to the nearest match ending before the selection's start. Found:
// selected, shown and focused. Not found: "Cannot find " + text and an empty selection; false.
bool FindInRichEdit(QTextEdit* editor, const QString& text, bool wholeWord, bool matchCase, bool down);

class QvFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit QvFindDialog(QTextEdit* editor, QWidget* parent = nullptr);
    // "Find Next": the dialog's text and options.
    bool FindDialogFind();

    Ui::fFind ui;

private:
    QPointer<QTextEdit> editor_;
};

class QvReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit QvReplaceDialog(QTextEdit* editor, QWidget* parent = nullptr);
    bool ReplaceDialogFind();
    // Replace: the selection becomes the replacement, selected. Replace All: every occurrence
    // from the caret to the end; the text before the caret stays.
    void ReplaceDialogReplace(bool all);

    Ui::fReplace ui;

private:
    QPointer<QTextEdit> editor_;
};
