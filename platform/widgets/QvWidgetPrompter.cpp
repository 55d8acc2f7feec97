/*
 * Carries the prompter's calls out on Qt widgets. Message texts get LF line breaks and are shown
 * as plain text in modal boxes titled with the application's display name. Status text and
 * progress go to the status bar and progress bar handed over by the setters. The busy state sets
 * or restores the override cursor. The parent and both bars are held in QPointer, so a call that
 * needs a bar does nothing when none was set or the bar has since been destroyed.
 */
#include "platform/widgets/QvWidgetPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>

void QvWidgetPrompter::setStatusBar(QStatusBar* bar) { statusBar_ = bar; }
void QvWidgetPrompter::setProgressBar(QProgressBar* bar) { progressBar_ = bar; }

namespace {

// A message is never markup: "<Max Value length Exceeded>" must not be taken for a tag.
void plainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

}  // namespace

QString QvWidgetPrompter::boxText(const QString& text) {
    QString lines = text;
    // CR LF is replaced before lone CRs; the other order would turn each CR LF into two line
    // breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

void QvWidgetPrompter::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), boxText(text), QMessageBox::Ok, parent_);
    plainText(box);
    box.exec();
}

QvPrompter::Answer QvWidgetPrompter::messageDialog(const QString& text, Kind kind, Buttons buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Information: icon = QMessageBox::Information; break;
    case Kind::Warning: icon = QMessageBox::Warning; break;
    case Kind::Error: icon = QMessageBox::Critical; break;
    case Kind::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(icon, QApplication::applicationDisplayName(), boxText(text), set, parent_);
    plainText(box);
    // Any result other than Yes, No or Ok, Cancel included, is answered as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

void QvWidgetPrompter::beep() { QApplication::beep(); }

// Only panel 0 reaches the status bar; text for any other panel number is dropped.
void QvWidgetPrompter::setStatus(const QString& text, int panel) {
    if (statusBar_ && panel == 0)
        statusBar_->showMessage(text);
}

void QvWidgetPrompter::setProgress(int position, int max) {
    if (!progressBar_)
        return;
    // A max of zero or less hides the bar, so setProgress(0, 0) ends a progress display; a
    // positive max shows position out of max.
    progressBar_->setVisible(max > 0);
    progressBar_->setMaximum(max);
    progressBar_->setValue(position);
}

// Qt keeps override cursors on a stack, so each setBusy(true) needs its own setBusy(false) before
// the normal cursor returns.
void QvWidgetPrompter::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
