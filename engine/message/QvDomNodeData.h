#pragma once
// The record of a node of a message's document tree (THLMessage::DomTree): where the XML node
// was in the document and its attributes. A document tree owns its records.

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

class QvDomNodeData : public QvNodeData {
public:
    static constexpr int kDataFamily = 0x446f6d4e;
    int dataFamily() const override { return kDataFamily; }
    static const QvDomNodeData* Of(const QvTreeNode* node) {
        QvNodeData* data = node ? node->data() : nullptr;
        return data && data->dataFamily() == kDataFamily ? static_cast<const QvDomNodeData*>(data) : nullptr;
    }

    QString Path;            // the indexes from the document down, each followed by ","
    QStringList Attributes;  // name=value
    bool IsText = false;     // a text node: the tree node's text is the text itself
};
