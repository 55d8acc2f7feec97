#include "engine/validation/QvValidationResult.h"

#include "engine/message/XmlInstance.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvValidationWalk.h"

namespace {

// An XML message starts with "<" once a byte-order mark and blanks are passed; an ER7 one with a
// segment name.
bool isXmlMessage(const QByteArray& bytes) {
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && quint8(bytes.at(i)) <= 32)
        ++i;
    return i < bytes.size() && bytes.at(i) == '<';
}

}  // namespace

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
    message.Quiet = true;
    // Into the result, never the thread's context; reset before the result can move.
    message.Findings = &result.ParseFindings;
    if (isXmlMessage(bytes)) {
        // Read as UTF-8, the XML default; a document that does not load gives no header.
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        message.InputLines = text.split(u'\n');
        message.MsgEncoding = QStringLiteral("XML");
        QvTree document;
        message.DomTree = &document;
        result.HeaderUsable = LoadXmlInstance(false, message, nullptr, options) && !result.tree_->isEmpty();
        message.DomTree = nullptr;
    } else {
        message.InputLines = QvMessageText::split(bytes);
        message.MsgEncoding = QStringLiteral("ER7");
        result.HeaderUsable = message.Parse(0, false, options);
    }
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
