#include "engine/validation/QvValidationResult.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvValidationWalk.h"

QvValidationResult::QvValidationResult() : tree_(std::make_unique<QvTree>()) { Message.ParseTree = tree_.get(); }

QvValidationResult::~QvValidationResult() = default;
QvValidationResult::QvValidationResult(QvValidationResult&&) noexcept = default;
QvValidationResult& QvValidationResult::operator=(QvValidationResult&&) noexcept = default;

QvFindingList QvValidationResult::Findings() const {
    QvFindingList all = ParseFindings;
    for (const QvFindingList::Line& line : WalkFindings.entries())
        all.add(line.text, line.pair);
    return all;
}

QvValidationResult ValidateMessage(const QByteArray& bytes, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options) {
    QvValidationResult result;
    THLMessage& message = result.Message;
    message.InputLines = QvMessageText::split(bytes);
    message.MsgEncoding = QStringLiteral("ER7");
    message.Quiet = true;
    // Into the result, never the thread's context; reset before the result can move.
    message.Findings = &result.ParseFindings;
    result.HeaderUsable = message.Parse(0, false, options);
    message.Findings = nullptr;
    if (!result.HeaderUsable)
        return result;
    QvValidationWalk walk(result.WalkFindings, header, options);
    walk.ValidateSegments(profileTree.first(), result.tree_->first(), options.Flags);
    result.furthest_ = QvNodeRef(walk.FurthestNode());
    return result;
}

QvValidationResult ValidateMessage(const QByteArray& bytes, QvProfileDocument& document, const QvWalkOptions& options) {
    return ValidateMessage(bytes, document.MsgTree, document.CurrentHeader(), options);
}
