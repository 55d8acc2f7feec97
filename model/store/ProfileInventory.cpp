/*
 * Reads a profile's inventory while holding the named lock on its path. The lock is taken with a
 * bounded wait and the file is opened as a storage. The lines are then either loaded from its
 * stored "StreamIDList" stream or counted now, part by part in kParts order, ending with
 * "Overall=". The tree variant clears the tree inside a begin/end update bracket and, when it
 * counts, adds one node per part. Each failure beeps, shows a message and yields null.
 */
#include "model/store/ProfileInventory.h"

#include "model/store/Checksums.h"
#include "model/store/NamedLocks.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"

namespace {

// isStorage picks how the part is summed: as a sub-storage, element by element, or as a single
// stream.
struct Part {
    const char* name;
    bool isStorage;
};

// The order of the lines is part of the inventory: lists of two files are compared line by line.
constexpr Part kParts[] = {
    {"MsgStats", false},  {"ConformanceFiles", false}, {"Tree", false},           {"Nodes", true},
    {"CNodes", true},     {"DataTree", false},         {"DataNodes", true},       {"Queries", true},
    {"Diagrams", true},   {"ValueRepository", false},  {"MEValRelate", false},    {"Tables", true},
    {"Reviews", true},
};

void addPartWithNode(const QvStorageRef& root, const Part& part, QvTree& tree, QStringList& list) {
    const QString name = QString::fromLatin1(part.name);
    QvTreeNode* node = tree.addChild(nullptr, name);
    QString sum;
    if (part.isStorage) {
        QvStorageRef sub;
        if (OpenSubStorageQuiet(root, name, sub))
            sum = FillStorageChecksumTree(sub, tree, node);
    } else {
        TOleStreamPtr stream;
        if (OpenStreamQuiet(root, name, stream))
            sum = StreamChecksum(stream.get());
    }
    // A part that is missing or cannot be opened shows "<None>" in the tree, while its list line
    // keeps nothing after "=".
    node->setText(name + u'=' + (sum.isEmpty() ? QStringLiteral("<None>") : sum));
    list.append(name + u'=' + sum);
}

void recount(const QvStorageRef& root, QvTree* tree, QStringList& list) {
    for (const Part& part : kParts) {
        const QString name = QString::fromLatin1(part.name);
        if (tree)
            addPartWithNode(root, part, *tree, list);
        else if (part.isStorage)
            AddStorageChecksumLine(root, name, list);
        else
            AddStreamChecksumLine(root, name, list);
    }
    list.append(QStringLiteral("Overall=") + StorageChecksum(root));
}

// Once taken, the lock is released by the guard on every later return, the null one for an invalid
// file included.
std::unique_ptr<QStringList> inventory(const QString& path, QvTree* tree, bool recountParts, int lockWaitMs) {
    if (!TryLockPath(path, lockWaitMs)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("File currently locked by another process. Try later"));
        return nullptr;
    }
    // Declared before the root, so the root is released first and the lock after it.
    QvLockRelease release(path);
    QvStorageRef root;
    if (!OpenStorageFileQuiet(path, root)) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("File not a valid profile"));
        return nullptr;
    }
    auto list = std::make_unique<QStringList>();
    const QString stored = QStringLiteral("StreamIDList");
    // With a stored list and no recount the tree gets no nodes: only recount fills it.
    if (!recountParts && StreamExists(root, stored))
        LoadListFromStream(root, stored, *list);
    else
        recount(root, tree, *list);
    return list;
}

// Ends the tree's update even when the inventory returns null or throws.
struct TreeUpdate {
    explicit TreeUpdate(QvTree& t) : tree(t) { tree.beginUpdate(); }
    ~TreeUpdate() { tree.endUpdate(); }
    QvTree& tree;
};

}  // namespace

std::unique_ptr<QStringList> ProfileInventory(const QString& path, bool recount, int lockWaitMs) {
    return inventory(path, nullptr, recount, lockWaitMs);
}

std::unique_ptr<QStringList> ProfileInventoryTree(const QString& path, QvTree& tree, bool recount, int lockWaitMs) {
    TreeUpdate update(tree);
    tree.clear();
    return inventory(path, &tree, recount, lockWaitMs);
}
