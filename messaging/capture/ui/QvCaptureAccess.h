#pragma once
// What message capture offers the rest of the main window through the frame's registry: the capture
// tree, a message the validation service processed shown on the capture page, the page emptied
// when the service ends, and selecting a node of the capture tree (one of another tree is ignored). The capture part fills it and
// withdraws it when it goes.

#include <QString>

#include <functional>

class QvTree;
class QvTreeNode;
class TMsgStats;

struct QvCaptureAccess {
    std::function<QvTree&()> captureTree;
    // QvCaptureTab::ShowServiceMessage.
    std::function<void(const QString& text, bool validate, QvTree* chosenTree, TMsgStats* chosenHeader)> showServiceMessage;
    std::function<void()> clearForService;
    std::function<void(QvTreeNode* captureNode)> selectCaptureNode;
};
