// The "Msg Instance Gen" page over real widgets: the run's passes, its refusals, raw-text entries
// sent byte for byte, the session's files, the flush of long runs, Stop and the tray line.

#include "messaging/sending/ui/QvMsgGenTab.h"

#include "platform/QvFiles.h"
#include "platform/QvPrompter.h"
#include "platform/QvTree.h"
#include "tests/messaging/sending/Hl7RecordingServer.h"
#include "tests/platform/net/MllpTestPeer.h"
#include "tests/WidgetGeometry.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a repository of one key so runs are not refused. GenerateMessage counts its calls
// and numbers each message's control ID G1, G2 and so on. OpenScriptEntry accepts only ".qvn"
// paths, so any other script entry is treated as raw text. A lag of 0 keeps runs short.
// RunningChanged and PassStarted record each change of the running state and the tray text at each
// pass's start. The session folder gets a trailing slash because the tests join file names to it
// by plain concatenation.
class QvMsgGenTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        repository.addChild(nullptr, QStringLiteral("PID.3"));
        tab.Repository = [this]() -> const QvTree* { return &repository; };
        tab.GenerateMessage = [this](bool) {
            ++generated;
            const QString text = QStringLiteral("MSH|^~\\&|S|F|R|RF|20240101||ADT^A01|G%1|P|2.5\rPID|1\r").arg(generated);
            return QvBuiltEntry{text, text};
        };
        tab.OpenScriptEntry = [](const QString& path) { return path.endsWith(QStringLiteral(".qvn")); };
        tab.LagSeconds = [] { return 0; };
        tab.RunningChanged = [this](bool running) { runningChanges << running; };
        tab.PassStarted = [this] { tray << tab.trayStatusText(); };
        tab.muMsgGenClick(dir.path() + QStringLiteral("/"));
    }
    bool runToEnd(int ms = 10000) {
        // Polls until the run is no longer active, and returns false once ms milliseconds pass, so
        // an ASSERT on it stops a hung test.
        return waitUntil([this] { return !tab.Run().active(); }, ms);
    }
    QStringList lines(const QString& path) { return QvFiles::readTextLines(path); }

    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QTemporaryDir dir;
    QvTree repository;
    QvMsgGenTab tab;
    int generated = 0;
    QList<bool> runningChanges;
    QStringList tray;
};

TEST_F(QvMsgGenTabTest, SendNumberGivesThePasses) {
    struct Case {
        QString send;
        int passes;
    };
    // An empty or non-numeric Send number gives one pass, "3" gives three, and "0" or "-1" gives
    // none.
    for (const Case& c : {Case{QString(), 1}, Case{QStringLiteral("x"), 1}, Case{QStringLiteral("3"), 3},
                          Case{QStringLiteral("0"), 0}, Case{QStringLiteral("-1"), 0}}) {
        SCOPED_TRACE(c.send.toStdString());
        // The fixture is shared by every case of the loop, so the counters are reset before each
        // one.
        generated = 0;
        runningChanges.clear();
        tab.ui.leNoMsg->setText(c.send);
        tab.sbMsgBldClick();
        // Stop is enabled as soon as the run starts, even when the run will make no pass.
        EXPECT_TRUE(tab.ui.sbStopGen->isEnabled());
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(generated, c.passes);
        // The end steps run for no pass too.
        EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
        EXPECT_FALSE(tab.ui.sbStopGen->isEnabled());
    }
}

// With no key in the repository the run is refused with one message and one beep, and
// RunningChanged is never called.
TEST_F(QvMsgGenTabTest, EmptyRepositoryRefusesTheRun) {
    repository.clear();
    tab.sbMsgBldClick();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("No Value Repository Available to build messages\rUse Msg Gen > "
                                                              "File > Add Element Values from Profile (or open a "
                                                              "repository) first.")});
    EXPECT_EQ(prompter.beeps(), 1);
    EXPECT_FALSE(tab.Run().active());
    EXPECT_TRUE(runningChanges.isEmpty());
}

TEST_F(QvMsgGenTabTest, BuildReadSendAndResendAreRefusedWhileARunIsActive) {
    tab.ui.leNoMsg->setText(QStringLiteral("2"));
    tab.sbMsgBldClick();
    ASSERT_TRUE(tab.Run().active());
    // These clicks come while the first run is active; generated stays at 2 and only one
    // true/false pair is recorded, so none of them started anything.
    tab.sbMsgBldClick();
    tab.sbReadSendClick();
    tab.sbResendMsgClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(runningChanges, (QList<bool>{true, false}));
}

// A script entry that is no profile is sent as its file's bytes, and the pane gets only a blank
// line for it.
TEST_F(QvMsgGenTabTest, RawTextEntryIsSentByteForByte) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    // The bytes 0xE9 are not ASCII, so the exact byte comparison below shows the file is sent
    // without being re-encoded as text.
    const QByteArray raw = "MSH|^~\\&|S|F|R|RF|20240101||ADT^A01|RAW1|P|2.5\rPID|1||\xE9t\xE9\r";
    const QString path = dir.path() + QStringLiteral("/message.hl7");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(raw);
    file.close();
    // The path ends in ".hl7", which OpenScriptEntry refuses, so the entry is sent as raw text and
    // GenerateMessage is never called.
    tab.ScriptEntries = [&] { return QStringList{path}; };
    int reopened = 0;
    tab.ReopenProfile = [&] { ++reopened; };
    // Nothing here shows a script, so the box is enabled by hand before being checked.
    tab.ui.cbUseScript->setEnabled(true);
    tab.ui.cbUseScript->setChecked(true);
    tab.ui.leSIP->setText(QStringLiteral("127.0.0.1"));
    tab.ui.leSPRT->setText(QString::number(server.port()));
    tab.ui.sbHL7Connect->click();
    ASSERT_TRUE(waitUntil([&] { return tab.Client().connected(); }, 5000));
    tab.sbMsgBldClick();
    ASSERT_TRUE(runToEnd());
    // The server expects one MLLP frame: 0x0B, the file's bytes unchanged, then 0x1C and a
    // carriage return.
    EXPECT_EQ(server.bytes, '\x0B' + raw + "\x1C\r");
    EXPECT_EQ(tab.ui.MemMsgInst->toPlainText(), QString());
    EXPECT_EQ(QvMsgGenTab::paneLines(tab.ui.MemMsgInst), QStringList{QString()});
    EXPECT_EQ(tab.ui.stMsgGenCt->text(), QStringLiteral("1"));
    EXPECT_EQ(tab.ui.stACKNo->text(), QStringLiteral("1"));
    // The server's ACK carries the raw message's control ID RAW1, and one ACK is counted.
    EXPECT_TRUE(tab.ui.memAck->toPlainText().contains(QStringLiteral("MSA|AA|RAW1")));
    EXPECT_EQ(generated, 0);
    // The profile is reopened once after a run over script entries.
    EXPECT_EQ(reopened, 1);
    // Resend sends the pane's messages: there are none in a blank line.
    tab.sbResendMsgClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(server.frames.size(), 1);
}

// With the client never connected, Resend starts no run; the 300 ms spin gives any connection
// attempt time to show up in the server's count.
TEST_F(QvMsgGenTabTest, ResendWhileStoppedMakesNoConnection) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    tab.ui.leSIP->setText(QStringLiteral("127.0.0.1"));
    tab.ui.leSPRT->setText(QString::number(server.port()));
    tab.ui.MemMsgInst->setPlainText(QStringLiteral("MSH|^~\\&|S|F|R|RF|20240101||ADT^A01|G1|P|2.5"));
    tab.sbResendMsgClick();
    EXPECT_FALSE(tab.Run().active());
    spin(300);
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(runningChanges.isEmpty());
}

TEST_F(QvMsgGenTabTest, ResendSendsThePaneUpToSendNumber) {
    Hl7RecordingServer server;
    ASSERT_TRUE(server.listen());
    tab.ui.leSIP->setText(QStringLiteral("127.0.0.1"));
    tab.ui.leSPRT->setText(QString::number(server.port()));
    tab.ui.sbHL7Connect->click();
    ASSERT_TRUE(waitUntil([&] { return tab.Client().connected(); }, 5000));
    // Blank lines separate messages and each message's lines are sent joined by carriage returns,
    // with the trailing space of "MSH|1 " dropped. With Send number 2 the frames are
    // "MSH|1\rPID|1\r" and "MSH|2\r", and "MSH|3" is never sent.
    tab.ui.MemMsgInst->setPlainText(QStringLiteral("MSH|1 \nPID|1\n\n\nMSH|2\n\nMSH|3"));
    tab.ui.leNoMsg->setText(QStringLiteral("2"));
    tab.sbResendMsgClick();
    ASSERT_TRUE(runToEnd());
    ASSERT_TRUE(waitUntil([&] { return server.frames.size() == 2; }, 3000));
    EXPECT_EQ(server.bytes, QByteArray("\x0BMSH|1\rPID|1\r\x1C\r\x0BMSH|2\r\x1C\r"));
    // Resending builds nothing, so the generated count stays 0.
    EXPECT_EQ(tab.ui.stMsgGenCt->text(), QStringLiteral("0"));
}

// Ending a session that produced no messages does not create its folder. The page is then reopened
// to name a new session, and the run after it leaves 9 lines in Parameters.txt, with the server's
// address and port at indexes 2 and 3.
TEST_F(QvMsgGenTabTest, SessionEndWritesParametersOnlyWithMessages) {
    tab.ui.leSIP->setText(QStringLiteral("127.0.0.1"));
    tab.ui.leSPRT->setText(QStringLiteral("2575"));
    const QString folder = tab.Session().GenSessionFolder;
    tab.sbEndGenSesClick();
    EXPECT_FALSE(QFileInfo::exists(folder));

    tab.muMsgGenClick(dir.path() + QStringLiteral("/"));
    // Turning recording off and on again resets the session's statistics before the run.
    tab.ui.chkGenSes->click();  // off
    tab.ui.chkGenSes->click();  // on: statistics reset
    tab.sbMsgBldClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(tab.Session().SessionRecording);
    const QString second = tab.Session().GenSessionFolder;
    tab.sbEndGenSesClick();
    const QStringList parameters = lines(second + QStringLiteral("Parameters.txt"));
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_EQ(parameters.at(2), QStringLiteral("Server IP=127.0.0.1"));
    EXPECT_EQ(parameters.at(3), QStringLiteral("Server Port=2575"));
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("GeneratedMsg0.tmp")));
    // Ending the session empties the Generated Messages pane and sets its count back to 0.
    EXPECT_TRUE(tab.ui.MemMsgInst->toPlainText().isEmpty());
    EXPECT_EQ(tab.ui.stMsgGenCt->text(), QStringLiteral("0"));
}

TEST_F(QvMsgGenTabTest, LongRunFlushesThePanes) {
    // Checking chkMLLPtxt makes the run also write the framed messages to GeneratedMsgMLLP0.tmp.
    tab.ui.chkMLLPtxt->setChecked(true);
    // Each message is over 1000 characters: about 64 of them pass the flush length.
    tab.GenerateMessage = [this](bool) {
        ++generated;
        const QString text = QStringLiteral("MSH|^~\\&|S|F|R|RF|20240101||ADT^A01|L%1|P|2.5\rNTE|1||%2\r")
                                 .arg(generated)
                                 .arg(QString(1000, QLatin1Char('x')));
        return QvBuiltEntry{text, text};
    };
    tab.ui.leNoMsg->setText(QStringLiteral("70"));
    tab.sbMsgBldClick();
    // Seventy passes take longer, so the wait is raised to 30 seconds.
    ASSERT_TRUE(runToEnd(30000));
    const QString folder = tab.Session().GenSessionFolder;
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("GeneratedMsg0.tmp")));
    QFile mllp(folder + QStringLiteral("GeneratedMsgMLLP0.tmp"));
    ASSERT_TRUE(mllp.open(QIODevice::ReadOnly));
    const QByteArray frames = mllp.readAll();
    EXPECT_TRUE(frames.startsWith("\x0BMSH|"));
    // The file ends with one frame's end bytes followed by line-end characters.
    EXPECT_TRUE(frames.endsWith("\x1C\r\r\r\n"));
    // The pane stays under 64000 characters because the earliest messages were moved out to the
    // session's files, yet the count still shows all 70.
    EXPECT_LT(tab.ui.MemMsgInst->toPlainText().size(), 64000);
    EXPECT_EQ(tab.ui.stMsgGenCt->text(), QStringLiteral("70"));
}

TEST_F(QvMsgGenTabTest, StopEndsTheRunAfterTheCurrentMessage) {
    tab.ui.leNoMsg->setText(QStringLiteral("5"));
    tab.GenerateMessage = [this](bool) {
        // Stop is clicked from inside the second build, so that message completes and the
        // remaining three passes are skipped.
        if (++generated == 2)
            tab.ui.sbStopGen->click();
        return QvBuiltEntry{QStringLiteral("MSH|x\r"), QStringLiteral("MSH|x")};
    };
    tab.sbMsgBldClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(generated, 2);
    // A run started afterwards goes through all its passes.
    tab.GenerateMessage = [this](bool) {
        ++generated;
        return QvBuiltEntry{QStringLiteral("MSH|x\r"), QStringLiteral("MSH|x")};
    };
    generated = 0;
    // A second run makes all 5 passes, so the earlier Stop does not carry over to a new run.
    tab.sbMsgBldClick();
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(generated, 5);
}

TEST_F(QvMsgGenTabTest, TrayLineShowsProcessedOfPasses) {
    tab.ui.leNoMsg->setText(QStringLiteral("5"));
    tab.sbMsgBldClick();
    ASSERT_TRUE(runToEnd());
    // PassStarted fires once per pass, so there is one tray line for each of the 5 passes.
    ASSERT_EQ(tray.size(), 5);
    // Read as each pass starts: three messages are done when the fourth pass starts.
    EXPECT_EQ(tray.at(3), QStringLiteral("Processed: 3/5"));
}

// Before any pane is picked, Erase and Save each give their own prompt and act on nothing.
TEST_F(QvMsgGenTabTest, ErasingAndSavingNeedAPane) {
    tab.sbClrGenClick();
    tab.sbSavGenMSgClick();
    EXPECT_EQ(prompter.messages(),
              (QStringList{QStringLiteral("Select \"Generated Messages\" or \"ACK Response\" window to erase."),
                           QStringLiteral("Select \"Generated Messages\" or \"ACK Response\" window to save.")}));
    tab.ui.MemMsgInst->setPlainText(QStringLiteral("MSH|a"));
    tab.ui.stMsgGenCt->setText(QStringLiteral("1"));
    // Picks the Generated Messages pane; the prompter's queued answers are used in order, one per
    // question.
    tab.selectPane(1);
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::No);
    tab.sbClrGenClick();
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("These messages will not be saved to session if erased. Continue?")});
    // Answering No keeps the text, and Yes both clears it and sets the count back to 0.
    EXPECT_EQ(tab.ui.MemMsgInst->toPlainText(), QStringLiteral("MSH|a"));
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    tab.sbClrGenClick();
    EXPECT_TRUE(tab.ui.MemMsgInst->toPlainText().isEmpty());
    EXPECT_EQ(tab.ui.stMsgGenCt->text(), QStringLiteral("0"));
}

TEST_F(QvMsgGenTabTest, ContextMenuOpensTheViewerWithTheSessionTitle) {
    QString title, text;
    // Takes the place of the viewer window, so the test can capture its title and body.
    tab.ShowViewer = [&](const QString& t, const QString& body, int) {
        title = t;
        text = body;
    };
    tab.ui.memAck->setPlainText(QStringLiteral("MSA|AA|1"));
    // Index 2 is the ACK Response pane, so its title names received ACKs; the session's name
    // follows the fixed prefix, which makes the title longer than the prefix.
    tab.showPaneViewer(2);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Acks Received from Message Generation Session ")));
    EXPECT_GT(title.size(), QStringLiteral("Acks Received from Message Generation Session ").size());
    EXPECT_EQ(text, QStringLiteral("MSA|AA|1"));
}

// Erase and Save act on the pane the user picked, so each pane is named by a caption above it, and
// no control lies over another (a caption over the Build/Send button took half its clicks).
TEST(MsgGenPage, EachPaneHasItsCaptionAboveItAndNoWidgetLiesOverAnother) {
    // The page is laid out at its size hint and at 800x600, and at each size no widget may overlap
    // another and each pane must start below its group box's top by at least one line of the box's
    // font, which leaves its caption visible.
    QvMsgGenTab page;
    page.show();
    const struct {
        QGroupBox* box;
        QWidget* pane;
        const char* caption;
    } panes[] = {{page.ui.gbMsgInst, page.ui.MemMsgInst, "Generated Messages"}, {page.ui.gbAck, page.ui.memAck, "ACK Response"}};
    for (const QSize size : {page.sizeHint(), QSize(800, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        page.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(QvWidgetGeometry::overlaps(&page), QStringList());
        for (const auto& p : panes) {
            EXPECT_EQ(p.box->title(), QLatin1String(p.caption));
            EXPECT_TRUE(p.box->isVisible());
            const int paneTop = p.pane->mapTo(&page, QPoint()).y();
            EXPECT_GE(paneTop, p.box->mapTo(&page, QPoint()).y() + p.box->fontMetrics().height());
        }
    }
}

}  // namespace
