#pragma once
// The profile consistency check ("Profile Consistency check"): an example message generated from
// the profile, parsed on the capture tab and validated against the profile in consistency mode,
// the usage, data type and example delimiter checks, then the comparison with the standard
// segment libraries (QvLibraryComparison.h). The findings end in the calling thread's
// DiscrepancyList.
//
// The check leaves the profile as it found it: the examples of MSH-1 and MSH-2 (set to "|" and
// "^~\&" for the check when they are not five characters together), the settings'
// ShowLibReminder and the header's Reviewing are restored on every way out, an exception
// included. Headless: the window's parts come in through the hooks, any of which may be empty.
// Messages go through the calling thread's prompter. Used on one thread.

#include "messaging/capture/QvLibraryComparison.h"

#include <functional>

class QvFindingList;
class QvTreeNode;
class TQVNSettings;

enum class QvConsistencyOutcome {
    NoProfile,        // nothing happened
    Declined,         // No to the question about a profile that is not implementable
    NoExample,        // "Unable to evaluate example message instance" was shown
    NoDiscrepancies,  // "No discrepancies discovered" was shown
    Discrepancies,    // the findings are in DiscrepancyList and were handed to showFindings
};

struct QvConsistencyCheck {
    // The profile, its header, tvComp, tvUtil, the capture service, the libraries and the settings
    // values the library comparison uses.
    QvStandardComparison comparison;
    TQVNSettings* settings = nullptr;  // ShowLibReminder

    // The comparison mode is on: it is switched off first, since the check replaces tvComp.
    std::function<bool()> comparisonOn;
    std::function<void()> switchComparisonOff;
    std::function<void(QvTreeNode* node)> showDetails;          // the first profile node's details
    std::function<void(const QStringList& lines)> setCaptureText;  // the capture tab's text
    // TfMain.CheckUsageCodes and CheckUnknownDatatypes with the window's data type list, each
    // adding its findings to the list.
    std::function<void(QvFindingList& findings)> checkUsageCodes;
    std::function<void(QvFindingList& findings)> checkUnknownDatatypes;
    // With findings: "Discrepancy Log" enabled, the discrepancy editor filled, the "Message
    // Definition" tab shown and the remediation list offered.
    std::function<void(const QvFindingList& findings)> showFindings;
    // Both capture trees, the structure box, eMT and eET emptied.
    std::function<void()> clearCapture;
};

namespace QvConsistency {

// Steps of the check in their order; see the header comment for what is restored.
QvConsistencyOutcome runConsistencyCheck(QvConsistencyCheck& check);

// The first line of an example names a header segment: its first three characters are MSH, BHS
// or FHS exactly.
bool isHeaderLine(const QString& line);

}  // namespace QvConsistency
