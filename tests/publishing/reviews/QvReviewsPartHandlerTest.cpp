// The "Reviews" part of profile files through the document's saves: carried as read while no
// review list exists (byte for byte, its checksum listed, damage to it noticed), written from the
// list while one exists, and kept as the list wrote it by the saves after the list has gone.
#include "publishing/reviews/QvReviewsPartHandler.h"

#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"
#include "publishing/reviews/TQVNReviewsList.h"
#include "tests/PythonScript.h"
#include "tests/libraries/FirstRunProfileFixture.h"

namespace {

namespace P = QvProfilePart;

// The notice a load gives when the checksum listed for a part no longer matches the part's
// content; %1 takes the part's name.
const QString kDamageNotice =
    QStringLiteral("The profile file may be damaged: the stored checksums of %1 do not match their content.");

class ReviewsPartTest : public FirstRunProfileFixture {
protected:
    // The handler works over the document's carried parts and is registered with the document, so
    // every save and load of the fixture passes through it until TearDown removes it.
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        handler = std::make_unique<QvReviewsPartHandler>(document->CarriedParts);
        document->addPartHandler(handler.get());
        path = projects + "lab.qvn";
        newDocument("ADT_A01", "Lab");
        // The reviews part is written straight into the saved file's storage, past the document,
        // so the document first meets it when a test reopens the file.
        ASSERT_TRUE(document->saveAs(path, false));
        // A review part as an earlier version of the program wrote it: two closed reviews.
        QvStorageRef root = OpenStorageFile(path);
        QvStorageRef reviews = root->createStorage(P::Reviews);
        reviews->createStream("RevStat")->write("fMRStatus=0\r\nfSearchKey=--QVNReview--\r\nfApprovedRevID=\r\n");
        // Review 0 has a day-number date and a compressed note stream; review 1 has neither.
        reviews->createStream("0")->write("fReviewedBy=Ann\r\nfDateTimeReview=36526.5\r\n");
        reviews->createStream("0_NOTE")->write(QvReviewNotes::compress("first findings"));
        reviews->createStream("1")->write("fReviewedBy=Bob\r\n");
        root->commit();
    }
    void TearDown() override {
        document->removePartHandler(handler.get());
        FirstRunProfileFixture::TearDown();
    }
    bool reopen() {
        // Reloads the file from path; the prompter is cleared first so a check sees only the
        // messages of this load.
        document->discard(false);
        document->ProfilePath = path;
        prompter.clear();
        return document->LoadProfile(path);
    }
    // Every stream of "Reviews" as name=hex, in enumeration order.
    QStringList reviewStreams() {
        // Hex text of each stream turns a byte-for-byte comparison of the whole part into a
        // comparison of string lists.
        QStringList lines;
        QvStorageRef reviews = OpenSubStorage(OpenStorageFile(path), P::Reviews);
        for (const QvElementStat& stat : reviews->elements())
            lines << stat.name + '=' + QString::fromLatin1(OpenStream(reviews, stat.name)->readAll().toHex());
        return lines;
    }
    // Checksum of the Reviews sub-storage as it is in the file now, matched against the "Reviews="
    // entry of the inventory.
    QString reviewsSum() { return StorageChecksum(OpenSubStorage(OpenStorageFile(path), P::Reviews)); }

    std::unique_ptr<QvReviewsPartHandler> handler;
    QString path;
};

}  // namespace

TEST_F(ReviewsPartTest, WithoutAListThePartIsCarriedByteEqualAndChecked) {
    const QStringList written = reviewStreams();
    ASSERT_TRUE(reopen());
    // No review list is set, so this save must write the part back exactly as it was read.
    ASSERT_TRUE(document->save());
    EXPECT_EQ(reviewStreams(), written);
    // The inventory now lists the part with the checksum of what actually sits in the file.
    EXPECT_TRUE(document->InventoryList.contains("Reviews=" + reviewsSum()));
    // An outside OLE reader must find the four streams under Reviews and the text of stream 1, so
    // the carried part is a well-formed compound-file storage for other readers too.
    const PythonRun python = runPython(QStringLiteral("import olefile,sys\n"
                                                      "o=olefile.OleFileIO(sys.argv[1])\n"
                                                      "print(','.join(sorted('/'.join(e) for e in o.listdir() if e[0]=='Reviews')))\n"
                                                      "print(o.openstream('Reviews/1').read().decode())\n"),
                                       {path});
    ASSERT_TRUE(python.finished);
    ASSERT_EQ(python.exitCode, 0) << python.err.toStdString();
    EXPECT_EQ(python.out.section('\n', 0, 0), "Reviews/0,Reviews/0_NOTE,Reviews/1,Reviews/RevStat");
    EXPECT_EQ(python.out.section('\n', 1, 1).trimmed(), "fReviewedBy=Bob");

    ASSERT_TRUE(reopen());
    // With the checksum now listed, a reload raises no notice.
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    {
        QvStorageRef root = OpenStorageFile(path);
        // Rewrites stream 1 behind the document's back, so the content no longer matches the
        // checksum listed by the last save.
        OpenSubStorage(root, P::Reviews)->createStream("1")->write("fReviewedBy=Eve\r\n");
        root->commit();
    }
    ASSERT_TRUE(reopen());
    // The next load reports exactly one damage notice, naming Reviews.
    EXPECT_EQ(prompter.messages(), QStringList{kDamageNotice.arg("Reviews")});
}

TEST_F(ReviewsPartTest, WithAListTheSaveWritesItAndListsItsFingerprint) {
    ASSERT_TRUE(reopen());
    TQVNReviewsList list;
    // The list read from the file holds the two reviews; Create appends a third, which the
    // approval makes stored, with its note as stream 2_NOTE.
    list.LoadFromStorage(OpenStorageFile(path));
    ASSERT_EQ(list.count(), 2);
    TQVNReview& added = TQVNReview::Create(list);
    added.Note = "second findings";
    added.SetApproved(true);
    // With a list set, the save writes the part from the list instead of the carried copy.
    handler->setReviews(&list);
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(document->InventoryList.contains("Reviews=" + reviewsSum()));
    const QStringList written = reviewStreams();
    // The note stream holds the same bytes as CompressedNote, which the list filled while saving.
    EXPECT_TRUE(written.contains("2_NOTE=" + QString::fromLatin1(added.CompressedNote.toHex())));

    handler->setReviews(nullptr);
    // The reload reads the list-written part as the carried copy; no notice means the listed
    // checksum matches what the list wrote.
    ASSERT_TRUE(reopen());
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('|').toStdString();
    ASSERT_TRUE(document->save());
    EXPECT_EQ(reviewStreams(), written) << "the saves after the list keep what it wrote";

    // Written by the list, then saved again before any reload: the carried copy is the list's.
    handler->setReviews(&list);
    // An edit saved through the list and then saved again without the list, with no reload
    // between, must keep the edit: the carried copy is updated by the list's save, not only by
    // loads.
    list.Reviews[0]->ReviewedBy = "Ann Lee";
    ASSERT_TRUE(document->save());
    handler->setReviews(nullptr);
    ASSERT_TRUE(document->save());
    TQVNReviewsList back;
    back.LoadFromStorage(OpenStorageFile(path));
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.Reviews[0]->ReviewedBy, "Ann Lee");
}
