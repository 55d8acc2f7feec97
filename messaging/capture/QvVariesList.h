#pragma once
// The work list of "Derive Specification" for elements whose data type varies by message: which
// elements of a new profile are VARIES, which of them the captured message itself settles (OBX-2,
// MFE-5, a QPD without user parameters) and, for a QPD with user parameters, the rows the user
// fills and the parameter lines the derive walk reads. Headless: the window TfFixVaries shows what
// is left and asks the user.

#include "platform/QvTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataTypes;

// One VARIES element: the name of the segment it lies in and its profile node.
struct QvVariesEntry {
    QString segment;
    QvNodeRef node;
};

// One row of the QPD grid: position, data type, description and length as the user typed them.
struct QvQpdRow {
    QString position;
    QString dataType;
    QString description;
    QString length;
};

class QvVariesList {
public:
    // The active data type library's records (the main window's data type list); a value of OBX-2
    // or MFE-5 settles a VARIES element only when it names one of them.
    QList<std::shared_ptr<const TDataTypes>> DataTypes;
    // Selects the profile node and shows its details (the main window); may be empty.
    std::function<void(QvTreeNode* node)> ShowNode;
    // Replaces the element at node by one of the data type (the main window's ChangeElementDataType)
    // and returns the new node; without it nothing is changed and OBX-2 or MFE-5 settle nothing.
    std::function<QvTreeNode*(QvTreeNode* node, const QString& dataType)> ChangeElementDataType;

    // Walks the profile in tree order: elements in (and including) an RDT segment are left out, a
    // data type "*" becomes "Varies", and every element whose data type is VARIES in any case
    // becomes an entry. Replaces the entries.
    void CollectVariesElements(QvTree& profile);
    // Settles one entry from the capture tree where the message says what it holds; true when the
    // entry is resolved (the element may be unchanged: a message without QPD settles nothing to do).
    bool AutoResolveVaries(const QvVariesEntry& entry, const QvTree& capture);
    // AutoResolveVaries from the last entry to the first; resolved entries leave the list, and so do
    // entries whose node is gone.
    void resolveFromMessage(const QvTree& capture);

    QList<QvVariesEntry>& entries() { return entries_; }
    const QList<QvVariesEntry>& entries() const { return entries_; }

    // The data type record of name in DataTypes; null when the list has none.
    std::shared_ptr<const TDataTypes> dataType(const QString& name) const;

private:
    bool fromCapturedType(const QvVariesEntry& entry, const QString& type);
    QList<QvVariesEntry> entries_;
};

namespace QvVaries {

// The first top-level capture node of the segment; null when the message has none.
QvTreeNode* captureSegment(const QvTree& capture, const QString& segment);
// OBX-2 and MFE-5 of every OBX and MFE segment of the profile take as example the data type that
// every captured occurrence of the segment names, which is the first one's, the type that settled
// the VARIES field; no example when the occurrences differ. The type check holds each occurrence
// against that example, and a derive walk leaves it at the last occurrence's value. Segments the
// message lacks keep their examples.
void settleTypeExamples(QvTree& profile, const QvTree& capture);
// The QPD grid's data rows: one per QPD user parameter of the captured QPD (its children past
// QPD-0, QPD-1 and QPD-2); the grid with its title row has one more. 0 without a captured QPD.
int qpdParameterCount(const QvTree& capture);
// The rows numbered 1, 2, ... in "Position", the other cells empty.
QList<QvQpdRow> qpdGridRows(const QvTree& capture);
// With any row lacking a data type, asks "All unvalued QPD data types will be set to ST. OK?";
// No: false and nothing changes. Yes (or no such row): those rows get "ST" and parameters gets one
// line per row, description "=" data type "=" length; an empty description is the data type's
// (or "parameter" for a type the list lacks), an empty length its default length (0 unknown).
bool qpdParameterLines(QList<QvQpdRow>& rows, const QvVariesList& types, QStringList& parameters);

}  // namespace QvVaries
