/*
 * Window for a profile's internal reviews. It loads the reviews from the profile's file into its
 * own list and registers that list with the part handler so saves write it. It lists each review
 * by its date text and starts a new review as it opens. List items point at reviews in this
 * window's list or in lists read from other files and kept in listed_. An abandon unregisters the
 * list and deletes the window on close; a plain close only hides it.
 */
#include "publishing/reviews/ui/TfIntRev.h"

#include "model/element/TMsgStats.h"
#include "model/store/StorageLayer.h"
#include "model/text/TextRoutines.h"
#include "platform/QvError.h"
#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "publishing/reviews/QvReviewRules.h"
#include "publishing/reviews/QvReviewsPartHandler.h"
#include "publishing/reviews/TQVNReviewsList.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

constexpr int kReviewRole = Qt::UserRole;

}  // namespace

TfIntRev::TfIntRev(QvMainFrame& frame, TMsgStats& profile, QvReviewsPartHandler& store, QWidget* parent)
    : QWidget(parent, Qt::Window), od(this), sd(this), frame_(frame), Profile(profile), store_(store),
      list_(std::make_unique<TQVNReviewsList>()) {
    ui.setupUi(this);
    od.setNameFilter(QStringLiteral("QVN Files (*.qvn)"));
    od.setDefaultSuffix(QStringLiteral("qvn"));
    od.setFileMode(QFileDialog::ExistingFile);
    sd.setAcceptMode(QFileDialog::AcceptSave);
    if (parent)
        move(parent->geometry().center() - rect().center());
    // A 10 ms single shot that closes the window, so FormShow can refuse a profile without a file
    // while the window is still being shown.
    Timer1.setInterval(10);
    Timer1.setSingleShot(true);
    connectControls();
    if (!Profile.ProfileFile.isEmpty())
        readReviews(QvStorageLayer::openSnapshot(Profile.ProfileFile), *list_);
    store_.setReviews(list_.get());
    for (const auto& review : list_->Reviews)
        listReview(*review);
    const bool loaded = list_->count() > 0;
    // Opening tries to start a new review, which closes the loaded last review with the findings
    // report when its note is empty.
    sbNewClick();
    if (!loaded)
        ui.dtRev->setDateTime(QDateTime::currentDateTime());
}

TfIntRev::~TfIntRev() {
    // Only its own list is unset, so a handler already pointing at another list is left alone.
    if (store_.reviews() == list_.get())
        store_.setReviews(nullptr);
}

void TfIntRev::connectControls() {
    connect(&Timer1, &QTimer::timeout, this, &QWidget::close);
    connect(ui.sbNew, &QToolButton::clicked, this, &TfIntRev::sbNewClick);
    connect(ui.lbRev, &QListWidget::currentRowChanged, this, &TfIntRev::lbRevClick);
    connect(ui.dtRev, &QDateTimeEdit::dateTimeChanged, this, &TfIntRev::dtRevChange);
    connect(ui.dtRevChecked, &QCheckBox::toggled, ui.dtRev, &QWidget::setEnabled);
    connect(ui.leRevBy, &QLineEdit::textChanged, this, &TfIntRev::leRevByChange);
    connect(ui.leSubBy, &QLineEdit::textChanged, this, &TfIntRev::leSubByChange);
    connect(ui.reRev, &QPlainTextEdit::textChanged, this, &TfIntRev::reRevChange);
    connect(ui.chkApprov, &QCheckBox::clicked, this, &TfIntRev::chkApprovClick);
    connect(ui.chkSuperceded, &QCheckBox::clicked, this, &TfIntRev::chkSupercededClick);
    connect(ui.SpeedButton1, &QToolButton::clicked, this, &TfIntRev::SpeedButton1Click);
    connect(ui.sbXferEI, &QToolButton::clicked, this, &TfIntRev::sbXferEIClick);
    connect(ui.SpeedButton2, &QToolButton::clicked, this, &TfIntRev::SpeedButton2Click);
    connect(ui.SpeedButton3, &QToolButton::clicked, this, &TfIntRev::SpeedButton3Click);
    connect(ui.SpeedButton4, &QToolButton::clicked, this, &TfIntRev::FormShow);
    connect(ui.sbCancel, &QToolButton::clicked, this, &TfIntRev::sbCancelClick);
}

// A review part that cannot be read gives the reviews read before the fault, after its message.
void TfIntRev::readReviews(const QvStorageRef& root, TQVNReviewsList& list) {
    if (!root)
        return;
    try {
        list.LoadFromStorage(root);
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}

// ---- showing ----------------------------------------------------------------------------------------

void TfIntRev::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Also bound to SpeedButton4, so it reselects and redisplays the newest review on demand.
void TfIntRev::FormShow() {
    if (Profile.ProfileFile.isEmpty()) {
        QvPrompter::current().beep();
        QvPrompter::current().showMessage(QStringLiteral("Profile must be saved before a review can be conducted"));
        Abandoned = true;
        Timer1.start();
        return;
    }
    clearMemo();
    if (ui.lbRev->count() > 0)
        ui.lbRev->setCurrentRow(ui.lbRev->count() - 1);
    if (TQVNReview* review = selected())
        ShowReview(*review, true);
    ui.reRev->setReadOnly(true);
    ui.sbNew->setEnabled(true);
}

void TfIntRev::ShowReview(TQVNReview& review, bool newest) {
    // Filling stays true until the function returns, so dtRevChange and reRevChange ignore these
    // changes. The name fields' handlers are not guarded, so they copy the shown names into the
    // review and the profile.
    QScopedValueRollback filling(Filling, true);
    ui.dtRev->setDateTime(QvDayNumbers::toDateTime(review.DateTimeReview));
    ui.leRevBy->setText(review.ReviewedBy);
    ui.leSubBy->setText(review.SubmittedBy);
    ui.leSubAs->setText(review.SubmitFileNameAs);
    showApproval(review);
    ui.reRev->setPlainText(QvText::fromCommaText(review.Note).join(u'\n'));
    // For the newest review the memo shows its note followed by the live findings, read-only, so
    // reRevChange never stores it. The report becomes a note only when StartReview closes that
    // review.
    if (newest)
        showFindings();
    ui.reRev->setReadOnly(newest);
    // A review listed from another file is there to be read.
    ui.reRev->setEnabled(ownReview(review));
}

void TfIntRev::clearMemo() {
    QScopedValueRollback filling(Filling, true);
    ui.reRev->clear();
}

void TfIntRev::showApproval(const TQVNReview& review) {
    const bool own = ownReview(review);
    ui.chkApprov->setEnabled(own);
    ui.chkApprov->setChecked(review.Approved);
    ui.chkSuperceded->setChecked(review.Superseded);
    // Superseding is offered only for an own review that is approved, matching SetSuperseded's
    // withdrawal of an approval.
    ui.chkSuperceded->setEnabled(own && review.Approved);
}

void TfIntRev::showFindings() {
    QStringList report;
    BuildFindingsReport(Profile, report, false);
    for (const QString& line : report)
        ui.reRev->appendPlainText(line);
}

// ---- the list -----------------------------------------------------------------------------------------

QListWidgetItem* TfIntRev::listReview(TQVNReview& review) {
    auto* item = new QListWidgetItem(FormatReviewDate(review));
    // The item keeps a raw pointer, valid while the review remains in its list; this is why
    // reviews from other files are kept in listed_.
    item->setData(kReviewRole, QVariant::fromValue(static_cast<void*>(&review)));
    ui.lbRev->addItem(item);
    return item;
}

TQVNReview* TfIntRev::reviewOf(const QListWidgetItem* item) {
    return item ? static_cast<TQVNReview*>(item->data(kReviewRole).value<void*>()) : nullptr;
}

TQVNReview* TfIntRev::selected() const { return reviewOf(ui.lbRev->currentItem()); }

bool TfIntRev::selectedIsNewest() const {
    return QvReviewRules::isNewestRow(ui.lbRev->currentRow(), ui.lbRev->count());
}

// Reviews read from other files fail this test, so they cannot be edited or approved.
bool TfIntRev::ownReview(const TQVNReview& review) const { return &review.Owner() == list_.get(); }

void TfIntRev::lbRevClick() {
    if (TQVNReview* review = selected())
        ShowReview(*review, selectedIsNewest());
}

void TfIntRev::sbNewClick() {
    // StartReview returns null when there is nothing to report or no file; the list and buttons
    // then stay as they were.
    TQVNReview* review = StartReview(Profile, *list_);
    if (!review)
        return;
    clearMemo();
    QListWidgetItem* item = listReview(*review);
    ui.lbRev->setCurrentItem(item);
    ShowReview(*review, true);
    ui.sbNew->setEnabled(false);
}

void TfIntRev::SpeedButton1Click() {
    const int row = ui.lbRev->currentRow();
    if (!QvReviewRules::mayDeleteRow(row, ui.lbRev->count()))
        return;
    QvPrompter::current().beep();
    if (!QvPrompter::current().askYesNo(QStringLiteral("Are you sure you want to delete an exisiting review?")))
        return;
    // The item is taken out and freed before its review, so no listed pointer outlives it. The
    // review then leaves whichever list owns it.
    std::unique_ptr<QListWidgetItem> item(ui.lbRev->takeItem(row));
    TQVNReview* review = reviewOf(item.get());
    review->Owner().Remove(review);
}

// ---- editing the selected review ------------------------------------------------------------------------

void TfIntRev::dtRevChange() {
    TQVNReview* review = selected();
    if (!review || Filling)
        return;
    // The date is stored as a day number, and the item is relabelled because the list identifies
    // reviews by this text.
    review->DateTimeReview = QvDayNumbers::fromDateTime(ui.dtRev->dateTime());
    QScopedValueRollback filling(Filling, true);
    ui.lbRev->currentItem()->setText(FormatReviewDate(*review));
}

void TfIntRev::leRevByChange(const QString& text) {
    if (TQVNReview* review = selected()) {
        review->ReviewedBy = text;
        // The profile remembers the name, and StartReview fills the next review's reviewer from
        // it.
        Profile.RevLastRevBy = text;
    }
}

void TfIntRev::leSubByChange(const QString& text) {
    if (TQVNReview* review = selected()) {
        review->SubmittedBy = text;
        Profile.RevLastSubBy = text;
    }
}

void TfIntRev::reRevChange() {
    TQVNReview* review = selected();
    // Only an older review of this window's list takes memo edits, stored as the comma text of the
    // memo's lines.
    if (Filling || !review || selectedIsNewest() || !ownReview(*review))
        return;
    review->Note = QvText::commaText(QvText::splitLines(ui.reRev->toPlainText()));
}

void TfIntRev::chkApprovClick() {
    if (TQVNReview* review = selected(); review && ownReview(*review)) {
        // SetApproved may unapprove and supersede other reviews of the list, but only the selected
        // review's boxes are refreshed.
        review->SetApproved(ui.chkApprov->isChecked());
        showApproval(*review);
    }
}

void TfIntRev::chkSupercededClick() {
    if (TQVNReview* review = selected(); review && ownReview(*review)) {
        review->SetSuperseded(ui.chkSuperceded->isChecked());
        showApproval(*review);
    }
}

// ---- transfers, report, abandon -------------------------------------------------------------------------

void TfIntRev::sbXferEIClick() {
    QvReviewRules::transferExternalNotes(Profile, ui.chkReset->isChecked());
    // The memo is redrawn with only the findings report, under Filling so the new text is not
    // stored into the selected review.
    QScopedValueRollback filling(Filling, true);
    clearMemo();
    showFindings();
}

void TfIntRev::SpeedButton2Click() {
    if (frame_.execDialog(od) != QDialog::Accepted)
        return;
    QvStorageRef root;
    if (!QvStorageLayer::openSnapshotQuiet(od.selectedFiles().value(0), root))
        return;
    auto other = std::make_unique<TQVNReviewsList>();
    readReviews(root, *other);
    // Walking from the end lets Remove drop a review without shifting the ones still to visit.
    // Reviews whose date text is already listed are dropped; the others are appended in reverse of
    // the file's order.
    for (qsizetype i = other->Reviews.size() - 1; i >= 0; --i) {
        TQVNReview& review = *other->Reviews[size_t(i)];
        if (ui.lbRev->findItems(FormatReviewDate(review), Qt::MatchExactly).isEmpty())
            listReview(review);
        else
            other->Remove(&review);
    }
    listed_.push_back(std::move(other));
}

void TfIntRev::SpeedButton3Click() {
    // The save dialog proposes the report file beside the profile. The memo's current lines are
    // written, and a write error is shown as a message.
    const QFileInfo proposed(QvReviewRules::reportFileName(Profile.ProfileFile));
    sd.setDirectory(proposed.absolutePath());
    sd.selectFile(proposed.fileName());
    if (frame_.execDialog(sd) != QDialog::Accepted)
        return;
    try {
        QvFiles::writeTextLines(sd.selectedFiles().value(0), QvText::splitLines(ui.reRev->toPlainText()));
    } catch (const QvError& e) {
        QvPrompter::current().showMessage(e.message());
    }
}

void TfIntRev::sbCancelClick() {
    if (QvPrompter::current().askYesNo(
            QStringLiteral("All Review Admin Activity in this session will be abandoned\rContinue?")))
        abandon();
}

void TfIntRev::abandon() {
    Abandoned = true;
    // The list stops reaching the profile's saves at once, not when the window goes.
    store_.setReviews(nullptr);
    close();
}

void TfIntRev::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // After an abandon the window deletes itself once events are processed, which nulls
    // QvReviewsPart's pointer. A plain close leaves it hidden with its list still registered.
    if (Abandoned) {
        store_.setReviews(nullptr);
        deleteLater();
    }
}
