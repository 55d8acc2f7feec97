// The review store on storages the test writes: which streams a save writes, notes through zlib
// (also as another zlib wrote them), the approval rules, the reader's rules for gaps, dates and
// missing keys, the fingerprint, and the positions reviews are stored under after a deletion.
#include "publishing/reviews/TQVNReviewsList.h"

#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"
#include "tests/PythonScript.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Name of the sub-storage under the root that holds all review streams.
const QString kReviews = QStringLiteral("Reviews");

class ReviewsStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh compound file in its own temporary directory.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = CreateStorageFile(dir.filePath(QStringLiteral("profile.qvn")));
        ASSERT_TRUE(root);
    }
    // Reviews with the notes given; the last one approved when asked.
    void fill(TQVNReviewsList& list, const QStringList& notes, bool lastApproved = false) {
        // ReviewedBy is built from the ID that Create assigns, so the second review reads
        // "Reviewer 1", which the loaded checks rely on.
        for (const QString& note : notes) {
            TQVNReview& review = TQVNReview::Create(list);
            review.Note = note;
            review.ReviewedBy = QStringLiteral("Reviewer ") + review.ID;
        }
        if (lastApproved)
            list.last()->SetApproved(true);
    }
    QStringList storedNames() {
        QStringList names;
        QvStorageRef reviews;
        // An absent Reviews storage gives an empty list; the names are sorted so the comparison
        // does not depend on enumeration order.
        if (OpenSubStorageQuiet(root, kReviews, reviews))
            for (const QvElementStat& stat : reviews->elements())
                names << stat.name;
        names.sort();
        return names;
    }
    void save(TQVNReviewsList& list) {
        // The fingerprint is discarded here; a test of its own checks it.
        QString fingerprint;
        list.SaveToStorage(root, fingerprint);
    }
    std::unique_ptr<TQVNReviewsList> loaded() {
        auto list = std::make_unique<TQVNReviewsList>();
        list->LoadFromStorage(root);
        return list;
    }
    void writeStream(const QString& name, const QByteArray& bytes) {
        QvStorageRef reviews;
        // Creates Reviews on first use so a test can hand-write streams as any writer might lay
        // them out.
        if (!OpenSubStorageQuiet(root, kReviews, reviews))
            reviews = root->createStorage(kReviews);
        reviews->createStream(name)->write(bytes);
    }

    QTemporaryDir dir;
    QvStorageRef root;
    QvRecordingPrompter prompter;
    // Declared after the prompter, so it is destroyed first and never outlives the prompter it
    // points to.
    QvPrompterScope scope{&prompter};
};

}  // namespace

TEST_F(ReviewsStoreTest, TheReviewInProgressIsStoredOnlyOnceApproved) {
    TQVNReviewsList list;
    // The third review has no note and is not approved: it is the review in progress.
    fill(list, {"first", "second", ""});
    save(list);
    // Before approval only reviews 0 and 1 and RevStat are written; the review in progress is left
    // out.
    EXPECT_EQ(storedNames(), QStringList({"0", "0_NOTE", "1", "1_NOTE", "RevStat"}));
    list.last()->SetApproved(true);
    save(list);
    EXPECT_EQ(storedNames(), QStringList({"0", "0_NOTE", "1", "1_NOTE", "2", "RevStat"}))
        << "approved, the last review is stored; without a note it has no note stream";
    const auto back = loaded();
    ASSERT_EQ(back->count(), 3);
    EXPECT_EQ(back->Reviews[1]->Note, "second");
    EXPECT_EQ(back->Reviews[1]->ReviewedBy, "Reviewer 1");
    EXPECT_TRUE(back->Reviews[2]->Approved);
    // Status 1 and the approved search key come from approving the last review and survive the
    // round trip through RevStat.
    EXPECT_EQ(back->Status.Status, 1);
    EXPECT_EQ(back->Status.SearchKey, "--QVNApproved--");
}

TEST_F(ReviewsStoreTest, ANoteIsAZlibStreamAtTheDefaultLevelAndReadsBack) {
    TQVNReviewsList list;
    // The second, empty review is in progress and not stored, so only one review loads back.
    fill(list, {"a, b", ""});
    save(list);
    const QByteArray stream = OpenSubStorage(root, kReviews)->openStream("0_NOTE", QvStorage::Access::ReadOnly)->readAll();
    ASSERT_GE(stream.size(), 2);
    // 0x78 opens a zlib stream with a 32 KB deflate window; the level flags sit in the second
    // byte, so any other level would change it.
    EXPECT_EQ(quint8(stream[0]), 0x78);
    EXPECT_EQ(quint8(stream[1]), 0x9C) << "the default compression level";
    // The save fills CompressedNote with exactly the bytes it writes to the stream.
    EXPECT_EQ(list.Reviews[0]->CompressedNote, stream);
    const auto back = loaded();
    ASSERT_EQ(back->count(), 1);
    EXPECT_EQ(back->Reviews[0]->Note, "a, b");
}

TEST_F(ReviewsStoreTest, ANoteAnotherZlibWroteAtLevelTwoReadsBack) {
    // The note is text in the cp1252 code page, compressed at level 2 by another zlib; the reader
    // must accept that header and decode the bytes as cp1252, as the accented letters show.
    const PythonRun python = runPython(QStringLiteral("import sys,zlib\n"
                                                      "sys.stdout.write(zlib.compress('Findings \\xe9t\\xe9'.encode('cp1252'), 2).hex())\n"));
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    // A numbered review stream has to exist, since notes are read only for the reviews found.
    writeStream("0", "fReviewedBy=Ann\r\n");
    writeStream("0_NOTE", QByteArray::fromHex(python.out.toLatin1()));
    const auto back = loaded();
    ASSERT_EQ(back->count(), 1);
    EXPECT_EQ(back->Reviews[0]->Note, QString::fromUtf8("Findings été"));
}

TEST_F(ReviewsStoreTest, ANoteThatDoesNotInflateReadsEmptyAndTheOthersLoad) {
    // One byte more than the inflate cap, all the same letter, compresses at level 9 to a small
    // stream, so the cap is reached while inflating rather than from the stored size.
    QByteArray bomb(QvReviewNotes::kMaxInflatedNote + 1, 'x');
    uLongf size = compressBound(uLong(bomb.size()));
    QByteArray compressed(qsizetype(size), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                        reinterpret_cast<const Bytef*>(bomb.constData()), uLong(bomb.size()), 9),
              Z_OK);
    compressed.resize(qsizetype(size));
    // A valid note for review 0 shows that a bad note does not spoil its neighbours.
    const QByteArray good = QvReviewNotes::compress("fine");
    const struct {
        const char* fault;
        QByteArray note;
    } cases[] = {
        {"bytes that are no zlib stream read as a note", "not zlib"},
        {"a cut stream is taken whole", good.left(good.size() - 3)},
        {"a stream inflating past the cap is read without limit", compressed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The storage is dropped and rebuilt on every pass so nothing of the previous case
        // remains.
        DeleteStorageElement(root, kReviews);
        writeStream("0", "fReviewedBy=Ann\r\n");
        writeStream("0_NOTE", good);
        writeStream("1", "fReviewedBy=Bob\r\n");
        writeStream("1_NOTE", c.note);
        writeStream("2", "fReviewedBy=Cy\r\n");
        prompter.clear();
        const auto back = loaded();
        ASSERT_EQ(back->count(), 3);
        EXPECT_EQ(back->Reviews[0]->Note, "fine");
        // The failed note reads empty while the rest of review 1 still loads, review 2 after it
        // loads too, and one message names the stream.
        EXPECT_EQ(back->Reviews[1]->Note, "");
        EXPECT_EQ(back->Reviews[1]->ReviewedBy, "Bob");
        EXPECT_EQ(prompter.messages(), QStringList{"Unable to read review note 1_NOTE"});
    }
}

TEST_F(ReviewsStoreTest, ApprovalRules) {
    TQVNReviewsList list;
    fill(list, {"one", "two"});
    TQVNReview& zero = *list.Reviews[0];
    TQVNReview& one = *list.Reviews[1];
    // Approving zero and then one: the later approval takes zero's approval away and marks it
    // superseded.
    zero.SetApproved(true);
    one.SetApproved(true);
    EXPECT_FALSE(zero.Approved);
    EXPECT_TRUE(zero.Superseded) << "the earlier approval is superseded";
    EXPECT_TRUE(one.Approved);
    EXPECT_EQ(list.Status.Status, 1);
    EXPECT_EQ(list.Status.SearchKey, "--QVNApproved--");
    save(list);
    const auto back = loaded();
    ASSERT_EQ(back->count(), 2);
    EXPECT_TRUE(back->Reviews[0]->Superseded);
    // Superseded is stored and read back, without the approval.
    EXPECT_FALSE(back->Reviews[0]->Approved);

    // Withdrawing the approval resets the search key but leaves Status at 1.
    one.SetApproved(false);
    EXPECT_EQ(list.Status.SearchKey, "--QVNReview--");
    EXPECT_EQ(list.Status.Status, 1) << "withdrawing keeps the status";
    one.SetApproved(true);
    // Superseding an approved review removes its approval, and with no other review approved
    // Status falls to 0.
    one.SetSuperseded(true);
    EXPECT_FALSE(one.Approved);
    EXPECT_TRUE(one.Superseded);
    EXPECT_EQ(list.Status.Status, 0) << "no other review is approved";
    EXPECT_EQ(list.Status.SearchKey, "--QVNReview--");
    // Clearing superseded does not bring the earlier approval back.
    one.SetSuperseded(false);
    EXPECT_FALSE(one.Superseded);
    EXPECT_FALSE(one.Approved) << "clearing the flag approves nothing";
    one.SetApproved(true);
    // Zero is not approved, so withdrawing it leaves the key set by one's fresh approval.
    zero.SetApproved(false);
    EXPECT_EQ(list.Status.SearchKey, "--QVNApproved--") << "a review that is not approved changes nothing";
}

TEST_F(ReviewsStoreTest, ReadingStopsAtTheFirstMissingNumber) {
    // Reading counts up from 0; 1 is absent, so 2 is never reached.
    writeStream("0", "fReviewedBy=Ann\r\n");
    writeStream("2", "fReviewedBy=Cy\r\n");
    const auto back = loaded();
    ASSERT_EQ(back->count(), 1);
    EXPECT_EQ(back->Reviews[0]->ID, "0");
}

TEST_F(ReviewsStoreTest, DatesReadWithEitherSeparator) {
    // The stored day number is read the same with a point or a comma as its decimal separator.
    for (const char* stored : {"36526.5", "36526,5"}) {
        SCOPED_TRACE(stored);
        writeStream("0", QByteArray("fDateTimeReview=") + stored + "\r\n");
        const auto back = loaded();
        ASSERT_EQ(back->count(), 1);
        EXPECT_EQ(back->Reviews[0]->DateTimeReview, 36526.5);
        // Per the expected text, 36526.5 is noon on 2000-01-01: the whole part counts days and the
        // .5 is half a day.
        EXPECT_EQ(FormatReviewDate(*back->Reviews[0]), "2000 01 01 12:00:00");
    }
}

TEST_F(ReviewsStoreTest, MissingKeysGiveEmptyTextsAndFalse) {
    // RevStat lacks fSearchKey and review 0 has only fApprovedBy; every absent key gives an empty
    // text, false or a zero date.
    writeStream("RevStat", "fMRStatus=1\r\n");
    writeStream("0", "fApprovedBy=Dee\r\n");
    const auto back = loaded();
    ASSERT_EQ(back->count(), 1);
    const TQVNReview& review = *back->Reviews[0];
    EXPECT_EQ(review.ApprovedBy, "Dee");
    for (const QString& text : {review.ReviewedBy, review.SubmittedBy, review.SubmitFileNameAs, review.FileName,
                                review.FileDate, review.Note})
        EXPECT_EQ(text, "");
    EXPECT_FALSE(review.Approved);
    EXPECT_FALSE(review.Superseded);
    EXPECT_EQ(review.DateTimeReview, 0);
    EXPECT_EQ(back->Status.Status, 1);
    EXPECT_EQ(back->Status.SearchKey, "");
}

TEST_F(ReviewsStoreTest, TheFingerprintIsTheChecksumOfTheNewPartUnlessACarriageReturnIsPassed) {
    TQVNReviewsList list;
    fill(list, {"one", "two"}, true);
    // Starts with a value so the test shows the save overwrites it.
    QString fingerprint = "old";
    list.SaveToStorage(root, fingerprint);
    EXPECT_EQ(fingerprint, StorageChecksum(OpenSubStorage(root, kReviews)));
    // The checksum text is eight characters long.
    EXPECT_EQ(fingerprint.size(), 8);
    // A lone carriage return tells SaveToStorage to skip the fingerprint, and the string comes
    // back unchanged.
    QString untouched = "\r";
    list.SaveToStorage(root, untouched);
    EXPECT_EQ(untouched, "\r");
}

TEST_F(ReviewsStoreTest, AfterADeletionTheReviewsAreStoredUnderTheirPositions) {
    TQVNReviewsList list;
    fill(list, {"zero", "one", "two", "three"}, true);
    // Removing review 1 leaves IDs 0, 2 and 3; the last review is approved, so all three are
    // stored with their notes.
    list.Remove(list.Reviews[1].get());
    save(list);
    // They are stored under positions 0 to 2, leaving no gap that would stop reading.
    EXPECT_EQ(storedNames(), QStringList({"0", "0_NOTE", "1", "1_NOTE", "2", "2_NOTE", "RevStat"}));
    const auto back = loaded();
    ASSERT_EQ(back->count(), 3);
    EXPECT_EQ(back->Reviews[1]->Note, "two");
    EXPECT_EQ(back->Reviews[2]->Note, "three");
    // The save also renumbers the list in memory: review "three" now has ID 2.
    EXPECT_EQ(list.Reviews[2]->ID, "2");
}
