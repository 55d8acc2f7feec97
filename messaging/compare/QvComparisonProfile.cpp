/*
 * Loads a second profile into a tree of its own and pairs the open profile's elements with its
 * elements. load() reads the header into the open document's comparison header and binds it to
 * this tree, then reads the full or compact tree. PairProfileTrees then links each structural node
 * by name and its children by position, and gives each element its compare list.
 */
#include "messaging/compare/QvComparisonProfile.h"

#include "engine/profile/ProfileStore.h"
#include "engine/profile/QvProfileLibraries.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMsgElement.h"
#include "model/program/TQVNSettings.h"
#include "model/store/NamedLocks.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"

#include <vector>

namespace {

// The structural test relies on enum order: any kind not above meSeg counts, and a null element
// does not.
bool isStructural(const TMsgElement* element) { return element && element->Kind() <= meSeg; }

}  // namespace

void PairProfileTrees(QvTree& msg, QvTree& comp, QStringList& attributes, const QStringList& settingsAttributes) {
    // The comparison side as a list in tree order, so the cursor is an index.
    std::vector<QvTreeNode*> candidates;
    for (QvTreeNode* node = comp.first(); node; node = node->next())
        if (isStructural(TMsgElement::Of(node)))
            candidates.push_back(node);
    std::size_t cursor = 0;
    // Worked example: with msg MSH, PID, NK1 and comp MSH, NK1, PID, MSH pairs with index 0
    // (cursor 1) and PID with index 2 (cursor 3). NK1 then searches from index 3, finds nothing
    // and stays unpaired.
    for (QvTreeNode* node = msg.first(); node; node = node->next()) {
        TMsgElement* element = TMsgElement::Of(node);
        if (!isStructural(element))
            continue;
        QvTreeNode* found = nullptr;
        for (std::size_t i = cursor; i < candidates.size(); ++i)
            if (TMsgElement::Of(candidates[i])->Name().compare(element->Name(), Qt::CaseInsensitive) == 0) {
                found = candidates[i];
                cursor = i + 1;
                break;
            }
        QStringList& own = element->OwnCompareList();
        if (!attributes.isEmpty())
            own = attributes;
        else if (!settingsAttributes.isEmpty())
            own = settingsAttributes;
        else
            own = kDefaultCompareKeys.split(u',');
        // Clearing the shared list makes the element use its own list just set. The first
        // element's list then becomes attributes, which every paired child below shares by
        // pointer.
        element->ShareCompareList(nullptr);
        if (attributes.isEmpty())
            attributes = own;
        if (!found)
            continue;
        element->SetComparisonNode(found);
        if (TMsgElement* child = TMsgElement::Of(node->firstChild())) {
            child->ShareCompareList(&attributes);
            SetComparisonTree(*child, found->firstChild());
        }
    }
}

QvComparisonProfile::QvComparisonProfile(TQVNSettings& settings, QvProfileLibraries& libraries)
    : settings_(settings), document_(settings, libraries) {
    // A comparison profile is read, never entered in the registry or given a new identifier.
    document_.registerOnLoad = false;
}

void QvComparisonProfile::clear() {
    document_.ClearProfileTrees();
    path_.clear();
}

bool QvComparisonProfile::readTree(const QvStorageRef& root, QvProfileDocument& open, TMsgStats& header) {
    if (!header.CondensedSpec())
        return open.LoadFullTree(root, tree(), &header);
    // The rebuild takes the comparison profile's libraries, the open profile keeps its own list.
    QStringList libraries = document_.Libraries().activeLibraryList();
    document_.LoadProfileLibraries(root, libraries, open.quietLibraryNotices);
    return ::LoadCompactTree(root, tree(), libraries, header.MsgStruct, &header, settings_.AutoSGConsol);
}

bool QvComparisonProfile::load(const QString& path, QvProfileDocument& open) {
    TMsgStats* header = open.ComparisonHeader();
    TMsgStats* current = open.CurrentHeader();
    if (!header || !current)
        return false;
    clear();
    LockPath(path);
    // The release object frees the path's lock on every return, including the early ones and the
    // exception path.
    QvLockRelease release(path);
    const QvStorageRef root = OpenStorageFile(path);
    if (!root)
        return false;
    bool loaded = false;
    try {
        QvProfileFile::readHeader(root, *header);
        // Bound to the comparison tree: the header's tree steps (repetition cardinality, the
        // conformance rules) must never act on the open profile's tree.
        header->MsgTree = &tree();
        header->ProfileFile = path;
        current->SetComparisonSpec(header);
        loaded = readTree(root, open, *header);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(QvProfileFile::restoreErrorText(e.message(), QString(), path));
        loaded = false;
    }
    if (!loaded) {
        // A failed read frees whatever was partly built, and path_ stays cleared.
        clear();
        return false;
    }
    if (settings_.AutoAdjMaxLen)
        RecomputeLengths(tree());
    // Runs after any length recompute, on the finished tree. path_ is set only when every step has
    // succeeded.
    header->ApplyRepetitionCardinality();
    path_ = path;
    return true;
}
