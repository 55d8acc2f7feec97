/*
 * Tests for the prompter that each thread reaches through QvPrompter::current(). A QvPrompterScope
 * installs a prompter for its own thread only, and a recording prompter answers from queued
 * answers and then from a default, logging each call. With nothing installed, a question is
 * declined. The program's default reaches only the application's thread: a worker without its own
 * scope gets a silent prompter and one warning. WarningLog collects Qt warnings from any thread by
 * swapping in its own message handler for as long as it lives.
 */
#include "platform/QvPrompter.h"

#include <QCoreApplication>
#include <QMutex>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// The warnings logged while it lives, from any thread.
class WarningLog {
public:
    // The previous handler is saved in the initializer so the destructor can put it back.
    // instance_ is set after the install, so a warning raised in between is dropped by handle's
    // null check.
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::handle)) { instance_ = this; }
    ~WarningLog() {
        // The old handler goes back before instance_ is cleared, so later messages reach it
        // instead of this object.
        qInstallMessageHandler(previous_);
        instance_ = nullptr;
    }
    QStringList warnings() const {
        // This lock pairs with the one in handle, because warnings may be appended from worker
        // threads. The list is returned by value, so the caller gets a snapshot.
        QMutexLocker lock(&mutex_);
        return warnings_;
    }

private:
    // Only warnings are kept. Other message types are neither stored nor passed on to the previous
    // handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !instance_)
            return;
        QMutexLocker lock(&instance_->mutex_);
        instance_->warnings_ << text;
    }
    // Static because a Qt message handler is a plain function with no context pointer. A second
    // live WarningLog would take over this pointer.
    static inline WarningLog* instance_ = nullptr;
    QtMessageHandler previous_;
    mutable QMutex mutex_;
    QStringList warnings_;
};

}  // namespace

// The worker thread has no scope of its own, so its message never reaches recorder; recorder ends
// up with only this thread's message.
TEST(QvPrompter, ScopeInstallsForThisThreadOnly) {
    QvRecordingPrompter recorder;
    QvPrompterScope scope(&recorder);
    QvPrompter::current().showMessage(QStringLiteral("here"));
    std::thread other([] { QvPrompter::current().showMessage(QStringLiteral("elsewhere")); });
    other.join();
    EXPECT_EQ(recorder.messages(), QStringList{QStringLiteral("here")});
}

// The single queued Yes is used by the first dialog and the second falls back to Cancel. events()
// logs dialogs and the beep in call order.
TEST(QvPrompter, RecordingPrompterAnswersFromScriptThenDefault) {
    QvRecordingPrompter recorder;
    recorder.queueAnswer(QvPrompter::Answer::Yes);
    recorder.setDefaultAnswer(QvPrompter::Answer::Cancel);
    using B = QvPrompter::Buttons;
    using K = QvPrompter::Kind;
    EXPECT_EQ(recorder.messageDialog("q1", K::Confirmation, B::YesNoCancel), QvPrompter::Answer::Yes);
    EXPECT_EQ(recorder.messageDialog("q2", K::Confirmation, B::YesNoCancel), QvPrompter::Answer::Cancel);
    recorder.beep();
    EXPECT_EQ(recorder.events(), QStringList({"dialog: q1", "dialog: q2", "beep"}));
}

// No scope and no default are set here, so askYesNo returns false instead of asking.
TEST(QvPrompter, NothingInstalledDeclinesQuestions) {
    EXPECT_FALSE(QvPrompter::current().askYesNo(QStringLiteral("Overwrite?")));
}

// The program's default may open message boxes: only the application's thread may fall back to it.
// The worker here prompts three times and is warned about it once.
TEST(QvPrompter, AThreadWithoutItsOwnGetsTheSilentPrompterNotTheDefault) {
    // QCoreApplication keeps a reference to argc and the argv strings, so they must outlive app.
    // Creating app makes this the application's thread, which the fallback to the default depends
    // on.
    int argc = 1;
    char name[] = "qvplatform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QvRecordingPrompter program;
    // The default is reset to null after the join, before program goes out of scope.
    QvPrompter::setDefault(&program);
    WarningLog log;
    QvPrompter::current().showMessage(QStringLiteral("on the application's thread"));
    // Starts true so that the later check proves askYesNo really returned false.
    bool overwrite = true;
    std::thread worker([&] {
        QvPrompter::current().showMessage(QStringLiteral("from a worker"));
        overwrite = QvPrompter::current().askYesNo(QStringLiteral("Overwrite?"));
        QvPrompter::current().beep();
    });
    worker.join();
    QvPrompter::setDefault(nullptr);
    EXPECT_EQ(program.events(), QStringList{QStringLiteral("message: on the application's thread")});
    EXPECT_FALSE(overwrite);
    // The worker prompts three times but exactly one warning is expected. The joined warnings are
    // printed if the count differs.
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'|').toStdString();
    EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("silent prompter"))) << log.warnings().first().toStdString();
}

TEST(QvPrompter, AThreadWithItsOwnScopeUsesItAndIsNotWarned) {
    int argc = 1;
    char name[] = "qvplatform_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QvRecordingPrompter program;
    QvPrompter::setDefault(&program);
    WarningLog log;
    QvRecordingPrompter own;
    std::thread worker([&] {
        // The scope lives inside the worker lambda, so it installs own for the worker thread only.
        QvPrompterScope scope(&own);
        QvPrompter::current().showMessage(QStringLiteral("from a worker"));
    });
    worker.join();
    QvPrompter::setDefault(nullptr);
    EXPECT_EQ(own.messages(), QStringList{QStringLiteral("from a worker")});
    EXPECT_TRUE(program.events().isEmpty());
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'|').toStdString();
}

TEST(QvPrompter, ABusyScopeRestoresTheCursorWhenItsStepThrows) {
    QvRecordingPrompter prompter;
    try {
        // The destructor runs during stack unwinding, which brings busyDepth back from 1 to 0
        // after the throw.
        const QvBusyScope busy(prompter);
        EXPECT_EQ(prompter.busyDepth(), 1);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(prompter.busyDepth(), 0);
}
