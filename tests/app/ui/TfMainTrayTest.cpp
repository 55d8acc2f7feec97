// The main window's side of the validation service offscreen: its commands keep their place in the
// Tools menu, the window hides for service mode and goes into the tray (a recording tray double)
// with the service's pictures, "Stop Validation" brings it back with the profile open before, its
// unsaved edits and Save enabled, the tray's "Open Profile" uses the open dialog, and a window let
// go closes an open service window first. Messages come from a raw MLLP peer on 127.0.0.1.

#include "tests/QvRecordingTrayIcon.h"
#include "StartedProgram.h"

#include "messaging/capture/ui/QvCapturePart.h"
#include "messaging/capture/ui/QvCaptureTab.h"
#include "messaging/service/ui/QvServicePart.h"
#include "messaging/service/ui/TfValServ.h"
#include "model/element/TMsgStats.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "tests/messaging/service/ui/ServiceWindowPeer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

class TfMainTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        program->Tray().makeIcon = [this](QObject* parent) {
            tray = new QvRecordingTrayIcon(true, parent);
            return tray;
        };
        port = freeLoopbackPort();
        program->Settings().DefValPort = QString::number(port);
        program->Ini().writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    }
    QvServicePart& part() { return program->ServicePart(); }
    TfValServ* service() { return part().ValServ.data(); }
    // One message to the service; waits for its row.
    void send(const QByteArray& message) { ASSERT_TRUE(sendToServiceWindow(peer, port, *service(), message)); }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvRecordingTrayIcon* tray = nullptr;
    quint16 port = 0;
    MllpTestPeer peer;
};

const QByteArray kTrayAdt = "MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|M1|P|2.5\rEVN|A01|20240101\rPID|1||12345||DOE^JOHN\r";

TEST_F(TfMainTrayTest, TrayPicturesTwoToFourAreTheFilesBesideTheProgram) {
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QImage file(folder.path() + QStringLiteral("Tray/TrayIcon%1.png").arg(i));
        ASSERT_FALSE(file.isNull());
        const QImage icon = program->Tray().pictures().at(i).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        // Points inside the disc, off its mark: the file's colour, not the drawn picture's grey.
        for (const QPoint at : {QPoint(16, 4), QPoint(6, 16), QPoint(26, 22)})
            EXPECT_EQ(icon.pixelColor(at), file.pixelColor(at)) << at.x() << ',' << at.y();
    }
}

TEST_F(TfMainTrayTest, TheServiceCommandsKeepTheirPlaceInTheToolsMenu) {
    const QList<QAction*> tools = program->ui.Tools->actions();
    const qsizetype at = tools.indexOf(part().muValSrv);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(tools.at(at - 1)->isSeparator());
    EXPECT_EQ(tools.value(at + 1), part().miMsgInstProf);
    EXPECT_EQ(tools.value(at + 2), program->ui.miReviewInstProf);
}

TEST_F(TfMainTrayTest, ServiceModeIntoTheTrayAndStopBringsBackTheWindowWithTheProfileAndItsEdits) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    // An unsaved edit the snapshot must carry through the service.
    program->ui.ebSpecname->setText(QStringLiteral("Edited before service"));
    program->Document().ProfileModified = true;
    QString snapshot;
    bool mainHidden = false;
    program->ExecDialog = [&](QDialog* dialog) {
        auto* window = qobject_cast<TfValServ*>(dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        mainHidden = !program->isVisible();
        snapshot = program->Settings().ValidationSnapshotFile;
        window->show();
        EXPECT_TRUE(window->ListenerRunning()) << program.prompter.messages().join('\n').toStdString();
        send(kTrayAdt);
        EXPECT_TRUE(waitUntil([&] { return program->CapturePart().tab().memMsg->toPlainText().contains("PID|1||12345"); }, 5000))
            << "the message is shown in the capture tab";
        window->ui.bbHide->click();
        return 0;
    };
    part().muValSrv->trigger();
    EXPECT_TRUE(mainHidden);
    ASSERT_FALSE(snapshot.isEmpty());

    // In the tray: the window hidden, the icon shown on 4, the service's menu on the icon.
    ASSERT_NE(service(), nullptr);
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(program->isVisible());
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(4).cacheKey());
    EXPECT_EQ(program->Tray().mode(), 1);
    EXPECT_TRUE(program->Tray().active());
    EXPECT_EQ(part().pmTrayVal->parent(), program.window.get());
    Q_EMIT tray->contextRequested();
    EXPECT_TRUE(part().pmTrayVal->isVisible());
    part().pmTrayVal->hide();
    send(kTrayAdt);
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(3).cacheKey());

    // The listener stopped: the blink comes to rest on 4.
    service()->ui.jSWLis->click();
    ASSERT_FALSE(service()->ListenerRunning());
    for (int i = 0; i < 3; ++i)
        service()->Timer3Timer();
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(4).cacheKey());

    part().miValStop->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(service(), nullptr);
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(program->Tray().active());
    EXPECT_EQ(program->Tray().mode(), 0);
    EXPECT_TRUE(program->isVisible());
    EXPECT_FALSE(QFile::exists(snapshot));
    EXPECT_EQ(program->CurrentHeader()->ProfileFile, sample);
    EXPECT_EQ(program->CurrentHeader()->SpecName, QStringLiteral("Edited before service"));
    EXPECT_EQ(program->ui.ebSpecname->text(), QStringLiteral("Edited before service"));
    EXPECT_TRUE(program->ui.tbSave->isEnabled());
}

// The tray's "Open Profile" asks with the open dialog and replaces the profile without a save question.
TEST_F(TfMainTrayTest, OpenProfileFromTheTrayOpensTheChosenProfileWithoutASaveQuestion) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    program->ui.tbSave->setEnabled(true);
    program.prompter.clear();
    TfMain::FileDialogRequest asked;
    program->FileDialog = [&](const TfMain::FileDialogRequest& request) {
        asked = request;
        return sample;
    };
    part().miValSetup->setEnabled(false);
    part().miValTROpen->trigger();
    EXPECT_EQ(asked.title, TfMain::OpenDialogTitle());
    EXPECT_EQ(asked.filter, TfMain::OpenDialogFilter());
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("qvn"));
    EXPECT_TRUE(program.prompter.messages().isEmpty()) << program.prompter.messages().join('\n').toStdString();
    EXPECT_EQ(program->CurrentHeader()->ProfileFile, sample);
    EXPECT_FALSE(program->Document().MsgTree.isEmpty());
    EXPECT_TRUE(part().miValSetup->isEnabled());
}

}  // namespace

// A main window let go with its service window still open closes that window while the main
// window's form storage and capture tab are still there: the window's options reach the ini file.
TEST_F(TfMainTrayTest, LettingTheMainWindowGoClosesAnOpenServiceWindowFirst) {
    const QString sample = program.showAndOpenShippedSample();
    ASSERT_FALSE(sample.isEmpty());
    part().miValSetup->trigger();
    ASSERT_NE(service(), nullptr);
    const bool discard = !service()->ui.ckDiscMsg->isChecked();
    service()->ui.ckDiscMsg->setChecked(discard);
    program.window.reset();
    QFile ini(folder.iniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains(discard ? "ckDiscMsg.Checked=TRUE" : "ckDiscMsg.Checked=FALSE")) << text.toStdString();
}
