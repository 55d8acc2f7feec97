#pragma once
// The rules of the segment library windows, without the windows: the selection window's two lists,
// the segment search, the segment selector's tabs and selected list, the library made from the
// open profile, and the assignment of libraries to the profile's segments. Messages go through the
// calling thread's prompter.

#include "platform/QvCompoundFile.h"
#include "platform/QvTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDTFileID;
class TQVNSettings;

// ---- the selection window's lists ------------------------------------------------------------------

// One item of the selection lists: a file name (left list) or a full path (right list), with the
// library's identity.
struct TMsgLib {
    QString Path;
    QString LibID;
};

// The available libraries on the left (sorted by file name without case) and the chosen ones on
// the right, in priority order. Rows are indexes into the lists as they show.
class QvConfSelLists {
public:
    // available: file name "=" identity (or the file name alone); chosen: active list lines.
    void fill(const QStringList& available, const QStringList& chosen);

    const QList<TMsgLib>& left() const { return left_; }
    const QList<TMsgLib>& right() const { return right_; }
    // The texts the lists show: file names.
    QStringList leftTexts() const;
    QStringList rightTexts() const;

    // ">": the selected left rows, from the last to the first, go to the end of the right list
    // (unless it shows that name already). Returns the left row to select afterwards: the first
    // selected row clamped to the list (0 when none was selected), -1 for an empty list.
    int include(QList<int> rows);
    // "<": the same from the right list to the left list.
    int exclude(QList<int> rows);
    void includeAll();
    void excludeAll();
    // Up and down: the row's new index (the same at the ends).
    int move(int row, int step);

    struct Buttons {
        bool include = false, includeAll = false, exclude = false, excludeAll = false, up = false, down = false;
    };
    Buttons buttons() const;

    // The right list as file names with identities, for QvLibraries::chosenLines.
    QList<std::pair<QString, QString>> chosen() const;

private:
    void addLeft(const TMsgLib& item);
    QList<TMsgLib> left_;
    QList<TMsgLib> right_;
};

// ---- the segment search ---------------------------------------------------------------------------

// Looks through the libraries of the library folder for a segment id.
class QvSegmentSearch {
public:
    // Lists the folder's "*.mcf" files that open as compound files: file name "=" identity.
    explicit QvSegmentSearch(const QString& libraryFolder);

    QStringList Libraries;
    // Per result row: library folder + file name "=" identity.
    QStringList Found;
    QString LibraryFolder;
    // The file names the result list shows, at the rows of Found.
    QStringList shown() const;

    // Adds each library holding a sub-storage named text (without case) that is not listed yet;
    // a library that cannot be read beeps and says why, and is passed over. Returns the rows added.
    QList<int> search(const QString& text);
    void clear();
    // Appends the rows' lines to the active list unless there already; the activity message shown
    // (or the request to select something). False when nothing was selected.
    bool addToConformanceList(const QList<int>& rows, QStringList& activeLibraryList);
};

// ---- the segment selector ---------------------------------------------------------------------------

// One tab of the selector: a library, its segments, its data type library's file name, and each
// segment's selection state: "" not chosen, "C" ticked, "D" taken into the selected list.
struct QvSegmentLibraryTab {
    QString path;
    QStringList segments;
    QString datatypeLibrary;
    QStringList states;
};

// A segment of the selected list, with the tab and the segment index it came from.
struct QvSelectedSegment {
    QString name;
    int tab = 0;
    int segment = 0;
};

class QvSegmentSelector {
public:
    // The libraries to show in tab order; active-list lines are cut to their paths by buildTabs.
    QStringList LibraryFiles;
    QList<QvSegmentLibraryTab> LibraryEntries;
    QList<QvSelectedSegment> Selected;
    // The node the next segment goes after; read back by the opener.
    QvNodeRef InsertAfter;
    QString LibraryFolder;

    // Cuts LibraryFiles to paths and makes a tab for each library without one. Returns the number
    // of tabs made. A library that cannot be read has shown the storage layer's message and lists
    // no segments.
    int buildTabs();
    // Ticking keeps the segment enabled: "C", or "" when unticked.
    void setTicked(int tab, int segment, bool ticked);
    // Every ticked segment of every tab, in tab and list order, goes to the selected list as "D".
    void takeTicked();
    // Removes the selected row; its segment is free again. Nothing for a row out of range.
    void removeSelected(int row);
    // Moves the selected row one place; its new row (the same at the ends, -1 when out of range).
    int moveSelected(int row, int step);
    // Inserts every selected segment, in list order, from its own library after InsertAfter, which
    // moves to each inserted node; the selected list is emptied. Returns the last node inserted.
    QvTreeNode* addSelected(QvTree& tree, bool ignoreCardinalityRules);
};

// Shows the library's segment as an insertion into a profile gives it: a tree of the segment in
// scratch, a profile tree emptied first (QvProfileTree::clear, which its owner calls last too). The
// segment node and every repetition or node
// whose name holds "_" get state image 3. Returns the segment's node, null when nothing was built.
QvTreeNode* ShowLibrarySegment(QvTree& scratch, const QString& libraryPath, const QString& segment);

// ---- the library made from the open profile --------------------------------------------------------

namespace QvProfileLibrary {

// The HL7 versions: the codes of table "0104" of the table storage, in table order.
QStringList versions(const QvStorageRef& tables);
// The data type library link of the first active library; an empty identity when none is active.
std::unique_ptr<TDTFileID> firstLibraryLink(const QStringList& activeLibraryList, const QString& libDir);
// Writes every segment of the tree once (its last occurrence) into a new library at path, with
// link as "DatatypeFile" (its Version replaced by version unless empty) and a new "LibID". An
// existing file is kept as its ".~mcf" backup. Beeps and says path + " saved"; false, after the
// failing step's message, with an existing file left as it was.
bool save(const QString& path, const QvTree& tree, TDTFileID link, const QString& version);

}  // namespace QvProfileLibrary

// ---- assigning libraries to segments -----------------------------------------------------------------

namespace QvLibraryAssignment {

// "Assign": every selected segment of the tree gets library as its SegLib; other selected nodes are
// deselected first, each with a beep and a message. False, with a beep and a message, when there is
// no library or no segment. The selection is cleared after an assignment.
bool assign(QvTree& tree, const QString& library);
// Selects exactly the segments without a library, or whose library file is not in libraryFolder.
void selectUnassigned(QvTree& tree, const QString& libraryFolder);
// Segment name " [" library "]" per assigned segment in tree order, with its node.
QList<std::pair<QString, QvNodeRef>> assignments(const QvTree& tree);

}  // namespace QvLibraryAssignment
