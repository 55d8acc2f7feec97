/*
 * Compares a profile with the standard segment libraries. CompareWithStandardSegLibs either marks
 * compact differences or runs StandardComparison. That class rebuilds the comparison tree from
 * library copies of each profile segment and validates a generated example against the copy. It
 * then pairs a utility copy of the profile with the comparison tree and turns each element's
 * recorded differences into "STANDARD" findings in the thread's DiscrepancyList. During pairing
 * the utility tree shares the profile's element objects, so finish() must detach them, even when a
 * step throws. QvRecentLibraries remembers for each library whether it names a recent version,
 * which widens the length check below field level.
 */
#include "messaging/capture/QvLibraryComparison.h"

#include "engine/generation/MessageValues.h"
#include "engine/generation/QvRandom.h"
#include "engine/generation/TRuleProduction.h"
#include "engine/profile/CompactProfiles.h"
#include "engine/profile/ElementInsertion.h"
#include "engine/profile/EngineHelpers.h"
#include "engine/profile/QvProfileTree.h"
#include "engine/validation/QvEngineContext.h"
#include "engine/validation/ValidationFindings.h"
#include "messaging/capture/QvCaptureService.h"
#include "messaging/compare/QvComparisonProfile.h"
#include "model/element/TMEField.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/library/LibraryRecords.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// Looked up by substring with the first five characters of an element's segment path, such as
// "OBX.5".
const QString kNoLibraryPaths = QStringLiteral(",MFE.4,OBX.5,RDT,");
// Looked up with commas around the value, so ",2.5," matches while ",2," does not.
const QString kRecentVersions = QStringLiteral(",2.5,2.6,2.7,");

bool isFieldOrBelow(const TMsgElement& element) {
    return element.Kind() == meFld || element.Kind() == meComp || element.Kind() == meSub;
}

// Walks up from the element's own node; a segment returns itself, and the result is null when no
// ancestor is a segment.
const TMsgElement* segmentOf(const TMsgElement& element) {
    for (QvTreeNode* node = element.TreeNode(); node; node = node->parent()) {
        const TMsgElement* e = TMsgElement::Of(node);
        if (e && e->Kind() == meSeg)
            return e;
    }
    return nullptr;
}

const TMsgElement* comparisonOf(const TMsgElement* element) {
    return element ? TMsgElement::Of(element->ComparisonNode()) : nullptr;
}

// The version of a library name or identity: "2.5" of "2.5", "2.5.1" or "v2.5".
bool namesRecentVersion(const QString& text) {
    // Worked example: "v2.5.1" loses the leading v, keeps "2.5" and matches; "2.51" stays "2.51"
    // and does not match.
    const QString version = text.trimmed().remove(QRegularExpression(QStringLiteral("^[vV]")));
    const QString twoParts = version.section(u'.', 0, 1);
    return !twoParts.isEmpty() && kRecentVersions.contains(u',' + twoParts + u',');
}

// Copies the nodes of from into to with their texts, sharing their elements: to's nodes never free
// them, and the elements stay bound to from's nodes.
void copySharingElements(const QvTree& from, QvTree& to) {
    to.clear();
    std::vector<QvTreeNode*> parents;  // the copy of the last node at each level
    for (QvTreeNode* node = from.first(); node; node = node->next()) {
        const int level = node->level();
        // Cutting parents to the node's level before pushing the copy makes parents.back() the
        // copy of the nearest node one level up. For example, a level-2 node finds the level-0 and
        // level-1 copies and takes the level-1 one.
        parents.resize(std::size_t(level));
        QvTreeNode* copy = to.addChild(level ? parents.back() : nullptr, node->text(), node->data());
        parents.push_back(copy);
    }
}

// Removes the repetition nodes of the tree; with freeing their elements go too.
void removeRepetitions(QvTree& tree, bool freeing) {
    std::vector<QvTreeNode*> repetitions;
    for (QvTreeNode* node = tree.first(); node; node = node->next())
        if (const TMsgElement* e = TMsgElement::Of(node); e && e->IsRep())
            repetitions.push_back(node);
    // Collected first and removed in reverse, so the walk is never run over a tree it is changing,
    // and later nodes go before earlier ones.
    for (auto it = repetitions.rbegin(); it != repetitions.rend(); ++it) {
        // Freeing is for the comparison tree, which owns its elements; the utility tree only drops
        // nodes, because its elements belong to the profile.
        if (freeing)
            QvProfileTree::deleteNodeAndElements(tree, *it);
        else
            tree.remove(*it);
    }
}

class StandardComparison {
public:
    explicit StandardComparison(QvStandardComparison& job) : job_(job), findings_(QvEngine::context().DiscrepancyList) {}

    bool run() {
        buildLibraryCopy();
        // Empty when no segment could be copied, since the dummy is deleted again; the run then
        // ends before the busy cursor is set.
        if (job_.comparison->isEmpty())
            return false;
        if (job_.autoAdjustLengths) {
            RecomputeLengths(*job_.profile);
            RecomputeLengths(*job_.comparison);
        }
        NormaliseProfileTree(*job_.comparison, job_.consolidate);
        QvPrompter::current().setBusy(true);
        // finish() takes the busy cursor down and detaches the shared elements on both the normal
        // path and the exception path, and the exception path then rethrows.
        try {
            validateExample();
            SetIgnoreCardinalityRulesAll(*job_.comparison, job_.ignoreCardinalityRules);
            compareElements();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return true;
    }

private:
    void buildLibraryCopy() {
        QvTree& comp = *job_.comparison;
        // The profile elements' old comparison links are cleared so that none of them still point
        // into the cleared tree.
        QvProfileTree::clear(comp);
        for (QvTreeNode* node = job_.profile->first(); node; node = node->next())
            if (TMsgElement* e = TMsgElement::Of(node))
                e->ClearComparison();
        // Freed with its node, by the tree when it owns its data.
        QvNodeRef dummy(comp.addChild(nullptr, QStringLiteral("Dummy0"), new TMEField));
        // The dummy gives the first insertion a node to go after; each inserted segment becomes
        // the next anchor, which keeps profile order.
        QvTreeNode* point = dummy.get();
        for (QvTreeNode* node = job_.profile->first(); node; node = node->next()) {
            const TMsgElement* segment = TMsgElement::Of(node);
            // A repetition's segment would only be paired away again.
            if (!segment || segment->Kind() != meSeg || segment->IsRep())
                continue;
            if (QvTreeNode* inserted = insertSegment(node, *segment, point))
                point = inserted;
        }
        // The dummy is removed once all inserts are done, so the tree holds only library segments.
        if (dummy)
            QvProfileTree::deleteNodeAndElements(comp, dummy.get());
    }

    // The library copy of one profile segment after point; null when none was made.
    QvTreeNode* insertSegment(QvTreeNode* node, const TMsgElement& segment, QvTreeNode* point) {
        QvSegmentInsertion insertion;
        insertion.tree = job_.comparison;
        insertion.reference = point;
        insertion.after = true;
        insertion.mnemonic = segment.Name();
        insertion.libraries = job_.libraries;
        const QString name = segment.SegLib();
        // A segment without a library name is copied from the active libraries. A named library is
        // read from its file under libDir. A missing file gives an "Unavailable" finding and no
        // copy, so the anchor stays where it was.
        if (name.isEmpty())
            return InsertSegment(insertion).node;
        const QString file = QvPaths::withTrailingSlash(job_.libDir) + name;
        if (QFileInfo::exists(file))
            return InsertSegmentFromLibrary(insertion, file + u'=').node;
        FormatFinding(findings_, node, nullptr,
                      QStringLiteral("Standard seg lib: ") + name + QStringLiteral(" Is not available for segment evaluation"),
                      QStringLiteral("STANDARD SEG LIB Unavailable"), true);
        return nullptr;
    }

    // The profile's example validated against the library copy; its repetition-format findings are
    // kept as "STANDARD " findings.
    void validateExample() {
        // Without a capture service, the example check is skipped.
        if (!job_.capture)
            return;
        QvCaptureService& capture = *job_.capture;
        TRuleER7 production;
        QvRandom random;
        QStringList lines =
            BuildEr7Example(*job_.profile, production, job_.header, random).split(u'\r', Qt::SkipEmptyParts);
        QvTree* profileTree = capture.ProfileTree;
        // Parsing and validation run against the comparison tree; Restore puts the profile tree
        // back on every exit.
        capture.ProfileTree = job_.comparison;
        struct Restore {
            QvCaptureService& capture;
            QvTree* tree;
            ~Restore() { capture.ProfileTree = tree; }
        } restore{capture, profileTree};
        capture.parseMessage(true, false, lines);
        capture.ParseCounter().reset();
        // showDebug first gets an empty list, then the arranged findings after validation.
        if (job_.showDebug)
            job_.showDebug({});
        QvFindingList list;
        capture.ValidateInstance(false, job_.comparison, list, capture.CaptureTree());
        // Only repetition-format findings reach the main list; the others are seen only through
        // showDebug.
        CollectRepFormatFindings(list, findings_);
        QvFindingList arranged;
        ArrangeFindings(true, list, arranged);
        if (job_.showDebug)
            job_.showDebug(QvLibraryComparison::debugLines(arranged));
    }

    void compareElements() {
        QvTree& util = *job_.utility;
        copySharingElements(*job_.profile, util);
        // Repetitions leave both trees before pairing; the utility tree only drops its nodes,
        // while the comparison tree frees its nodes together with their elements.
        removeRepetitions(util, false);
        removeRepetitions(*job_.comparison, true);
        attributes_.clear();
        PairProfileTrees(util, *job_.comparison, attributes_, job_.compareAttributes);
        QvRecentLibraries recent(job_.libDir);
        bool recentLibrary = false;
        for (QvTreeNode* node = util.first(); node; node = node->next()) {
            TMsgElement* element = TMsgElement::Of(node);
            if (!element)
                continue;
            if (element->Kind() == meSeg)
                recentLibrary = recent.isRecent(element->SegLib());
            CompareElementWithSegLib(*element, recentLibrary, findings_);
        }
    }

    // The pairing shared attributes_ with the profile's elements: they go back to their own lists
    // before it goes. tvUtil keeps the profile's node texts without its elements, which a later
    // profile may free while tvUtil still shows them.
    void finish() {
        for (QvTreeNode* node = job_.profile->first(); node; node = node->next())
            if (TMsgElement* e = TMsgElement::Of(node))
                e->ShareCompareList(nullptr);
        for (QvTreeNode* node = job_.utility->first(); node; node = node->next())
            node->setData(nullptr);
        QvPrompter::current().setBusy(false);
    }

    QvStandardComparison& job_;
    QvFindingList& findings_;
    QStringList attributes_;
};

// One finding of the element, on its profile node.
void addFinding(QvFindingList& findings, const TMsgElement& element, const QString& category, const QString& text) {
    FormatFinding(findings, element.TreeNode(), nullptr, text, category, true);
}

// The table of attribute differences for an element whose segment names a library.
void compareDifferences(TMsgElement& e, bool recentLibrary, const QString& lib, QvFindingList& findings) {
    const bool fieldOrBelow = isFieldOrBelow(e);
    const bool supported = !QvUsage::isNotSupported(e.Optionality());
    const QString usage = QvUsage::code(e.Optionality());
    // Case-insensitive equality with a literal.
    const auto is = [](const QString& a, const char16_t* b) { return a.compare(QStringView(b), Qt::CaseInsensitive) == 0; };
    for (const QString& line : QStringList(e.DifferenceList())) {
        const QString attribute = GetNamePart(line);
        const QString value = GetValuePart(line);
        if (is(attribute, u"optionality")) {
            // A usage difference counts only for fields, components and subcomponents outside a
            // not-supported branch.
            if (!fieldOrBelow || e.BranchIsNS())
                continue;
            // A library "R" requires the element to be required; a library "RE" accepts either R
            // or RE.
            if (is(value, u"r") && e.Optionality() != meRequired)
                addFinding(findings, e, QStringLiteral("STANDARD Usage"),
                           QStringLiteral("Invalid USAGE (") + usage + QStringLiteral("). Should be \"R\"") + lib);
            else if (is(value, u"re") && e.Optionality() != meRequired && e.Optionality() != meReqEmpty)
                addFinding(findings, e, QStringLiteral("STANDARD Usage"),
                           QStringLiteral("Invalid USAGE (") + usage + QStringLiteral("). Should be \"R\" or \"RE\"") +
                               lib);
        } else if (is(attribute, u"datatype")) {
            // A library data type of "*" or VARIES is accepted, and so is an element without a
            // comparison node.
            if (e.ComparisonNode() && !is(value, u"*") && !is(value, u"varies"))
                addFinding(findings, e, QStringLiteral("STANDARD DT"),
                           QStringLiteral("Invalid DATA TYPE (") + e.DataType() + QStringLiteral("). Should be \"") +
                               value.toUpper() + QStringLiteral("\" ") + lib);
        } else if (is(attribute, u"repeatable")) {
            // At field level and below, any library repeat value other than "1" is reported.
            if (fieldOrBelow && value != u"1")
                addFinding(findings, e, QStringLiteral("STANDARD Rep"), QStringLiteral("Invalid allowance of REPETITIONS") + lib);
        } else if (is(attribute, u"length")) {
            bool ok = false;
            // A length that is not a number becomes -1, so every profile length of 0 or more is
            // then reported. For example, library 20 and profile 30 on a supported field give
            // "Invalid LENGTH 30 > 20".
            int libraryLength = value.toInt(&ok);
            if (!ok)
                libraryLength = -1;
            if (supported && (e.Kind() == meFld || recentLibrary) && libraryLength < e.Length())
                addFinding(findings, e, QStringLiteral("STANDARD Len"),
                           QStringLiteral("Invalid LENGTH ") + QString::number(e.Length()) + QStringLiteral(" > ") +
                               value + lib);
        } else if (is(attribute, u"name")) {
            addFinding(findings, e, QStringLiteral("STANDARD Name"),
                       QStringLiteral("Invalid element NAME (") + e.Name() + QStringLiteral("). Should be \"") + value +
                           u'"' + lib);
        } else if (is(attribute, u"sequence")) {
            if (fieldOrBelow)
                addFinding(findings, e, QStringLiteral("STANDARD seq"),
                           QStringLiteral("Invalid SEQUENCE (") + QString::number(e.Sequence()) +
                               QStringLiteral("). Should be ") + value + lib);
        } else if (is(attribute, u"table")) {
            // Table differences are reported only for supported elements.
            if (supported)
                addFinding(findings, e, QStringLiteral("STANDARD Tbl"),
                           QStringLiteral("Invalid TABLE ID (") + e.Table() + QStringLiteral("). Should be ") + value + lib);
        } else if (is(attribute, u"description")) {
            addFinding(findings, e, QStringLiteral("STANDARD Description"),
                       QStringLiteral("Invalid element DESCRIPTION (") + e.Description() +
                           QStringLiteral("). Should be \"") + value + u'"' + lib);
        }
    }
}

}  // namespace

bool CompareWithStandardSegLibs(QvStandardComparison& job, bool marking) {
    if (!job.profile)
        return false;
    // The marking path needs a header for its message structure and succeeds only when the result
    // is Marked.
    if (marking)
        return job.header &&
               QvCompactProfiles::markCompactDifferences(*job.profile, job.header->MsgStruct, job.libraries) ==
                   QvCompactMarking::Marked;
    // The full comparison needs both the comparison tree and the utility tree.
    if (!job.comparison || !job.utility)
        return false;
    return StandardComparison(job).run();
}

bool HasNoLibrary(const TMsgElement& element) {
    // Elements under the listed paths never count as lacking a library.
    if (kNoLibraryPaths.contains(element.GetSegmentPathRep(QStringLiteral(".")).left(5)))
        return false;
    const TMsgElement* comparison = comparisonOf(&element);
    if (!comparison)
        return true;
    // No comparison element means no library; a segment whose comparison names no library counts
    // as lacking one too.
    return element.Kind() == meSeg && comparison->SegLib().isEmpty();
}

bool QvRecentLibraries::isRecent(const QString& segLib) {
    if (segLib.isEmpty())
        return false;
    // A library named by a recent version alone counts as recent without any file.
    if (kRecentVersions.contains(u',' + segLib + u','))
        return true;
    // The cache is keyed in upper case, so names that differ only in case share one entry.
    const auto found = known_.constFind(segLib.toUpper());
    if (found != known_.constEnd())
        return *found;
    bool recent = false;
    const QString file = QvPaths::withTrailingSlash(libDir_) + segLib;
    // A missing file is cached as not recent, so the file is not looked up again.
    if (QFileInfo::exists(file))
        recent = namesRecentVersion(ReadLibraryDatatypeFile(file + u'=', libDir_)->Version());
    known_.insert(segLib.toUpper(), recent);
    return recent;
}

void CompareElementWithSegLib(TMsgElement& element, bool recentLibrary, QvFindingList& findings) {
    // Groups, and elements without recorded differences, get no finding.
    if (element.Kind() == meGrp || !element.Differences())
        return;
    const TMsgElement* segment = segmentOf(element);
    const TMsgElement* segmentComparison = comparisonOf(segment);
    const QString lib = segmentComparison ? QStringLiteral(" [") + segmentComparison->SegLib() + u']'
                                          : QStringLiteral(" [** No Lib Available **]");
    QString seg5 = element.GetSegmentPathRep(QStringLiteral(".")).left(5);
    // Every RDT path counts as "RDT", so the lookup in the list below matches that entry.
    if (seg5.startsWith(QStringLiteral("RDT.")))
        seg5 = QStringLiteral("RDT");
    const TMsgElement* parent = TMsgElement::Of(element.TreeNode() ? element.TreeNode()->parent() : nullptr);
    // Components and subcomponents whose parent has no comparison node are skipped, because
    // nothing below that parent is paired.
    const bool skipChildren =
        (element.Kind() == meComp || element.Kind() == meSub) && (!parent || !parent->ComparisonNode());

    // This check comes first, so an element without a library gets this finding and no other.
    if (HasNoLibrary(element)) {
        addFinding(findings, element, QStringLiteral("STANDARD Segment"),
                   QStringLiteral("NO LIBRARY available to compare segment instance"));
        return;
    }
    // An RDT segment is checked only for its description.
    if (element.Kind() == meSeg && element.Name() == u"RDT") {
        QString description;
        if (element.GetDifference(QStringLiteral("description"), description))
            addFinding(findings, element, QStringLiteral("STANDARD Description"),
                       QStringLiteral("Invalid element DESCRIPTION (") + element.Description() +
                           QStringLiteral("). Should be \"") + description + u'"' + lib);
        return;
    }
    if (kNoLibraryPaths.contains(seg5) || skipChildren)
        return;
    if (!element.ComparisonNode()) {
        // For a subcomponent, parent is its component and this lookup gives its field; a missing
        // subcomponent under a QIP field is reported as a missing element instead.
        const TMsgElement* field = parent ? TMsgElement::Of(parent->TreeNode() ? parent->TreeNode()->parent() : nullptr) : nullptr;
        if (element.Kind() == meSub && !(field && field->DataType() == u"QIP"))
            addFinding(findings, element, QStringLiteral("STANDARD no subcomponent"),
                       QStringLiteral("No subcomponent for comparison in library.") + lib);
        else
            addFinding(findings, element, QStringLiteral("STANDARD no element"),
                       QStringLiteral("No element for comparison in library.") + lib);
        return;
    }
    if (!segmentComparison || segmentComparison->SegLib().isEmpty())
        return;
    // RDT fields are checked only for the name "Column Value".
    if (element.Kind() == meFld && segment && segment->Name() == u"RDT") {
        if (element.Name().compare(QStringLiteral("column value"), Qt::CaseInsensitive) != 0)
            addFinding(findings, element, QStringLiteral("STANDARD Name"),
                       QStringLiteral("Invalid element NAME (") + element.Name() +
                           QStringLiteral("). Should be \"Column Value\"") + lib);
        return;
    }
    compareDifferences(element, recentLibrary, lib, findings);
}

QStringList QvLibraryComparison::debugLines(const QvFindingList& list) {
    QStringList lines = list.lines();
    for (QString& line : lines)
        line.replace(QStringLiteral("\r\n"), QStringLiteral("__")).replace(u'\r', QStringLiteral("__")).replace(u'\n', QStringLiteral("__"));
    return lines;
}
