#pragma once
// Small hand-made profile trees for the production, value and lookup tests: segments, groups,
// fields, components and subcomponents added node by node, then normalised as an edited profile
// is, so kinds, sequence numbers, parents and node texts are those of a real profile. Examples are
// set after normalising: setting one reads the element's parent and data type.

#include "engine/profile/QvProfileTree.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"

#include <utility>
#include <vector>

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
    // MSH with twelve optional fields, MSH-9 a message type with code and event: as many as the
    // test messages' headers have, so that they conform.
    QvTreeNode* messageHeader() {
        QvTreeNode* msh = segment(QStringLiteral("MSH"));
        for (int i = 1; i <= 12; ++i) {
            QvTreeNode* f = child(msh, QStringLiteral("Field %1").arg(i), i == 9 ? QStringLiteral("MSG") : QStringLiteral("ST"));
            if (i == 9) {
                child(f, QStringLiteral("Message Code"));
                child(f, QStringLiteral("Trigger Event"));
            }
        }
        return msh;
    }
    // OBX with Set ID, Value Type and an Observation Identifier whose first component (of the given
    // usage) is fixed to code; a repetition node when repetition is set.
    QvTreeNode* obx(const QString& code, bool repetition, TMEOption codeUsage = meRequired) {
        QvTreeNode* s = segment(QStringLiteral("OBX"));
        if (repetition)
            field(s).SetIsRep(true);
        child(s, QStringLiteral("Set ID"));
        child(s, QStringLiteral("Value Type"));
        QvTreeNode* identifier = child(s, QStringLiteral("Observation Identifier"), QStringLiteral("CE"));
        fixTo(child(identifier, QStringLiteral("Identifier"), QStringLiteral("ST"), codeUsage), code);
        child(identifier, QStringLiteral("Text"));
        return s;
    }
    // Gives node the fixed value code once finish() has normalised the tree.
    void fixTo(QvTreeNode* node, const QString& code) { fixed_.push_back({node, code}); }
    // Normalises, then sets the fixed values; call once the nodes are in place.
    void finish() {
        NormaliseProfileTree(tree, false);
        for (const auto& [node, code] : fixed_) {
            field(node).ValueSource().SetVSFixedValueDirect(true);
            example(node, code);
        }
    }

    static TMEField& field(QvTreeNode* node) { return *static_cast<TMEField*>(TMsgElement::Of(node)); }
    static void example(QvTreeNode* node, const QString& text) { field(node).ValueSource().SetVSExample(text); }

    QvTree tree;

private:
    std::vector<std::pair<QvTreeNode*, QString>> fixed_;

    QvTreeNode* add(QvTreeNode* parent, TMEType kind, const QString& name, const QString& dataType, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(name);
        e->SetDataType(dataType);
        SetOptionalityDirect(*e, usage);
        return tree.addChild(parent, name, e);
    }
};
