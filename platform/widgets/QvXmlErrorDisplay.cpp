/*
 * Shows the error box first. Then, given an editor and an error that carries its source line, it
 * finds the first occurrence of that text, selects it, gives the editor the focus and scrolls so
 * two lines stand above it.
 */
#include "platform/widgets/QvXmlErrorDisplay.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

void ShowXmlParseErrorAt(const QvXml::ParseError& error, QTextEdit* editor) {
    ShowXmlParseError(error);
    if (!editor || error.sourceText.isEmpty())
        return;
    QTextCursor found = editor->document()->find(error.sourceText);
    if (found.isNull())
        return;
    editor->setTextCursor(found);
    editor->setFocus();
    // Scroll so that two lines stand above the selected one.
    const QTextBlock block = found.block();
    // In the first two lines there is no block two back, so the first block is used and the view
    // scrolls to the top.
    const QTextBlock above = block.previous().isValid() && block.previous().previous().isValid()
                                 ? block.previous().previous()
                                 : editor->document()->firstBlock();
    const QRectF rect = editor->document()->documentLayout()->blockBoundingRect(above);
    editor->verticalScrollBar()->setValue(int(rect.top()));
}
