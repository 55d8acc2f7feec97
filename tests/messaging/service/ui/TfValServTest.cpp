// The validation service window offscreen: a real core on 127.0.0.1 over the two profiles of
// ServiceProfiles.h, messages sent with python3-hl7's mllp_send and with a raw MLLP peer, the
// prompter's texts recorded, and the main window's side (tray, remediation list, capture tab)
// recorded by the host's hooks.

#include "messaging/service/ui/TfValServ.h"

#include "engine/message/TMsgInstProfileList.h"
#include "libraries/QvActiveLibraries.h"
#include "libraries/QvMasterTables.h"
#include "messaging/capture/ui/TfMIProf.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "model/program/QvProgramSwitches.h"
#include "platform/QvIniFile.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvSettingsScope.h"
#include "tests/WidgetGeometry.h"
#include "tests/messaging/service/RelayDownstream.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/platform/net/MllpTestPeer.h"
#include "tests/WidgetTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TfValServTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tables.settings = &settings;
        // The trailing slash matters: later checks compare the folder handed to OpenFile against
        // this exact string.
        projects = dir.path() + QStringLiteral("/Projects/");
        ASSERT_TRUE(QDir().mkpath(projects));
        profileA = projects + QStringLiteral("A.qvn");
        ASSERT_TRUE(writeServiceProfile(profileA, kProfileAId, true));
        settings.ProjectDir = projects;
        // The port is picked before the window exists and stored as text in DefValPort, from which
        // the window takes its listening port when it opens.
        port = freeLoopbackPort();
        settings.DefValPort = QString::number(port);
        // The ini lives inside the temporary folder, so BindAddress written here is the only
        // setting of its section the window can read.
        ini = std::make_unique<QvIniFile>(dir.path() + QStringLiteral("/QVN.ini"));
        ini->writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
        host.Settings = &settings;
        host.Ini = ini.get();
        host.Libraries = &libraries;
        host.LibraryState = &state;
        host.ProfileFile = profileA;
        host.ProfileName = QStringLiteral("Profile A");
        host.MsgType = QStringLiteral("ADT");
        host.EventType = QStringLiteral("A01");
        host.NetworkInfo = {QStringLiteral("HostName=qvhost"), QStringLiteral("DomainName=example.org"),
                            QStringLiteral("QVN_IP_List=0.0.0.0,10.1.2.3,127.0.0.1,192.168.7.9")};
        // Each hook only appends or counts, so a test can check both how often the window called
        // it and with what, in call order.
        host.ShowRemediationList = [this](const QStringList& findings) { remediation.append(findings); };
        host.ClearCaptureTab = [this] { ++captureCleared; };
        // The three lists grow together, one entry per processed message, so index i of each
        // describes the same message.
        host.ShowProcessedMessage = [this](const QString& text, const QString& profilePath, bool validated) {
            captureShown << text;
            captureProfiles << profilePath;
            captureValidated << validated;
        };
        // Tray actions go into one list with stop, so the close test can check that the tray came
        // before the stop.
        host.ShowInTray = [this] { trayEvents << QStringLiteral("tray"); };
        host.SetTrayIcon = [this](int icon) { trayIcons << icon; };
        host.SetTrayStatus = [this](const QString& caption, bool visible) {
            trayStatus = caption;
            trayStatusVisible = visible;
        };
        host.StopValidation = [this] { trayEvents << QStringLiteral("stop"); };
    }
    // The peer's connection is aborted at once, unsent bytes dropped, before the window and its
    // service are destroyed.
    void TearDown() override {
        peer.socket.abort();
        window.reset();
    }
    // The window is built from host as it stands now, so a test changes host or settings before
    // this call; the show is what starts the listener in the tests that expect it running.
    TfValServ& open() {
        window = std::make_unique<TfValServ>(host);
        window->show();
        return *window;
    }
    // Sends one framed message on the test's one connection (the listener takes one at a time) and
    // waits for its row.
    void send(const QByteArray& message) {
        // The row count is taken before sending because each message adds exactly one row; waiting
        // for it to grow tells this message was processed, not an earlier one.
        const int rows = window->Service().model().rowCount();
        // The connection is reused while open, so messages of one test arrive on one socket in
        // order; a test that aborts it gets a new one here.
        if (peer.socket.state() != QAbstractSocket::ConnectedState) {
            ASSERT_TRUE(peer.connectTo(window->Service().port()));
        }
        // Cleared so that the reply checks that follow see only the answer to this message.
        peer.received.clear();
        // MLLP framing: a 0x0B start byte, the message, then 0x1C and a carriage return.
        peer.write('\x0B' + message + "\x1C\r");
        ASSERT_TRUE(waitUntil([&] { return window->Service().model().rowCount() > rows; }, 10000));
        // Not asserted: with ACK Return off no reply comes, and this wait simply runs out after
        // two seconds.
        waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 2000);
    }
    // The window open and listening, its relay connected to downstream through the controls.
    void openRelaying(RelayDownstream& downstream, int ackTimeoutSec = 30) {
        // The downstream listens first so its port exists before it is typed into the relay's port
        // box.
        ASSERT_TRUE(downstream.listen());
        open();
        ASSERT_TRUE(window->ListenerRunning());
        // Set before connecting, since while the relay runs the core refuses a new ACK time-out.
        window->ui.sePTACKTO->setValue(ackTimeoutSec);
        window->ui.lePTIP->setText(QStringLiteral("127.0.0.1"));
        window->ui.lePTP->setText(QString::number(downstream.server.serverPort()));
        window->ui.sbConnect->click();
        // Both sides are awaited: the downstream has accepted a connection and the service reports
        // its relay running.
        ASSERT_TRUE(waitUntil([&] { return downstream.connections > 0 && window->Service().isRelayRunning(); }, 5000));
    }
    // Reads the display text from the grid widget's own model, which can hold more rows than the
    // service model (empty rows fill the grid).
    QString cell(int row, int column) {
        return window->ui.sg->model()->index(row, column).data().toString();
    }

    QTemporaryDir dir;
    QString projects, profileA;
    quint16 port = 0;
    TQVNSettings settings;
    // Members are built in declaration order and destroyed in reverse, so each scope is built
    // after the object it points to and torn down before it.
    QvSettingsScope settingsScope{&settings};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvActiveLibraries state;
    QvMasterTables tables;
    // Takes state, tables and settings by reference; they are declared above so they exist first
    // and outlive it.
    QvActiveProfileLibraries libraries{state, tables, settings};
    std::unique_ptr<QvIniFile> ini;
    QvValServHost host;
    std::unique_ptr<TfValServ> window;
    MllpTestPeer peer;
    QList<QStringList> remediation;
    int captureCleared = 0;
    QStringList captureShown;
    QStringList captureProfiles;  // the profile MSH-21 chose for each shown message, else empty
    QList<bool> captureValidated;
    QStringList trayEvents;
    QList<int> trayIcons;
    QString trayStatus;
    bool trayStatusVisible = false;
};

TEST_F(TfValServTest, CreationFillsCaptionAndServiceAddressesWithoutTheLocalOnes) {
    TfValServ& w = open();
    // The caption takes the host and domain names from the NetworkInfo lines set in SetUp.
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("QVN Validation Service  [Host Name: qvhost    Domain: example.org]"));
    const QStringList items = itemTexts(w.ui.cbSIP);
    EXPECT_EQ(items, (QStringList{QStringLiteral("10.1.2.3"), QStringLiteral("192.168.7.9")}));
    EXPECT_EQ(w.ui.leSIP->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(w.ui.sg->model()->columnCount(), 11);
    // The relay's controls and the profiling button work.
    for (QWidget* control : std::initializer_list<QWidget*>{w.ui.lePTP, w.ui.lePTIP, w.ui.sbConnect, w.ui.sbDiscon,
                                                            w.ui.sePTACKTO, w.ui.leSent, w.ui.leAck, w.ui.sbProfiling})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

// The longest address of its kind, so that the box's width is what the test checks.
TEST_F(TfValServTest, TheServiceAddressIsShownWholeAtTheDefaultSize) {
    // Fifteen characters, the longest dotted IPv4 text, so if it fits, every address fits.
    host.NetworkInfo = {QStringLiteral("QVN_IP_List=255.255.255.255")};
    TfValServ& w = open();
    ASSERT_EQ(w.ui.leSIP->text(), QStringLiteral("255.255.255.255"));
    EXPECT_TRUE(QvWidgetGeometry::textFits(w.ui.leSIP));
}

// Each cell's text is painted once: a second, offset copy made the grid hard to read.
TEST_F(TfValServTest, EachCellOfTheGridPaintsItsTextOnce) {
    // One message is sent so row 0 has cells to paint.
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning()) << prompter.messages().join('\n').toStdString();
    send(serviceMessage("P1", kCleanPid));
    QAbstractItemModel* model = w.ui.sg->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex index = model->index(0, column);
        const QString text = index.data().toString();
        // Empty cells are skipped: an empty text would match anywhere and prove nothing.
        if (text.isEmpty())
            continue;
        SCOPED_TRACE(text.toStdString());
        // The painter draws into a recording device, so the test sees every text the delegate
        // draws rather than pixels.
        QvWidgetGeometry::TextRecorder device;
        QStyleOptionViewItem option;
        option.initFrom(w.ui.sg);
        option.widget = w.ui.sg;
        option.rect = QRect(0, 0, 400, 30);
        {
            QPainter painter(&device);
            w.ui.sg->itemDelegate()->paint(&painter, option, index);
        }
        // Joining all drawn texts and counting the cell text must give 1; a second copy drawn at
        // an offset would give 2.
        EXPECT_EQ(device.texts().join(QString()).count(text), 1) << device.texts().join(u'|').toStdString();
    }
}

// Uses the external mllp_send tool as an independent sender, so the listener is checked against a
// client other than the test's own peer.
TEST_F(TfValServTest, ShowStartsTheListenerOnTheDefaultPortAndMllpSendGetsRows) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning()) << prompter.messages().join('\n').toStdString();
    EXPECT_TRUE(w.ui.jSWLis->isChecked());
    EXPECT_EQ(w.ui.lePort->text(), QString::number(port));
    ASSERT_TRUE(waitUntil([&] { return w.ui.lHL7Stat->text() == QStringLiteral("Active "); }, 2000));
    EXPECT_EQ(w.StatusPanel(4)->text(), QStringLiteral("Listening on 127.0.0.1, port %1").arg(port));

    const QString path = dir.path() + QStringLiteral("/two.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Carriage returns become newlines and an extra newline follows each message, so the file
    // holds two messages separated by an empty line for the --loose reader.
    for (const QByteArray& m : {serviceMessage("P1", kCleanPid), serviceMessage("P2", kNoIdNoNamePid)})
        file.write(QByteArray(m).replace('\r', "\n") + "\n");
    file.close();
    QProcess sender;
    sender.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("/usr/bin/mllp_send"), QStringLiteral("--loose"), QStringLiteral("--file"), path,
                  QStringLiteral("--port"), QString::number(port), QStringLiteral("127.0.0.1")});
    // Up to thirty seconds for the process to finish; its exit code and stderr are checked next.
    ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return w.Service().model().rowCount() == 2; }, 10000));

    // The row's cells: number, type and event of the message, the client, the result, the size,
    // the encoding; the processed count in the second panel.
    const struct {
        int row;
        const char* result;
    } rows[] = {{0, "Success"}, {1, "Fail"}};
    // Row 0 carries the clean PID and passes, row 1 the PID without id and name and fails; both
    // come from the same client over loopback.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(cell(r.row, 0), QString::number(r.row + 1));
        EXPECT_EQ(cell(r.row, 1), QStringLiteral("ADT"));
        EXPECT_EQ(cell(r.row, 2), QStringLiteral("A01"));
        EXPECT_EQ(cell(r.row, 3), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cell(r.row, 4), QLatin1String(r.result));
        EXPECT_EQ(cell(r.row, 9), QStringLiteral("ER7"));
    }
    // mllp_send sends the segments without the last CR.
    EXPECT_EQ(cell(0, 8).toInt(), serviceMessage("P1", kCleanPid).size() - 1);
    EXPECT_EQ(w.StatusPanel(2)->text(), QStringLiteral("2"));

    // A double click on the failing row hands its findings to the remediation list; on the
    // passing row nothing opens.
    w.ui.sg->setCurrentIndex(w.ui.sg->model()->index(0, 4));
    w.sgDblClick();
    EXPECT_TRUE(remediation.isEmpty());
    w.ui.sg->setCurrentIndex(w.ui.sg->model()->index(1, 4));
    w.sgDblClick();
    ASSERT_EQ(remediation.size(), 1);
    // The failing row's findings must name PID at least twice, one for each problem of that
    // segment.
    EXPECT_GE(remediation.at(0).filter(QStringLiteral("PID")).size(), 2) << remediation.at(0).join('\n').toStdString();
}

TEST_F(TfValServTest, FramingFaultsOfTheListenerAreCountedInTheStatusBar) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    EXPECT_TRUE(w.StatusPanel(5)->text().isEmpty());
    ASSERT_TRUE(peer.connectTo(w.Service().port()));
    // Junk before the start byte: the message after it must still be acknowledged and the junk
    // counted once as a receive error.
    peer.write("junk\x0B" + serviceMessage("J1", kCleanPid) + "\x1C\r");
    EXPECT_TRUE(waitUntil([&] { return peer.received.contains("MSA|CA|J1"); }, 5000)) << peer.received.toStdString();
    EXPECT_TRUE(waitUntil([&] { return w.StatusPanel(5)->text() == QStringLiteral("Receive errors: 1"); }, 3000))
        << w.StatusPanel(5)->text().toStdString();
}

TEST_F(TfValServTest, PortInUseTurnsTheSwitchOffAndEmptiesThePortBox) {
    QTcpServer taken;
    // The port is taken first, so the window's bind at show fails.
    ASSERT_TRUE(taken.listen(QHostAddress(QStringLiteral("127.0.0.1")), port));
    TfValServ& w = open();
    EXPECT_FALSE(w.ListenerRunning());
    EXPECT_FALSE(w.ui.jSWLis->isChecked());
    EXPECT_TRUE(w.ui.lePort->text().isEmpty());
    // Exactly one message, naming the port, and at least one beep.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Port %1 in use or invalid. Try another port").arg(port)});
    EXPECT_GE(prompter.beeps(), 1);
    EXPECT_EQ(w.ui.lHL7Stat->text(), QStringLiteral("Inactive"));
}

// Each case tries a change while listening and expects it undone, with one message and one beep,
// and the listener still running.
TEST_F(TfValServTest, SettingsThatNeedAStoppedListenerAreRefusedWhileItRuns) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> unchanged;
        QString text;
    };
    const Case cases[] = {
        {"port", [&] { QTest::keyClick(w.ui.lePort, Qt::Key_1); },
         [&] { return w.ui.lePort->text() == QString::number(port); },
         QStringLiteral("Listener must be stopped before port can be changed")},
        {"receive time-out", [&] { w.ui.seRTO->setValue(12); }, [&] { return w.ui.seRTO->value() == 30; },
         QStringLiteral("Must stop listener to change receive timeout. \rRestart after change is made.")},
        {"multiconnect", [&] { w.ui.ckmulti->setVisible(true); w.ui.ckmulti->click(); },
         [&] { return !w.ui.ckmulti->isChecked(); },
         QStringLiteral("Must stop listener to change multiconnect status. \rRestart after change is made.")},
    };
    // The prompter is cleared per case so each case's count of messages and beeps is its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        c.act();
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(prompter.messages(), QStringList{c.text});
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_TRUE(w.ListenerRunning());
    }
    // Stopped, the same changes are taken.
    w.ui.jSWLis->click();
    ASSERT_FALSE(w.ListenerRunning());
    prompter.clear();
    w.ui.seRTO->setValue(12);
    EXPECT_EQ(w.ReceiveTimeoutSec, 12);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TfValServTest, SwitchWithoutAPortAsksForOne) {
    // Port 0 leaves the window without a service port, so no listener starts at show.
    settings.DefValPort = QStringLiteral("0");
    TfValServ& w = open();
    EXPECT_FALSE(w.ListenerRunning());
    // The click is refused: the switch goes back to unchecked and the prompter asks for a port.
    w.ui.jSWLis->click();
    EXPECT_FALSE(w.ui.jSWLis->isChecked());
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Select a service port first")});
    EXPECT_FALSE(w.ListenerRunning());
}

TEST_F(TfValServTest, TrayIconBlinksWhileListeningRestsOnFourAndShowsProcessedMessages) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    // Hiding calls the tray hook once, enters tray mode, hides the window and shows the status
    // caption with no count yet.
    w.bbHideClick();
    EXPECT_EQ(trayEvents, QStringList{QStringLiteral("tray")});
    EXPECT_TRUE(w.ServiceTrayMode);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(trayStatusVisible);
    EXPECT_EQ(trayStatus, QStringLiteral("Processed: "));

    // Listening: 2, 4, 2, 4 (the blink phase ends clear, so no tick moves the icon after a stop).
    for (int i = 0; i < 4; ++i)
        w.Timer3Timer();
    // The timer handler is called directly, four ticks, instead of waiting on the real timer, so
    // the icon sequence is exact.
    EXPECT_EQ(trayIcons, (QList<int>{2, 4, 2, 4}));

    // Two processed messages leave icon 3 and put the count in brackets in the tray caption.
    send(serviceMessage("T1", kCleanPid));
    send(serviceMessage("T2", kCleanPid));
    EXPECT_EQ(trayIcons.last(), 3);
    EXPECT_EQ(trayStatus, QStringLiteral("Processed: (2)"));

    // Stopped right after a message (icon 3, blink phase clear): the icon comes to rest on 4 and
    // stays there.
    trayIcons.clear();
    // setChecked does not emit clicked, so the switch handler is called by hand to stop the
    // listener.
    w.ui.jSWLis->setChecked(false);
    w.jSWLisClick();
    ASSERT_FALSE(w.ListenerRunning());
    EXPECT_FALSE(trayStatusVisible);
    for (int i = 0; i < 4; ++i)
        w.Timer3Timer();
    // Four ticks after the stop yield a single icon 4 and nothing further.
    EXPECT_EQ(trayIcons, (QList<int>{4}));
}

TEST_F(TfValServTest, CloseEmptiesTheCaptureTabAndInTrayModeStopsTheValidation) {
    TfValServ& w = open();
    // Hide into tray, then show again: the end button still treats the window as in tray mode and
    // calls StopValidation.
    w.bbHideClick();
    w.show();
    w.bbEndClick();
    EXPECT_EQ(captureCleared, 1);
    EXPECT_FALSE(w.ListenerRunning());
    EXPECT_EQ(trayEvents, (QStringList{QStringLiteral("tray"), QStringLiteral("stop")}));
}

TEST_F(TfValServTest, ServiceErrorsGoToTheStatusBarAndANonModalMessage) {
    TfValServ& w = open();
    // The signal is emitted straight on the service, skipping any network fault, to test only how
    // the window presents it.
    Q_EMIT w.Service().errorReported(QStringLiteral("Message from 127.0.0.1 not processed"));
    EXPECT_EQ(w.StatusPanel(3)->text(), QStringLiteral("Message from 127.0.0.1 not processed"));
    ASSERT_NE(w.ErrorBox(), nullptr);
    EXPECT_TRUE(w.ErrorBox()->isVisible());
    EXPECT_FALSE(w.ErrorBox()->isModal());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

}  // namespace

// Content that is not HL7 still gets a row (send waits for one) but must not reach the capture
// tab.
TEST_F(TfValServTest, EachProcessedMessageReachesTheCaptureTabButRejectedContentDoesNot) {
    open();
    ASSERT_TRUE(window->ListenerRunning());
    send(serviceMessage("C1", kCleanPid));
    ASSERT_TRUE(waitUntil([&] { return !captureShown.isEmpty(); }, 3000));
    EXPECT_EQ(captureShown, QStringList{QString::fromLatin1(serviceMessage("C1", kCleanPid))});
    send("PID|1||12345\r");
    // Gives the event loop time to deliver a capture that should not come before the count is
    // checked.
    spin(100);
    EXPECT_EQ(captureShown.size(), 1) << "content that is no HL7 is neither parsed nor shown";
}

TEST_F(TfValServTest, NewSessionSavesTheOldFolderAndNumbersFromOneAgain) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    send(serviceMessage("S1", kCleanPid));
    send(serviceMessage("S2", kCleanPid));
    const QString first = w.Service().sessionFolder();
    // A value put in the ACK counter to see the new session clear it.
    w.ui.leAck->setText(QStringLiteral("3"));
    // With the hidden profiling check set, starting a new session asks whether to start a new
    // profiling session.
    w.ui.chkHiddenPI->setChecked(true);
    w.ui.sbNewSession->click();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Start new profiling session too?")});
    EXPECT_EQ(w.Service().model().rowCount(), 0);
    // The grid keeps its four model rows while the service model is empty.
    EXPECT_EQ(w.ui.sg->model()->rowCount(), 4) << "the grid of 5 rows, its titles included";
    EXPECT_TRUE(w.ui.leAck->text().isEmpty());
    const QString second = w.Service().sessionFolder();
    EXPECT_NE(second, first);
    EXPECT_EQ(w.ui.stVFldr->text(), second);
    // The old session's statistics are saved into the old folder as SessionStats0.tmp.
    EXPECT_TRUE(QFile::exists(first + QStringLiteral("SessionStats0.tmp")));
    send(serviceMessage("S3", kCleanPid));
    // Numbering and the processed count start again at 1 in the new session.
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(w.StatusPanel(2)->text(), QStringLiteral("1"));

    // Without the hidden profiling check nothing is asked.
    prompter.clear();
    w.ui.chkHiddenPI->setChecked(false);
    w.ui.sbNewSession->click();
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Both buttons go through the OpenFile hook; answer is what the hook returns and an empty answer
// stands for a cancelled dialog.
TEST_F(TfValServTest, FileValidationAndTheSessionFileViewer) {
    QString askedFolder, askedFilter, viewed;
    QString answer;
    host.OpenFile = [&](const QString&, const QString& folder, const QString& filter) {
        askedFolder = folder;
        askedFilter = filter;
        return answer;
    };
    host.ShowTextFile = [&](const QString& path) { viewed = path; };
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());

    // Three messages separated by empty lines: three rows with client "NA".
    answer = dir.path() + QStringLiteral("/three.txt");
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three messages, each followed by an empty line; messages read from a file show NA as their
    // client.
    for (const char* id : {"F1", "F2", "F3"})
        file.write(serviceMessage(id, kCleanPid).replace('\r', "\n") + "\n");
    file.close();
    // The file dialog opens in the project folder with four filters, text first.
    w.ui.sbFile->click();
    EXPECT_EQ(askedFolder, projects);
    EXPECT_EQ(askedFilter, QStringLiteral("text file (*.txt);;xml file (*.xml);;HL7 ER7 file (*.er7);;Any File (*.*)"));
    ASSERT_TRUE(waitUntil([&] { return w.Service().model().rowCount() == 3; }, 10000));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(row, 3), QStringLiteral("NA"));

    // "...": a session file chosen in the session folder opens in the text editor window.
    answer = w.Service().sessionFolder() + QStringLiteral("SessionStats0.tmp");
    w.ui.SpeedButton1->click();
    EXPECT_EQ(askedFolder, w.Service().sessionFolder());
    EXPECT_EQ(askedFilter, QStringLiteral("QVN session files (*.tmp);;Any File (*.*)"));
    EXPECT_EQ(viewed, answer);
    // Cancelled: nothing opens.
    viewed.clear();
    // An empty answer from OpenFile means cancelled, so ShowTextFile must not be called.
    answer.clear();
    w.ui.SpeedButton1->click();
    EXPECT_TRUE(viewed.isEmpty());
}

TEST_F(TfValServTest, DeveloperModeShowsTheTimingRunWhichValidatesTheFileAThousandTimes) {
    host.Switches.Developer = false;
    open();
    EXPECT_TRUE(window->ui.sbtstext->isHidden());
    EXPECT_TRUE(window->ui.sbProfiling->isHidden());
    // The first window is destroyed so the second is built with the developer switch on.
    window.reset();

    host.Switches.Developer = true;
    const QString path = dir.path() + QStringLiteral("/one.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One message with newlines and no trailing empty line.
    file.write(serviceMessage("D1", kCleanPid).replace('\r', "\n"));
    file.close();
    host.OpenFile = [&](const QString&, const QString&, const QString&) { return path; };
    TfValServ& w = open();
    EXPECT_FALSE(w.ui.sbtstext->isHidden());
    EXPECT_FALSE(w.ui.sbProfiling->isHidden());
    ASSERT_TRUE(w.ListenerRunning());
    w.ui.sbtstext->click();
    // The timing run can take long; up to two minutes for its result message.
    ASSERT_TRUE(waitUntil([&] { return !prompter.messages().isEmpty(); }, 120000));
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Elapsed time for 10010 messages = ")))
        << prompter.messages().at(0).toStdString();
    // Each of the thousand runs of the one-message file adds one row.
    EXPECT_EQ(w.Service().model().rowCount(), 1000) << "one row for each run of the one-message file";
}

TEST_F(TfValServTest, TheWellFormednessNoteListsTheRulesOfTheCheck) {
    TfValServ& w = open();
    prompter.clear();
    w.ui.SpeedButton2->click();
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString note = prompter.messages().at(0);
    EXPECT_TRUE(note.startsWith(QStringLiteral("The QVN Message well formedness check tests the following ER7 encoding "
                                               "rules:\r\r\t- Message is a list of segments begining with MSH segment\r")));
    // Each rule starts on its own line with a tab and a dash, so counting that prefix counts the
    // rules.
    EXPECT_EQ(note.count(QStringLiteral("\r\t- ")), 8) << "eight rules, one a line";
    EXPECT_TRUE(note.endsWith(QStringLiteral("handoff to the destination node, where full validation would be performed")));
}

// ---- the pass-through relay through the window's controls ------------------------------------------

namespace {

// Lamps carry their state in the dynamic property "lit"; a missing property reads as false.
bool lit(QLabel* lamp) { return lamp->property("lit").toBool(); }

}  // namespace

// With the relay connected, the sender's reply is the downstream's acknowledgement passed through,
// not one made by the service.
TEST_F(TfValServTest, ConnectRelaysToTheDownstreamAndTheSenderGetsItsReply) {
    RelayDownstream downstream;
    openRelaying(downstream);
    TfValServ& w = *window;
    EXPECT_EQ(w.ui.leSent->text(), QStringLiteral("0"));
    EXPECT_EQ(w.ui.leAck->text(), QStringLiteral("0"));
    EXPECT_TRUE(lit(w.ui.ledPT));
    // The relay's timer runs while connected and must stop on disconnect.
    EXPECT_TRUE(w.Timer2->isActive());

    const QByteArray message = serviceMessage("R1", kCleanPid);
    send(message);
    ASSERT_TRUE(waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 5000));
    // The reply must equal the downstream's framed ACK for this message, byte for byte.
    EXPECT_EQ(peer.received, '\x0B' + RelayDownstream::ackFor(message) + "\x1C\r");
    ASSERT_TRUE(waitUntil([&] { return w.ui.leAck->text() == QStringLiteral("1"); }, 3000));
    EXPECT_EQ(w.ui.leSent->text(), QStringLiteral("1"));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();

    // Disconnect: lamp off, and with "Save session files" the session is saved, the session going on.
    w.ui.sbDiscon->click();
    // Disconnect stops only the relay: the listener keeps running and the session folder stays.
    ASSERT_TRUE(waitUntil([&] { return !w.Service().isRelayRunning(); }, 5000));
    EXPECT_FALSE(lit(w.ui.ledPT));
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_TRUE(QFile::exists(w.Service().sessionFolder() + QStringLiteral("SessionStats0.tmp")));
    EXPECT_TRUE(w.ListenerRunning());
}

// Two saves in one session: disconnect writes SessionStats0.tmp, closing writes SessionStats1.tmp.
TEST_F(TfValServTest, DisconnectThenCloseSavesTwiceTheSecondStatsWithTwoPairsOfEndLines) {
    RelayDownstream downstream;
    openRelaying(downstream);
    TfValServ& w = *window;
    send(serviceMessage("W1", kCleanPid));
    const QString folder = w.Service().sessionFolder();
    w.ui.sbDiscon->click();
    w.bbEndClick();
    const struct {
        const char* file;
        int endLinePairs;
    } saves[] = {{"SessionStats0.tmp", 1}, {"SessionStats1.tmp", 2}};
    // The second file carries the first save's end lines as well as its own, so it holds two
    // pairs.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.file);
        QFile stats(folder + QLatin1String(save.file));
        ASSERT_TRUE(stats.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(stats.readAll());
        EXPECT_EQ(text.count(QStringLiteral("End time=")), save.endLinePairs);
        EXPECT_EQ(text.count(QStringLiteral("Session duration=")), save.endLinePairs);
    }
    // No third file: each save adds one file.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("SessionStats2.tmp")));
}

TEST_F(TfValServTest, AddressChangeStopsTheClientAndTheAckTimeOutWaitsForIt) {
    RelayDownstream downstream;
    openRelaying(downstream);
    TfValServ& w = *window;

    // Running: the ACK time-out box goes back with the core's refusal.
    prompter.clear();
    // While the relay runs the core refuses the change; the box returns to 30 and one locked
    // message and one beep follow.
    w.ui.sePTACKTO->setValue(5);
    EXPECT_EQ(w.ui.sePTACKTO->value(), 30);
    EXPECT_EQ(w.AckTimeoutSec, 30);
    EXPECT_EQ(prompter.messages(), QStringList{kAckTimeoutLockedText});
    EXPECT_EQ(prompter.beeps(), 1);

    // The address changed: the client stops, without saving the session.
    w.ui.lePTIP->setText(QStringLiteral("127.0.0.2"));
    // Changing the downstream address stops the relay, and no statistics file is written.
    ASSERT_TRUE(waitUntil([&] { return !w.Service().isRelayRunning(); }, 5000));
    EXPECT_FALSE(lit(w.ui.ledPT));
    EXPECT_FALSE(QFile::exists(w.Service().sessionFolder() + QStringLiteral("SessionStats0.tmp")));

    // Stopped, the time-out is taken.
    prompter.clear();
    w.ui.sePTACKTO->setValue(5);
    EXPECT_EQ(w.AckTimeoutSec, 5);
    // Once stopped, the new time-out reaches both the window's field and the core.
    EXPECT_EQ(w.Service().ackTimeout(), 5);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TfValServTest, ConnectWithoutPortOrAddressIsRefused) {
    TfValServ& w = open();
    // Port is checked before address, so with both empty the port message comes.
    const struct {
        const char* port;
        const char* address;
        QString text;
    } cases[] = {
        {"", "127.0.0.1", kEnterRelayPortText},
        {"2323", "", kEnterRelayIpText},
        {"", "", kEnterRelayPortText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompter.clear();
        w.ui.lePTP->setText(QLatin1String(c.port));
        w.ui.lePTIP->setText(QLatin1String(c.address));
        w.ui.sbConnect->click();
        EXPECT_EQ(prompter.messages(), QStringList{c.text});
        EXPECT_EQ(prompter.beeps(), 1);
        EXPECT_FALSE(w.Service().isRelayRunning());
        // Refused connects leave the sent counter empty: it is filled only by a connect that
        // succeeds.
        EXPECT_TRUE(w.ui.leSent->text().isEmpty());
    }
}

TEST_F(TfValServTest, ReceiveErrorBeepsAndShowsTheRecordWithoutAModalDialogAndOnlyLogsInTheTray) {
    RelayDownstream downstream;
    // The downstream answers with garbage, and a one-second ACK time-out keeps the wait short.
    downstream.mode = RelayDownstream::Mode::Garbage;
    openRelaying(downstream, 1);
    TfValServ& w = *window;
    prompter.clear();
    send(serviceMessage("G1", kCleanPid));
    ASSERT_TRUE(waitUntil([&] { return w.ErrorBox() && w.ErrorBox()->isVisible(); }, 5000));
    EXPECT_TRUE(w.ErrorBox()->text().startsWith(kReceiveErrorText)) << w.ErrorBox()->text().toStdString();
    EXPECT_FALSE(w.ErrorBox()->isModal());
    EXPECT_GE(prompter.beeps(), 1);
    EXPECT_TRUE(prompter.messages().isEmpty());
    // A receive error does not drop the relay connection.
    EXPECT_TRUE(w.Service().isRelayRunning()) << "the connection is kept";

    // In the tray the record goes to the log only.
    w.ErrorBox()->hide();
    // In tray mode a relay error only goes to the log: the error box stays hidden and nothing
    // beeps.
    w.bbHideClick();
    prompter.clear();
    // Emitted by hand on the service so the error arrives while the window is hidden.
    Q_EMIT w.Service().relayError(kReceiveErrorText + QStringLiteral("late"));
    EXPECT_FALSE(w.ErrorBox()->isVisible());
    EXPECT_EQ(prompter.beeps(), 0);
}

// ---- instance profiling through the window -----------------------------------------------------------

namespace {

// Whether folder holds the saved instance profile of key.
bool profileSaved(const QString& folder, const QString& key) {
    // A profile list pointed at folder yields the file name under which key's instance profile
    // would be saved; the file's existence is the answer.
    TMsgInstProfileList list;
    list.ExtractFolder = folder;
    return QFileInfo::exists(list.ProfileFor(key, QString())->MipFileName());
}

}  // namespace

TEST_F(TfValServTest, ProfilingSetUpAnsweredNoProfilesWithoutValidatingUntilDisabled) {
    int setups = 0;
    bool setupTabOnly = false;
    // Stands in for running the set-up dialog modally; it records whether the dialog was the
    // profiling one with the set-up tab and without the view tab.
    host.RunDialog = [&](QDialog& dialog) {
        ++setups;
        auto* setup = qobject_cast<TfMIProf*>(&dialog);
        setupTabOnly = setup && setup->ui.pc1->indexOf(setup->ui.tsIsetup) >= 0 &&
                       setup->ui.pc1->indexOf(setup->ui.tsViewProf) < 0;
        return int(QDialog::Accepted);
    };
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    EXPECT_TRUE(w.ui.sbProfiling->isEnabled());
    prompter.clear();
    // Answered No to validating too: instances are profiled and No Validation is checked.
    prompter.queueAnswer(QvPrompter::Answer::No);
    w.ui.sbProfiling->click();
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(setupTabOnly);
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Validate message instances too?")});
    EXPECT_TRUE(w.ui.chkHiddenPI->isChecked());
    EXPECT_TRUE(w.ui.ckNoVal->isChecked());
    EXPECT_EQ(w.ui.sbProfiling->text(), QStringLiteral("Disable Profiling"));
    EXPECT_TRUE(w.Service().isProfiling());
    // Even the message without patient id shows NA, since nothing is validated.
    send(serviceMessage("I1", kNoPatientIdPid));
    send(serviceMessage("I2", kCleanPid));
    EXPECT_EQ(cell(0, 4), QStringLiteral("NA"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("NA"));

    // "Start new profiling session too?" Yes: the profiles go into the old folder.
    const QString first = w.Service().sessionFolder();
    // Yes to a new profiling session saves the profiles into the old folder under the key of
    // message type, event and version.
    prompter.clear();
    prompter.queueAnswer(QvPrompter::Answer::Yes);
    w.ui.sbNewSession->click();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Start new profiling session too?")});
    EXPECT_TRUE(profileSaved(first, QStringLiteral("ADT_A01:2.5.1")));

    // Disabled: later messages are not profiled; nothing is asked.
    prompter.clear();
    // A second click disables profiling without a dialog or a question.
    w.ui.sbProfiling->click();
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(w.ui.chkHiddenPI->isChecked());
    EXPECT_EQ(w.ui.sbProfiling->text(), QStringLiteral("Initialize Profiling"));
    EXPECT_FALSE(w.Service().isProfiling());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(TfValServTest, NoToANewProfilingSessionKeepsTheProfilesForLater) {
    // Accepts every dialog at once, so the first click enables profiling.
    host.RunDialog = [](QDialog&) { return int(QDialog::Accepted); };
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    w.ui.sbProfiling->click();
    send(serviceMessage("K1", kCleanPid));
    const QString first = w.Service().sessionFolder();
    // No keeps profiling going into the next session; nothing is saved yet.
    prompter.queueAnswer(QvPrompter::Answer::No);
    w.ui.sbNewSession->click();
    EXPECT_FALSE(profileSaved(first, QStringLiteral("ADT_A01:2.5.1")));
    // The same profiles go on and are saved at close, into the folder of their set-up.
    w.bbEndClick();
    // At close the profiles are saved into the folder that was current when profiling was set up.
    EXPECT_TRUE(profileSaved(first, QStringLiteral("ADT_A01:2.5.1")));
}

TEST_F(TfValServTest, PendingProfilingOpensTheSetUpAtTheFirstShowAndCancelLeavesItOff) {
    int setups = 0;
    host.RunDialog = [&](QDialog&) {
        ++setups;
        return int(QDialog::Rejected);
    };
    // Built without open() so ProfilingPending can be set before the first show.
    window = std::make_unique<TfValServ>(host);
    window->ProfilingPending = true;
    window->show();
    // The set-up opens once on its own after the show; cancelling leaves profiling off and clears
    // the pending flag.
    ASSERT_TRUE(waitUntil([&] { return setups == 1; }, 3000));
    EXPECT_FALSE(window->ProfilingPending);
    EXPECT_FALSE(window->ui.chkHiddenPI->isChecked());
    EXPECT_FALSE(window->Service().isProfiling());
    EXPECT_EQ(window->ui.sbProfiling->text(), QStringLiteral("Initialize Profiling"));
}

// ---- one session from the window's creation to its close ---------------------------------------------

TEST_F(TfValServTest, TheSwitchStopsOnlyTheListenerTheSessionAndItsNumberingGoOn) {
    // Stopping the listener keeps the session: same folder, numbering going on.
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    send(serviceMessage("O1", kCleanPid));
    const QString folder = w.Service().sessionFolder();
    w.ui.jSWLis->click();
    ASSERT_FALSE(w.ListenerRunning());
    EXPECT_TRUE(w.StatusPanel(4)->text().isEmpty()) << "no listening address while stopped";
    EXPECT_EQ(w.Service().sessionFolder(), folder) << "the session outlives the listener";
    // The statistics file exists while the session runs, but a stop adds no end lines.
    EXPECT_FALSE(fileBytes(folder + QStringLiteral("SessionStats0.tmp")).contains("End time="))
        << "a stop saves nothing: the statistics kept as they come have no end lines";
    // The old connection is dropped and the peer's flag reset, so the next send reconnects to the
    // restarted listener.
    peer.socket.abort();
    peer.closed = false;
    w.ui.jSWLis->click();
    ASSERT_TRUE(w.ListenerRunning()) << prompter.messages().join('\n').toStdString();
    send(serviceMessage("O2", kCleanPid));
    EXPECT_EQ(w.Service().sessionFolder(), folder);
    // Row numbers go on from 1 to 2 across the restart.
    ASSERT_EQ(w.Service().model().rowCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(w.StatusPanel(2)->text(), QStringLiteral("2"));
    // Two rows filled of a grid of 5 with its titles: two empty rows follow.
    EXPECT_EQ(w.ui.sg->model()->rowCount(), 4);
    // The grid's row after the two filled ones is empty.
    EXPECT_TRUE(cell(2, 0).isEmpty());
}

TEST_F(TfValServTest, AnOptionChangedWhileListeningAppliesToTheNextMessage) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    struct Case {
        const char* name;
        QCheckBox* option;
        QString pid;
        const char* replyHolds;  // null: no reply at all
        int column;
        const char* cellText;
    };
    // Each case turns one option on, sends one message, checks the reply and a cell, then turns it
    // off again, so each case starts from the defaults; ACK Return starts checked.
    const Case cases[] = {
        {"ACK Return off answers nothing", w.ui.ckACK, kCleanPid, nullptr, 4, "Success"},
        {"No Validation gives NA", w.ui.ckNoVal, kNoPatientIdPid, "MSA|CA|", 4, "NA"},
        {"Force CA/AA answers CA while the row fails", w.ui.ckSimpVal, kNoPatientIdPid, "MSA|CA|", 4, "Fail"},
        {"Use App Ack answers AA", w.ui.ckAppAck, kCleanPid, "MSA|AA|", 4, "Success"},
        {"ER7 Well Formedness fills its column", w.ui.ckER7WF, kCleanPid, "MSA|CA|", 10, "Yes"},
    };
    // Each message adds one row, so the row index follows the case index.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.option->click();
        send(serviceMessage(QStringLiteral("P%1").arg(row), c.pid));
        // A null reply text means no answer must come; the peer buffer stays empty.
        if (c.replyHolds)
            EXPECT_TRUE(peer.received.contains(c.replyHolds)) << peer.received.toStdString();
        else
            EXPECT_TRUE(peer.received.isEmpty()) << peer.received.toStdString();
        EXPECT_EQ(cell(row, c.column), QLatin1String(c.cellText));
        c.option->click();
        ++row;
    }
}

// Each activation appends a header block to the statistics, seen as extra Service Port lines in
// the next save.
TEST_F(TfValServTest, EveryActivationAddsAHeaderBlockToTheSessionStatistics) {
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    send(serviceMessage("H1", kCleanPid));
    const QString folder = w.Service().sessionFolder();
    // "Disconnect" saves the session files while "Save session files" is checked.
    w.sbDisconClick();
    // Saved once with no relay, since the disconnect handler saves while Save session files is
    // checked.
    const QString first = QString::fromLatin1(fileBytes(folder + QStringLiteral("SessionStats0.tmp")));
    w.FormActivate();
    w.FormActivate();
    w.sbDisconClick();
    const QString second = QString::fromLatin1(fileBytes(folder + QStringLiteral("SessionStats1.tmp")));
    // Two activations between the saves add exactly two headers.
    EXPECT_EQ(second.count(QStringLiteral("Service Port=")), first.count(QStringLiteral("Service Port=")) + 2)
        << second.toStdString();
    // Header lines end in CR LF and give the port and start time, then the profile, type, event
    // and column titles.
    EXPECT_TRUE(second.contains(QStringLiteral("Service Port=%1\r\nSession Start=").arg(port)));
    EXPECT_TRUE(second.contains(QStringLiteral("\r\n\r\nValidation profile=Profile A\r\nMessage Type=ADT\r\nEvent Type="
                                               "A01\r\n\r\n#\tMT\tET\tClient\t\tStatus\t")))
        << second.toStdString();
}

TEST_F(TfValServTest, FileValidationWorksWithTheListenerStopped) {
    // Port 0: no listener at show, yet file validation must still work.
    settings.DefValPort = QStringLiteral("0");
    const QString path = dir.path() + QStringLiteral("/two.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const char* id : {"V1", "V2"})
        file.write(serviceMessage(id, kCleanPid).replace('\r', "\n") + "\n");
    file.close();
    host.OpenFile = [&](const QString&, const QString&, const QString&) { return path; };
    TfValServ& w = open();
    ASSERT_FALSE(w.ListenerRunning());
    w.ui.sbFile->click();
    ASSERT_TRUE(waitUntil([&] { return w.Service().model().rowCount() == 2; }, 10000))
        << prompter.messages().join('\n').toStdString();
    // File messages show NA as client and pass.
    EXPECT_EQ(cell(1, 3), QStringLiteral("NA"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("Success"));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join('\n').toStdString();
}

// Messages that come faster than the window are each handed to the capture tab, in order, with the
// profile MSH-21 chose for them.
TEST_F(TfValServTest, EveryMessageReachesTheCaptureTabWithTheProfileItWasValidatedAgainst) {
    // A second profile registered in the profile directory, chosen only by a message whose MSH-21
    // names it.
    const QString profileB = projects + QStringLiteral("B.qvn");
    ASSERT_TRUE(writeServiceProfile(profileB, kProfileBId, false));
    QvProfileRegistry registry;
    registry.add(kProfileBId, profileB);
    settings.ProfileDiretory = registry.commaText();
    TfValServ& w = open();
    ASSERT_TRUE(w.ListenerRunning());
    ASSERT_TRUE(peer.connectTo(w.Service().port()));
    const QByteArray messages[] = {serviceMessage("B1", kCleanPid), serviceMessage("B2", kCleanPid, kProfileBId),
                                   serviceMessage("B3", kCleanPid)};
    // Three framed messages in one write, so they arrive together.
    QByteArray burst;
    for (const QByteArray& m : messages)
        burst += '\x0B' + m + "\x1C\r";
    peer.socket.write(burst);
    ASSERT_TRUE(peer.socket.waitForBytesWritten(3000));
    // Blocked here until the three replies are in: the window's share of the work piles up meanwhile.
    peer.awaitRepliesBlocking(3, 10000);
    // Three frame ends mean three replies.
    ASSERT_EQ(peer.received.count("\x1C\r"), 3) << peer.received.toStdString();
    ASSERT_TRUE(waitUntil([&] { return captureShown.size() >= 3; }, 5000)) << captureShown.size();
    EXPECT_EQ(captureShown, (QStringList{QString::fromLatin1(messages[0]), QString::fromLatin1(messages[1]),
                                         QString::fromLatin1(messages[2])}));
    // B serves the message that named it only.
    EXPECT_EQ(captureProfiles, (QStringList{QString(), profileB, QString()}));
    // Every message is shown as validated, B2 against profile B.
    EXPECT_EQ(captureValidated, (QList<bool>{true, true, true}));
    // An activation names the profile of the last message, A again.
    w.FormActivate();
    // The window's profile box follows the last message, validated against A.
    EXPECT_EQ(w.ui.leProf->text(), QStringLiteral("Profile A"));

    // "No Validation": the tab parses only.
    w.ui.ckNoVal->click();
    // With No Validation checked the message still reaches the tab but is marked not validated.
    send(serviceMessage("B4", kCleanPid));
    ASSERT_TRUE(waitUntil([&] { return captureShown.size() == 4; }, 3000));
    EXPECT_FALSE(captureValidated.last());
}
