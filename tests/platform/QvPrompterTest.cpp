#include "platform/QvPrompter.h"

#include <gtest/gtest.h>

#include <thread>

TEST(QvPrompter, ScopeInstallsForThisThreadOnly) {
    QvRecordingPrompter recorder;
    QvPrompterScope scope(&recorder);
    QvPrompter::current().showMessage(QStringLiteral("here"));
    std::thread other([] { QvPrompter::current().showMessage(QStringLiteral("elsewhere")); });
    other.join();
    EXPECT_EQ(recorder.messages(), QStringList{QStringLiteral("here")});
}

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

TEST(QvPrompter, NothingInstalledDeclinesQuestions) {
    EXPECT_FALSE(QvPrompter::current().askYesNo(QStringLiteral("Overwrite?")));
}
