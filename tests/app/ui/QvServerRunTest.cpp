// A server run ("/vs") over the program without a main window: the "/p" profile is served by the
// validation service, whose listener answers a raw MLLP peer on 127.0.0.1 with an acknowledgement;
// without a profile the run says why and ends.
#include "tests/ProgramFolder.h"

#include "app/QvProgram.h"
#include "app/ui/QvServerFrame.h"
#include "app/ui/QvServerRun.h"
#include "app/ui/TfMain.h"
#include "messaging/service/ui/QvServicePart.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "platform/QvPaths.h"
#include "platform/QvPrompter.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QByteArray kServedAdt = "MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|M1|P|2.5\rEVN|A01|20240101\rPID|1||12345||DOE^JOHN\r";

bool anyMainWindow() {
    if (TfMain::Instance())
        return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget))
            return true;
    return false;
}

// What the test saw while the service window ran.
struct Served {
    bool mainWindow = true;
    bool listening = false;
    QByteArray reply;
};

}  // namespace

class QvServerRunTest : public ::testing::Test {
protected:
    // A program of a fresh folder started with arguments, its service on a free loopback port.
    void startProgram(const QStringList& arguments) {
        program = std::make_unique<QvProgram>(folder.startFrom(arguments));
        program->create();
        port = freeLoopbackPort();
        program->settings().DefValPort = QString::number(port);
        program->ini().writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    }
    QString copySample() {
        const QString profile = folder.startPath() + QStringLiteral("sample.qvn");
        EXPECT_TRUE(QFile::copy(QvPaths::programDir() + QStringLiteral("Projects/ADT_A01 Sample.qvn"), profile));
        return profile;
    }
    // Once the service window shows (within 10 s): what it serves to one message; then it closes.
    void serveOneMessageWhenShown(QvServerRun& run, Served& served) {
        auto* poll = new QTimer(&run.frame());
        poll->setInterval(20);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, [&, poll, clock] {
            TfValServ* window = run.servicePart().ValServ;
            if (!(window && window->isVisible()) && clock.elapsed() < 10000)
                return;
            poll->stop();
            if (!window)
                return;
            served.mainWindow = anyMainWindow();
            served.listening = window->ListenerRunning();
            MllpTestPeer peer;
            if (peer.connectTo(port)) {
                peer.write('\x0B' + kServedAdt + "\x1C\r");
                waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000);
            }
            served.reply = peer.received;
            window->close();
        });
        poll->start();
    }

    ProgramFolder folder;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    std::unique_ptr<QvProgram> program;
    quint16 port = 0;
};

TEST_F(QvServerRunTest, ServesTheCommandLineProfileWithoutAMainWindow) {
    startProgram({QStringLiteral("/vs"), QStringLiteral("/p=") + copySample()});
    QvServerRun run(*program);
    Served served;
    serveOneMessageWhenShown(run, served);
    run.start();
    EXPECT_FALSE(served.mainWindow) << "no main window is made for a server run";
    EXPECT_TRUE(served.listening) << prompter.messages().join(u'\n').toStdString();
    EXPECT_TRUE(served.reply.startsWith("\x0BMSH|")) << served.reply.toStdString();
    // The sample profile requires PV1, which the message lacks: validated against the "/p" profile.
    EXPECT_TRUE(served.reply.contains("\rMSA|CE|M1\r")) << served.reply.toStdString();
    EXPECT_TRUE(served.reply.contains("Required SEGMENT not present")) << served.reply.toStdString();
    EXPECT_TRUE(run.ended()) << "the service window closed outside the tray: the run is over";
    EXPECT_FALSE(anyMainWindow());
    run.shutDown();
    EXPECT_TRUE(program->settings().ValidationSnapshotFile.isEmpty());
}

TEST_F(QvServerRunTest, WithoutAProfileTheRunSaysWhyAndEnds) {
    startProgram({QStringLiteral("/vs")});
    QvServerRun run(*program);
    run.start();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("A profile to validate against must be opened first")});
    EXPECT_EQ(run.servicePart().ValServ, nullptr);
    EXPECT_TRUE(run.ended());
    EXPECT_FALSE(anyMainWindow());
    run.shutDown();
}
