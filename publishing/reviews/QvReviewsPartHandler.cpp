/*
 * Routes the document's "Reviews" part to the set review list, or else to the carried parts.
 */
#include "publishing/reviews/QvReviewsPartHandler.h"

#include "publishing/reviews/TQVNReviewsList.h"

QStringList QvReviewsPartHandler::partNames() const {
    return reviews_ ? QStringList{QvProfilePart::Reviews} : QStringList();
}

void QvReviewsPartHandler::readParts(const QvStorageRef& root, QvTree&, QvReadChecksums& sums) {
    carried_.ReadPart(root, QvProfilePart::Reviews, &sums);
}

QStringList QvReviewsPartHandler::writeParts(const QvStorageRef& root) const {
    if (!reviews_)
        return {};
    QString fingerprint;
    reviews_->SaveToStorage(root, fingerprint);
    // Rereading what was just written keeps the carried copy current for saves made after the list
    // is unset.
    carried_.ReadPart(root, QvProfilePart::Reviews);
    return {QvProfilePart::Reviews + u'=' + fingerprint};
}
