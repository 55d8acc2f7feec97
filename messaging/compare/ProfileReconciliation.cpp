/*
 * Writes reconciled profiles back to their files and runs a batch of reconciliations.
 * SaveReconcileResult copies the profile to a ".qvr" backup, takes the profile's lock and reopens
 * its storage. It then replaces the inventory, tree, nodes and header parts and refreshes the
 * inventory's checksums, committing only when every step succeeds. reconcileBatch loads each
 * comparison profile in turn, reconciles it against the base tree and saves it, logging progress
 * to the report. A failed save does not throw; it adds a line to the report and answers false.
 */
#include "messaging/compare/ProfileReconciliation.h"

#include "engine/profile/ProfileStore.h"
#include "model/element/TMsgStats.h"
#include "model/store/Checksums.h"
#include "model/store/NamedLocks.h"
#include "model/store/QvShellOp.h"
#include "model/store/StorageLayer.h"
#include "platform/QvError.h"
#include "platform/QvTree.h"

#include <QDir>
#include <QFileInfo>

namespace {

namespace P = QvProfilePart;

// As long as a save waits for the profile's lock.
constexpr int kLockWaitMs = 5000;

// Rewrites each line whose text before the first '=' is part, so "Tree=old" becomes "Tree=" plus
// the new sum. Lines for other parts are kept, and no line is added for a part that is absent.
void replaceLine(QStringList& inventory, const QString& part, const QString& sum) {
    for (QString& line : inventory)
        if (line.section(u'=', 0, 0) == part)
            line = part + u'=' + sum;
}

QString streamSum(const QvStorageRef& root, const QString& name) {
    TOleStreamPtr stream = OpenStream(root, name);
    return StreamChecksum(stream.get());
}

}  // namespace

// The backup goes in the profile's own folder, named from ExtractFileTitle of the file name with
// ".qvr" added.
QString QvReconciliation::backupPath(const QString& profilePath) {
    const QFileInfo info(profilePath);
    return info.dir().filePath(ExtractFileTitle(info.fileName()) + QStringLiteral(".qvr"));
}

// The backup is taken before the lock, and nothing is written unless both succeed. A report-only
// call answers false and adds no report line. From its creation, QvLockRelease holds the lock
// until the function returns, on every path.
bool SaveReconcileResult(QvTree& tree, TMsgStats& header, const QString& profilePath, bool reportOnly,
                         QStringList& report, const std::function<void(int index)>& beforeNodeWrite) {
    if (reportOnly)
        return false;
    // Beside the profile: two entries of one name in two folders keep a backup each.
    if (!CopyFileContents(profilePath, QvReconciliation::backupPath(profilePath))) {
        report << kBackupFailed;
        return false;
    }
    if (!TryLockPath(profilePath, kLockWaitMs)) {
        report << kUnableToSaveReconciled + QStringLiteral("File currently locked by another process");
        return false;
    }
    QvLockRelease release(profilePath);
    QvStorageRef root;
    if (!OpenStorageFileQuiet(profilePath, root) || !root) {
        report << kUnableToSaveReconciled + profilePath + QStringLiteral(" cannot be opened");
        return false;
    }
    try {
        QStringList inventory;
        // The inventory is read before its stream is deleted, so its lines for other parts survive
        // the rewrite.
        LoadListFromStream(root, P::StreamIDList, inventory);
        for (const QString& part : {P::StreamIDList, P::Tree, P::Nodes, P::MsgStats})
            DeleteStorageElement(root, part);
        const QvProfileFile::QvTreeSums sums = QvProfileFile::writeTreeParts(root, tree, beforeNodeWrite);
        header.SaveToStorage(root);
        // Stale sums would let an inventory comparison call the changed file unchanged.
        if (!inventory.isEmpty()) {
            replaceLine(inventory, P::Tree, sums.tree);
            replaceLine(inventory, P::Nodes, sums.nodes);
            replaceLine(inventory, P::MsgStats, streamSum(root, P::MsgStats));
            // The overall sum is taken after the tree, nodes and header are written but before the
            // inventory is saved again.
            replaceLine(inventory, QStringLiteral("Overall"), StorageChecksum(root));
            SaveListToStream(root, P::StreamIDList, inventory);
        }
        root->commit();
    } catch (const std::exception& e) {
        root->discardChanges();
        QString reason = QString::fromUtf8(e.what());
        if (const auto* node = dynamic_cast<const QvProfileFile::QvNodeWriteError*>(&e))
            reason = QStringLiteral("Node#: ") + QString::number(node->index()) + u' ' + reason;
        report << kUnableToSaveReconciled + reason;
        return false;
    }
    return true;
}

void QvReconciliation::reconcileBatch(const QList<QvBatchEntry>& entries, QvTree& base, const TMsgStats& baseHeader,
                                      const std::function<bool(const QString& path)>& loadComparison,
                                      QvTree& comparisonTree, TMsgStats& comparisonHeader,
                                      const QvReconcileOptions& options, QStringList& report,
                                      const std::function<void(int entry, int node)>& beforeNodeWrite) {
    // A failed load skips that entry and the loop moves on. Each entry that loads ends with a line
    // of 80 dashes and an empty line; a skipped entry gets neither.
    for (int i = 0; i < entries.size(); ++i) {
        const QvBatchEntry& entry = entries.at(i);
        report << QStringLiteral("Reconciling Profile: ") + entry.fileName;
        if (!loadComparison(entry.path)) {
            report << kUnableToSetupComparison;
            continue;
        }
        ReconcileSegments(comparisonTree, base, options, report);
        // The base's conformance type is copied only when the result will be saved; a report-only
        // run leaves the comparison header as it was loaded.
        if (!options.reportOnly)
            comparisonHeader.SetConformanceType(baseHeader.ConformanceType());
        std::function<void(int)> seam;
        if (beforeNodeWrite)
            seam = [&beforeNodeWrite, i](int node) { beforeNodeWrite(i, node); };
        SaveReconcileResult(comparisonTree, comparisonHeader, entry.path, options.reportOnly, report, seam);
        report << QString(80, u'-') << QString();
    }
}
