// The value collection run over a real ADT_A01 profile of the shipped 2.5 library and admissions of
// our own, driven by the event loop without any window: each message is collected at its own turn,
// a halt between two messages is seen before the next, and a second start waits for the first run.

#include "messaging/sending/QvValueCollectionRun.h"
#include "messaging/sending/QvValueRepository.h"

#include "engine/generation/MessageValues.h"
#include "engine/profile/QvValueIndex.h"
#include "tests/libraries/FirstRunProfileFixture.h"
#include "tests/messaging/sending/AdmissionMessages.h"

#include <QCoreApplication>

namespace {

// Checks that a value collection run collects admission messages only as the Qt event loop turns,
// with no window involved. The fixture builds an ADT_A01 document, a repository over it and a run
// over that repository. It counts the run's finished signals and reads the values stored under the
// PID.19 node's key through the repository index. The tests check three things: the first turn
// adds the first message's value, a halt stops collection while finished is still emitted once,
// and start is refused while a run is active.
class QvValueCollectionRunTest : public FirstRunProfileFixture {
protected:
    void SetUp() override {
        FirstRunProfileFixture::SetUp();
        newDocument("ADT_A01", "Ours A01");
        repository = std::make_unique<QvValueRepository>(*document);
        run = std::make_unique<QvValueCollectionRun>(*repository);
        QObject::connect(run.get(), &QvValueCollectionRun::finished, [this] { ++finished; });
        ssn = ValueKeyOfNode(FindNodeByPath(document->MsgTree, QStringLiteral("PID.19")));
    }
    // The run is destroyed before the repository it was built over, the reverse of the order SetUp
    // created them in.
    void TearDown() override {
        run.reset();
        repository.reset();
        FirstRunProfileFixture::TearDown();
    }
    QStringList ssnValues() {
        QStringList values;
        // Find gives null while no element with the key exists, so an empty list means nothing has
        // been collected for PID.19 yet.
        if (QvTreeNode* node = document->ValueRepositoryIndex.Find(ssn))
            for (QvTreeNode* v = node->firstChild(); v; v = v->nextSibling())
                values << v->text();
        return values;
    }

    std::unique_ptr<QvValueRepository> repository;
    std::unique_ptr<QvValueCollectionRun> run;
    QString ssn;
    int finished = 0;
};

TEST_F(QvValueCollectionRunTest, EachTurnOfTheEventLoopCollectsOneMessage) {
    ASSERT_TRUE(run->start(admissionMessages(3)));
    EXPECT_TRUE(run->active());
    EXPECT_TRUE(ssnValues().isEmpty()) << "nothing is collected before the loop turns";
    QCoreApplication::processEvents();
    EXPECT_EQ(ssnValues(), QStringList{"999001"});
    // Capped at ten turns so a run that never ends fails the expectations below instead of looping
    // forever.
    for (int turn = 0; turn < 10 && run->active(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(run->active());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ssnValues(), (QStringList{"999001", "999002", "999003"}));
    EXPECT_TRUE(prompter.events().contains("status 0: Processing Message 3 of 3"));
    // After the "3 of 3" status, the run's last status event is an empty one.
    EXPECT_EQ(prompter.events().last(), "status 0: ");
}

TEST_F(QvValueCollectionRunTest, AHaltBetweenTwoMessagesIsSeenBeforeTheNext) {
    ASSERT_TRUE(run->start(admissionMessages(3)));
    QCoreApplication::processEvents();
    // Halting right after the first turn clears active at once; the next turn still emits
    // finished, and only 999001 has been collected.
    run->halt();
    EXPECT_FALSE(run->active());
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ssnValues(), QStringList{"999001"});
}

TEST_F(QvValueCollectionRunTest, ASecondStartIsRefusedWhileARunIsUnderWay) {
    ASSERT_TRUE(run->start(admissionMessages(2)));
    // While the two-message run is under way, the five-message start is refused, so only 999001
    // and 999002 end up stored.
    EXPECT_FALSE(run->start(admissionMessages(5)));
    for (int turn = 0; turn < 10 && run->active(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(ssnValues(), (QStringList{"999001", "999002"}));
    EXPECT_TRUE(run->start(admissionMessages(1))) << "a finished run starts again";
}

}  // namespace
