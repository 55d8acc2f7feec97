#pragma once
// A small profile with one of everything the element details tell apart: the message root, a
// group, segments, a primitive field, a CX field with a component and a subcomponent, a repetition
// of that field, fields of usage C, CE and an extended usage, and a QIP field with its value
// components. Normalised as an edited profile is; nodes are looked up by their segment-relative
// path with repetition numbers ("PID.2.2.1", "PID.2(1)", "PROCEDURE", "ADT_A01"): PID has the fields 1 SI, 2 CX with
// its repetition, 3 of usage C, 4 CE and 5 U; QPD-1 is the QIP field.

#include "engine/profile/QvProfileTree.h"
#include "engine/profile/QvValueIndex.h"
#include "model/element/TMEField.h"
#include "platform/QvTree.h"

#include <stdexcept>

class ElementTestProfile {
public:
    ElementTestProfile() {
        tree.setOwnsData(true);
        auto* message = new TMsgElement;
        message->SetName(QStringLiteral("ADT_A01"));
        SetOptionalityDirect(*message, meRequired);
        root = tree.addChild(nullptr, QStringLiteral("ADT_A01"), message);
        add(root, meSeg, "MSH", "", meRequired);
        QvTreeNode* procedure = group(root, "PROCEDURE", meOptional);
        add(add(procedure, meSeg, "PR1", "", meRequired), meFld, "Set ID - PR1", "SI", meRequired);
        QvTreeNode* pid = add(root, meSeg, "PID", "", meRequired);
        add(pid, meFld, "Set ID - PID", "SI", meOptional);
        QvTreeNode* cx = add(pid, meFld, "Patient Identifier List", "CX", meRequired);
        element(cx).SetRepeatable(true);
        add(cx, meComp, "ID Number", "ST", meRequired);
        QvTreeNode* hd = add(cx, meComp, "Assigning Authority", "HD", meOptional);
        add(hd, meSub, "Namespace ID", "IS", meOptional);
        // The repetition of PID-2: a sibling of the same name after its principal.
        QvTreeNode* rep = add(pid, meFld, "Patient Identifier List", "CX", meRequired);
        add(rep, meComp, "ID Number", "ST", meRequired);
        element(rep).SetIsRep(true);
        add(pid, meFld, "Patient Name", "ST", meConditional);
        add(pid, meFld, "Mother's Maiden Name", "ST", meCondEmpty);
        add(pid, meFld, "Date/Time of Birth", "TS", meUnknown);
        QvTreeNode* qpd = add(root, meSeg, "QPD", "", meRequired);
        QvTreeNode* qip = add(qpd, meFld, "User Parameters", "QIP", meOptional);
        add(qip, meComp, "Segment Field Name", "ST", meOptional);
        add(qip, meComp, "Values", "ST", meOptional);
        add(add(qip, meComp, "Value List", "ST", meOptional), meSub, "value1", "ST", meOptional);
        NormaliseProfileTree(tree, false);
    }

    // The node at a path; the tree must have it.
    QvTreeNode* node(const QString& path) const {
        QvTreeNode* n = FindNodeByElementPath(path, tree);
        if (!n)
            throw std::runtime_error("no node at " + path.toStdString());
        return n;
    }
    TMEField& field(const QString& path) const { return *static_cast<TMEField*>(TMsgElement::Of(node(path))); }
    static TMsgElement& element(QvTreeNode* node) { return *TMsgElement::Of(node); }

    QvTree tree;
    QvTreeNode* root = nullptr;

private:
    QvTreeNode* add(QvTreeNode* parent, TMEType kind, const char* name, const char* dataType, TMEOption usage) {
        auto* e = new TMEField;
        e->SetKind(kind);
        e->SetName(QString::fromUtf8(name));
        e->SetDataType(QString::fromUtf8(dataType));
        SetOptionalityDirect(*e, usage);
        return tree.addChild(parent, e->Name(), e);
    }
    QvTreeNode* group(QvTreeNode* parent, const char* name, TMEOption usage) {
        auto* e = new TMsgElement;
        e->SetKind(meGrp);
        e->SetName(QString::fromUtf8(name));
        e->SetRepeatable(true);
        SetOptionalityDirect(*e, usage);
        return tree.addChild(parent, QStringLiteral("{["), e);
    }
};
