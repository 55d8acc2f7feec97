// The internal reviews' part and window over the program and a test frame, offscreen, on copies of
// the shipped sample profile: the label press, the window's opening on unsaved and saved profiles,
// freezing the review in progress, approvals and their storing, deletion, the note transfer, the
// report file, abandoning, reviews listed from another file, and the window's release with its
// profile.
#include "publishing/reviews/ui/QvReviewsPart.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/profile/QvProfileTree.h"
#include "model/element/TMsgElement.h"
#include "model/element/TMsgStats.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "model/store/Checksums.h"
#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"
#include "platform/QvFiles.h"
#include "platform/QvPaths.h"
#include "platform/QvText.h"
#include "platform/widgets/QvNotesService.h"
#include "publishing/reviews/QvReviewsPartHandler.h"
#include "publishing/reviews/TQVNReviewsList.h"
#include "publishing/reviews/ui/TfIntRev.h"
#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace P = QvProfilePart;

// The entry that opening the window puts first in the settings' DocSetListInUse comma list.
const QString kIntRevEntry = QStringLiteral("IntRevNote=Internal Rev");

class ReviewsPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Builds a program in a test folder, copies the shipped sample to P/Lab.qvn and builds the
        // part over the program's document, settings and reviews store, the switches and the label
        // the tests click.
        program.create();
        folderP = folder.startPath() + "P/";
        ASSERT_TRUE(QDir().mkpath(folderP));
        lab = folderP + "Lab.qvn";
        ASSERT_TRUE(copySample(lab));
        // The notes service records each kind the part asks to open instead of opening an editor;
        // offering it to the frame lets the part reach it.
        notes.openNotesEditor = [this](const QString& kind) { noteKinds << kind; };
        frame.offer(&notes);
        part = std::make_unique<QvReviewsPart>(frame, document(), program.settings(), *program.reviewsStore(), switches,
                                               label);
    }
    void TearDown() override {
        // The part and its window go first, while the notes service is still offered.
        part.reset();
        frame.withdraw(&notes);
    }
    bool copySample(const QString& path) {
        return QFile::copy(QvPaths::programDir() + "Projects/ADT_A01 Sample.qvn", path);
    }
    QvProfileDocument& document() const { return *program.document(); }
    TMsgStats& header() const { return *document().CurrentHeader(); }
    // Finds an element by a dotted path such as "PID.3" in the loaded tree.
    TMsgElement& element(const QString& path) const { return *TMsgElement::Of(profileNodeAt(document().MsgTree, path)); }
    bool load(const QString& path) {
        // ProfilePath is set before loading, so the window later sees the file as saved.
        document().ProfilePath = path;
        return document().LoadProfile(path);
    }
    // Writes reviews into the file as a save of the window would, each note a memo of one line; the
    // last one approved so that it is stored.
    void storeReviews(const QString& path, const QStringList& notes, double firstDay = 40000) {
        // Notes are comma text, as the window stores them; an empty entry leaves that review
        // without a note, which the window treats as still open. Days one apart from firstDay keep
        // the reviews in date order.
        TQVNReviewsList list;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            TQVNReview& review = TQVNReview::Create(list);
            review.Note = notes[i].isEmpty() ? QString() : QvText::commaText({notes[i]});
            review.DateTimeReview = firstDay + double(i);
        }
        list.last()->SetApproved(true);
        QvStorageRef root = OpenStorageFile(path);
        // A lone carriage return leaves the fingerprint uncomputed.
        QString fingerprint = "\r";
        list.SaveToStorage(root, fingerprint);
        root->commit();
    }
    TfIntRev& open() {
        // Returns the window the part now holds; tests that expect it to close keep a QPointer to
        // it.
        part->OpenInternalReview();
        return *part->IntRev();
    }
    // The file dialogs answer with path (Open once for each path given) and record what they proposed.
    void answerFileDialogs(const QStringList& paths) {
        // next counts the answers given; once the paths are used up the dialog is rejected. Each
        // call first records the file the dialog proposed.
        frame.runDialog = [this, paths, next = 0](QDialog& dialog) mutable {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            proposedFiles << files.selectedFiles().value(0);
            if (next >= paths.size())
                return int(QDialog::Rejected);
            files.selectFile(paths[next++]);
            return int(QDialog::Accepted);
        };
    }
    static QStringList memo(const TfIntRev& window) { return window.ui.reRev->toPlainText().split(u'\n'); }
    static QStringList listed(const TfIntRev& window) {
        QStringList texts;
        for (int i = 0; i < window.ui.lbRev->count(); ++i)
            texts << window.ui.lbRev->item(i)->text();
        return texts;
    }
    static void select(TfIntRev& window, int row) { window.ui.lbRev->setCurrentRow(row); }
    std::unique_ptr<TQVNReviewsList> storedReviews(const QString& path) {
        auto list = std::make_unique<TQVNReviewsList>();
        list->LoadFromStorage(OpenStorageFile(path));
        return list;
    }
    bool hasReviewsPart(const QString& path) {
        QvStorageRef reviews;
        // The quiet open only reports whether a Reviews part exists.
        return OpenSubStorageQuiet(OpenStorageFile(path), P::Reviews, reviews);
    }
    QStringList messages() const { return frame.recorder.messages(); }

    ProgramFolder folder;
    TestFrame frame;
    // Built from the folder, which is declared before it and so constructed first.
    QvProgram program{folder.startFrom()};
    QvProgramSwitches switches;
    QLabel label;
    QvNotesService notes;
    QStringList noteKinds;
    // Declared after everything it is built over, so it is destroyed before them.
    std::unique_ptr<QvReviewsPart> part;
    QString folderP;
    QString lab;
    QStringList proposedFiles;
};

}  // namespace

// ---- the label -------------------------------------------------------------------------------------------

TEST_F(ReviewsPartTest, ThePressesThatOpenTheWindow) {
    ASSERT_TRUE(load(lab));
    // Left click, shift with right click, and right click with all three modifiers each leave the
    // window unopened.
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton, Qt::ShiftModifier);
    QTest::mouseClick(&label, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_FALSE(part->IntRev()) << "no press but the gesture opens it without the developer switches";
    // Taken before the opening so the test can check the entry is put in front and the rest kept
    // in order.
    const QString before = program.settings().DocSetListInUse;
    QTest::mouseClick(&label, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_TRUE(part->IntRev());
    EXPECT_TRUE(part->IntRev()->isVisible());
    EXPECT_EQ(QvText::fromCommaText(program.settings().DocSetListInUse).value(0), kIntRevEntry);
    EXPECT_EQ(program.settings().DocSetListInUse, QvText::commaText(QStringList{kIntRevEntry} + QvText::fromCommaText(before)));
    EXPECT_TRUE(frame.internalReviewOpen());
    // Opening asks the notes service for the IntRevNote editor exactly once.
    EXPECT_EQ(noteKinds, QStringList{"IntRevNote"});

    TfIntRev* window = part->IntRev();
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(part->IntRev(), window) << "closing only hides it";
    // Once the window exists, even a plain left click shows it again.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible()) << "any press while the window exists";
    EXPECT_EQ(QvText::fromCommaText(program.settings().DocSetListInUse).count(kIntRevEntry), 1) << "put first once";
}

TEST_F(ReviewsPartTest, UnderTheDeveloperSwitchesAnyPressOpensIt) {
    ASSERT_TRUE(load(lab));
    // The Developer switch drops the gesture: a plain left click opens the window.
    switches.Developer = true;
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(part->IntRev());
}

// ---- opening ---------------------------------------------------------------------------------------------

TEST_F(ReviewsPartTest, AnUnsavedProfileIsRefusedAndTheWindowClosesItself) {
    // A new document has no path, so opening beeps once, shows one message, marks the window
    // abandoned and lets it delete itself later.
    document().newDocument();
    QPointer<TfIntRev> window = &open();
    EXPECT_EQ(frame.recorder.beeps(), 1);
    EXPECT_EQ(messages(), QStringList{"Profile must be saved before a review can be conducted"});
    EXPECT_TRUE(window->isAbandoned());
    // Waits up to two seconds for the deferred deletion; afterwards no reviews list is held by the
    // store.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
    EXPECT_FALSE(frame.internalReviewOpen());
    EXPECT_FALSE(program.reviewsStore()->reviews());
}

TEST_F(ReviewsPartTest, ASavedProfileWithoutReviewsListsOneReviewInProgress) {
    ASSERT_TRUE(load(lab));
    // The header's last reviewer becomes the new review's ReviewedBy and fills the reviewer field.
    header().RevLastRevBy = "Rita";
    // The review's date must fall within a second either side of the opening.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    TfIntRev& window = open();
    ASSERT_EQ(window.reviews().count(), 1);
    const TQVNReview& review = *window.reviews().last();
    EXPECT_GE(QvDayNumbers::toDateTime(review.DateTimeReview), before);
    EXPECT_LE(QvDayNumbers::toDateTime(review.DateTimeReview), QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(review.FileName, lab);
    EXPECT_EQ(review.ReviewedBy, "Rita");
    EXPECT_EQ(listed(window), QStringList{FormatReviewDate(review)});
    // The review in progress shows the generated report, read-only.
    EXPECT_TRUE(window.ui.reRev->isReadOnly());
    EXPECT_TRUE(window.ui.reRev->toPlainText().startsWith("Profile name: "));
    EXPECT_TRUE(window.ui.sbNew->isEnabled());
    EXPECT_EQ(window.ui.leRevBy->text(), "Rita");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(ReviewsPartTest, TheStoredReviewInProgressIsFrozenWithTheFindingsAndTheNotesEmptied) {
    // The newest stored review has no note, so opening freezes the current findings into it,
    // empties the notes and adds a new review in progress: two stored plus one.
    storeReviews(lab, {"older text", ""});
    ASSERT_TRUE(load(lab));
    header().IntRevNote = QvText::commaText({"General"});
    element("PID.3").SetIntRevNote(QvText::commaText({"Check it"}));
    TfIntRev& window = open();
    ASSERT_EQ(window.reviews().count(), 3);
    EXPECT_EQ(window.ui.lbRev->count(), 3);
    const QStringList frozen = QvText::fromCommaText(window.reviews().Reviews[1]->Note);
    EXPECT_EQ(frozen.value(0), "Profile name: " + header().SpecName);
    EXPECT_TRUE(frozen.contains("General"));
    EXPECT_TRUE(frozen.contains("Check it"));
    EXPECT_EQ(window.reviews().Reviews[0]->Note, QvText::commaText({"older text"}));
    EXPECT_EQ(header().IntRevNote, "");
    EXPECT_EQ(element("PID.3").IntRevNote(), "");
}

TEST_F(ReviewsPartTest, AStoredReviewWithATextKeepsItAndTheNotes) {
    // The newest stored review has a text, so opening adds a review without freezing and the notes
    // stay.
    storeReviews(lab, {"older text", "newer text"});
    ASSERT_TRUE(load(lab));
    header().IntRevNote = QvText::commaText({"General"});
    element("PID.3").SetIntRevNote(QvText::commaText({"Check it"}));
    TfIntRev& window = open();
    ASSERT_EQ(window.reviews().count(), 3);
    EXPECT_EQ(window.reviews().Reviews[1]->Note, QvText::commaText({"newer text"}));
    EXPECT_EQ(header().IntRevNote, QvText::commaText({"General"}));
    EXPECT_EQ(element("PID.3").IntRevNote(), QvText::commaText({"Check it"}));
    select(window, 1);
    EXPECT_EQ(window.ui.reRev->toPlainText(), "newer text");
    EXPECT_FALSE(window.ui.reRev->isReadOnly()) << "a closed review's text is edited in the memo";
    // Each memo line becomes one comma-text entry of the selected review's note.
    window.ui.reRev->setPlainText("edited\nagain");
    EXPECT_EQ(window.reviews().Reviews[1]->Note, QvText::commaText({"edited", "again"}));
}

TEST_F(ReviewsPartTest, AddReviewOnAnEmptyTreeWithAPreviousReviewHasNothingToReport) {
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    // With the tree cleared the findings report is empty.
    QvProfileTree::clear(document().MsgTree);
    window.ui.SpeedButton4->click();
    ASSERT_TRUE(window.ui.sbNew->isEnabled());
    frame.recorder.clear();
    // Adding a review now only warns and beeps; the list keeps its single review.
    window.ui.sbNew->click();
    EXPECT_EQ(messages(), QStringList{"There is no report for the current review\rYou may try transfering external "
                                      "review notes to internal\rOtherwise adding a new review is unnecessary"});
    EXPECT_EQ(frame.recorder.beeps(), 1);
    EXPECT_EQ(window.reviews().count(), 1);
}

// ---- approvals and saves -------------------------------------------------------------------------------

TEST_F(ReviewsPartTest, TheNewestReviewIsStoredAtTheNextSaveOnlyOnceApproved) {
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    // The review in progress is not approved, so the first save writes an empty Reviews part and
    // lists its checksum.
    ASSERT_TRUE(document().save());
    EXPECT_EQ(storedReviews(lab)->count(), 0);
    EXPECT_TRUE(document().InventoryList.contains("Reviews=" + StorageChecksum(OpenSubStorage(OpenStorageFile(lab), P::Reviews))));
    ASSERT_TRUE(window.ui.chkApprov->isEnabled());
    // Approving enables the superseded box; the next save stores the review.
    window.ui.chkApprov->click();
    EXPECT_TRUE(window.ui.chkSuperceded->isEnabled());
    ASSERT_TRUE(document().save());
    const auto stored = storedReviews(lab);
    ASSERT_EQ(stored->count(), 1);
    EXPECT_TRUE(stored->Reviews[0]->Approved);
    EXPECT_EQ(stored->Status.SearchKey, "--QVNApproved--");
    frame.recorder.clear();
    // The reload finds the listed checksum matching the part the list wrote.
    ASSERT_TRUE(load(lab));
    EXPECT_TRUE(messages().isEmpty()) << "no damage notice: " << messages().join('|').toStdString();
}

TEST_F(ReviewsPartTest, ApprovingAReviewSupersedesTheOtherApprovedOne) {
    storeReviews(lab, {"older text", "newer text"});
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    select(window, 1);
    // The stored newest review (row 1) was approved by storeReviews; approving the new row 2
    // supersedes it.
    ASSERT_TRUE(window.ui.chkApprov->isChecked());
    select(window, 2);
    window.ui.chkApprov->click();
    select(window, 1);
    EXPECT_TRUE(window.ui.chkSuperceded->isChecked());
    EXPECT_FALSE(window.ui.chkApprov->isChecked());
}

TEST_F(ReviewsPartTest, DeleteAsksOnlyForAnOlderReviewOfTwoOrMore) {
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    // With a single review, Delete neither asks nor deletes.
    window.ui.SpeedButton1->click();
    EXPECT_EQ(window.ui.lbRev->count(), 1) << "the only review";
    EXPECT_TRUE(messages().isEmpty());
    // The part is rebuilt after storing three reviews so the next opening reads them; it is reset
    // first so the earlier window goes.
    part.reset();
    storeReviews(lab, {"zero", "one", "two"});
    part = std::make_unique<QvReviewsPart>(frame, document(), program.settings(), *program.reviewsStore(), switches, label);
    ASSERT_TRUE(load(lab));
    TfIntRev& again = open();
    // Three stored reviews plus the new one in progress.
    ASSERT_EQ(again.ui.lbRev->count(), 4);
    select(again, 3);
    again.ui.SpeedButton1->click();
    EXPECT_EQ(again.ui.lbRev->count(), 4) << "the newest review";
    EXPECT_TRUE(messages().isEmpty());
    select(again, 1);
    frame.recorder.clear();
    // For an older row Delete asks: No keeps the review, Yes removes it and "two" moves up to
    // index 1.
    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    again.ui.SpeedButton1->click();
    EXPECT_EQ(messages(), QStringList{"Are you sure you want to delete an exisiting review?"});
    EXPECT_EQ(again.ui.lbRev->count(), 4);
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    again.ui.SpeedButton1->click();
    EXPECT_EQ(again.ui.lbRev->count(), 3);
    ASSERT_EQ(again.reviews().count(), 3);
    EXPECT_EQ(again.reviews().Reviews[1]->Note, "two");
}

// ---- notes, report, other files ------------------------------------------------------------------------------

TEST_F(ReviewsPartTest, XferExtIntWithoutClearingCopiesTheExternalNotesAndKeepsThem) {
    ASSERT_TRUE(load(lab));
    header().ReviewNote = QvText::commaText({"Header remark"});
    element("PID.3").SetReviewNote(QvText::commaText({"Field remark"}));
    element("PID.5").SetIntRevNote(QvText::commaText({"kept"}));
    TfIntRev& window = open();
    // Without reset the external notes are copied into the internal ones and kept; PID.5 has no
    // external note and keeps its internal one.
    window.ui.chkReset->setChecked(false);
    window.ui.sbXferEI->click();
    EXPECT_EQ(header().IntRevNote, header().ReviewNote);
    EXPECT_EQ(element("PID.3").IntRevNote(), QvText::commaText({"Field remark"}));
    EXPECT_EQ(element("PID.3").ReviewNote(), QvText::commaText({"Field remark"}));
    EXPECT_EQ(element("PID.5").IntRevNote(), QvText::commaText({"kept"}));
    EXPECT_TRUE(memo(window).contains("Field remark"));
    // With reset the external notes are emptied after the copy, while the copied internal notes
    // stay.
    window.ui.chkReset->setChecked(true);
    window.ui.sbXferEI->click();
    EXPECT_EQ(element("PID.3").ReviewNote(), "");
    EXPECT_EQ(header().ReviewNote, "");
    EXPECT_EQ(element("PID.3").IntRevNote(), QvText::commaText({"Field remark"}));
}

TEST_F(ReviewsPartTest, SaveAsReportProposesTheProfilesNameAndWritesTheMemo) {
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    const QString report = folderP + "chosen.txt";
    // The dialog proposes the profile's base name plus "-rev.txt" in its folder, and the memo is
    // written to the file chosen instead.
    answerFileDialogs({report});
    window.ui.SpeedButton3->click();
    EXPECT_EQ(proposedFiles, QStringList{folderP + "Lab-rev.txt"});
    EXPECT_EQ(QvFiles::readTextLines(report), memo(window));
}

TEST_F(ReviewsPartTest, ReviewsOfAnotherFileAreListedForReadingAndNotStored) {
    const QString other = folderP + "Other.qvn";
    ASSERT_TRUE(copySample(other));
    storeReviews(other, {"their text"});
    ASSERT_TRUE(load(lab));
    TfIntRev& window = open();
    // Two answers, since the button is pressed twice.
    answerFileDialogs({other, other});
    window.ui.SpeedButton2->click();
    EXPECT_EQ(window.od.nameFilters(), QStringList{"QVN Files (*.qvn)"});
    EXPECT_EQ(window.od.defaultSuffix(), "qvn");
    // The other file's one stored review is listed beside this profile's review in progress.
    ASSERT_EQ(window.ui.lbRev->count(), 2);
    select(window, 0);
    EXPECT_EQ(window.ui.reRev->toPlainText(), "their text");
    // A review from another file is read-only: both boxes and the memo are disabled.
    EXPECT_FALSE(window.ui.chkApprov->isEnabled());
    EXPECT_FALSE(window.ui.chkSuperceded->isEnabled());
    EXPECT_FALSE(window.ui.reRev->isEnabled());
    window.ui.SpeedButton2->click();
    EXPECT_EQ(window.ui.lbRev->count(), 2) << "a review already listed by its date is not listed again";
    select(window, 1);
    // Approving this profile's review and saving stores only that review, with an empty note.
    window.ui.chkApprov->click();
    ASSERT_TRUE(document().save());
    const auto stored = storedReviews(lab);
    ASSERT_EQ(stored->count(), 1);
    EXPECT_EQ(stored->Reviews[0]->Note, "");
}

// A review listed from another file may sort last; Add Review still closes the profile's own.
TEST_F(ReviewsPartTest, AddReviewClosesTheLastReviewOfTheProfilesOwnList) {
    const QString other = folderP + "Other.qvn";
    ASSERT_TRUE(copySample(other));
    storeReviews(other, {""}, 80000);  // dated 2119: listed after the profile's own
    ASSERT_TRUE(load(lab));
    header().IntRevNote = QvText::commaText({"General"});
    TfIntRev& window = open();
    answerFileDialogs({other});
    window.ui.SpeedButton2->click();
    ASSERT_EQ(window.ui.lbRev->count(), 2);
    // Row 1 holds the other file's review, owned by another list.
    const TQVNReview* theirs = TfIntRev::reviewOf(window.ui.lbRev->item(1));
    ASSERT_NE(&theirs->Owner(), &window.reviews());
    // Adding a review closes the last review of the profile's own list with the findings and
    // leaves the other file's review untouched; the new review makes three rows.
    window.ui.SpeedButton4->click();
    window.ui.sbNew->click();
    ASSERT_EQ(window.reviews().count(), 2);
    EXPECT_TRUE(QvText::fromCommaText(window.reviews().Reviews[0]->Note).contains("General"));
    EXPECT_EQ(theirs->Note, "");
    EXPECT_EQ(window.ui.lbRev->count(), 3);
}

// ---- abandoning and releasing -------------------------------------------------------------------------------

TEST_F(ReviewsPartTest, AbandonLeavesTheFileAndTheNotesAsTheyAre) {
    storeReviews(lab, {"older text", "newer text"});
    ASSERT_TRUE(load(lab));
    const auto fileBytes = [this] {
        QFile file(lab);
        // A failed read gives a placeholder, so the comparison fails rather than comparing empty
        // content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    const auto reviewStreams = [this] {
        QStringList lines;
        QvStorageRef reviews = OpenSubStorage(OpenStorageFile(lab), P::Reviews);
        for (const QvElementStat& stat : reviews->elements())
            lines << stat.name + '=' + QString::fromLatin1(OpenStream(reviews, stat.name)->readAll().toHex());
        return lines;
    };
    const QByteArray before = fileBytes();
    const QStringList storedBefore = reviewStreams();
    header().IntRevNote = QvText::commaText({"General"});
    QPointer<TfIntRev> window = &open();
    window->ui.chkApprov->click();
    // The first Cancel is answered No and the window stays; the second question is the second
    // recorded message.
    frame.recorder.queueAnswer(QvPrompter::Answer::No);
    window->ui.sbCancel->click();
    EXPECT_FALSE(window->isAbandoned());
    frame.recorder.queueAnswer(QvPrompter::Answer::Yes);
    window->ui.sbCancel->click();
    EXPECT_EQ(messages().value(1), "All Review Admin Activity in this session will be abandoned\rContinue?");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
    EXPECT_FALSE(part->IntRev());
    EXPECT_FALSE(frame.internalReviewOpen());
    // The file is unchanged on disk and the header's note keeps its text.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(header().IntRevNote, QvText::commaText({"General"}));
    ASSERT_TRUE(document().save());
    // Saving after abandoning writes the Reviews part back byte for byte, without the session's
    // approval.
    EXPECT_EQ(reviewStreams(), storedBefore) << "nothing of the session reaches the file";
}

TEST_F(ReviewsPartTest, TheWindowGoesWithItsProfile) {
    const QString other = folderP + "B.qvn";
    ASSERT_TRUE(copySample(other));
    ASSERT_TRUE(load(lab));
    QPointer<TfIntRev> window = &open();
    window->ui.chkApprov->click();
    // Discarding the document and signalling it releases the store's list immediately.
    document().discard(false);
    Q_EMIT frame.documentDiscarded();
    EXPECT_FALSE(program.reviewsStore()->reviews()) << "released at once";
    ASSERT_TRUE(load(other));
    // Saving another profile writes no Reviews part, so the approval made in the old window does
    // not reach it; the window deletes itself later.
    ASSERT_TRUE(document().save());
    EXPECT_FALSE(hasReviewsPart(other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000));
}
