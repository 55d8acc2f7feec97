#pragma once
// The document type definition of the messages a profile describes, in the style of the HL7 v2
// XML encoding: a content entity and an element for the message, each group, segment, field and
// component, fixed attributes Item, Type, Table and LongName, one entity per data type. One walk
// over the tree files each declaration into its section; the sections are joined at the end.
//
// The DTD is kept one that a validating parser accepts: groups and segments are required by usage
// R (as the branch schemas and OccurrenceSign have it), a group or segment with repetition nodes is
// named once as repeatable, an empty content model is EMPTY, varies and "*" share the one varies
// entity, and every name or value inside a literal is escaped. A data type is declared as a
// composite when an element of it has children, as mixed content when leaves use it too
// (QvTypeShapes).

#include "engine/generation/TRuleProduction.h"

#include <QHash>
#include <QStringList>

namespace QvTypeDeclarations {

// FT, TX and TX_CHALLENGE, whole names without case.
bool isFormattedText(const QString& dataType);
// varies (any case) or "*": the one varies declaration stands for both.
bool isVaries(const QString& dataType);
// The name a data type is declared under: "varies" for isVaries, else the type itself.
QString declaredName(const QString& dataType);
// The table id with "HL7" in front when it starts with a digit (0001 becomes HL70001).
QString tableText(const QString& table);
// Whether the element must occur: usage R for the message, groups and segments; RequiresValue for
// fields; never for components and subcomponents.
bool isRequired(TMsgElement& element);
// A group or segment followed by its repetition nodes counts as repeatable.
bool isRepeatable(TMsgElement& element);
// How the data types of a tree are used. A type is declared as a composite when some element of
// it has children; one that is also the type of a leaf (DR.1 of type TS is a leaf where DR is a
// component and has TS.1 and TS.2 where DR is a field) is declared mixed, so that its one element
// declaration holds either text or the components.
struct QvTypeShapes {
    QHash<QString, QvTreeNode*> composites;  // declared name: the first element with children
    QStringList mixed;                       // declared names of composites also used by leaves
};
QvTypeShapes typeShapes(const QvTree& tree);
// "--" cannot stand in a comment.
QString commentText(const QString& text);
// The lines, each ended by CR LF.
QString crlfText(const QStringList& lines);

}  // namespace QvTypeDeclarations

class TRuleDTDHL7 : public TRuleProduction {
public:
    // Sets the condition, then ProduceDocument. The name is not used; the condition changes
    // nothing in the text.
    void Generate(const QvTree& tree, const QString& name, QString& result, TMgCondition condition);

    QString GetOccurrenceMark(QvTreeNode* node) override;
    void ProduceNode(QvTreeNode* node) override;
    QString className() const override { return QStringLiteral("TRuleDTDHL7"); }

    // ---- extension points added after those of TRuleProduction ----
    // The whole DTD; result gets the text of Output, every line ended by CR LF.
    virtual void ProduceDocument(const QvTree& tree, const QString& name, QString& result);
    // The content of a segment from its first field node: members each followed by ",".
    virtual void ProduceNodeContent(QvTreeNode* node, QString& result);

    QStringList DeclaredTypes, DeclaredSegments, DeclaredGroups;
    QStringList GroupSection, SegmentSection, FieldSection, TypeSection, ComponentSection;
    QStringList GroupContentStack;  // innermost first
    QStringList MessageSection;
    QString MessageName;

private:
    void declareDataType(TMsgElement& element);
    QString componentList(const QString& dataType, QvTreeNode* first);
    void declareComponent(TMsgElement& component, const QString& name);
    // Members end in ","; without any the model is EMPTY.
    static QString contentModel(const QString& members);

    QvTypeDeclarations::QvTypeShapes shapes_;
    bool escapeDeclared_ = false;
    int groupDepth_ = 0;
};
