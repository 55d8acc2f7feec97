#pragma once
// The segment steps of reconciliation: attribute values carried from a source profile tree into a
// target tree, segment by segment and element by element (UpdateFromLibrary), with the fields the
// target lacks added. The batch run of profiles and the library sets' compile call them.
//
// Every step is reported as a line of report. Nothing here raises for a profile's content.
// Used on one thread, like the trees.

#include <QString>
#include <QStringList>

#include <optional>

class QvTree;
class QvTreeNode;

inline const QString kNoDatatypeAttribute =
    QStringLiteral("Data Type not on attribute list, so reconcilliation can't go below the field level");

// What one reconciliation run carries over and how.
struct QvReconcileOptions {
    bool reportOnly = false;
    bool addMissingFields = false;
    // 0 unconditional; 1 every source value that is not empty (a "0" is a value); 2 the source's
    // set values (neither empty nor "0") where the target's is not set
    int method = 0;
    // Attribute names without their "f" ("Name", "Datatype"), matched without case; nullopt: all.
    std::optional<QStringList> attributes;
    QStringList knownDataTypes;  // the names of the active data type library
    QString datatypeFile;        // the active data type library
    // The scratch tree a data type change builds components in; null: such a change is reported,
    // not made.
    QvTree* workTree = nullptr;
};

// Every segment of source, in tree order, reconciled into its partner in target: the n-th segment
// of its name at its tree level pairs with the n-th of that name at that level in target. A source
// segment without a partner gets the line path + " - Segment -" + name + "- *** NOT IN ***
// specification". An attribute list without "datatype" leaves components alone and heads the
// report with kNoDatatypeAttribute.
void ReconcileSegments(QvTree& target, QvTree& source, const QvReconcileOptions& options, QStringList& report);
// The steps of ReconcileSegments, for the library sets and tests.
void ReconcileSegment(QvTreeNode* source, QvTreeNode* target, bool components, const QvReconcileOptions& options,
                      QStringList& report);
void ReconcileSubtree(QvTreeNode* source, QvTreeNode* target, const QvReconcileOptions& options, QStringList& report);
// The source field added as the target segment's last field; null when the field cannot be built.
QvTreeNode* AddMissingField(QvTreeNode* targetSegment, QvTreeNode* sourceField, const QvReconcileOptions& options,
                            QStringList& report);
