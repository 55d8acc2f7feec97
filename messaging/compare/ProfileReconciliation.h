#pragma once
// Reconciliation of profile files: the batch run over the segment steps (SegmentReconciliation),
// and the rewrite of a reconciled batch profile beside its ".qvr" backup.
//
// Every step is reported as a line of report. A failed rewrite or backup is a report line and
// leaves the file as it was. Messages go through the
// calling thread's prompter. Used on one thread, like the trees.

#include "engine/profile/SegmentReconciliation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QvTree;
class TMsgStats;

inline const QString kUnableToSetupComparison = QStringLiteral("*** Unable to setup profile comparison ***");
inline const QString kBackupFailed = QStringLiteral("*** Backup failed, profile not changed ***");
inline const QString kUnableToSaveReconciled = QStringLiteral("*** Unable to save reconciled profile: ");

// The attribute keys the "Set Defaults" button checks.
inline const QString kDefaultReconcileKeys = QStringLiteral(
    "fName,fSequence,fDatatype,fLength,fOptionality,fTable,fRepeatable,fQuantity,fQuantityMin,fDescription,"
    "fPredicate,fUsageNote,fVSExample,fHL7Usage,fSegLib");

// The reconciled profile written back into the file at profilePath: first a byte copy of the file
// as title + ".qvr" beside it; then, under the file's lock, "Tree", "Nodes" and "MsgStats" replaced
// from tree and header and their lines and "Overall" of "StreamIDList" recounted, in one atomic
// commit. Nothing in report-only mode. A failed backup adds kBackupFailed and writes nothing; a
// failed rewrite adds kUnableToSaveReconciled + the reason and leaves the file as it was.
// beforeNodeWrite runs before each node's element is written (a seam for tests). True when the
// file was rewritten.
bool SaveReconcileResult(QvTree& tree, TMsgStats& header, const QString& profilePath, bool reportOnly,
                         QStringList& report, const std::function<void(int index)>& beforeNodeWrite = {});
// One profile of a batch: the file name shown and the full path.
struct QvBatchEntry {
    QString fileName;
    QString path;
};

namespace QvReconciliation {

// The batch run: each entry is loaded as the comparison profile by loadComparison (the window's
// LoadComparisonSpec, silent) into comparisonTree and comparisonHeader, receives the values of
// base (the open profile's tree and header), takes the base's conformance type unless report only
// and is written back (SaveReconcileResult). An entry that cannot be loaded gets
// kUnableToSetupComparison and the run goes on, as it does after a failed backup or rewrite.
// beforeNodeWrite(entry index, node index) is a seam for tests.
void reconcileBatch(const QList<QvBatchEntry>& entries, QvTree& base, const TMsgStats& baseHeader,
                    const std::function<bool(const QString& path)>& loadComparison, QvTree& comparisonTree,
                    TMsgStats& comparisonHeader, const QvReconcileOptions& options, QStringList& report,
                    const std::function<void(int entry, int node)>& beforeNodeWrite = {});

// The backup file of a profile: the file title + ".qvr", in the profile's folder.
QString backupPath(const QString& profilePath);

}  // namespace QvReconciliation
