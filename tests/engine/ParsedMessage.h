#pragma once
// An ER7 message read by the parser into a tree of its own, for tests that look at its values.

#include "engine/message/THLMessage.h"
#include "platform/QvTree.h"

struct ParsedMessage {
    QvTree tree;
    THLMessage msg;
    bool ok = false;
    explicit ParsedMessage(const QString& text) {
        msg.InputLines = text.split(u'\r', Qt::SkipEmptyParts);
        msg.MsgEncoding = QStringLiteral("ER7");
        msg.ParseTree = &tree;
        msg.Quiet = true;
        ok = msg.ParseER7ToTree(false);
    }
    // The decoded value below the level node of that text ("7", "2.3") in segment i.
    QString value(int segment, const QString& level) const {
        const QvTreeNode* node = find(tree.topLevel(segment), level);
        if (!node || !node->firstChild() || node->firstChild()->hasChildren())
            return QStringLiteral("<none>");
        return static_cast<const TCapResults*>(node->firstChild()->data())->Value();
    }
    static const QvTreeNode* find(const QvTreeNode* parent, const QString& text) {
        for (const QvTreeNode* c = parent ? parent->firstChild() : nullptr; c; c = c->nextSibling()) {
            if (c->text() == text && c->hasChildren())
                return c;
            if (const QvTreeNode* below = find(c, text))
                return below;
        }
        return nullptr;
    }
};
