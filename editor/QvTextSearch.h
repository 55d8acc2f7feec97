#pragma once
// The text search over library files and the open profile: result lines under section headings,
// a line of the profile's elements carrying its tree node. Matching ignores case; each field is
// tested on its own, so one element can give several lines. Library files are read anew at every
// search (nothing is cached), as read-only snapshots.

#include "editor/QvNoteIndexes.h"
#include "platform/QvTree.h"

#include <QString>
#include <QStringList>

#include <vector>

class TMsgStats;

// A result line; its node is set for lines of profile elements only.
using QvTextSearchLine = QvIndexRow;

struct QvTextSearchParams {
    QString text;
    QString libraryFolder;           // ends with "/"
    QStringList segmentLibraries;    // checked file names in list order
    QStringList tableLibraries;
    bool searchProfile = true;
    const QvTree* tree = nullptr;    // the open profile
    const TMsgStats* header = nullptr;
    QString specNameBox;             // shown in the status while elements are searched
};

namespace QvTextSearch {

// The file names of the folder with the extension (".mcf", ".qvt"), sorted by name: the file
// system's order is not stable.
QStringList libraryFiles(const QString& folder, const QString& extension);
// The entries of files whose name equals the file name of an entry of defaults (a path, or a
// library line path "=" identity), compared without case.
QStringList defaultChecked(const QStringList& files, const QStringList& defaults);

// Runs the search; an empty text beeps with "Enter text to search on" and gives nothing. A library
// that cannot be opened stops the search there (its message shown), keeping the lines so far.
std::vector<QvTextSearchLine> run(const QvTextSearchParams& params);

}  // namespace QvTextSearch
