#pragma once
// The internal review window: the reviews of the open profile listed by date, the selected one's
// fields, text, approval and supersession; the live findings report of the review in progress (the
// newest, last in the list); the transfer of external notes into internal ones; the reviews of
// another profile file listed for reading; the report saved as a text file.
//
// It makes the review list of the open profile when it is made and hands it to the store, so that
// every save of the profile writes it; the list goes with the window. Closing only hides it; an
// abandoned window (abandon(), or the self-close for a profile without a file) is released, and
// nothing done since it was made reaches the profile file.

#include "model/store/StorageLayer.h"

#include "ui_fIntRev.h"

#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QListWidgetItem;
class QvMainFrame;
class QvReviewsPartHandler;
class TMsgStats;
class TQVNReview;
class TQVNReviewsList;

class TfIntRev : public QWidget {
    Q_OBJECT
public:
    // profile: the open profile's header, which outlives the window; store: the profile's
    // "Reviews" part, which writes the window's list while the window exists.
    TfIntRev(QvMainFrame& frame, TMsgStats& profile, QvReviewsPartHandler& store, QWidget* parent = nullptr);
    ~TfIntRev() override;

    // Puts a review into the controls; the newest shows the live findings report, read-only.
    void ShowReview(TQVNReview& review, bool newest);
    // Releases the window as "Abandon Review Session" does, without asking.
    void abandon();

    TQVNReviewsList& reviews() const { return *list_; }
    bool isAbandoned() const { return Abandoned; }
    // The review of a list item.
    static TQVNReview* reviewOf(const QListWidgetItem* item);

    Ui::fIntRev ui;
    QTimer Timer1;
    // The other profile file whose reviews are listed, and the report file; run through the frame.
    QFileDialog od;
    QFileDialog sd;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectControls();
    void FormShow();
    void sbNewClick();
    void lbRevClick();
    void dtRevChange();
    void leRevByChange(const QString& text);
    void leSubByChange(const QString& text);
    void reRevChange();
    void chkApprovClick();
    void chkSupercededClick();
    void SpeedButton1Click();
    void sbXferEIClick();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void sbCancelClick();

    static void readReviews(const QvStorageRef& root, TQVNReviewsList& list);
    QListWidgetItem* listReview(TQVNReview& review);
    TQVNReview* selected() const;
    bool selectedIsNewest() const;
    // A review of the profile's own list, as opposed to one listed from another file.
    bool ownReview(const TQVNReview& review) const;
    void showApproval(const TQVNReview& review);
    void showFindings();
    // Empties the memo without taking it as the selected review's new text.
    void clearMemo();

    QvMainFrame& frame_;
    TMsgStats& Profile;
    QvReviewsPartHandler& store_;
    std::unique_ptr<TQVNReviewsList> list_;
    // The lists read from other files, kept while their reviews are listed.
    std::vector<std::unique_ptr<TQVNReviewsList>> listed_;
    bool Abandoned = false;
    bool Filling = false;  // set while a review is put into the controls
};
