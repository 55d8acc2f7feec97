/*
 * Chooses which prompter a call reaches and supplies the silent and recording prompters. A
 * thread-local pointer set by QvPrompterScope comes first; otherwise the application's thread gets
 * the atomically stored default, and any other thread gets the silent prompter with a warning
 * logged once per thread.
 */
#include "platform/QvPrompter.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

QvSilentPrompter g_silent;
std::atomic<QvPrompter*> g_default{nullptr};
thread_local QvPrompter* t_prompter = nullptr;
// Per thread, so each thread without a scope warns once.
thread_local bool t_warned = false;

bool onApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object every thread counts as the application's thread.
    return !app || app->thread() == QThread::currentThread();
}

}  // namespace

QvPrompter& QvPrompter::current() {
    if (t_prompter)
        return *t_prompter;
    if (onApplicationThread()) {
        QvPrompter* p = g_default.load();
        return p ? *p : g_silent;
    }
    if (!t_warned) {
        t_warned = true;
        qWarning("QvPrompter: a thread without a prompter of its own prompted; it gets the silent prompter, "
                 "not the program's default");
    }
    return g_silent;
}

QvPrompter::Answer QvSilentPrompter::messageDialog(const QString&, Kind, Buttons buttons) {
    // Ok gives Ok, YesNo gives No, YesNoCancel and OkCancel give Cancel.
    return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
}

void QvPrompter::setDefault(QvPrompter* prompter) { g_default.store(prompter); }

// The previous pointer is restored on destruction, so scopes nest when destroyed in reverse order
// on the same thread.
QvPrompterScope::QvPrompterScope(QvPrompter* prompter) : previous_(t_prompter) { t_prompter = prompter; }

QvPrompterScope::~QvPrompterScope() { t_prompter = previous_; }

void QvRecordingPrompter::showMessage(const QString& text) {
    events_.append(QStringLiteral("message: ") + text);
    messages_.append(text);
}

QvPrompter::Answer QvRecordingPrompter::messageDialog(const QString& text, Kind, Buttons buttons) {
    events_.append(QStringLiteral("dialog: ") + text);
    messages_.append(text);
    // Queued answers are used first, whatever the buttons; with none left an Ok-only dialog always
    // answers Ok.
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return defaultAnswer_;
}

void QvRecordingPrompter::beep() {
    events_.append(QStringLiteral("beep"));
    ++beeps_;
}

void QvRecordingPrompter::setStatus(const QString& text, int panel) {
    events_.append(QStringLiteral("status %1: %2").arg(panel).arg(text));
}

void QvRecordingPrompter::setProgress(int position, int max) {
    Q_UNUSED(position);
    Q_UNUSED(max);  // progress steps are too many to record usefully
}

// Counts nesting: true then false returns to 0, and an unmatched false goes negative.
void QvRecordingPrompter::setBusy(bool busy) { busy_ += busy ? 1 : -1; }

// The default answer and the busy depth are left as they are.
void QvRecordingPrompter::clear() {
    events_.clear();
    messages_.clear();
    answers_.clear();
    beeps_ = 0;
}
