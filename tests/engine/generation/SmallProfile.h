#pragma once
// Small profiles for the production tests: a tree of field elements built top down, each call
// returning the new element so that a test can adjust it, with a header naming ADT^A01.

#include "engine/generation/TRuleDTDHL7.h"
#include "engine/generation/TRuleXSDHL7.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgStats.h"
#include "platform/QvTree.h"

#include <memory>
#include <vector>

// A profile tree of field elements built top down; each call returns the new element so that a
// test can adjust it.
class SmallProfile {
public:
    QvTree tree;
    TMsgStats header;

    SmallProfile() {
        header.MsgType = QStringLiteral("ADT");
        header.EventType = QStringLiteral("A01");
        header.Version = QStringLiteral("2.5");
        header.SpecName = QStringLiteral("Small");
        header.SpecVersion = QStringLiteral("1.0");
    }
    TMEField* group(TMEField* parent, const QString& name, TMEOption usage = meOptional) {
        return add(parent, meGrp, name, usage, 0, QString());
    }
    TMEField* segment(TMEField* parent, const QString& name, TMEOption usage = meOptional) {
        return add(parent, meSeg, name, usage, 0, QString());
    }
    // A leaf unless children are added; dataType names its type.
    TMEField* field(TMEField* parent, int seq, const QString& dataType, TMEOption usage = meOptional,
                    const QString& name = QString()) {
        TMEField* e = add(parent, parent->Kind() == meSeg ? meFld : TMEType(parent->Kind() + 1),
                          name.isEmpty() ? QStringLiteral("Item %1").arg(seq) : name, usage, seq, dataType);
        e->SetIsPrimitive(true);
        parent->SetIsPrimitive(false);
        return e;
    }
    QString dtd() {
        TRuleDTDHL7 production;
        production.Header = &header;
        QString text;
        production.Generate(tree, QString(), text, mgTest);
        return text;
    }
    QString xsd() {
        TRuleXSDHL7 production;
        production.Header = &header;
        QString text;
        production.Generate(tree, QString(), text, mgTest);
        return text;
    }

private:
    TMEField* add(TMEField* parent, TMEType kind, const QString& name, TMEOption usage, int seq, const QString& dataType) {
        auto e = std::make_unique<TMEField>();
        e->SetKind(kind);
        e->SetName(name);
        e->SetSequence(seq);
        e->SetDataType(dataType);
        SetOptionalityDirect(*e, usage);
        e->SetIgnoreCardinalityRules(true);
        if (kind <= meFld) {
            e->SetQuantityMin(usage == meRequired ? 1 : 0);
            e->SetQuantity(1);
        }
        QvTreeNode* node = tree.addChild(parent ? parent->TreeNode() : nullptr, kind >= meFld ? QString::number(seq) : name,
                                         e.get());
        e->SetTreeNode(node);
        elements_.push_back(std::move(e));
        return elements_.back().get();
    }
    std::vector<std::unique_ptr<TMEField>> elements_;
};

