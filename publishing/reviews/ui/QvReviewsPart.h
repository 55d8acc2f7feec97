#pragma once
// The internal reviews' share of the main window: the press on the header's first label lrevEgg
// that opens the internal review window, the window itself (made once for the open profile and
// kept while hidden), and its release when that profile is discarded, so that one profile's
// reviews never reach another's file.
//
// While the window exists its list is written by the "Reviews" part of the program's document,
// the note kind "IntRevNote=Internal Rev" stands first in the working document-set list, and the
// frame answers internalReviewOpen() with true.

#include <QObject>
#include <QPointer>

class QLabel;
class QvMainFrame;
class QvProfileDocument;
class QvProgramSwitches;
class QvReviewsPartHandler;
class TQVNSettings;
class TfIntRev;

class QvReviewsPart : public QObject {
    Q_OBJECT
public:
    // switches: the developer switches, under which any press on the label opens the window.
    QvReviewsPart(QvMainFrame& frame, QvProfileDocument& document, TQVNSettings& settings,
                  QvReviewsPartHandler& store, const QvProgramSwitches& switches, QLabel& lrevEgg,
                  QObject* parent = nullptr);
    ~QvReviewsPart() override;

    // A press on the label: opens the window under the developer switches, for the right button
    // with exactly Shift and Alt held, and for any press while the window exists.
    void LRevEggMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // Makes the window once, shows it, and opens the notes editor for "IntRevNote" when none is open.
    void OpenInternalReview();

    // The window while it exists, else null.
    TfIntRev* IntRev() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseWindow();

    QvMainFrame& frame_;
    QvProfileDocument& document_;
    TQVNSettings& settings_;
    QvReviewsPartHandler& store_;
    const QvProgramSwitches& switches_;
    QLabel& lrevEgg_;
    QPointer<TfIntRev> intRev_;
};
