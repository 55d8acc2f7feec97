/*
 * Fills a tree from a profile's sorted element ids and icons each node by presence, then loads
 * ".mip" files for review. build attaches each id under the most recent node one level up, then
 * walks the finished tree, since combinedPresence recurses over children that must already exist.
 * openProfile refuses unreadable or element-less files with a beep and a message.
 */
#include "engine/message/QvInstanceProfileTree.h"

#include "engine/message/TMsgInstProfileList.h"
#include "platform/QvCompoundFile.h"
#include "platform/QvError.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

namespace QvInstanceProfileTree {

// Example: presence 2 as a structure gives 3*2+1 = 7; presence 0 as a primitive gives 0.
int imageIndex(int presence, bool primitive) { return 3 * presence + (primitive ? 0 : 1); }

int combinedPresence(const TMsgInstanceProfile& profile, const QvTreeNode* node) {
    const TMsgElemInstanceStats* stats = profile.element(node->text());
    const int own = stats ? stats->Presence : 0;
    // Top-level nodes keep their own presence even when they have children.
    if (!node->hasChildren() || node->level() == 0)
        return own;
    bool anyAlways = false;
    bool allNever = true;
    for (int i = 0; i < node->childCount(); ++i) {
        const int child = combinedPresence(profile, node->child(i));
        anyAlways = anyAlways || child == 2;
        allNever = allNever && child == 0;
    }
    // Example: own 2 with one child at 2 gives 2; own 2 with every child at 0 gives 1.
    if (own == 2 && anyAlways)
        return 2;
    if (own == 0 && allNever)
        return 0;
    return 1;
}

void build(const TMsgInstanceProfile& profile, QvTree& tree) {
    tree.beginUpdate();
    tree.clear();
    // Recording a node clears the deeper slots, so a later, deeper id cannot attach under a stale
    // parent from an earlier branch.
    QvTreeNode* last[3] = {nullptr, nullptr, nullptr};  // the last segment, field, component
    for (const auto& [id, stats] : profile.SortedElements()) {
        const int pieces = int(id.count(u'.')) + 1;
        // Ids of more than four pieces get no parent and are skipped below.
        QvTreeNode* parent = pieces >= 2 && pieces <= 4 ? last[pieces - 2] : nullptr;
        if (pieces > 1 && !parent)
            continue;  // no element above it in the list
        QvTreeNode* node = tree.addChild(parent, id);
        // Four-piece nodes are never parents, so no slot records them.
        if (pieces <= 3) {
            last[pieces - 1] = node;
            for (int i = pieces; i < 3; ++i)
                last[i] = nullptr;
        }
    }
    tree.forEach([&](QvTreeNode* node) {
        const TMsgElemInstanceStats* stats = profile.element(node->text());
        const int image = imageIndex(combinedPresence(profile, node), stats && stats->Primitive);
        node->setImageIndex(image);
        node->setSelectedIndex(image);
        if (stats && (stats->IsRep || stats->HasRepetitions))
            node->setStateIndex(kRepeatingStateImage);
    });
    tree.endUpdate();
}

}  // namespace QvInstanceProfileTree

namespace QvInstanceProfileTree {

bool openProfile(const QString& path, TMsgInstanceProfile& profile) {
    QvPrompter& prompter = QvPrompter::current();
    bool read = false;
    try {
        // A QvError from opening the file ends the same way as a failed load.
        read = profile.LoadFromStorage(QvCompoundFile::open(path, QvStorage::Access::ReadOnly));
    } catch (const QvError&) {
        read = false;  // told below, as a file that cannot be opened
    }
    if (!read) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("unable to open Instance Profile."));
        return false;
    }
    if (profile.elementCount() == 0) {
        prompter.beep();
        prompter.showMessage(QStringLiteral("No profile element statistics available."));
        return false;
    }
    return true;
}

}  // namespace QvInstanceProfileTree
