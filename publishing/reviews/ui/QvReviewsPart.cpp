/*
 * Watches the header label for presses through an event filter and decides, from the press and the
 * developer switches, whether to open the internal review window. It builds that window once while
 * none exists. When the frame discards the document, it asks the window to abandon itself.
 */
#include "publishing/reviews/ui/QvReviewsPart.h"

#include "engine/profile/QvProfileDocument.h"
#include "model/program/QvProgramSwitches.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"
#include "platform/widgets/QvMainFrame.h"
#include "platform/widgets/QvNotesService.h"
#include "publishing/reviews/ui/TfIntRev.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kIntRevEntry = QStringLiteral("IntRevNote=Internal Rev");

}  // namespace

QvReviewsPart::QvReviewsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                             QvReviewsPartHandler& store, const QvProgramSwitches& switches, QLabel& lrevEgg,
                             QObject* parent)
    : QObject(parent),
      frame_(frame),
      document_(document),
      settings_(settings),
      store_(store),
      switches_(switches),
      lrevEgg_(lrevEgg) {
    // The filter only watches: the press still reaches the label, since eventFilter returns the
    // base result.
    lrevEgg_.installEventFilter(this);
    connect(&frame_, &QvMainFrame::documentDiscarded, this, &QvReviewsPart::releaseWindow);
}

// The QPointer is null once the window has deleted itself after an abandon, so only a live window
// is deleted here.
QvReviewsPart::~QvReviewsPart() { delete intRev_.data(); }

TfIntRev* QvReviewsPart::IntRev() const { return intRev_.data(); }

bool QvReviewsPart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &lrevEgg_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        LRevEggMouseDown(press->button(), press->modifiers());
    }
    return QObject::eventFilter(watched, event);
}

void QvReviewsPart::LRevEggMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    // The gesture needs exactly Shift and Alt; adding Ctrl, for instance, makes the modifiers
    // differ.
    const bool gesture = button == Qt::RightButton && modifiers == (Qt::ShiftModifier | Qt::AltModifier);
    if (switches_.Developer || gesture || intRev_)
        OpenInternalReview();
}

void QvReviewsPart::OpenInternalReview() {
    if (!document_.CurrentHeader())
        return;
    if (!intRev_) {
        // A window is made only while none exists. Once an abandoned window is gone, the next
        // opening makes a fresh one and puts the entry into the document-set list again.
        intRev_ = new TfIntRev(frame_, *document_.CurrentHeader(), store_, frame_.dialogParent());
        settings_.DocSetListInUse =
            QvText::commaText(QStringList{kIntRevEntry} + QvText::fromCommaText(settings_.DocSetListInUse));
        frame_.setInternalReviewWindow(intRev_);
    }
    intRev_->show();
    if (QvNotesService* notes = frame_.find<QvNotesService>())
        notes->openNotesEditor(QStringLiteral("IntRevNote"));
}

void QvReviewsPart::releaseWindow() {
    if (intRev_)
        intRev_->abandon();
}
