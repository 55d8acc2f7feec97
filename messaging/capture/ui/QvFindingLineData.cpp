/*
 * Writes a findings list into the report editor as one text block per finding. Each finding's
 * shared node pair is attached to its block as user data, so pairOf can later read the pair back
 * from a clicked line.
 */
#include "messaging/capture/ui/QvFindingLineData.h"

#include "messaging/capture/QvCaptureService.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

const TMsgValidationNodePair* QvFindingLineData::pairOf(const QTextBlock& block) {
    // A block may carry no user data or data of another type; either case yields null.
    const auto* data = dynamic_cast<const QvFindingLineData*>(block.userData());
    return data ? data->pair() : nullptr;
}

void QvFindingLineData::fill(QTextEdit& editor, const QvFindingList& list) {
    editor.clear();
    QTextCursor cursor(editor.document());
    // The edit block makes the whole fill a single undo step.
    cursor.beginEditBlock();
    for (int i = 0; i < list.size(); ++i) {
        // A new block is opened only between findings, so there is no trailing empty line; an
        // empty list leaves the editor empty.
        if (i > 0)
            cursor.insertBlock();
        QTextBlock block = cursor.block();
        cursor.insertText(QvCaptureService::discrepancyEditorLine(list.line(i)));
        // A finding without a pair leaves its block bare, and pairOf answers null for it. The
        // document takes ownership of the attached data.
        if (std::shared_ptr<TMsgValidationNodePair> pair = list.sharedPair(i))
            block.setUserData(new QvFindingLineData(std::move(pair)));
    }
    cursor.endEditBlock();
}
