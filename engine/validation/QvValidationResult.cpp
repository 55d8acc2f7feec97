/*
 * Parses a message, as ER7 or as XML, into a result and can then walk the parsed instance against
 * a profile tree. Parse findings and walk findings are kept in separate lists and timed
 * separately. The walk step prepares branch schemas, either from cached branch nodes or built from
 * the profile. It then runs QvValidationWalk, appends trace outlines, reports required branches
 * that matched no repetition, deletes the schema files and can add consistency statistics. No walk
 * runs when the header was unusable.
 */
#include "engine/validation/QvValidationResult.h"

#include "engine/message/XmlInstance.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvValidationWalk.h"
#include "engine/validation/ValidationFindings.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

// The separator line of the trace: 53 dashes.
const QString kDashLine(53, u'-');

// An element with usage NS, or below one: its branches are never expected in a message.
bool inNotSupportedBranch(const QvTreeNode* node) {
    // Climbs from the node through its parents, so the node itself counts as well as any ancestor.
    for (; node; node = node->parent())
        if (const TMsgElement* e = TMsgElement::Of(node); e && QvUsage::isNotSupported(e->Optionality()))
            return true;
    return false;
}

// Every schema file goes, whatever the walk found; then the required branch elements that no
// instance repetition matched although their element occurs in the message. The walk counts
// selections per principal element, so a branch counts as matched when any branch of its
// element was selected.
void finishBranches(QvFindingList& list, const QvRepBranchList& branches, const QvValidationWalk& walk) {
    for (const QvRepBranch& entry : branches.entries()) {
        for (int i = 0; i < entry.schemaFiles.size(); ++i) {
            // The file is removed before any of the checks below, so a skipped entry still loses
            // its schema file.
            QFile::remove(entry.schemaFiles.at(i));
            // There may be fewer branch nodes than files; an index with no node gives null and is
            // skipped.
            QvTreeNode* node = i < int(entry.branchNodes.size()) ? entry.branchNodes[i].get() : nullptr;
            TMsgElement* element = TMsgElement::Of(node);
            if (!element || element->Optionality() != meRequired || inNotSupportedBranch(node))
                continue;
            TMsgElement* principal = GetPrincipalElement(*element);
            if (!principal)
                principal = element;
            // No finding is made when any branch of the principal was selected, or when the
            // element never occurred. For example, MetCount 2 with 0 selected yields a finding.
            if (walk.BranchCounters(principal).selected != 0 || walk.MetCount(principal) < 1)
                continue;
            FormatFinding(list, nullptr, nullptr,
                          QStringLiteral("Message instance contains no corresponding instance for profile element ") +
                              element->GetPathRep(QStringLiteral(".")),
                          QStringLiteral("No INSTANCE of required ") + QvElement::typeText(element->Kind()) +
                              QStringLiteral(" repetition"),
                          true);
        }
    }
}

// Only an instance validation that captures no examples leaves the profile's nodes as they were:
// other walks add fields, columns and repetition nodes to it.
bool changesProfileNodes(quint8 flags) { return !(flags & kWalkInstance) || (flags & kWalkCaptureExamples); }

// The profile's length statistics, each line (category=text) an error finding with its node.
void addConsistencyStatistics(QvFindingList& list, TMsgStats& profile) {
    const std::unique_ptr<TMsgElemStats> stats = profile.GetTreeStats(false);
    if (!stats)
        return;
    for (const auto& [line, node] : stats->Findings) {
        // A line "cat=msg" becomes text "msg" in category "cat"; a line without "=" is the whole
        // text with an empty category.
        const qsizetype eq = line.indexOf(u'=');
        FormatFinding(list, node.get(), nullptr, eq < 0 ? line : line.mid(eq + 1), eq < 0 ? QString() : line.left(eq),
                      true);
    }
}

void appendOutline(QStringList& trace, const QvTreeNode* node) {
    for (; node; node = node->nextSibling()) {
        const TMsgElement* e = TMsgElement::Of(node);
        // Nodes that are not elements, or whose kind comes after meSeg, are skipped together with
        // their children; their siblings are still visited.
        if (!e || e->Kind() > meSeg)
            continue;
        // Indentation follows the tree level, and not-used elements are marked as "XX-name-XX".
        const QString tabs(node->level(), u'\t');
        const bool ns = e->Optionality() == meNotUsed;
        trace << tabs + (ns ? QStringLiteral("XX-") + node->text() + QStringLiteral("-XX") : node->text());
        appendOutline(trace, node->firstChild());
    }
}

// After the walk's rows: the profile's message, group and segment nodes, then the instance's segments.
void appendOutlines(QStringList& trace, const QvTree& profileTree, const QvTree& instanceTree) {
    trace << kDashLine << QString();
    appendOutline(trace, profileTree.first());
    trace << kDashLine << QString();
    // Only the instance's top-level nodes are listed.
    for (int i = 0; i < instanceTree.topLevelCount(); ++i)
        trace << instanceTree.topLevel(i)->text();
}

// The parse step: ER7, or XML as the first line says; false when the header is unusable.
bool parseLines(QvValidationResult& result, const QStringList& lines, const QvWalkOptions& options,
                const QvValidationSteps& steps) {
    THLMessage& message = result.Message;
    // Non-interactive parses stay quiet, and only interactive ones take the parse trace.
    message.Quiet = !steps.Interactive;
    if (steps.Interactive)
        message.ParseTrace = steps.ParseTrace;
    message.InputLines = lines;
    // Into the result, never the thread's context; reset before the result can move.
    message.Findings = &result.ParseFindings;
    bool usable = false;
    if (QvMessageText::isXml(lines.value(0))) {
        message.MsgEncoding = QStringLiteral("XML");
        QvTree document;
        // Without a caller's tree the DOM is a local tree, so the pointer is reset below to avoid
        // pointing at it after return.
        message.DomTree = steps.DocumentTree ? steps.DocumentTree : &document;
        message.DomTree->clear();
        // Usable needs both a successful load and a non-empty parse tree.
        usable = LoadXmlInstance(steps.IgnoreReplicates, message, steps.Profile, options) &&
                 !message.ParseTree->isEmpty();
        if (!steps.DocumentTree)
            message.DomTree = nullptr;
    } else {
        message.MsgEncoding = QStringLiteral("ER7");
        usable = message.Parse(0, steps.IgnoreReplicates, options);
    }
    // Detached so that the message never points into the result after it moves.
    message.Findings = nullptr;
    return usable;
}

}  // namespace

// The tree is on the heap, so the message's pointer to it stays valid when the result is moved.
QvValidationResult::QvValidationResult() : tree_(std::make_unique<QvTree>()) { Message.ParseTree = tree_.get(); }

QvValidationResult::~QvValidationResult() = default;
QvValidationResult::QvValidationResult(QvValidationResult&&) noexcept = default;
QvValidationResult& QvValidationResult::operator=(QvValidationResult&&) noexcept = default;

QvFindingList QvValidationResult::Findings() const {
    // Parse findings come first, then the walk lines; both keep their shared pairs.
    QvFindingList all = ParseFindings;
    for (const QvFindingList::Line& line : WalkFindings.entries())
        all.add(line.text, line.pair);
    return all;
}

QvTreeNode* QvValidationRoad::walk(QvFindingList& findings, QvTree& instanceTree, QvTree& profileTree,
                                   const TMsgStats* header, const QvWalkOptions& options,
                                   const QvValidationSteps& steps) {
    QvRepBranchList branches;
    if (steps.BranchSchemas && steps.BranchNodes) {
        QvBranchNodes& nodes = *steps.BranchNodes;
        // Branch nodes are rebuilt from the profile only when they were never built or have
        // expired.
        if (!nodes.built() || nodes.expired())
            nodes.build(profileTree);
        BuildBranchSchemas(nodes, branches, steps.BranchFiles);
        // Before the walk, which may end in an exception as well.
        if (changesProfileNodes(options.Flags))
            nodes.invalidate();
    } else if (steps.BranchSchemas) {
        BuildSegmentBranchSchemas(profileTree, branches, steps.BranchFiles);
        BuildGroupBranchSchemas(profileTree, branches, steps.BranchFiles);
    }
    QvEngineContext& context = QvEngine::context();
    // The thread's trace switch is saved so it can be restored after the walk forces it on for a
    // trace.
    const bool tracing = context.TraceSegmentWalk;
    if (steps.Trace) {
        context.TraceSegmentWalk = true;
        *steps.Trace << QStringLiteral("0,") + (profileTree.first() ? profileTree.first()->text() : QString()) + u',' +
                            (instanceTree.first() ? instanceTree.first()->text() : QString()) + QStringLiteral(",nil");
    }
    QvValidationWalk walk(findings, header, options);
    walk.Branches = &branches;
    walk.Columns = steps.Columns;
    walk.Trace = steps.Trace;
    walk.ValidateSegments(profileTree.first(), instanceTree.first(), options.Flags);
    context.TraceSegmentWalk = tracing;
    if (steps.Trace)
        appendOutlines(*steps.Trace, profileTree, instanceTree);
    // This step runs after the walk because it reads the walk's selection and occurrence counters.
    finishBranches(findings, branches, walk);
    if (steps.Consistency && steps.Profile)
        addConsistencyStatistics(findings, *steps.Profile);
    return walk.FurthestNode();
}

QvValidationResult ValidateMessage(QStringList lines, const QvWalkOptions& options, const QvValidationSteps& steps) {
    QElapsedTimer clock;
    clock.start();
    QvValidationResult result;
    // A caller's parse tree is cleared and replaces the result's own tree as the parse target.
    if (steps.ParseTree) {
        steps.ParseTree->clear();
        result.Message.ParseTree = steps.ParseTree;
    }
    QvMessageText::removeBlankLines(lines);
    result.HeaderUsable = parseLines(result, lines, options, steps);
    result.ParseMs = clock.elapsed();
    return result;
}

QvValidationResult ValidateMessage(QStringList lines, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options, const QvValidationSteps& steps) {
    // Parses first; the walk runs only when the steps ask for it.
    QvValidationResult result = ValidateMessage(std::move(lines), options, steps);
    if (steps.Walk)
        ValidateMessage(result, profileTree, header, options, steps);
    return result;
}

QvValidationResult ValidateMessage(const QByteArray& bytes, QvTree& profileTree, const TMsgStats* header,
                                   const QvWalkOptions& options, const QvValidationSteps& steps) {
    return ValidateMessage(QvMessageText::messageLines(bytes), profileTree, header, options, steps);
}

void ValidateMessage(QvValidationResult& result, QvTree& profileTree, const TMsgStats* header,
                     const QvWalkOptions& options, const QvValidationSteps& steps) {
    // Earlier walk results are cleared first, so a repeated walk never accumulates findings, and
    // an unusable header leaves them empty.
    result.WalkFindings.clear();
    result.furthest_ = QvNodeRef();
    if (!result.HeaderUsable)
        return;
    QElapsedTimer clock;
    clock.start();
    result.furthest_ =
        QvNodeRef(QvValidationRoad::walk(result.WalkFindings, result.ParseTree(), profileTree, header, options, steps));
    result.WalkMs = clock.elapsed();
}

QvValidationResult ValidateMessage(const QByteArray& bytes, QvProfileDocument& document, const QvWalkOptions& options) {
    // Walks against the document's message tree and its current header, using default steps.
    return ValidateMessage(bytes, document.MsgTree, document.CurrentHeader(), options);
}
