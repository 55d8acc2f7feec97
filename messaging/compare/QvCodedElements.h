#pragma once
// The coded elements list: every element of a profile that carries coded values or identifiers
// (a coded data type, a table, or an identifier by its name), merged with the comparison profile's
// when comparison is on, and the rows and text lines the window shows, prints and saves.
// Headless; the window only fills its grid from rows().

#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <vector>

class QvCodedElements {
public:
    struct Entry {
        QString path;  // the element path with "." (the key)
        QString name;
        QString primaryType, primaryTable;
        QString comparisonType, comparisonTable;
        bool inPrimary = false;
        bool shared = false;
        QvNodeRef primaryNode, comparisonNode;
    };

    // The walk from node (and its following siblings) in tree order: an element of a
    // not-supported usage (NS, B, U, W) is skipped with its subtree; every other one counts as in
    // use and is listed when its data type is ID, IS, CE, CNE or CWE, it has a table, or its
    // upper-cased name contains "ID " but not "SET ID" or is "ID".
    void CollectCodedElements(QvTreeNode* node, bool primary);
    // The whole collection: the counters zeroed, the primary tree walked, and with a comparison
    // tree that tree walked and merged in; the entries sorted by path.
    void collect(const QvTree& primary, const QvTree* comparison);

    const std::vector<Entry>& entries() const { return primary_; }
    int inUseCount() const { return inUse_; }
    int listedCount() const { return listed_; }

    // The grid's header row (column 0 empty).
    static QStringList headerRow();
    // One row of five columns per entry, as the grid shows it (comparisonOn: the prefixes and
    // the merged data type and table columns).
    std::vector<QStringList> rows(bool comparisonOn) const;
    // The text of the print and save: the header row, an empty line, the rows joined by TAB
    // (column 2 cut to 35 characters), and with comparison on the legend and the totals.
    QStringList textLines(bool comparisonOn, const QString& primarySpecName, const QString& comparisonSpecName) const;
    // The print and save title: "QVN Coded Elements Comparison List" + the primary profile's name.
    static QString title(const QString& primarySpecName);

private:
    static bool isListed(const QString& dataType, const QString& table, const QString& name);
    void add(QvTreeNode* node, bool primary);
    void merge();

    std::vector<Entry> primary_, comparison_;
    int inUse_ = 0;
    int listed_ = 0;
};
