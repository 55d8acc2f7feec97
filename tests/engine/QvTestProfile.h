#pragma once
// Small hand-made profile trees for the production, value and lookup tests: segments, groups,
// fields, components and subcomponents added node by node, then normalised as an edited profile
// is, so kinds, sequence numbers, parents and node texts are those of a real profile. Examples are
// set after normalising: setting one reads the element's parent and data type.

#include "engine/profile/ProfileTreeOps.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"

class QvTestProfile {
public:
    QvTestProfile() { tree.setOwnsData(true); }

    QvTreeNode* segment(const QString& name, TMEOption usage = meRequired, QvTreeNode* parent = nullptr) {
        return add(parent, meSeg, name, QString(), usage);
    }
    QvTreeNode* group(const QString& name, TMEOption usage = meRequired, QvTreeNode* parent = nullptr) {
        auto* e = new TMsgElement;
        e->SetKind(meGrp);
        e->SetName(name);
        SetOptionalityDirect(*e, usage);
        return tree.addChild(parent, usage == meRequired ? QStringLiteral("{") : QStringLiteral("["), e);
    }
    // A field, component or subcomponent below parent: the kind follows from the parent's, as a
    // profile built from libraries has it before normalising numbers the nodes.
    QvTreeNode* child(QvTreeNode* parent, const QString& name, const QString& dataType = QStringLiteral("ST"),
                      TMEOption usage = meOptional) {
        const TMsgElement* above = TMsgElement::Of(parent);
        const TMEType kind = above && above->Kind() >= meFld ? TMEType(qMin(above->Kind() + 1, int(meSub))) : meFld;
        return add(parent, kind, name, dataType, usage);
    }
    // Normalises; call once the nodes are in place.
    void finish() { NormaliseProfileTree(tree, false); }

    static TMEField& field(QvTreeNode* node) { return *static_cast<TMEField*>(TMsgElement::Of(node)); }
    static void example(QvTreeNode* node, const QString& text) { field(node).ValueSource().SetVSExample(text); }

    QvTree tree;

private:
    QvTreeNode* add(QvTreeNode* parent, TMEType kind, const QString& name, const QString& dataType, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        e->SetDataType(dataType);
        SetOptionalityDirect(*e, usage);
        return tree.addChild(parent, name, e);
    }
};
