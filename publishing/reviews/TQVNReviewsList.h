#pragma once
// The internal reviews a profile carries in its sub-storage "Reviews": the review list with its
// status record, the approval rules, and the writer and reader of that sub-storage.
//
// Layout: "RevStat" (the status lines), one stream per stored review named by its position in the
// list ("0", "1", ...) and, for a review with a note, its note as a zlib stream in ID + "_NOTE".
// The reader stops at the first missing number, so the writer names the reviews it stores by their
// positions and gives each that position as its ID.
//
// The last review of the list is the review in progress while it is not approved; it is stored
// once it is approved or another review follows it.
//
// Used on the user-interface thread.

#include "model/store/StorageLayer.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TQVNReviewsList;

class TQVNReview {
public:
    // A new review appended to list, its ID its position.
    static TQVNReview& Create(TQVNReviewsList& list);

    TQVNReviewsList& Owner() const { return *FOwner; }

    QString ID;
    double DateTimeReview = 0;  // a day number (QvDayNumbers)
    QString SubmittedBy;
    QString SubmitFileNameAs;
    QString ReviewedBy;
    QString Note;  // the review memo's lines as comma text
    QByteArray CompressedNote;  // the note as last written or read
    bool Approved = false;
    QString ApprovedBy;
    bool Superseded = false;
    QString FileName;
    QString FileDate;

    // True: the list's status becomes approved, and every other approved review of the list is
    // superseded. False: withdraws the approval (the status's search key only); nothing for a
    // review that is not approved.
    void SetApproved(bool approved);
    // True withdraws the approval first; the status falls back to "no approved review" when no
    // other review of the list is approved. False only clears the flag.
    void SetSuperseded(bool superseded);

private:
    explicit TQVNReview(TQVNReviewsList& owner) : FOwner(&owner) {}
    TQVNReviewsList* FOwner;
};

class TQVNReviewsStatus {
public:
    int Status = 0;  // 1 while a review is approved
    QString SearchKey = QStringLiteral("--QVNReview--");
    QString ApprovedRevID;  // kept as read
};

class TQVNReviewsList {
public:
    TQVNReviewsList() = default;
    TQVNReviewsList(const TQVNReviewsList&) = delete;
    TQVNReviewsList& operator=(const TQVNReviewsList&) = delete;

    // In order of creation or loading; the list owns them.
    std::vector<std::unique_ptr<TQVNReview>> Reviews;
    TQVNReviewsStatus Status;

    int count() const { return int(Reviews.size()); }
    TQVNReview* last() const { return Reviews.empty() ? nullptr : Reviews.back().get(); }
    // Takes review out of the list and frees it.
    void Remove(const TQVNReview* review);

    // Appends the reviews of root's "Reviews" and takes its status; nothing without that
    // sub-storage. A note that does not inflate reads empty after "Unable to read review note "
    // and its stream's name; the other reviews load. Storage errors are thrown (QvStorageError).
    void LoadFromStorage(const QvStorageRef& root);
    // Replaces root's "Reviews" with the list (see the layout above). fingerprint receives the
    // checksum of the new sub-storage unless it was passed in as "\r". Throws QvStorageError.
    void SaveToStorage(const QvStorageRef& root, QString& fingerprint);

private:
    void loadReview(const QvStorageRef& reviews, const QString& id);
};

// "yyyy MM dd HH:mm:ss" of the review's date and time: the text the review window lists it by.
QString FormatReviewDate(const TQVNReview& review);

namespace QvReviewNotes {

// A note above this, inflated, is taken as damage: no review memo comes near it.
constexpr qsizetype kMaxInflatedNote = 16 * 1024 * 1024;

// The note's 8-bit bytes as a zlib stream at zlib's default level.
QByteArray compress(const QString& note);
// The note of a zlib stream; false for a stream that does not inflate whole within the cap.
bool inflate(const QByteArray& stream, QString& note);

}  // namespace QvReviewNotes
