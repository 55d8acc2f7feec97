// The validation service's share of the main window on a test frame over the program without its
// window: "Run as Validation Server" with the snapshot, service mode, "System Tray" through the
// frame's tray, the tray menu, "Stop Validation" bringing back the profile open before (its path
// and its unsaved edits), and a tray the desktop lacks. Messages come from a raw MLLP peer on
// 127.0.0.1. The window's side of these (it hides, its tray icon and pictures) is tested in
// tests/app/ui/TfMainTrayTest.cpp.

#include "tests/ProgramFolder.h"
#include "tests/TestFrame.h"

#include "app/QvProgram.h"
#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/service/ui/QvServicePart.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/messaging/service/ui/ServiceWindowPeer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the part: a program over a throwaway program folder, a capture tab and the test
// frame's hooks wired to the program's document, and the part built last. The folder is declared
// before the program because the program is made from folder.startFrom().
class QvServicePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must run first, because everything below reads the program's settings, ini file or
        // document.
        program.create();
        captureTab.Settings = &program.settings();
        captureTab.Ini = &program.ini();
        // Each hook calls document() when it runs, so it reaches whatever document the program
        // holds at that moment.
        captureTab.ProfileTree = [this]() -> QvTree* { return &document().MsgTree; };
        captureTab.Header = [this] { return document().CurrentHeader(); };
        captureTab.RemediationWindow = [this] { ++remediationShown; };
        // The frame records "save snapshot" and "restore snapshot" in its requests, and these
        // hooks pass the work on to the document.
        frame.onSaveSnapshot = [this] { document().SaveProfileSnapshot(); };
        frame.onRestoreSnapshot = [this] { document().RestoreProfileSnapshot(); };
        frame.onOpenProfile = [this](const QString& path) { return document().LoadProfile(path); };
        port = freeLoopbackPort();
        program.settings().DefValPort = QString::number(port);
        program.ini().writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
        const QvServicePartContext context{document(),
                                           program.settings(),
                                           program.ini(),
                                           program.activeLibraries(),
                                           program.masterTables(),
                                           program.networkInfo(),
                                           captureTab,
                                           QvEngine::programContext().DiscrepancyList,
                                           {}};
        // Made after the port and bind address are stored, so the part sees them.
        part = std::make_unique<QvServicePart>(frame, context);
    }
    // The context holds references into the program, so the part (with any service window it still
    // has) goes before program.shutDown().
    void TearDown() override {
        peer.socket.abort();
        part.reset();
        program.shutDown();
    }
    QvProfileDocument& document() { return *program.document(); }
    // Null before the service is first started, and null again once the window's deferred deletion
    // has run, as the tests check.
    TfValServ* service() { return part->ValServ.data(); }
    // Opens a copy of the shipped sample profile in the projects folder as "Open" does; the copy's
    // path, empty when it failed.
    QString openShippedSample() {
        // The copy goes into ProjectDir, which may not exist yet. QFile::copy does not overwrite
        // an existing file, so a second call in one test fails and returns empty.
        const QString projects = program.settings().ProjectDir;
        QDir().mkpath(projects);
        const QString sample = projects + QStringLiteral("ADT_A01 Sample.qvn");
        if (!QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), sample) ||
            !document().LoadProfile(sample))
            return {};
        // The path is set and finishOpen is called after LoadProfile, matching what "Open" does.
        document().ProfilePath = sample;
        document().finishOpen(sample);
        return sample;
    }
    // One message to the service; waits for its row.
    void send(const QByteArray& message) { ASSERT_TRUE(sendToServiceWindow(peer, port, *service(), message)); }

    ProgramFolder folder;
    TestFrame frame;
    QvProgram program{folder.startFrom()};
    QvCaptureTab captureTab;
    std::unique_ptr<QvServicePart> part;
    // Counts calls to the capture tab's RemediationWindow hook.
    int remediationShown = 0;
    // Zero until SetUp picks a free port.
    quint16 port = 0;
    // Connects on the first send and keeps the connection. sendToServiceWindow only reconnects
    // when the socket is not connected.
    MllpTestPeer peer;
};

// The fields are split by '|' and the segments by '\r'. MSH-10 is "M1", and PID carries "12345",
// which the capture-tab check looks for.
const QByteArray kAdt = "MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|M1|P|2.5\rEVN|A01|20240101\rPID|1||12345||DOE^JOHN\r";

// The profiling item starts disabled, so the tests that use it enable it by hand before
// triggering.
TEST_F(QvServicePartTest, ItsCommandsSitInTheToolsMenuAndProfilingFollowsTheSwitch) {
    QStringList items;
    for (QAction* action : frame.menu(QStringLiteral("Tools"))->actions())
        items << action->objectName() + u' ' + action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    EXPECT_EQ(items, (QStringList{"muValSrv Run as Validation Server", "miMsgInstProf Initiate Msg Inst Profiling (off)"}));
}

// runDialog is never called, which shows the service window's modal run never starts. The refusal
// reaches frame.recorder as a prompt.
TEST_F(QvServicePartTest, WithoutAProfileNothingOpens) {
    bool ran = false;
    frame.runDialog = [&](QDialog&) {
        ran = true;
        return 0;
    };
    part->muValSrv->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("A profile to validate against must be opened first")});
    EXPECT_FALSE(ran);
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(frame.mainWindowVisible);
    // No snapshot, hide or tray requests reach the frame.
    EXPECT_TRUE(frame.requests.isEmpty());
    EXPECT_TRUE(program.settings().ValidationSnapshotFile.isEmpty());
}

// The status item starts at a count of 0, and the menu ends with a separator.
TEST_F(QvServicePartTest, TrayMenuHoldsEveryItemInOrder) {
    QStringList items;
    for (QAction* action : part->pmTrayVal->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + u' ' + action->text());
    EXPECT_EQ(items, (QStringList{"miValTROpen &Open Profile", "-", "miValSetup &Setup Validation",
                                  "miValStatus Processed: (0)", "-", "miValStop Stop Validation",
                                  "miValExitTR &Exit", "-"}));
}

// While the window runs modally, the main window is hidden and a snapshot exists. "System Tray"
// moves the service to the tray, and "Stop Validation" brings back the document as it was, unsaved
// edit included.
TEST_F(QvServicePartTest, ServiceModeIntoTheTrayAndStopBringsBackTheProfileWithItsEdits) {
    const QString sample = openShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    // An unsaved edit the snapshot must carry through the service.
    document().CurrentHeader()->SpecName = QStringLiteral("Edited before service");
    document().ProfileModified = true;
    QString snapshot;
    bool mainHidden = false, modal = false;
    // The frame calls runDialog for the window's modal run. Everything inside happens while the
    // window is modal, and returning ends that run.
    frame.runDialog = [&](QDialog& dialog) {
        auto* window = qobject_cast<TfValServ*>(&dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        modal = window->isModal();
        mainHidden = !frame.mainWindowVisible;
        snapshot = program.settings().ValidationSnapshotFile;
        window->show();
        // On failure, the recorder's messages are printed to show why the listener did not start.
        EXPECT_TRUE(window->ListenerRunning()) << frame.recorder.messages().join('\n').toStdString();
        // This first message counts toward the status item, which is why it later reads 2.
        send(kAdt);
        EXPECT_TRUE(waitUntil([&] { return captureTab.memMsg->toPlainText().contains("PID|1||12345"); }, 5000))
            << "the message is shown in the capture tab";
        // bbHide is "System Tray". After it, returning 0 ends the modal run with the service left
        // running in the tray.
        window->ui.bbHide->click();
        return 0;
    };
    part->muValSrv->trigger();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainHidden);
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_TRUE(QFile::exists(snapshot));

    // In the tray: the window hidden, the tray in the service's mode, the status item counting.
    ASSERT_NE(service(), nullptr);
    EXPECT_FALSE(service()->isVisible());
    // The snapshot is saved before the window hides, and the tray is then asked for in mode 1.
    EXPECT_EQ(frame.requests, (QStringList{"save snapshot", "hide window", "tray 1"}));
    EXPECT_EQ(frame.trayModeNow, 1);
    EXPECT_EQ(frame.trayMenu, part->pmTrayVal);
    send(kAdt);
    ASSERT_FALSE(frame.trayPictures.isEmpty());
    EXPECT_EQ(frame.trayPictures.last(), 3);
    // The count is 2: one message was sent during the modal run and one here.
    EXPECT_EQ(part->miValStatus->text(), QStringLiteral("Processed: (2)"));
    EXPECT_TRUE(part->miValStatus->isVisible());

    // The listener stopped: the blink comes to rest on 4.
    service()->ui.jSWLis->click();
    ASSERT_FALSE(service()->ListenerRunning());
    // Timer3Timer is called directly, three times, instead of waiting for the timer. This steps
    // the blink until the tray picture rests on 4.
    for (int i = 0; i < 3; ++i)
        service()->Timer3Timer();
    EXPECT_EQ(frame.trayPictures.last(), 4);
    EXPECT_FALSE(part->miValStatus->isVisible());

    frame.requests.clear();
    part->miValStop->trigger();
    // The window is deleted through deferred deletion, so the posted deletes are run before
    // service() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    // The tray is removed first, then the snapshot is restored, and only then is the main window
    // shown.
    EXPECT_EQ(frame.requests, (QStringList{"remove tray", "restore snapshot", "show window"}));
    EXPECT_FALSE(frame.trayActive());
    EXPECT_TRUE(frame.mainWindowVisible);
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_TRUE(program.settings().ValidationSnapshotFile.isEmpty());
    // The restore brings back the path, the edited name, the modified flag and the enabled Save
    // command together.
    EXPECT_EQ(document().CurrentHeader()->ProfileFile, sample);
    EXPECT_EQ(document().CurrentHeader()->SpecName, QStringLiteral("Edited before service"));
    EXPECT_TRUE(document().ProfileModified);
    EXPECT_TRUE(frame.saveEnabled());
    EXPECT_TRUE(captureTab.memMsg->toPlainText().isEmpty()) << "closing the window empties the capture tab";
    // The listener is stopped: the port is free again.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress(QStringLiteral("127.0.0.1")), port));
}

TEST_F(QvServicePartTest, EndingServiceModeWithoutTheTrayDropsTheSnapshotAndKeepsTheProfile) {
    const QString sample = openShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    // The window's form storage: read at creation, written at the close.
    program.ini().writeString(QStringLiteral("fValServ"), QStringLiteral("seRTO.Value"), QStringLiteral("45"));
    QString snapshot;
    int receiveTimeout = 0;
    frame.runDialog = [&](QDialog& dialog) {
        snapshot = program.settings().ValidationSnapshotFile;
        auto* window = qobject_cast<TfValServ*>(&dialog);
        dialog.show();
        receiveTimeout = window->ui.seRTO->value();
        // ckACK is unchecked here, so the close has to store "FALSE" for it.
        window->ui.ckACK->setChecked(false);
        // bbEnd ends service mode straight from the dialog, without the tray.
        window->ui.bbEnd->click();
        return 0;
    };
    part->muValSrv->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_TRUE(program.settings().ValidationSnapshotFile.isEmpty());
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(frame.mainWindowVisible);
    EXPECT_EQ(document().CurrentHeader()->ProfileFile, sample);
    // Between hide and show there is no tray request and no snapshot restore.
    EXPECT_EQ(frame.requests, (QStringList{"save snapshot", "hide window", "show window"})) << "no tray was asked for";
    EXPECT_TRUE(frame.trayPictures.isEmpty());
    EXPECT_EQ(receiveTimeout, 45);
    EXPECT_EQ(program.ini().readString(QStringLiteral("fValServ"), QStringLiteral("ckACK.Checked"), QString()),
              QStringLiteral("FALSE"));
}

TEST_F(QvServicePartTest, WithoutATraySystemTrayMinimisesTheWindow) {
    // Set before any tray use. With no tray on the desktop, "System Tray" minimises the window and
    // leaves it visible.
    frame.desktopHasTray = false;
    ASSERT_FALSE(openShippedSample().isEmpty());
    bool minimised = false, hidden = true;
    frame.runDialog = [&](QDialog& dialog) {
        auto* window = qobject_cast<TfValServ*>(&dialog);
        window->show();
        window->ui.bbHide->click();
        minimised = window->isMinimized();
        hidden = !window->isVisible();
        window->ui.bbEnd->click();
        return 0;
    };
    part->muValSrv->trigger();
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(hidden);
    EXPECT_FALSE(frame.requests.contains(QStringLiteral("tray 1")));
    EXPECT_FALSE(frame.trayActive());
}

// Profiling runs the same modal service window, but with ProfilingPending set and no snapshot
// written.
TEST_F(QvServicePartTest, InitiateMsgInstProfilingRunsServiceModeWithTheSetUpPendingAndNoSnapshot) {
    ASSERT_FALSE(openShippedSample().isEmpty());
    bool pending = false;
    bool snapshot = true;
    frame.runDialog = [&](QDialog& dialog) {
        if (auto* window = qobject_cast<TfValServ*>(&dialog)) {
            pending = window->ProfilingPending;
            snapshot = !program.settings().ValidationSnapshotFile.isEmpty();
        }
        // Returning at once ends the modal run without showing the window.
        return 0;
    };
    // The item starts disabled, as the menu test shows, so it is enabled before the trigger.
    part->miMsgInstProf->setEnabled(true);
    part->miMsgInstProf->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(pending);
    EXPECT_FALSE(snapshot);
    EXPECT_TRUE(frame.mainWindowVisible) << "the modal run ended: the main window is back";
}

// "Initiate Msg Inst Profiling" makes no profile check: without an open profile the service
// listens, its set-up dialog opens, and messages are profiled.
TEST_F(QvServicePartTest, InitiateMsgInstProfilingWorksWithoutAnOpenProfile) {
    // An empty message tree shows that no profile is open.
    ASSERT_TRUE(document().MsgTree.isEmpty());
    bool listening = false;
    int setups = 0;
    QString result;
    // Dialogs are told apart by type: the profiling set-up (TfMIProf) is accepted and counted, any
    // QMessageBox is answered Yes, and the service window is shown and driven.
    frame.runDialog = [&](QDialog& dialog) {
        if (qobject_cast<TfMIProf*>(&dialog)) {
            ++setups;
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QMessageBox*>(&dialog))
            return int(QMessageBox::Yes);
        auto* window = qobject_cast<TfValServ*>(&dialog);
        if (!window)
            return 0;
        window->show();
        // The set-up dialog runs after the window is shown, so this waits up to 3 s for it before
        // checking the listener.
        waitUntil([&] { return setups > 0; }, 3000);
        listening = window->ListenerRunning();
        if (listening) {
            send(kAdt);
            result = window->Service().model().rowCount() > 0 ? window->Service().model().row(0).result : QString();
        }
        window->close();
        return 0;
    };
    part->miMsgInstProf->setEnabled(true);
    part->miMsgInstProf->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listening) << frame.recorder.messages().join('\n').toStdString();
    EXPECT_FALSE(frame.recorder.messages().contains(QStringLiteral("A profile to validate against must be opened first")));
    EXPECT_EQ(setups, 1);
    // "NA" is the expected result of the first row when the service runs without an open profile.
    EXPECT_EQ(result, QStringLiteral("NA"));
    EXPECT_TRUE(frame.mainWindowVisible);
}

// The capture tab shows each service message validated against the profile MSH-21 chose, loaded
// beside the open one, which stays open.
TEST_F(QvServicePartTest, TheCaptureTabValidatesAgainstTheProfileMsh21Chose) {
    // A and B carry different profile IDs, and only B is registered in ProfileDiretory while A is
    // the open profile. A message without an MSH-21 ID is validated against A, and one carrying
    // kProfileBId is validated against B.
    const QString a = folder.path() + QStringLiteral("A.qvn");
    const QString b = folder.path() + QStringLiteral("B.qvn");
    ASSERT_TRUE(writeServiceProfile(a, kProfileAId, true));
    ASSERT_TRUE(writeServiceProfile(b, kProfileBId, false));
    QvProfileRegistry registry;
    registry.add(kProfileBId, b);
    program.settings().ProfileDiretory = registry.commaText();
    ASSERT_TRUE(document().LoadProfile(a));
    QStringList findings;  // per message: whether the capture tab found something
    frame.runDialog = [&](QDialog& dialog) {
        auto* window = qobject_cast<TfValServ*>(&dialog);
        if (!window)
            return 0;
        window->show();
        // Both lack PID-3, which A requires and B does not.
        for (const QByteArray& message : {serviceMessage("M1", kNoPatientIdPid), serviceMessage("M2", kNoPatientIdPid, kProfileBId)}) {
            send(message);
            // Field 9 after splitting on '|' is MSH-10. For kAdt that gives "M1": MSH, encoding,
            // SND, SF, RCV, RF, time, empty, ADT^A01, M1.
            const QString id = QString::fromLatin1(message).section(u'|', 9, 9);
            // Waiting for "|id|" in the capture tab makes the findings read next belong to this
            // message.
            waitUntil([&] { return captureTab.memMsg->toPlainText().contains(u'|' + id + u'|'); }, 3000);
            findings << (QvEngine::context().DiscrepancyList.isEmpty() ? QStringLiteral("none") : QStringLiteral("found"));
        }
        window->close();
        return 0;
    };
    part->muValSrv->trigger();
    EXPECT_EQ(findings, (QStringList{QStringLiteral("found"), QStringLiteral("none")}));
    EXPECT_EQ(document().CurrentHeader()->QVNProfileID, kProfileAId) << "the open profile stays";
}

// Setup is refused without a profile. With a profile open and the frame already in the tray, it
// makes a visible window in tray mode, and Exit removes the tray before quitting.
TEST_F(QvServicePartTest, SetupValidationAndExitFromTheTray) {
    part->miValSetup->trigger();
    EXPECT_EQ(frame.recorder.messages(), QStringList{QStringLiteral("No profile to validate against")});
    EXPECT_EQ(service(), nullptr);
    frame.recorder.clear();

    ASSERT_FALSE(openShippedSample().isEmpty());
    // Puts the frame into tray mode 1 with the part's menu, as the tray hand-over would.
    frame.showInTray(1, part->pmTrayVal);
    part->miValSetup->trigger();
    ASSERT_NE(service(), nullptr);
    EXPECT_TRUE(service()->isVisible());
    EXPECT_TRUE(service()->ServiceTrayMode) << "a window made while the program is in the tray starts in tray mode";
    part->miValExitTR->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_FALSE(frame.trayActive());
    // The last two requests, taken with mid(size - 2), must be the tray removal followed by the
    // quit.
    EXPECT_EQ(frame.requests.mid(frame.requests.size() - 2), (QStringList{"remove tray", "quit"}));
}

// The tray's "Open Profile" replaces the open profile by the chosen one, without a save question,
// and makes "Setup Validation" available.
TEST_F(QvServicePartTest, OpenProfileFromTheTrayReplacesTheOpenProfile) {
    // Save is enabled and Setup disabled beforehand, so that both changes made by the open can be
    // seen.
    frame.saveCommandEnabled = true;
    part->miValSetup->setEnabled(false);
    // No answer is queued, so the file question is cancelled.
    part->miValTROpen->trigger();
    EXPECT_EQ(frame.fileQuestions, QStringList{QStringLiteral("open profile")});
    EXPECT_TRUE(frame.requests.isEmpty()) << "cancelled: nothing changes";
    EXPECT_FALSE(part->miValSetup->isEnabled());

    // The queued answer is used by the next file question.
    frame.fileAnswers.push_back(QStringLiteral("/profiles/Chosen.qvn"));
    part->miValTROpen->trigger();
    // The document is closed without a save question, although Save was enabled, and then the
    // chosen path is opened.
    EXPECT_EQ(frame.requests, (QStringList{"close document", "open /profiles/Chosen.qvn"}));
    EXPECT_FALSE(frame.saveEnabled());
    EXPECT_TRUE(part->miValSetup->isEnabled());
}

}  // namespace

// A part let go with its service window still open closes that window while the form storage and
// the capture tab are still there: the window's options reach the ini file.
TEST_F(QvServicePartTest, LettingThePartGoClosesAnOpenServiceWindowFirst) {
    // ckDiscMsg is flipped from whatever it starts as, so the stored value can only come from a
    // write made when the part is let go.
    ASSERT_FALSE(openShippedSample().isEmpty());
    part->miValSetup->trigger();
    ASSERT_NE(service(), nullptr);
    const bool discard = !service()->ui.ckDiscMsg->isChecked();
    service()->ui.ckDiscMsg->setChecked(discard);
    part.reset();
    EXPECT_EQ(program.ini().readString(QStringLiteral("fValServ"), QStringLiteral("ckDiscMsg.Checked"), QString()),
              discard ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
