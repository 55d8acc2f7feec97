#pragma once
// A profile tree for model tests, built element by element; the fixture owns the elements, since
// a node never owns its element.

#include "model/element/TMEField.h"
#include "platform/QvTree.h"

#include <memory>
#include <vector>

// A profile tree built from an outline: each line "Name kind [usage] [seq] [rep] [prim] [len=n]".
class ProfileTree {
public:
    QvTree tree;

    TMEField* add(QvTreeNode* parent, const QString& name, TMEType kind, TMEOption usage = meOptional, int seq = 0,
                  bool rep = false, bool primitive = false, int length = 0) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(seq);
        SetOptionalityDirect(*e, usage);
        e->SetIsRep(rep);
        e->SetIsPrimitive(primitive);
        e->SetStoredLength(length);
        QvTreeNode* node = tree.addChild(parent, kind >= meFld ? QString::number(seq) : name, e.get());
        e->SetTreeNode(node);
        elements_.push_back(std::move(e));
        return static_cast<TMEField*>(elements_.back().get());
    }
    QvTreeNode* node(TMEField* e) { return e->TreeNode(); }

private:
    std::vector<std::unique_ptr<TMsgElement>> elements_;
};
