/*
 * Turns a captured message into a new profile. run() asks about saving, starts a fresh profile
 * through hooks and expands the first structure line from the libraries into the profile tree. It
 * then shows the derived header, settles VARIES elements, walks the capture against the profile in
 * derive mode, and adjusts usages and lengths from what that walk found. The hooks stand in for
 * the main window, and callHook skips any that are empty. BusyScope and QpdParametersScope release
 * the busy cursor and the engine context's QpdParameterList on every exit, an exception included.
 */
#include "messaging/capture/QvDeriveSpecification.h"

#include "engine/profile/ProfileStore.h"
#include "engine/profile/StructureGrammar.h"
#include "engine/profile/TMStruct.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/QvFindingList.h"
#include "messaging/capture/QvCaptureService.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "platform/QvPrompter.h"

#include <vector>

namespace {

// The walk's category of a required element without a value.
const QString kRequiredElementCategory = QStringLiteral("Required Element");

template <typename F, typename... Args>
void callHook(const F& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

// The hourglass of the command, taken down on every way out.
struct BusyScope {
    BusyScope() { QvPrompter::current().setBusy(true); }
    ~BusyScope() { QvPrompter::current().setBusy(false); }
};

// The QPD parameter list lives for the derive only, also when a step throws.
struct QpdParametersScope {
    // A fresh list is made for each derive, and the destructor resets it, so the list exists only
    // from here until run returns.
    QpdParametersScope() { QvEngine::context().QpdParameterList = std::make_unique<QStringList>(); }
    ~QpdParametersScope() { QvEngine::context().QpdParameterList.reset(); }
};

// The nodes of a run in parallel: each position takes the longest stored length of the run, then
// their children by position, as long as the run's nodes have as many.
void widenRun(const std::vector<QvTreeNode*>& run) {
    // Worked example: stored lengths 10, 25 and 0 give all three nodes the length 25.
    int longest = 0;
    for (const QvTreeNode* node : run)
        if (const TMsgElement* e = TMsgElement::Of(node))
            longest = std::max(longest, e->StoredLength());
    for (QvTreeNode* node : run)
        if (TMsgElement* e = TMsgElement::Of(node))
            e->SetStoredLength(longest);
    // The run always holds at least two nodes, the principal and one repetition, and each
    // recursive column has as many nodes as its run.
    const int children = run.front()->childCount();
    // When any node's child count differs, the children cannot be matched by position, so widening
    // stops at this level.
    for (const QvTreeNode* node : run)
        if (node->childCount() != children)
            return;
    for (int i = 0; i < children; ++i) {
        std::vector<QvTreeNode*> column;
        for (QvTreeNode* node : run)
            column.push_back(node->child(i));
        widenRun(column);
    }
}

// A node without an element, or with a non-repetition element, ends a run.
bool isRepetitionNode(const QvTreeNode* node) {
    const TMsgElement* e = TMsgElement::Of(node);
    return e && e->IsRep();
}

}  // namespace

void QvDeriveSpecification::widenRepetitionLengths(QvTree& tree) {
    for (QvTreeNode* node = tree.first(); node; node = node->next()) {
        // A run starts at a non-repetition node whose next sibling is a repetition; repetition
        // nodes themselves are skipped, so each run is widened once, from its principal.
        if (isRepetitionNode(node) || !isRepetitionNode(node->nextSibling()))
            continue;
        std::vector<QvTreeNode*> run{node};
        // Collects the consecutive repetition siblings that follow the principal.
        for (QvTreeNode* rep = node->nextSibling(); isRepetitionNode(rep); rep = rep->nextSibling())
            run.push_back(rep);
        widenRun(run);
    }
}

QString EventDescription(const QvStorageRef& tables, const QString& code) {
    return QvMsgStructures::eventDescription(tables, code);
}

bool QvDeriveSpecification::run() {
    // The save question is asked only when there is a current profile path, and a refusal stops
    // the command before anything changes.
    if (!ProfilePath.isEmpty() && confirmSave && !confirmSave())
        return false;
    const BusyScope busy;
    capture_.AdjustLength = AdjustLength;
    callHook(startProfile);
    // The tree from the hook is used first; without the hook, the capture service's current
    // profile tree is reused.
    QvTree* tree = profileTree ? profileTree() : capture_.ProfileTree;
    if (!tree)
        return false;
    capture_.ProfileTree = tree;
    capture_.Header = header ? header() : capture_.Header;
    callHook(fillConstantNodes);
    if (AdjustLength)
        callHook(roundOff);
    QvPrompter::current().setStatus(QStringLiteral("Parsing Message ..."));
    // With no current path, the placeholder name is set for the new profile.
    if (ProfilePath.isEmpty())
        callHook(setProfilePath, kNewProfilePlaceholder);
    // When the libraries cannot expand the structure, the command returns with the parsing status
    // still shown; BusyScope still clears the busy cursor.
    if (!build(*tree))
        return false;
    QvPrompter::current().setStatus(QString());
    callHook(showHeader, shownHeader(capture_.Header));

    const QpdParametersScope qpd;
    resolveVaries(*tree);
    // Findings of an earlier validation point into the profile just replaced.
    QvFindingList& discrepancies = QvEngine::context().DiscrepancyList;
    discrepancies.clear();
    capture_.NavigateSegTree(false, false, &discrepancies, capture_.CaptureTree(), *tree);
    // Runs after the walk, so type examples are settled from the capture tree's values.
    QvVaries::settleTypeExamples(*tree, capture_.CaptureTree());
    // The usages each conformance type offers: RE under an implementable profile, O under HL7's.
    relaxUnfilledRequired(discrepancies, MakeImplementable ? meReqEmpty : meOptional);
    // Lengths are widened only after the walk has stored the lengths read from the message.
    if (AdjustLength) {
        widenRepetitionLengths(*tree);
        callHook(correctLengths);
    }
    // Passes 1 for an implementable profile and 0 otherwise.
    callHook(setConformance, MakeImplementable ? 1 : 0);
    callHook(refreshTree);
    addHeading();
    return true;
}

bool QvDeriveSpecification::build(QvTree& tree) {
    // Only the first line of the structure box is expanded, trimmed; for example, "X\nY" expands
    // "X".
    const QString firstLine = Structure.section(u'\n', 0, 0).trimmed();
    return BuildTreeFromStructure(Libraries, firstLine, tree, true);
}

QvDerivedHeader QvDeriveSpecification::shownHeader(const TMsgStats* current) const {
    QvDerivedHeader shown;
    shown.structure = Structure.section(u'\n', 0, 0).trimmed();
    shown.messageType = MessageType;
    shown.eventType = EventType;
    // The event description needs the current header's table storage, so without a header it stays
    // empty.
    if (current)
        shown.eventDescription = EventDescription(current->HL7TableStg, EventType);
    // Version, MSH-3 and MSH-4 come from the captured message; they stay empty when no message was
    // captured.
    if (const THLMessage* message = capture_.CapturedMessage()) {
        shown.version = message->Ver;
        shown.specName = message->SendApp;
        shown.organisation = message->SendFac;
    }
    return shown;
}

void QvDeriveSpecification::resolveVaries(QvTree& tree) {
    Varies.CollectVariesElements(tree);
    Varies.resolveFromMessage(capture_.CaptureTree());
    // The dialog hook is called only when entries remain after resolving them from the message.
    if (!Varies.entries().isEmpty())
        callHook(fixVaries, Varies);
}

void QvDeriveSpecification::relaxUnfilledRequired(const QvFindingList& findings, TMEOption usage) {
    for (const QvFindingList::Line& line : findings.entries()) {
        // Only lines that have a profile pair and whose text before the first "=" is the
        // required-element category count here.
        if (!line.pair || line.text.section(u'=', 0, 0) != kRequiredElementCategory)
            continue;
        // Only elements still marked required get the new usage; all other elements keep theirs.
        if (TMsgElement* e = TMsgElement::Of(line.pair->ProfileNode.get()); e && e->Optionality() == meRequired)
            e->SetOptionality(usage);
    }
}

void QvDeriveSpecification::addHeading() {
    QvFindingList& list = QvEngine::context().DiscrepancyList;
    // An empty list gets no heading, so a derive without findings leaves DiscrepancyList empty.
    if (list.isEmpty())
        return;
    auto& entries = list.entries();
    // Two empty lines are inserted at the front; the first one takes the heading and the second
    // stays blank.
    entries.insert(entries.begin(), 2, QvFindingList::Line{});
    entries[0].text = kDerivedDiscrepanciesHeading;
}
