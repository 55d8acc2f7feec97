#pragma once
// Branch schemas: for a repeated group, segment or field whose principal and repetition nodes
// describe each repetition differently, one XML schema per branch, against which the walk checks
// each instance repetition (rendered by RepBranchFragments). Built on TRuleXSDHL7's sections, with
// an occurrence rule of its own: usage alone decides minOccurs.

#include "engine/generation/TRuleXSDHL7.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvTree.h"

#include <QStringList>

#include <functional>
#include <vector>

class QvRepBranchList;
class TQVNSettings;

class TRuleXSDValid : public TRuleXSDHL7 {
public:
    // Usage other than R: minOccurs 0 (and maxOccurs for a repeatable element); R and repeatable:
    // minOccurs QuantityMin and maxOccurs; R alone: nothing. maxOccurs is Quantity, or unbounded
    // for 0.
    QString GetOccurrenceMark(QvTreeNode* node) override;
    // The segment branch schema of the tree's first node.
    void ProduceSchema(const QvTree& tree, const QString& name, QString& result) override;
    void ProduceNode(QvTreeNode* node) override;
    void ProduceNodeSchema(QvTreeNode* node, QString& result) override;
    QString className() const override { return QStringLiteral("TRuleXSDValid"); }

    // ---- extension points added after those of TRuleXSDHL7 ----
    virtual void ProduceBranchSchema(QvTreeNode* node, const QString& name, QString& result);

    QString GroupSchema(QvTreeNode* group);
    QString SegmentSchema(QvTreeNode* segment);
    QString FieldSchema(QvTreeNode* field);

    QStringList SubcomponentSection, DefinitionSection;
    // The code tables whose entries a leaf with a table must take (the shared HL7 tables); none:
    // such a leaf takes any string.
    QvStorageRef TableLibrary;

private:
    QStringList header() const;
    void groupMembers(QvTreeNode* node, bool top);
    void fieldDeclaration(QvTreeNode* field);
    void componentDeclarations(QvTreeNode* first);
    void subcomponentDeclarations(QvTreeNode* first);
    void primitiveWrapper(QStringList& list, QStringList& inner, const QString& n, TMsgElement& element, bool field);
    void valueType(QStringList& list, TMsgElement& element, const QString& n);
    bool tableType(QStringList& list, const TMsgElement& element, const QString& n);
};

// Each makes a new TRuleXSDValid with the condition mgTest and returns the node's branch schema;
// tables is its TableLibrary.
QString GroupBranchSchemaText(QvTreeNode* group);
QString SegmentBranchSchemaText(QvTreeNode* segment, const QvStorageRef& tables = {});
QString FieldBranchSchemaText(QvTreeNode* field, const QvStorageRef& tables = {});

// Where branch schema files go, how they are kept track of, and the tables they enumerate.
struct QvBranchFiles {
    QString projectDir;                                // the folder of the schema files
    std::function<void(const QString& path)> record;   // registers a file for the purge
    QString debugFolder;                               // where REPVALIDDEBUG copies go; empty: none
    QvStorageRef tables;                               // the shared HL7 tables (the header's HL7TableStg)
    static QvBranchFiles fromSettings(TQVNSettings& settings, bool repValidDebug);
};

// For a repetition node or a principal with repetition nodes: the node's schema joins the list
// under the element's path (no repetition numbers). A schema equal to one the key has already
// shares its file, and the element's BranchRepresentative becomes that file's node; a new one
// goes into a new file UniqueTempFileName(projectDir, prefix), recorded for the purge, with a debug
// copy named from the element's path (safe characters only) when files.debugFolder is set, and the
// node represents itself. A failure for one node is written to the debug log, with the
// element's path and the reason, and the node left without a branch. Other nodes are left alone.
void RegisterBranch(QvTreeNode* node, QvRepBranchList& branches, const std::function<QString(QvTreeNode*)>& schema,
                    const QString& prefix, const QvBranchFiles& files);
// Both builders empty the calling thread's compiled branch schemas (QvEngineContext::BranchSchemas).
// Every group node, depth first, with the group branch schema ("xsd").
void BuildGroupBranchSchemas(const QvTree& profile, QvRepBranchList& branches, const QvBranchFiles& files);
// Every segment node (groups descended): its fields with the field branch schema ("fldxsd"), then
// the segment with the segment branch schema ("xsd").
void BuildSegmentBranchSchemas(const QvTree& profile, QvRepBranchList& branches, const QvBranchFiles& files);

// The nodes the two builders would register, found once per profile tree: for a profile of
// hundreds of fields of which a few repeat, registering these alone spares every message the
// builders' look at every node. In the builders' order: each segment's fields that are or precede
// a repetition and are a repetition or have repetition nodes, then the segment if it is one or
// has them; after all segments every such group, depth first. A node the builders pass over at
// once is left out; building marks each principal repeatable, as the builders do.
// The list describes the tree it was built from as it was then: its owner invalidates it whenever
// that tree may change or goes. Removed nodes turn null (expired), never dangle.
class QvBranchNodes {
public:
    enum class Schema : quint8 { Field, Segment, Group };
    struct Entry {
        QvNodeRef node;
        Schema schema;
    };

    void build(const QvTree& profile);
    bool built() const { return built_; }
    // A listed node was removed since the build.
    bool expired() const;
    void invalidate() {
        entries_.clear();
        built_ = false;
    }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    bool built_ = false;
};

// BuildSegmentBranchSchemas then BuildGroupBranchSchemas, registering only the listed nodes:
// the same branches, files, representatives and use counts in the same order.
void BuildBranchSchemas(const QvBranchNodes& nodes, QvRepBranchList& branches, const QvBranchFiles& files);

namespace QvBranchSchemas {

// A file name from a profile path: every character but letters, digits, ".", "_", "-", "(" and ")"
// becomes "_", and a name of dots alone becomes "_", so the name stays inside its folder.
QString safeFileName(const QString& path);

}  // namespace QvBranchSchemas
