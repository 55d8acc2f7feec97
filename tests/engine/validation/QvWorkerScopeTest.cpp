// What a worker scope installs on a thread of its own, and that it puts back what it found.

#include "engine/validation/QvWorkerScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks, on a std::thread of its own, that a QvWorkerScope gives that thread its own engine
// context, current delimiters and prompter, and that leaving the scope returns the thread to the
// program context and the delimiters it had before. The worker writes what it observes into a Seen
// record captured by reference, and the expectations run only after join, on the main thread.
// answeredYes and recorder start true, so their false expectations pass only if the worker
// actually overwrote them. A second test runs a Recorded scope and copies out the messages it
// kept.
struct Seen {
    bool ownContext = false;
    bool ownDelimiters = false;
    bool ownPrompter = false;
    QString fieldSep;
    bool answeredYes = true;
    bool recorder = true;
    bool programContextAfter = false;
    bool programDelimitersAfter = false;
};

TEST(QvWorkerScope, InstallsContextDelimitersAndPrompterForItsThreadAndRestoresThem) {
    QvRecordingPrompter program;
    // A recording prompter is made the program default; the final check that it saw no events
    // shows that the silent worker's question and message never reached it.
    QvPrompter::setDefault(&program);
    Seen seen;
    std::thread worker([&seen] {
        // Taken before the scope is built, so it can be compared with what the thread has once the
        // scope is gone.
        QvDelimiterSet& before = CurrentDelimiters();
        {
            QvDelimiterSet own = QvDelimiterSet::defaults();
            own.fieldSep = QStringLiteral("!");
            QvWorkerScope scope(QvWorkerScope::Prompts::Silent, own);
            seen.ownContext =
                &QvEngine::context() == &scope.context() && &QvEngine::context() != &QvEngine::programContext();
            seen.ownDelimiters = &CurrentDelimiters() == &scope.context().OwnDelimiters;
            seen.fieldSep = CurrentDelimiters().fieldSep;
            seen.ownPrompter = &QvPrompter::current() == &scope.prompter();
            seen.answeredYes = QvPrompter::current().askYesNo(QStringLiteral("Overwrite?"));
            QvPrompter::current().showMessage(QStringLiteral("from the worker"));
            seen.recorder = scope.recorder() != nullptr;
        }
        // Read after the inner block's closing brace, so the scope's destructor has already run.
        seen.programContextAfter = &QvEngine::context() == &QvEngine::programContext();
        seen.programDelimitersAfter = &CurrentDelimiters() == &before;
    });
    worker.join();
    QvPrompter::setDefault(nullptr);
    EXPECT_TRUE(seen.ownContext);
    EXPECT_TRUE(seen.ownDelimiters);
    EXPECT_EQ(seen.fieldSep, QStringLiteral("!"));
    EXPECT_TRUE(seen.ownPrompter);
    EXPECT_FALSE(seen.answeredYes);  // silent: questions are declined
    EXPECT_FALSE(seen.recorder);
    EXPECT_TRUE(seen.programContextAfter);
    EXPECT_TRUE(seen.programDelimitersAfter);
    EXPECT_TRUE(program.events().isEmpty()) << program.events().join(u'|').toStdString();
}

TEST(QvWorkerScope, ARecordingScopeKeepsWhatWouldHaveBeenShown) {
    QStringList messages;
    std::thread worker([&messages] {
        QvWorkerScope scope(QvWorkerScope::Prompts::Recorded);
        QvPrompter::current().showMessage(QStringLiteral("from the worker"));
        // Copied while the scope is still alive, since the recorder is reached only through it.
        messages = scope.recorder()->messages();
    });
    worker.join();
    EXPECT_EQ(messages, QStringList{QStringLiteral("from the worker")});
}

}  // namespace
