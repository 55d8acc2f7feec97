#pragma once
// Every message, question, beep, status text and progress step the logic shows goes through the
// prompter of the current thread. The GUI installs one that shows dialogs; headless runs and tests
// install a recording one, so the texts can be asserted.

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class QvPrompter {
public:
    enum class Kind { Information, Warning, Error, Confirmation };
    enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~QvPrompter() = default;
    // A plain modal message box with the application's title.
    virtual void showMessage(const QString& text) = 0;
    // A message dialog of a kind with buttons; returns the button chosen.
    virtual Answer messageDialog(const QString& text, Kind kind, Buttons buttons) = 0;
    virtual void beep() = 0;
    virtual void setStatus(const QString& text, int panel = 0) = 0;
    // max 0 hides the progress bar.
    virtual void setProgress(int position, int max) = 0;
    // The hourglass cursor of a long operation; nests.
    virtual void setBusy(bool busy) = 0;

    bool askYesNo(const QString& text) {
        return messageDialog(text, Kind::Confirmation, Buttons::YesNo) == Answer::Yes;
    }

    // The prompter of the calling thread: the one installed for this thread by a QvPrompterScope,
    // else on the application's thread (QCoreApplication's; any thread while there is no
    // application object) the program's default, else a silent one. Another thread never gets the
    // program's default, which may open message boxes: it gets the silent one, and a warning is
    // logged the first time, since the thread should have installed a prompter of its own.
    static QvPrompter& current();
    // The program's default for the application's thread when it has no scope; not owned.
    static void setDefault(QvPrompter* prompter);
};

// Shows nothing and declines every question: Ok, else No, else Cancel.
class QvSilentPrompter : public QvPrompter {
public:
    void showMessage(const QString&) override {}
    Answer messageDialog(const QString&, Kind, Buttons buttons) override;
    void beep() override {}
    void setStatus(const QString&, int) override {}
    void setProgress(int, int) override {}
    void setBusy(bool) override {}
};

// The busy cursor of a prompter while it lives, restored however the step ends.
class QvBusyScope {
public:
    explicit QvBusyScope(QvPrompter& prompter) : prompter_(prompter) { prompter_.setBusy(true); }
    ~QvBusyScope() { prompter_.setBusy(false); }
    QvBusyScope(const QvBusyScope&) = delete;
    QvBusyScope& operator=(const QvBusyScope&) = delete;

private:
    QvPrompter& prompter_;
};

// Installs a prompter for the calling thread while it lives.
class QvPrompterScope {
public:
    explicit QvPrompterScope(QvPrompter* prompter);
    ~QvPrompterScope();
    QvPrompterScope(const QvPrompterScope&) = delete;
    QvPrompterScope& operator=(const QvPrompterScope&) = delete;

private:
    QvPrompter* previous_;
};

// Records every call as a line ("message: text", "dialog: text", "beep", "status: text", ...) and
// answers dialogs from a script, then with the default answer.
class QvRecordingPrompter : public QvPrompter {
public:
    void showMessage(const QString& text) override;
    Answer messageDialog(const QString& text, Kind kind, Buttons buttons) override;
    void beep() override;
    void setStatus(const QString& text, int panel = 0) override;
    void setProgress(int position, int max) override;
    void setBusy(bool busy) override;

    void queueAnswer(Answer a) { answers_.push_back(a); }
    void setDefaultAnswer(Answer a) { defaultAnswer_ = a; }

    const QStringList& events() const { return events_; }
    // The texts of showMessage and messageDialog calls, in order.
    const QStringList& messages() const { return messages_; }
    int beeps() const { return beeps_; }
    int busyDepth() const { return busy_; }
    void clear();

private:
    QStringList events_;
    QStringList messages_;
    std::deque<Answer> answers_;
    Answer defaultAnswer_ = Answer::No;
    int beeps_ = 0;
    int busy_ = 0;
};
