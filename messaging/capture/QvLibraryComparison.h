#pragma once
// The comparison of a profile with the standard segment libraries its segments name: a tree built
// segment by segment from those libraries (tvComp), an example of the profile validated against
// it, and every profile element compared with its library element, the differences reported as
// findings whose categories begin with "STANDARD ". Its marking mode is the compact save's:
// QvCompactProfiles::markCompactDifferences (CompactProfiles.h) on scratch trees of its own.
//
// Headless. Findings go to the calling thread's DiscrepancyList, attached to the profile nodes.
// The profile's elements keep the comparison nodes the pairing gives them (into the comparison
// tree) until the next comparison. Used on one thread, like the trees.

#include "engine/validation/QvFindingList.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QvCaptureService;
class QvTree;
class TMsgElement;
class TMsgStats;

struct QvStandardComparison {
    QvTree* profile = nullptr;     // tvMsg
    TMsgStats* header = nullptr;   // the profile's header (example production, structure text)
    // tvComp: emptied (its elements freed) and filled with the library copy.
    QvTree* comparison = nullptr;
    // tvUtil: emptied and filled with the profile's nodes, sharing the profile's elements.
    QvTree* utility = nullptr;
    QvCaptureService* capture = nullptr;  // parses and validates the example
    QStringList libraries;         // the profile's active segment library list
    QString libDir;                // the settings' LibDir
    bool autoAdjustLengths = false;       // AutoAdjMaxLen
    bool consolidate = false;             // AutoSGConsol
    bool ignoreCardinalityRules = false;  // the settings' value, given to the library copy
    QStringList compareAttributes;        // the settings' FieldCompareParams; empty: the default keys
    // redebug2: the findings of the example validation, one entry a line ("__" for a line break
    // inside an entry).
    std::function<void(const QStringList& lines)> showDebug;
};

// Marking: the compact save's marking of the profile (QvCompactProfiles::markCompactDifferences
// with the header's structure text and the libraries); false when the tree cannot be rebuilt node
// for node. Else the comparison above; false when the library copy stayed empty.
bool CompareWithStandardSegLibs(QvStandardComparison& job, bool marking);

// The element lies in a segment without a library to compare with: the first five characters of
// its segment path are none of MFE.4, OBX.5 and RDT, and it has no comparison node, or it is a
// segment whose comparison element names no library.
bool HasNoLibrary(const TMsgElement& element);

// Whether a segment library is of version 2.5, 2.6 or 2.7: its name is one of those, or the
// identity of the library file of that name in libDir names one. Asked once per name.
class QvRecentLibraries {
public:
    explicit QvRecentLibraries(QString libDir) : libDir_(std::move(libDir)) {}
    bool isRecent(const QString& segLib);

private:
    QString libDir_;
    QHash<QString, bool> known_;
};

// The "STANDARD " findings of one element against its comparison element (CompareElementWithSegLib):
// nothing for a group or an element without differences. recentLibrary: the element's segment
// comes from a 2.5, 2.6 or 2.7 library.
void CompareElementWithSegLib(TMsgElement& element, bool recentLibrary, QvFindingList& findings);

namespace QvLibraryComparison {

// The entries of a finding list as redebug2 shows them: every line break inside an entry "__".
QStringList debugLines(const QvFindingList& list);

}  // namespace QvLibraryComparison
