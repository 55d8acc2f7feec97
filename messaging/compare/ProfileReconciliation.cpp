#include "messaging/compare/ProfileReconciliation.h"

#include "engine/profile/ElementInsertion.h"
#include "engine/profile/LibraryUpdate.h"
#include "engine/profile/ProfileStore.h"
#include "model/element/ElementPaths.h"
#include "model/element/TMsgElement.h"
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

const QString kDot = QStringLiteral(".");
// As long as a save waits for the profile's lock.
constexpr int kLockWaitMs = 5000;

QvTreeNode* update(QvTreeNode* source, QvTreeNode* target, const QvReconcileOptions& o, QStringList& report) {
    TMsgElement* from = TMsgElement::Of(source);
    TMsgElement* to = TMsgElement::Of(target);
    if (!from || !to)
        return target;
    return UpdateFromLibrary(*to, o.method, *from, o.datatypeFile, o.workTree, o.reportOnly, &report,
                             o.attributes ? &*o.attributes : nullptr);
}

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

void ReconcileSegments(QvTree& target, QvTree& source, const QvReconcileOptions& options, QStringList& report) {
    bool components = true;
    if (options.attributes && !options.attributes->contains(QStringLiteral("datatype"), Qt::CaseInsensitive)) {
        report << kNoDatatypeAttribute;
        components = false;
    }
    const TMsgElement* targetRoot = TMsgElement::Of(target.first());
    if (!targetRoot)
        return;
    for (QvTreeNode* node = source.first(); node; node = node->next()) {
        const TMsgElement* segment = TMsgElement::Of(node);
        if (!segment || segment->Kind() != meSeg)
            continue;
        if (QvTreeNode* counterpart = FindSegmentNode(*targetRoot, segment->Name()))
            ReconcileSegment(node, counterpart, components, options, report);
    }
}

void ReconcileSegment(QvTreeNode* source, QvTreeNode* target, bool components, const QvReconcileOptions& options,
                      QStringList& report) {
    const QString note = options.reportOnly ? QStringLiteral("- *** NOT IN ***") : QStringLiteral("- ** ADDED *** to");
    target = update(source, target, options, report);
    const QString sourcePath = TMsgElement::Of(source)->GetPathRep(kDot);
    for (int i = 0; i < source->childCount(); ++i) {
        QvTreeNode* sourceField = source->child(i);
        if (target->childCount() <= i) {
            report << sourcePath + u' ' + target->text() + QStringLiteral("- Field -") + sourceField->text() + note +
                          QStringLiteral(" specification");
            if (!options.addMissingFields)
                return;
            if (!options.reportOnly)
                AddMissingField(target, sourceField, options, report);
        }
        if (target->childCount() <= i)
            return;
        QvTreeNode* field = update(sourceField, target->child(i), options, report);
        if (components && field)
            ReconcileSubtree(sourceField->firstChild(), field->firstChild(), options, report);
    }
}

void ReconcileSubtree(QvTreeNode* source, QvTreeNode* target, const QvReconcileOptions& options, QStringList& report) {
    // Along the siblings in a loop, into the children by recursion: the depth is a few levels.
    while (source && target) {
        QvTreeNode* node = update(source, target, options, report);
        if (!node || !TMsgElement::Of(node))
            return;
        ReconcileSubtree(source->firstChild(), node->firstChild(), options, report);
        source = source->nextSibling();
        target = node->nextSibling();
    }
}

QvTreeNode* AddMissingField(QvTreeNode* targetSegment, QvTreeNode* sourceField, const QvReconcileOptions& options,
                            QStringList& report) {
    const TMsgElement* source = TMsgElement::Of(sourceField);
    if (!source || !targetSegment)
        return nullptr;
    QvFieldInsertion insertion;
    insertion.reference = targetSegment->lastChild() ? targetSegment->lastChild() : targetSegment;
    insertion.after = true;
    insertion.name = source->Name();
    insertion.datatypeFile = options.datatypeFile;
    insertion.usage = source->Optionality();
    insertion.repeatable = source->Repeatable();
    insertion.quantity = source->Quantity();
    insertion.quantityMin = source->QuantityMin();
    insertion.length = source->Length();
    insertion.table = source->Table();
    if (const TMsgElement* segment = TMsgElement::Of(targetSegment))
        insertion.ignoreCardinalityRules = segment->IgnoreCardinalityRules();
    const QString path = source->GetPathRep(kDot);
    insertion.dataType = source->DataType();
    if (insertion.dataType.isEmpty()) {
        report << path + QStringLiteral(" *** Data type not defined for field -") + source->Name() +
                      QStringLiteral("- Substituting -ST- data type");
        insertion.dataType = QStringLiteral("ST");
    } else if (!options.knownDataTypes.contains(insertion.dataType)) {
        report << path + QStringLiteral(" *** Unknown datatype in comparison spec (") + insertion.dataType +
                      QStringLiteral(") -") + source->Name() + QStringLiteral("- Substituting -CM- data type");
        insertion.dataType = QStringLiteral("CM");
    }
    QvTreeNode* added = InsertField(insertion);
    if (TMsgElement* field = TMsgElement::Of(added))
        field->SetQuantityMin(source->QuantityMin());
    return added;
}

QString QvReconciliation::backupPath(const QString& profilePath) {
    const QFileInfo info(profilePath);
    return info.dir().filePath(ExtractFileTitle(info.fileName()) + QStringLiteral(".qvr"));
}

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
    for (int i = 0; i < entries.size(); ++i) {
        const QvBatchEntry& entry = entries.at(i);
        report << QStringLiteral("Reconciling Profile: ") + entry.fileName;
        if (!loadComparison(entry.path)) {
            report << kUnableToSetupComparison;
            continue;
        }
        ReconcileSegments(comparisonTree, base, options, report);
        if (!options.reportOnly)
            comparisonHeader.SetConformanceType(baseHeader.ConformanceType());
        std::function<void(int)> seam;
        if (beforeNodeWrite)
            seam = [&beforeNodeWrite, i](int node) { beforeNodeWrite(i, node); };
        SaveReconcileResult(comparisonTree, comparisonHeader, entry.path, options.reportOnly, report, seam);
        report << QString(80, u'-') << QString();
    }
}
