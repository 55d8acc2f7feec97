/*
 * Keeps a profile's internal reviews in memory and in storage. Reviews are created only into their
 * owning list, and the approve and supersede setters keep the list's status in step with the
 * approvals. SaveToStorage writes the status, the stored reviews and their zlib-compressed notes.
 * LoadFromStorage, through loadReview, reads them back in position order.
 */
#include "publishing/reviews/TQVNReviewsList.h"

#include "model/store/Checksums.h"
#include "model/text/TextRoutines.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"

#include <zlib.h>

#include <algorithm>

namespace {

const QString kReviews = QStringLiteral("Reviews");
const QString kRevStat = QStringLiteral("RevStat");
const QString kNoteSuffix = QStringLiteral("_NOTE");
// The search keys the status takes: the first while no review is approved, the second once one is.
const QString kReviewKey = QStringLiteral("--QVNReview--");
const QString kApprovedKey = QStringLiteral("--QVNApproved--");

// True when a review of the list other than the given one is approved; SetSuperseded uses it to
// decide whether the status still has an approved review.
bool otherApproved(const TQVNReviewsList& list, const TQVNReview* review) {
    return std::any_of(list.Reviews.begin(), list.Reviews.end(),
                       [&](const auto& other) { return other.get() != review && other->Approved; });
}

// These keys and those in loadReview must match letter for letter, "fSubMittedBy" and "superceded"
// included, or a field reads back from a missing key.
QStringList reviewLines(const TQVNReview& review) {
    using QvText::flagText;
    return {QStringLiteral("fReviewedBy=") + review.ReviewedBy,
            QStringLiteral("fDateTimeReview=") + FloatToDotStr(review.DateTimeReview),
            QStringLiteral("fSubMittedBy=") + review.SubmittedBy,
            QStringLiteral("fSubmitFileNameAs=") + review.SubmitFileNameAs,
            QStringLiteral("fApprovedBy=") + review.ApprovedBy,
            QStringLiteral("fApproved=") + flagText(review.Approved),
            QStringLiteral("superceded=") + flagText(review.Superseded),
            QStringLiteral("fFileName=") + review.FileName,
            QStringLiteral("fFileDate=") + review.FileDate};
}

QvText::QvNameValueIndex streamKeys(const QvStorageRef& storage, const QString& name) {
    const TOleStreamPtr stream = storage->openStream(name, QvStorage::Access::ReadOnly);
    return QvStorageLayer::readStreamKeys(*stream);
}

}  // namespace

// ---- reviews -----------------------------------------------------------------------------------------

TQVNReview& TQVNReview::Create(TQVNReviewsList& list) {
    // The ID is the new position, so a list of two gets a third review with ID "2".
    list.Reviews.push_back(std::unique_ptr<TQVNReview>(new TQVNReview(list)));
    TQVNReview& review = *list.Reviews.back();
    review.ID = QString::number(list.count() - 1);
    return review;
}

void TQVNReview::SetApproved(bool approved) {
    TQVNReviewsStatus& status = FOwner->Status;
    // Withdrawing resets the search key only when this review was approved; Status and the other
    // reviews are left as they are.
    if (!approved) {
        if (Approved)
            status.SearchKey = kReviewKey;
        Approved = false;
        return;
    }
    // The status is set first. Then every other approved review becomes a superseded one, so one
    // approval replaces the previous one.
    status.SearchKey = kApprovedKey;
    status.Status = 1;
    Superseded = false;
    for (const auto& other : FOwner->Reviews) {
        if (other.get() != this && other->Approved) {
            other->Approved = false;
            other->Superseded = true;
        }
    }
    Approved = true;
}

void TQVNReview::SetSuperseded(bool superseded) {
    if (superseded) {
        Approved = false;
        if (!otherApproved(*FOwner, this)) {
            FOwner->Status.Status = 0;
            FOwner->Status.SearchKey = kReviewKey;
        }
    }
    Superseded = superseded;
}

QString FormatReviewDate(const TQVNReview& review) {
    return QvDayNumbers::toDateTime(review.DateTimeReview).toString(QStringLiteral("yyyy MM dd HH:mm:ss"));
}

// ---- the list ----------------------------------------------------------------------------------------

void TQVNReviewsList::Remove(const TQVNReview* review) {
    std::erase_if(Reviews, [&](const auto& held) { return held.get() == review; });
}

void TQVNReviewsList::SaveToStorage(const QvStorageRef& root, QString& fingerprint) {
    // The old sub-storage is deleted and made anew, so reviews removed from the list leave no
    // streams behind.
    DeleteStorageElement(root, kReviews);
    const QvStorageRef reviews = root->createStorage(kReviews);
    QStringList status{QStringLiteral("fMRStatus=") + QString::number(Status.Status),
                       QStringLiteral("fSearchKey=") + Status.SearchKey,
                       QStringLiteral("fApprovedRevID=") + Status.ApprovedRevID};
    SaveListToStream(reviews, kRevStat, status);
    for (int i = 0; i < count(); ++i) {
        TQVNReview& review = *Reviews[size_t(i)];
        // Positions are renumbered at each save. So a list whose first review was removed still
        // yields IDs from "0" with no gap, as the reader needs.
        review.ID = QString::number(i);
        // The last review is skipped while unapproved. With three reviews and the last not
        // approved, only "0" and "1" are written, though all three get IDs.
        if (i == count() - 1 && !review.Approved)
            break;
        QStringList lines = reviewLines(review);
        SaveListToStream(reviews, review.ID, lines);
        // A review with an empty note gets no note stream, and its CompressedNote keeps its
        // earlier value.
        if (review.Note.isEmpty())
            continue;
        review.CompressedNote = QvReviewNotes::compress(review.Note);
        reviews->createStream(review.ID + kNoteSuffix)->write(review.CompressedNote);
    }
    if (fingerprint != u"\r")
        fingerprint = StorageChecksum(reviews);
}

void TQVNReviewsList::LoadFromStorage(const QvStorageRef& root) {
    QvStorageRef reviews;
    if (!OpenSubStorageQuiet(root, kReviews, reviews))
        return;
    if (StreamExists(reviews, kRevStat)) {
        const QvText::QvNameValueIndex keys = streamKeys(reviews, kRevStat);
        // Status is reset to its defaults before the keys are read. Without a RevStat stream, the
        // status in memory stays as it was.
        Status = TQVNReviewsStatus();
        Status.Status = keys.number(u"fMRStatus");
        Status.SearchKey = keys.value(u"fSearchKey");
        Status.ApprovedRevID = keys.value(u"fApprovedRevID");
    }
    // Reviews are read as "0", "1" and onward until the first missing number, each appended after
    // those already in the list.
    for (int n = 0; StreamExists(reviews, QString::number(n)); ++n)
        loadReview(reviews, QString::number(n));
}

void TQVNReviewsList::loadReview(const QvStorageRef& reviews, const QString& id) {
    TQVNReview& review = TQVNReview::Create(*this);
    review.ID = id;
    const QString noteName = id + kNoteSuffix;
    if (StreamExists(reviews, noteName))
        review.CompressedNote = reviews->openStream(noteName, QvStorage::Access::ReadOnly)->readAll();
    // A note that fails to inflate leaves Note empty, since inflate clears it first; the review's
    // other fields still load.
    if (!review.CompressedNote.isEmpty() && !QvReviewNotes::inflate(review.CompressedNote, review.Note))
        QvPrompter::current().showMessage(QStringLiteral("Unable to read review note ") + noteName);
    const QvText::QvNameValueIndex keys = streamKeys(reviews, id);
    review.ReviewedBy = keys.value(u"fReviewedBy");
    review.DateTimeReview = QvDayNumbers::fromText(QvText::trim(keys.value(u"fDateTimeReview")));
    review.SubmittedBy = keys.value(u"fSubMittedBy");
    review.SubmitFileNameAs = keys.value(u"fSubmitFileNameAs");
    review.ApprovedBy = keys.value(u"fApprovedBy");
    review.Approved = keys.value(u"fApproved") == u"1";
    review.FileName = keys.value(u"fFileName");
    review.FileDate = keys.value(u"fFileDate");
    review.Superseded = keys.value(u"superceded") == u"1";
}

// ---- notes -------------------------------------------------------------------------------------------

QByteArray QvReviewNotes::compress(const QString& note) {
    const QByteArray bytes = QvText::toWin1252(note);
    // compress2 writes the actual size back into size, and the buffer is cut to it afterwards.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray stream(qsizetype(size), Qt::Uninitialized);
    const int result = compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                                 reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                                 Z_DEFAULT_COMPRESSION);
    // The buffer is compressBound's size, so only a lack of memory can fail here.
    if (result != Z_OK)
        throw std::bad_alloc();
    stream.resize(qsizetype(size));
    return stream;
}

bool QvReviewNotes::inflate(const QByteArray& stream, QString& note) {
    note.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    QByteArray bytes;
    char chunk[16384];
    int result = Z_OK;
    // Inflation runs in 16 KiB chunks until the stream ends, an error occurs or the output passes
    // the cap. For example, 40,000 inflated bytes arrive as chunks of 16,384, 16,384 and 7,232.
    while (result == Z_OK && bytes.size() <= kMaxInflatedNote) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = ::inflate(&z, Z_NO_FLUSH);
        if (result == Z_OK || result == Z_STREAM_END)
            bytes.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    // A truncated stream stops with a result other than Z_STREAM_END, and an oversized one stops
    // above the cap. Both give false with note left empty.
    if (result != Z_STREAM_END || bytes.size() > kMaxInflatedNote)
        return false;
    note = QvText::fromWin1252(bytes);
    return true;
}
