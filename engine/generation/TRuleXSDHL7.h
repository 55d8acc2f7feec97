#pragma once
// The XML schema of the messages a profile describes, in the style of the HL7 v2 XML encoding:
// the schema counterpart of TRuleDTDHL7, walking the tree the same way and filing lines into
// sections joined at the end. It is kept valid the way the DTD is (see TRuleDTDHL7.h); besides, a
// leaf of a type declared as a complex type (formatted text, varies, a composite) extends it by
// complex content, mixed for formatted text and for a composite that leaves use too
// (QvTypeShapes), and a group is declared once.

#include "engine/generation/TRuleDTDHL7.h"
#include "engine/generation/TRuleXML.h"

#include <QStringList>

#include <vector>

namespace QvXmlSchema {

// The namespace name of XML Schema 1.0.
QString xmlSchemaNamespace();

}  // namespace QvXmlSchema

class TRuleXSDHL7 : public TRuleXML {
public:
    QString GetOccurrenceMark(QvTreeNode* node) override;
    void ProduceNode(QvTreeNode* node) override;
    // Generate's entry: ProduceSchema. The name is not used; the condition changes nothing.
    void ProduceDocument(const QvTree& tree, const QString& name, QString& result) override;
    QString className() const override { return QStringLiteral("TRuleXSDHL7"); }

    // ---- extension points added after those of TRuleXML ----
    // The whole schema; result gets the text of Output, every line ended by CR LF.
    virtual void ProduceSchema(const QvTree& tree, const QString& name, QString& result);
    // The field reference lines of a segment from its first field node, into SegmentSection.
    virtual void ProduceNodeSchema(QvTreeNode* node, QString& result);

    QStringList DeclaredTypes, DeclaredSegments, DeclaredGroups;
    QStringList GroupSection, SegmentSection, FieldSection, TypeSection, ComponentSection, MessageSection;
    QString MessageName;
    std::vector<QStringList> GroupContentStack;  // innermost last
    std::vector<QStringList> TypeContentStack;   // innermost last

private:
    void declareDataType(TMsgElement& element);
    void componentList(const QString& dataType, QvTreeNode* first);
    void declareComponent(TMsgElement& component, const QString& name);
    // The extension of a field's or component's content type over its data type.
    QStringList extensionLines(TMsgElement& element, const QString& name);

    QvTypeDeclarations::QvTypeShapes shapes_;
    bool escapeDeclared_ = false;
};
