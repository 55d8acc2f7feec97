#pragma once
// One received message validated in one call: ValidateMessage takes the bytes through decoding
// (Latin-1 unless MSH-18 names UTF-8), the split into segment lines, the ER7 parse and the walk
// against a profile, and returns what each step found. The result owns the parse tree, so the
// furthest node and the instance nodes of the findings' node pairs stay valid while it lives.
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

#include <QByteArray>

#include <memory>

class QvProfileDocument;
class TMsgStats;

class QvValidationResult {
public:
    QvValidationResult();
    ~QvValidationResult();
    QvValidationResult(QvValidationResult&&) noexcept;
    QvValidationResult& operator=(QvValidationResult&&) noexcept;

    // The parser's findings in the order it gives them: illegal escape sequences and characters
    // ("PARSE"), unmatched escape sequences, or the one "Initialization" finding that says why the
    // header is unusable.
    QvFindingList ParseFindings;
    // The walk's findings and separator lines; empty when the header was unusable.
    QvFindingList WalkFindings;
    // False when line 1 gave no usable header: then the parse tree is empty and nothing was walked.
    bool HeaderUsable = false;
    // The parsed message: its lines, delimiters, the header values (MSH-3 to MSH-21, MSA-1 and
    // MSA-2 of the last MSA) and the structure strings. Its ParseTree is the result's tree.
    THLMessage Message;

    const QvTree& ParseTree() const { return *tree_; }
    // The instance node with the highest position the walk reached; null when nothing was walked.
    QvTreeNode* FurthestNode() const { return furthest_.get(); }
    // The parse findings followed by the walk findings, as one list shows them.
    QvFindingList Findings() const;

private:
    friend QvValidationResult ValidateMessage(const QByteArray&, QvTree&, const TMsgStats*, const QvWalkOptions&);
    std::unique_ptr<QvTree> tree_;
    QvNodeRef furthest_;
};

// Validates the message of bytes (ER7, or XML when its first character past blanks is "<", read
// through LoadXmlInstance without validating against its DTD) against profileTree, its first top-level node being where the
// walk begins; header gives the walk what QvValidationWalk takes it for (null: no rounding, no
// tables, caseless patterns). The walk runs with options.Flags; a parse counts the message in
// options.Stats. Problems of the message are findings, never prompts.
QvValidationResult ValidateMessage(const QByteArray& bytes, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options);
// The same against an open profile document: its tree and current header.
QvValidationResult ValidateMessage(const QByteArray& bytes, QvProfileDocument& document, const QvWalkOptions& options);
