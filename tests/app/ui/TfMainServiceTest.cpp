// The validation service from the main window offscreen: "Run as Validation Server" with the
// snapshot, service mode, "System Tray" on a recording tray double, the tray menu, "Stop
// Validation" bringing back the profile open before (its path and its unsaved edits), the tray
// pictures, and a tray the desktop lacks. Messages come from a raw MLLP peer on 127.0.0.1.

#include "StartedProgram.h"
#include "QvRecordingTrayIcon.h"

#include "engine/profile/QvProfileDocument.h"
#include "engine/validation/QvEngineContext.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/widgets/QvTrayIcon.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TfMainServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory reads trayAvailable when it is called, not here. A test can therefore clear
        // it after SetUp, as the no-tray test does.
        program->MakeTrayIcon = [this](QObject* parent) {
            tray = new QvRecordingTrayIcon(trayAvailable, parent);
            return tray;
        };
        program->Terminate = [this] { terminated = true; };
        port = freeLoopbackPort();
        program->Settings().DefValPort = QString::number(port);
        program->Ini().writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    }
    // Expected to be nullptr once the service window has been deleted, which the tests check after
    // running deferred deletes.
    TfValServ* service() { return program->ValServ.data(); }
    // One message to the service; waits for its row.
    void send(const QByteArray& message) {
        // The row count is taken before sending, so the wait below can detect the one new row.
        const int rows = service()->Service().model().rowCount();
        // One peer connection serves every send in a test; it connects only on the first.
        if (peer.socket.state() != QAbstractSocket::ConnectedState) {
            ASSERT_TRUE(peer.connectTo(port));
        }
        // MLLP framing: byte 0x0B opens the block, and 0x1C followed by a carriage return closes
        // it.
        peer.write('\x0B' + message + "\x1C\r");
        ASSERT_TRUE(waitUntil([&] { return service()->Service().model().rowCount() > rows; }, 10000));
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvRecordingTrayIcon* tray = nullptr;
    bool trayAvailable = true;
    bool terminated = false;
    quint16 port = 0;
    MllpTestPeer peer;
};

// An ADT^A01 message with segments split by carriage returns. Its PID-3 is 12345, which the
// capture-tab check looks for.
const QByteArray kAdt = "MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|M1|P|2.5\rEVN|A01|20240101\rPID|1||12345||DOE^JOHN\r";

// With no profile open, the command only prompts: no dialog runs, no service window is made, and
// no snapshot is written.
TEST_F(TfMainServiceTest, WithoutAProfileNothingOpens) {
    program->show();
    bool ran = false;
    program->ExecDialog = [&](QDialog*) {
        ran = true;
        return 0;
    };
    program->ui.muValSrv->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{QStringLiteral("A profile to validate against must be opened first")});
    EXPECT_FALSE(ran);
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(program->isVisible());
    EXPECT_TRUE(program->Settings().ValidationSnapshotFile.isEmpty());
}

// Separators are written as "-". The status item starts at "Processed: (0)".
TEST_F(TfMainServiceTest, TrayMenuHoldsEveryItemInOrder) {
    QStringList items;
    for (QAction* action : program->pmTrayVal->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName() + u' ' + action->text());
    EXPECT_EQ(items, (QStringList{"miValTROpen &Open Profile", "-", "miValSetup &Setup Validation",
                                  "miValStatus Processed: (0)", "-", "miValStop Stop Validation",
                                  "miValExitTR &Exit", "-"}));
}

TEST_F(TfMainServiceTest, TrayPicturesTwoToFourAreTheFilesBesideTheProgram) {
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QImage file(folder.path() + QStringLiteral("Tray/TrayIcon%1.png").arg(i));
        ASSERT_FALSE(file.isNull());
        // The icon is drawn at 32x32 and converted to ARGB32 before its pixels are read.
        const QImage icon = program->ilTrayIco.at(i).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        // Points inside the disc, off its mark: the file's colour, not the drawn picture's grey.
        for (const QPoint at : {QPoint(16, 4), QPoint(6, 16), QPoint(26, 22)})
            EXPECT_EQ(icon.pixelColor(at), file.pixelColor(at)) << at.x() << ',' << at.y();
    }
}

TEST_F(TfMainServiceTest, ServiceModeIntoTheTrayAndStopBringsBackTheProfileWithItsEdits) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    // An unsaved edit the snapshot must carry through the service.
    program->ui.ebSpecname->setText(QStringLiteral("Edited before service"));
    program->Document().ProfileModified = true;
    QString snapshot;
    bool mainHidden = false, modal = false;
    // The stub runs in place of the modal call. It records the state seen inside it, drives the
    // window and then leaves through bbHide, which sends the service to the tray.
    program->ExecDialog = [&](QDialog* dialog) {
        auto* window = qobject_cast<TfValServ*>(dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        modal = window->isModal();
        mainHidden = !program->isVisible();
        snapshot = program->Settings().ValidationSnapshotFile;
        // Nothing else shows the window, because exec is replaced by this stub.
        window->show();
        EXPECT_TRUE(window->ListenerRunning()) << program.prompter.messages().join('\n').toStdString();
        // This first message makes the count 1, so the send after hiding gives "Processed: (2)".
        send(kAdt);
        EXPECT_TRUE(waitUntil([&] { return program->CaptureTab->memMsg->toPlainText().contains("PID|1||12345"); }, 5000))
            << "the message is shown in the capture tab";
        window->ui.bbHide->click();
        return 0;
    };
    program->ui.muValSrv->trigger();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainHidden);
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_TRUE(QFile::exists(snapshot));

    // In the tray: the window hidden, the icon shown on 4, the status item counting.
    ASSERT_NE(service(), nullptr);
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(service()->isVisible());
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->icon().cacheKey(), program->ilTrayIco.at(4).cacheKey());
    EXPECT_EQ(program->TrayMode, 1);
    EXPECT_TRUE(program->TrayActive);
    send(kAdt);
    // A processed message switches the icon to picture 3; at rest it shows picture 4.
    EXPECT_EQ(tray->icon().cacheKey(), program->ilTrayIco.at(3).cacheKey());
    EXPECT_EQ(program->miValStatus->text(), QStringLiteral("Processed: (2)"));
    EXPECT_TRUE(program->miValStatus->isVisible());

    // The listener stopped: the blink comes to rest on 4.
    service()->ui.jSWLis->click();
    ASSERT_FALSE(service()->ListenerRunning());
    // Timer3Timer is stepped directly three times instead of waiting for the timer to fire.
    for (int i = 0; i < 3; ++i)
        service()->Timer3Timer();
    EXPECT_EQ(tray->icon().cacheKey(), program->ilTrayIco.at(4).cacheKey());
    EXPECT_FALSE(program->miValStatus->isVisible());

    // The window is deleted later. Running the posted deferred deletes makes service() return
    // nullptr.
    program->miValStop->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(program->TrayActive);
    EXPECT_EQ(program->TrayMode, 0);
    EXPECT_TRUE(program->isVisible());
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_TRUE(program->Settings().ValidationSnapshotFile.isEmpty());
    // The profile comes back from the snapshot with the same path and the unsaved name, and tbSave
    // stays enabled because the edit is still unsaved.
    EXPECT_EQ(program->CurrentHeader()->ProfileFile, sample);
    EXPECT_EQ(program->CurrentHeader()->SpecName, QStringLiteral("Edited before service"));
    EXPECT_EQ(program->ui.ebSpecname->text(), QStringLiteral("Edited before service"));
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
    EXPECT_TRUE(program->CaptureTab->memMsg->toPlainText().isEmpty()) << "closing the window empties the capture tab";
    // The listener is stopped: the port is free again.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress(QStringLiteral("127.0.0.1")), port));
}

TEST_F(TfMainServiceTest, EndingServiceModeWithoutTheTrayDropsTheSnapshotAndKeepsTheProfile) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    // The window's form storage: read at creation, written at the close.
    program->Ini().writeString(QStringLiteral("fValServ"), QStringLiteral("seRTO.Value"), QStringLiteral("45"));
    QString snapshot;
    int receiveTimeout = 0;
    program->ExecDialog = [&](QDialog* dialog) {
        snapshot = program->Settings().ValidationSnapshotFile;
        auto* window = qobject_cast<TfValServ*>(dialog);
        dialog->show();
        receiveTimeout = window->ui.seRTO->value();
        // Cleared before bbEnd, so the close writes "FALSE" under ckACK.Checked.
        window->ui.ckACK->setChecked(false);
        window->ui.bbEnd->click();
        return 0;
    };
    program->ui.muValSrv->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_TRUE(program->Settings().ValidationSnapshotFile.isEmpty());
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(program->isVisible());
    EXPECT_EQ(program->CurrentHeader()->ProfileFile, sample);
    EXPECT_EQ(tray, nullptr) << "no tray was asked for";
    EXPECT_EQ(receiveTimeout, 45);
    EXPECT_EQ(program->Ini().readString(QStringLiteral("fValServ"), QStringLiteral("ckACK.Checked"), QString()),
              QStringLiteral("FALSE"));
}

TEST_F(TfMainServiceTest, WithoutATraySystemTrayMinimisesTheWindow) {
    // The tray double is still made, but it reports the tray as missing. bbHide then minimises the
    // window instead of hiding it.
    trayAvailable = false;
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    bool minimised = false, hidden = true;
    program->ExecDialog = [&](QDialog* dialog) {
        auto* window = qobject_cast<TfValServ*>(dialog);
        window->show();
        window->ui.bbHide->click();
        minimised = window->isMinimized();
        hidden = !window->isVisible();
        window->ui.bbEnd->click();
        return 0;
    };
    program->ui.muValSrv->trigger();
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(hidden);
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(program->TrayActive);
}

// miMsgInstProf is enabled by hand. The stub reads ProfilingPending and the snapshot setting
// inside the modal call, then returns without showing the window.
TEST_F(TfMainServiceTest, InitiateMsgInstProfilingRunsServiceModeWithTheSetUpPendingAndNoSnapshot) {
    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    bool pending = false;
    bool snapshot = true;
    program->ExecDialog = [&](QDialog* dialog) {
        if (auto* window = qobject_cast<TfValServ*>(dialog)) {
            pending = window->ProfilingPending;
            snapshot = !program->Settings().ValidationSnapshotFile.isEmpty();
        }
        return 0;
    };
    program->ui.miMsgInstProf->setEnabled(true);
    program->ui.miMsgInstProf->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_TRUE(pending);
    EXPECT_FALSE(snapshot);
    EXPECT_TRUE(program->isVisible()) << "the modal run ended: the main window is back";
}

// "Initiate Msg Inst Profiling" makes no profile check: without an open profile the service
// listens, its set-up dialog opens, and messages are profiled.
TEST_F(TfMainServiceTest, InitiateMsgInstProfilingWorksWithoutAnOpenProfile) {
    program->show();
    ASSERT_TRUE(program->Document().MsgTree.isEmpty());
    bool listening = false;
    int setups = 0;
    QString result;
    // The stub answers three kinds of dialog: the TfMIProf set-up is counted and accepted, any
    // message box gets Yes, and the service window is driven.
    program->ExecDialog = [&](QDialog* dialog) {
        if (qobject_cast<TfMIProf*>(dialog)) {
            ++setups;
            return int(QDialog::Accepted);
        }
        if (qobject_cast<QMessageBox*>(dialog))
            return int(QMessageBox::Yes);
        auto* window = qobject_cast<TfValServ*>(dialog);
        if (!window)
            return 0;
        window->show();
        // Gives the set-up dialog up to 3 s to arrive through the event loop before the listener
        // is checked.
        waitUntil([&] { return setups > 0; }, 3000);
        listening = window->ListenerRunning();
        if (listening) {
            send(kAdt);
            // The first row's result is kept; "NA" is expected.
            result = window->Service().model().rowCount() > 0 ? window->Service().model().row(0).result : QString();
        }
        window->close();
        return 0;
    };
    program->ui.miMsgInstProf->setEnabled(true);
    program->ui.miMsgInstProf->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listening) << program.prompter.messages().join('\n').toStdString();
    EXPECT_FALSE(program.prompter.messages().contains(QStringLiteral("A profile to validate against must be opened first")));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(result, QStringLiteral("NA"));
    EXPECT_TRUE(program->isVisible());
}

// The capture tab shows each service message validated against the profile MSH-21 chose, loaded
// beside the main window's own, which stays open.
TEST_F(TfMainServiceTest, TheCaptureTabValidatesAgainstTheProfileMsh21Chose) {
    const QString a = folder.path() + QStringLiteral("A.qvn");
    const QString b = folder.path() + QStringLiteral("B.qvn");
    ASSERT_TRUE(writeServiceProfile(a, kProfileAId, true));
    ASSERT_TRUE(writeServiceProfile(b, kProfileBId, false));
    QvProfileRegistry registry;
    // Only B is registered under its ID, and ProfileDiretory takes the registry's comma text. A is
    // opened directly in the main window.
    registry.add(kProfileBId, b);
    program->Settings().ProfileDiretory = registry.commaText();
    program->show();
    ASSERT_TRUE(program->OpenProfilePath(a, false));
    QStringList findings;  // per message: whether the capture tab found something
    program->ExecDialog = [&](QDialog* dialog) {
        auto* window = qobject_cast<TfValServ*>(dialog);
        if (!window)
            return 0;
        window->show();
        // Both lack PID-3, which A requires and B does not.
        for (const QByteArray& message : {serviceMessage("M1", kNoPatientIdPid), serviceMessage("M2", kNoPatientIdPid, kProfileBId)}) {
            send(message);
            // Section 9 of the '|' split is the control ID; in kAdt that is "M1". The wait looks
            // for "|M1|" in the capture tab.
            const QString id = QString::fromLatin1(message).section(u'|', 9, 9);
            waitUntil([&] { return program->CaptureTab->memMsg->toPlainText().contains(u'|' + id + u'|'); }, 3000);
            findings << (QvEngine::context().DiscrepancyList.isEmpty() ? QStringLiteral("none") : QStringLiteral("found"));
        }
        window->close();
        return 0;
    };
    program->ui.muValSrv->trigger();
    EXPECT_EQ(findings, (QStringList{QStringLiteral("found"), QStringLiteral("none")}));
    EXPECT_EQ(program->CurrentHeader()->QVNProfileID, kProfileAId) << "the main window keeps its profile";
}

// Without a profile, miValSetup only prompts. With a profile and the program in the tray, it makes
// a window in tray mode, and miValExitTR removes the window, hides the tray and calls Terminate.
TEST_F(TfMainServiceTest, SetupValidationAndExitFromTheTray) {
    program->show();
    program->miValSetup->trigger();
    EXPECT_EQ(program.prompter.messages(), QStringList{QStringLiteral("No profile to validate against")});
    EXPECT_EQ(service(), nullptr);
    // Cleared so the second half starts with no leftover messages.
    program.prompter.clear();

    ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
    program->ShowInTray(1);
    program->miValSetup->trigger();
    ASSERT_NE(service(), nullptr);
    EXPECT_TRUE(service()->isVisible());
    EXPECT_TRUE(service()->ServiceTrayMode) << "a window made while the program is in the tray starts in tray mode";
    program->miValExitTR->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(program->TrayActive);
    EXPECT_TRUE(terminated);
}

}  // namespace

// A main window let go with its service window still open closes that window while the main
// window's form storage and capture tab are still there: the window's options reach the ini file.
TEST_F(TfMainServiceTest, LettingTheMainWindowGoClosesAnOpenServiceWindowFirst) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    program->miValSetup->trigger();
    ASSERT_NE(service(), nullptr);
    // The box is flipped so the value written can only come from this close.
    const bool discard = !service()->ui.ckDiscMsg->isChecked();
    service()->ui.ckDiscMsg->setChecked(discard);
    // Destroying the main window must close the service window while the ini file can still be
    // written.
    program.window.reset();
    QFile ini(folder.iniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains(discard ? "ckDiscMsg.Checked=TRUE" : "ckDiscMsg.Checked=FALSE")) << text.toStdString();
}
