#pragma once
// A profile tree written as an XML message instance, three ways:
// - TRuleXML: element names are element names (VerbosePath) or element paths;
// - TRuleXMLGen: kind-named elements (Group, Segment, Field, ...) that carry each element's path;
// - TRuleXMLHL7: the HL7 v2 XML encoding style (PID, PID.3, CX.1, ADT_A01.PROCEDURE).
// Reports use all three through Generate; message notes and test messages use TRuleXMLHL7 through
// ProduceWithCondition. Not-supported elements (NS, B, U, W) are left out by TRuleXML and
// TRuleXMLHL7; TRuleXMLGen writes every element that has a value.

#include "engine/generation/TRuleProduction.h"

// The first line of every XML text of the engine.
QString XmlDeclarationLine();

namespace QvXmlProduction {

// One blank for level 0, then one tab per level up to four.
QString indent(int level);

}  // namespace QvXmlProduction

class TRuleXML : public TRuleProduction {
public:
    // The system identifier of a document type to reference; empty for none.
    QString DTD;

    // Sets the condition, then ProduceDocument. TRuleXML and TRuleXMLGen write the same text under
    // every condition.
    void Generate(const QvTree& tree, const QString& rootName, QString& result, TMgCondition condition);

    void ProduceNode(QvTreeNode* node) override;
    QString className() const override { return QStringLiteral("TRuleXML"); }

    // ---- extension points added after those of TRuleProduction ----
    // The declaration, a document type line when DTD is set, the root element ("MSG" without a
    // name) around the nodes. result gets the declaration line.
    virtual void ProduceDocument(const QvTree& tree, const QString& rootName, QString& result);
    // The node and its following siblings below a segment; result is the concatenation of the
    // leaf texts met, so a caller sees whether anything was written.
    virtual void ProduceChildren(QvTreeNode* node, int level, QString& result);

protected:
    // MakeXmlName of the Name (VerbosePath) or of the path with repetition numbers.
    QString elementName(const TMsgElement& e) const;
    // The effective example: decides whether a leaf is written.
    static QString leafText(const TMsgElement* e);
};

class TRuleXMLGen : public TRuleXML {
public:
    void ProduceNode(QvTreeNode* node) override;
    void ProduceChildren(QvTreeNode* node, int level, QString& result) override;
    QString className() const override { return QStringLiteral("TRuleXMLGen"); }
};

class TRuleXMLHL7 : public TRuleXML {
public:
    // Sets the condition and produces the tree; the current delimiters are not touched.
    void ProduceWithCondition(const QvTree& tree, TMgCondition condition, QString& result) override;
    // The root is the header's message structure, "XXX_XXX" without one.
    void ProduceTree(const QvTree& tree, QString& result) override;
    void ProduceNode(QvTreeNode* node) override;
    void ProduceChildren(QvTreeNode* node, int level, QString& result) override;
    QString className() const override { return QStringLiteral("TRuleXMLHL7"); }

private:
    QString childTag(const TMsgElement& e, QvTreeNode* node) const;
    QString leafValue(const TMsgElement* e) const;
};
