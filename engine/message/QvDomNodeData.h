#pragma once
// The record of a node of a message's document tree (THLMessage::DomTree): where the XML node
// was in the document and its attributes. A document tree owns its records.

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

class QvDomNodeData : public QvNodeData {
public:
    static constexpr quint8 kDataFamily = 'D';
    quint8 dataFamily() const override { return kDataFamily; }
    static const QvDomNodeData* Of(const QvTreeNode* node) {
        return node && node->dataFamily() == kDataFamily ? static_cast<const QvDomNodeData*>(node->data()) : nullptr;
    }

    QString Path;            // the indexes from the document down, each followed by ","
    QStringList Attributes;  // name=value
    bool IsText = false;     // a text node: the tree node's text is the text itself
};
