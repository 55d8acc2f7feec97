#pragma once
// The internal review window's rules, apart from its widgets: the findings report built from the
// internal review notes, the start of a new review, the transfer of external notes into internal
// ones, and the small rules of its list and its report file.
//
// Internal review notes are the header's and every element's IntRevNote, external ones their
// ReviewNote (comma texts). Used on the user-interface thread.

#include <QString>
#include <QStringList>

class TMsgStats;
class TQVNReview;
class TQVNReviewsList;

// Appends the findings report of the profile (header and its MsgTree) to lines: nothing for an
// empty tree. With clearing the internal notes are emptied as they are reported.
void BuildFindingsReport(TMsgStats& header, QStringList& lines, bool clearing);

// Starts a new review in list for the profile's file; null when none is started. The previous
// review is the last of the list: a profile with no tree to report on gets no new review (beep and
// a message); while the previous review holds no text yet (the review in progress) it is closed
// with the findings report, which empties the internal notes. A review that holds a text keeps it.
// A profile without a file starts none.
TQVNReview* StartReview(TMsgStats& header, TQVNReviewsList& list);

namespace QvReviewRules {

// The external notes become the internal ones (replacing them); clear empties the external ones.
void transferExternalNotes(TMsgStats& header, bool clear);
// A review may be deleted when the list holds two or more and the selected row is not the newest.
bool mayDeleteRow(int row, int count);
// The newest review is the last row of the list, which is sorted by date text.
bool isNewestRow(int row, int count);
// The report file proposed for the profile: its folder and title followed by "-rev.txt".
QString reportFileName(const QString& profilePath);

}  // namespace QvReviewRules
