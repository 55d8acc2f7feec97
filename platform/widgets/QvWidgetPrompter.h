#pragma once
// The prompter of the windowed programs: modal message boxes with the application's title, the
// system beep, the main window's status bar and progress bar, the hourglass cursor.
//
// Texts are shown as plain text. The logic breaks its lines with CR (the program's own convention),
// LF or CR LF; each of them is a line break in the box.

#include "platform/QvPrompter.h"

#include <QPointer>

class QProgressBar;
class QStatusBar;
class QWidget;

class QvWidgetPrompter : public QvPrompter {
public:
    explicit QvWidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void setStatusBar(QStatusBar* bar);
    void setProgressBar(QProgressBar* bar);

    void showMessage(const QString& text) override;
    Answer messageDialog(const QString& text, Kind kind, Buttons buttons) override;
    void beep() override;
    void setStatus(const QString& text, int panel = 0) override;
    void setProgress(int position, int max) override;
    void setBusy(bool busy) override;

    // The text as a box shows it: CR LF and a lone CR become LF.
    static QString boxText(const QString& text);

private:
    QPointer<QWidget> parent_;
    QPointer<QStatusBar> statusBar_;
    QPointer<QProgressBar> progressBar_;
};
