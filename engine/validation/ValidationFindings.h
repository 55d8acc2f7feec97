#pragma once
// Validation findings: the finding line, the instance position, arranging findings for display,
// the repetition branch check against branch schemas, and the trace of the segment walk.

#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvFindingPiece.h"
#include "platform/QvTree.h"

class QvWalkOptions;

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

// Appends one finding: category "=" "Error: "/"Warning: " path " [" names "]" position " - " text.
// Without a profile node the line is category "=" "Error: " text, with no node pair.
void FormatFinding(QvFindingList& findings, QvTreeNode* profileNode, QvTreeNode* instanceNode, const QString& text,
                   const QString& category, bool isError);
// The same line with its text given in pieces, written one after the other.
void FormatFinding(QvFindingList& findings, QvTreeNode* profileNode, QvTreeNode* instanceNode,
                   std::initializer_list<QvFindingPiece> text, const QString& category, bool isError);
// "[" root position "." node text "]" for a node with a parent, "[" root position "]" for a root;
// empty without a node. Positions count from 1.
QString GetInstanceNodeRef(const QvTreeNode* instanceNode);

// Copies the findings; with sort, only error and warning lines, sorted without case, each block
// of a category preceded by an empty line and a heading holding the category.
void ArrangeFindings(bool sort, const QvFindingList& source, QvFindingList& target);
// The repetition-format findings, with "STANDARD " in front and without node pairs.
void CollectRepFormatFindings(const QvFindingList& source, QvFindingList& target);

// True when the XML lines are valid against the schema file, compiled once and kept in the
// engine context's BranchSchemas until branch schemas are built again. Otherwise reason holds "[[" and the
// schema's failure when the schema cannot be used, else the document's reason, " [", its source
// text and "]".
bool ValidateXmlAgainstSchema(const QStringList& xmlLines, const QString& schemaPath, QString& reason);

// ---- repetition branches ----
// One repeated element: its path (without repetition numbers), a schema file per allowed branch
// and the branch's profile node in the same order.
struct QvRepBranch {
    QString key;
    QStringList schemaFiles;
    std::vector<QvNodeRef> branchNodes;
};
class QvRepBranchList {
public:
    void add(QvRepBranch branch) { branches_.push_back(std::move(branch)); }
    const QvRepBranch* find(const QString& key) const;  // null when the element has no branches
    QvRepBranch* find(const QString& key) {
        return const_cast<QvRepBranch*>(static_cast<const QvRepBranchList*>(this)->find(key));
    }
    bool isEmpty() const { return branches_.empty(); }
    void clear() { branches_.clear(); }
    // Every element's branches, in the order they were added.
    const std::vector<QvRepBranch>& entries() const { return branches_; }

private:
    std::vector<QvRepBranch> branches_;
};

// The branch whose schema first accepts the instance repetition (rendered by GroupInstanceXml,
// SegmentInstanceXml or FieldInstanceXml), or null; a rejecting schema adds
// "\x01\x03pat#" n " - " reason "; " to the report, whose last character is then removed. With
// the engine context's RepValidDebug switch on, the rendering is kept in options.DebugFolder, in a
// folder named by the count of options.Stats.
QvTreeNode* MatchGroupRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* profileGroupNode,
                                QString& report, QvTreeNode* instanceNode, const QvWalkOptions& options);
QvTreeNode* MatchSegRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* instanceSegment,
                              QString& report, const QvWalkOptions& options);
QvTreeNode* MatchFieldRepBranch(const QString& key, const QvRepBranchList& branches, QvTreeNode* instanceField,
                                QString& report, const QvWalkOptions& options);

namespace QvFindings {

// The matching itself, for an instance part already rendered.
QvTreeNode* matchRenderedRepBranch(const QvRepBranch& branch, const QStringList& xmlLines, QString& report);

}  // namespace QvFindings

// ---- segment-walk trace ----
// Appends one trace line when the trace switch is on.
void TraceStep(QStringList& trace, int code, const QvTreeNode* profileNode, const QvTreeNode* instanceNode,
               const QString& text, const QvTreeNode* furthestNode);

namespace QvFindings {

// Where the trace is saved: in homeDir (the settings' HomeDir), or the program folder when that is
// empty; and the caption it is shown under.
QString navLogPath(const QString& homeDir);
QString navLogCaption(const QString& path);

}  // namespace QvFindings
