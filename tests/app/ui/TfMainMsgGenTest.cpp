// The "Msg Instance Gen" page in the main window offscreen, where the window itself is the point:
// the tray's generation mode on a recording tray double, TrayActive only for a run in the tray, and
// the client and the session at the window's close and when the document is dropped. The page's
// own behaviour is tested over a test frame (tests/messaging/sending/ui). Messages go to a
// receiving application of our own on 127.0.0.1.

#include "StartedProgram.h"
#include "tests/QvRecordingTrayIcon.h"

#include "engine/generation/QvGenerationOptions.h"
#include "engine/profile/QvProfileDocument.h"
#include "messaging/sending/ui/QvMsgGenTab.h"
#include "messaging/sending/ui/QvSendingPart.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvFiles.h"
#include "platform/QvText.h"
#include "platform/widgets/QvTrayIcon.h"
#include "tests/messaging/sending/Hl7RecordingServer.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class TfMainMsgGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        program->Tray().makeIcon = [this](QObject* parent) {
            tray = new QvRecordingTrayIcon(trayAvailable, parent);
            return tray;
        };
        program->Terminate = [this] { terminated = true; };
    }
    QvMsgGenTab& tab() { return program->SendingPart().MsgGenTab(); }
    // The sample open, the page open with a repository of one key, the lag 0.
    void openPage() {
        ASSERT_FALSE(program.showAndOpenShippedSample().isEmpty());
        QvText::setValue(program->Program().generationOptions().Values, QvGenerationOptions::kLagTime, QStringLiteral("0"));
        showPage();
    }
    // The page opened (again), with a repository of one key when it has none.
    void showPage() {
        program->SendingPart().muMsgGen->trigger();
        if (program->Document().ValueRepository.isEmpty())
            program->Document().ValueRepository.addChild(nullptr, QStringLiteral("PID.3"));
    }
    // The client pointed at server and connected.
    bool connectTo(const Hl7RecordingServer& server) {
        tab().ui.leSIP->setText(QStringLiteral("127.0.0.1"));
        tab().ui.leSPRT->setText(QString::number(server.port()));
        tab().ui.sbHL7Connect->click();
        return waitUntil([&] { return tab().Client().connected(); }, 5000);
    }
    bool runToEnd(int ms = 60000) {
        return waitUntil([this] { return !tab().Run().active(); }, ms);
    }

    ProgramFolder folder;
    StartedProgram program{folder};
    QvRecordingTrayIcon* tray = nullptr;
    bool trayAvailable = true;
    bool terminated = false;
};

TEST_F(TfMainMsgGenTest, TrayPictureFiveIsTheFileBesideTheProgram) {
    const QImage file(folder.path() + QStringLiteral("Tray/TrayIcon5.png"));
    ASSERT_FALSE(file.isNull());
    const QImage icon = program->Tray().pictures().at(5).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : {QPoint(16, 4), QPoint(6, 16), QPoint(12, 24)})
        EXPECT_EQ(icon.pixelColor(at), file.pixelColor(at)) << at.x() << ',' << at.y();
}

// A run in the tray: icon 5, the window hidden, the status line refreshed as the menu pops up.
TEST_F(TfMainMsgGenTest, TrayRunShowsProcessedOfPasses) {
    openPage();
    tab().ui.leNoMsg->setText(QStringLiteral("5"));
    tab().ui.sbGenTray->click();
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(tray->isVisible());
    EXPECT_FALSE(program->isVisible());
    EXPECT_EQ(program->Tray().mode(), 2);
    EXPECT_EQ(tray->icon().cacheKey(), program->Tray().pictures().at(5).cacheKey());
    const auto generate = tab().GenerateMessage;
    int built = 0;
    QString status;
    tab().GenerateMessage = [&](bool xml) {
        if (++built == 4) {
            Q_EMIT program->SendingPart().pmTrayGen()->aboutToShow();
            status = program->SendingPart().miGenStatus->text();
        }
        return generate(xml);
    };
    tab().ui.sbMsgBld->click();
    EXPECT_TRUE(program->Tray().active());
    EXPECT_TRUE(program->SendingPart().tmMsgGen.isActive());
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(status, QStringLiteral("Processed: 3/5"));
    EXPECT_EQ(tab().ui.stMsgGenCt->text(), QStringLiteral("5"));
    // Five messages of the sample pass the flush length: the first are in the session files.
    QString shown;
    const QString session = tab().Session().GenSessionFolder;
    for (const QString& name : QDir(session).entryList({QStringLiteral("GeneratedMsg?.tmp")}, QDir::Files, QDir::Name))
        shown += QvFiles::readTextLines(session + name).join(QLatin1Char('\n')) + QLatin1Char('\n');
    shown += tab().ui.MemMsgInst->toPlainText();
    EXPECT_EQ(shown.count(QRegularExpression(QStringLiteral("^MSH\\|"), QRegularExpression::MultilineOption)), 5);
}

// A run outside the tray leaves TrayActive clear: set, it made later profile opens skip their
// questions and a later service window start in the tray.
TEST_F(TfMainMsgGenTest, RunOutsideTheTrayLeavesTrayActiveClear) {
    openPage();
    tab().ui.sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(tab().ui.stMsgGenCt->text(), QStringLiteral("1"));
    EXPECT_FALSE(program->Tray().active());
    EXPECT_FALSE(program->QuietOpens);
}

TEST_F(TfMainMsgGenTest, DroppingTheDocumentStopsTheClientUnlessKept) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    program->DiscardDocument(true);
    EXPECT_TRUE(tab().Client().running());
    program->DiscardDocument(false);
    EXPECT_FALSE(tab().Client().running());
}

TEST_F(TfMainMsgGenTest, ClosingEndsARecordingSessionAndStopsTheClient) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    openPage();
    ASSERT_TRUE(connectTo(server));
    tab().ui.leNoMsg->setText(QStringLiteral("2"));
    tab().ui.sbMsgBld->click();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(server.frames.size(), 2);
    EXPECT_TRUE(tab().Session().SessionRecording);
    const QString session = tab().Session().GenSessionFolder;
    program->ui.tbSave->setEnabled(false);
    program->close();
    EXPECT_FALSE(tab().Client().running());
    const QStringList parameters = QvFiles::readTextLines(session + QStringLiteral("Parameters.txt"));
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_EQ(parameters.at(7), QStringLiteral("Number of Messages sent=2"));
    EXPECT_EQ(parameters.at(8), QStringLiteral("Number of ACKs received=2"));
}

}  // namespace
