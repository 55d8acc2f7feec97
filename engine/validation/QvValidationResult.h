#pragma once
// The one road from a message to its findings: ValidateMessage takes the bytes through decoding,
// the split into segment lines, the ER7 or XML parse and the walk against a profile, and returns
// what each step found. The capture tab, the validation service, tests and benches all take it;
// the steps beyond the parse (the walk, branch schemas, consistency statistics, trace) are chosen
// by QvValidationSteps. The result holds the parse tree (its own, or the caller's), so the furthest
// node and the instance nodes of the findings' node pairs stay valid while both live.
//
// Thread safety: ValidateMessage reads nothing program-wide. The options come as a value, the
// parse findings go into the result, and the delimiters, the walk's trace and debug switches and
// the schema cache are those of the calling thread's engine context (a worker installs its own with
// QvWorkerScope; what a worker's validation would prompt goes to the worker's prompter). The walk
// changes the profile tree (see QvValidationWalk.h): one validation per profile tree at a time.

#include "engine/message/THLMessage.h"
#include "engine/validation/QvFindingList.h"
#include "engine/validation/QvWalkOptions.h"
#include "platform/QvTree.h"

#include "engine/validation/TRuleXSDValid.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>

class QvProfileDocument;
class TMsgStats;

// What a call does beyond the parse, and where it parses to.
struct QvValidationSteps {
    bool Walk = true;  // false: the parse only (the walk may follow on the result)
    // Repetition-branch schemas built from the profile before the walk into BranchFiles, deleted
    // after it; each required branch no instance repetition matched becomes a finding.
    bool BranchSchemas = false;
    QvBranchFiles BranchFiles;
    // The nodes of the profile tree that branches are registered for, the caller's for that tree
    // (built on first use, again once invalidated); null: every node is looked at.
    QvBranchNodes* BranchNodes = nullptr;
    // The consistency check: the length statistics of Profile's tree become findings after the walk.
    bool Consistency = false;
    // The open profile's header: the consistency statistics, and an interactive XML load's question
    // whether to stop validating XML documents. May be null.
    TMsgStats* Profile = nullptr;
    // The walk's trace rows (developer switch): a start line, the walk's rows and both outlines.
    // Null: no trace.
    QStringList* Trace = nullptr;
    // The QPD parameters and RDT columns the walk reads and collects; null: the walk's own.
    QStringList* Columns = nullptr;
    bool IgnoreReplicates = false;  // "Ignore Replicate Fields"
    // Problems of the header are prompted instead of becoming findings, an XML document is
    // validated against its own DTD, and the ER7 parse hands its trace rows to ParseTrace.
    bool Interactive = false;
    std::function<void(const QStringList& rows)> ParseTrace;
    // The caller's trees to parse into (emptied first); null: the result's own.
    QvTree* ParseTree = nullptr;
    QvTree* DocumentTree = nullptr;
};

class QvValidationResult {
public:
    QvValidationResult();
    ~QvValidationResult();
    QvValidationResult(QvValidationResult&&) noexcept;
    QvValidationResult& operator=(QvValidationResult&&) noexcept;

    // Milliseconds each step took.
    qint64 ParseMs = 0;
    qint64 WalkMs = 0;
    // The parser's findings in the order it gives them: illegal escape sequences and characters
    // ("PARSE"), unmatched escape sequences, or the one "Initialization" finding that says why the
    // header is unusable.
    QvFindingList ParseFindings;
    // The walk's findings and separator lines (with the branch and consistency findings); empty
    // when the header was unusable or no walk ran.
    QvFindingList WalkFindings;
    // False when line 1 gave no usable header: then the parse tree is empty and nothing was walked.
    bool HeaderUsable = false;
    // The parsed message: its lines, delimiters, the header values (MSH-3 to MSH-21, MSA-1 and
    // MSA-2 of the last MSA) and the structure strings. Its ParseTree is the result's tree.
    THLMessage Message;

    QvTree& ParseTree() const { return *Message.ParseTree; }
    // The instance node with the highest position the walk reached; null when nothing was walked.
    QvTreeNode* FurthestNode() const { return furthest_.get(); }
    // The parse findings followed by the walk findings, as one list shows them.
    QvFindingList Findings() const;

private:
    friend void ValidateMessage(QvValidationResult&, QvTree&, const TMsgStats*, const QvWalkOptions&,
                                const QvValidationSteps&);
    std::unique_ptr<QvTree> tree_;
    QvNodeRef furthest_;
};

// Validates the message of bytes against profileTree, its first top-level node being where the
// walk begins; header gives the walk what QvValidationWalk takes it for (null: no rounding, no
// tables, caseless patterns). The bytes are split into lines (QvMessageText::messageLines: Latin-1
// unless MSH-18 names UTF-8; an XML message, as QvMessageText::isXml says, as UTF-8). The
// walk runs with options.Flags; a parse counts the message in options.Stats. Unless steps say
// Interactive, problems of the message are findings, never prompts.
QvValidationResult ValidateMessage(const QByteArray& bytes, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options, const QvValidationSteps& steps = {});
// The parse alone (steps.Walk is not read): the capture tab's "Parse Message", and the service
// before the message's header chooses its profile. The walk may follow on the result.
QvValidationResult ValidateMessage(QStringList lines, const QvWalkOptions& options, const QvValidationSteps& steps);
// The same from the message's lines (a text box's), trimmed and without blank lines.
QvValidationResult ValidateMessage(QStringList lines, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options, const QvValidationSteps& steps = {});
// The walk of a parsed result (a parse-only call's, or again after a profile was chosen by its
// header): its walk findings and furthest node are replaced. Nothing happens when the header was
// unusable.
void ValidateMessage(QvValidationResult& result, QvTree& profileTree, const TMsgStats* header,
                     const QvWalkOptions& options, const QvValidationSteps& steps = {});
// The same against an open profile document: its tree and current header.
QvValidationResult ValidateMessage(const QByteArray& bytes, QvProfileDocument& document, const QvWalkOptions& options);

namespace QvValidationRoad {
// The walk step over any parse tree into findings (derive walks use it with their own flags):
// branch schemas, trace, the walk, the unmatched required branches, the consistency statistics.
// Returns the furthest instance node the walk reached.
QvTreeNode* walk(QvFindingList& findings, QvTree& instanceTree, QvTree& profileTree, const TMsgStats* header,
                 const QvWalkOptions& options, const QvValidationSteps& steps);
}  // namespace QvValidationRoad
