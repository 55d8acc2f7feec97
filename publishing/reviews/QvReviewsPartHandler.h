#pragma once
// The profile file's "Reviews" part. While the review window's list exists (it is set here), a
// save writes the part from that list and lists "Reviews=" with the new part's checksum; otherwise
// the part is not claimed, and the document carries it through every save as it was read.
//
// Registered by the program on its document. Used on the user-interface thread.

#include "engine/profile/ProfileStore.h"

class TQVNReviewsList;

class QvReviewsPartHandler : public QvProfilePartHandler {
public:
    // carried: the document's carried parts, which keep the part while no list is set.
    explicit QvReviewsPartHandler(QvCarriedParts& carried) : carried_(carried) {}

    // The list a save writes (not owned); null when there is none.
    void setReviews(TQVNReviewsList* reviews) { reviews_ = reviews; }
    TQVNReviewsList* reviews() const { return reviews_; }

    // "Reviews" while a list is set, else nothing.
    QStringList partNames() const override;
    // Keeps the part as the carried parts do.
    void readParts(const QvStorageRef& root, QvTree& msg, QvReadChecksums& sums) override;
    // Rewrites the part from the list; the carried copy takes what was written, for the saves after
    // the list has gone.
    QStringList writeParts(const QvStorageRef& root) const override;

private:
    QvCarriedParts& carried_;
    TQVNReviewsList* reviews_ = nullptr;
};
