// The validation service as independent senders see it: a program folder prepared as a user's
// (settings file, "QVN.ini", a projects folder, profiles A and B registered), the test host
// running the real core on a free port, and messages sent with python3-hl7's mllp_send and with
// the npm packages simple-hl7 and node-hl7-client (installed by scripts/install-bench-peer.sh into
// the build tree; a test is skipped with a message when its package is absent). SIGTERM ends the
// host; the session folder is read back.

#include "app/QvSettingsFile.h"
#include "libraries/QvActiveLibraries.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvIniFile.h"
#include "tests/ProfileTestSupport.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/platform/net/MllpTestPeer.h"
#include "tests/QvTestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kPeerDir = QvTestPaths::buildDir() + QStringLiteral("/bench-peer");

class ValidationServicePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + QStringLiteral("/program/");
        projects = program + QStringLiteral("Projects/");
        ASSERT_TRUE(QDir().mkpath(projects));
        profileA = dir.path() + QStringLiteral("/A.qvn");
        profileB = dir.path() + QStringLiteral("/B.qvn");
        ASSERT_TRUE(writeServiceProfile(profileA, kProfileAId, true));
        ASSERT_TRUE(writeServiceProfile(profileB, kProfileBId, false));
        port = freeLoopbackPort();

        QvSettingsFile file(program, program);
        ASSERT_TRUE(file.WriteDefaultSettings());
        TQVNSettings settings;
        QvActiveLibraries libraries;
        QvSettingsLists lists;
        file.LoadProgramSettings(false, settings, libraries, lists);
        settings.ProjectDir = projects;
        settings.DefValPort = QString::number(port);
        registry = kProfileBId + u'=' + profileB;
        settings.ProfileDiretory = registry;
        file.SaveProgramSettings(settings, libraries, lists);
        QvIniFile ini(program + QStringLiteral("QVN.ini"));
        ini.writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
        ini.writeBool(QStringLiteral("fValServ"), QStringLiteral("ckDiscMsg.Checked"), true);
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
    }

    // Starts the host with profile A (or the one given); false when it did not come to listen on the
    // port. Its first line names where it listens and the session folder.
    bool startHost(const QString& profile = QString()) {
        const QString hostProgram = QvTestPaths::program(QStringLiteral("qv_validation_service_host"));
        host.start(hostProgram, {program, profile.isEmpty() ? profileA : profile, QString::number(port)});
        if (!host.waitForStarted(10000))
            return false;
        waitUntil([&] { return host.canReadLine() || host.state() == QProcess::NotRunning; }, 20000);
        static const QRegularExpression first(QStringLiteral("^Listening on (.+), port (\\d+); session folder (.+)$"));
        const QRegularExpressionMatch match = first.match(QString::fromUtf8(host.readLine()).trimmed());
        listenedOn = match.captured(1);
        sessionFolder = match.captured(3);
        return match.hasMatch() && match.captured(2) == QString::number(port);
    }
    // mllp_send's output for the messages of a file sent to 127.0.0.1 over one connection.
    QStringList mllpSend(const QString& path) {
        return run(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("/usr/bin/mllp_send"), QStringLiteral("--loose"), QStringLiteral("--file"), path,
                    QStringLiteral("--port"), QString::number(port), QStringLiteral("127.0.0.1")});
    }
    // SIGTERM, then the host's exit code.
    int stopHost() {
        ::kill(pid_t(host.processId()), SIGTERM);
        waitUntil([&] { return host.state() == QProcess::NotRunning; }, 20000);
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    }
    // Runs a sender to its end; its standard output, CR and LF as line ends.
    QStringList run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {}) {
        QProcess sender;
        if (!env.isEmpty())
            sender.setProcessEnvironment(env);
        sender.start(program, args);
        sender.waitForStarted(10000);
        waitUntil([&] { return sender.state() == QProcess::NotRunning; }, 60000);
        EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
        return QString::fromLatin1(sender.readAllStandardOutput())
            .remove(u'\x0B')
            .remove(u'\x1C')
            .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    }
    // Whether the npm package is installed at the version in the build tree's peer folder.
    static bool npmPeerInstalled(const QString& name, const QString& version) {
        const QString module = kPeerDir + QStringLiteral("/node_modules/") + name + QStringLiteral("/package.json");
        return QFileInfo::exists(module) &&
               fileBytes(module).contains(QStringLiteral("\"version\": \"%1\"").arg(version).toUtf8());
    }
    // Runs one of the tests' node senders to the host's port over the messages of a file.
    QStringList runNode(const QString& script, const QString& messages) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), kPeerDir + QStringLiteral("/node_modules"));
        const QString sender = QvTestPaths::sourceDir() + QStringLiteral("/tests/messaging/service/") + script;
        return run(QStringLiteral("node"), {sender, QString::number(port), messages}, env);
    }
    QString writeMessages(const QString& name, const QList<QByteArray>& messages) {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (const QByteArray& message : messages)
            file.write(QByteArray(message).replace('\r', "\n") + "\n");
        return path;
    }

    QTemporaryDir dir;
    QString program, projects, profileA, profileB, registry, sessionFolder, listenedOn;
    quint16 port = 0;
    QProcess host;
};

TEST_F(ValidationServicePeerTest, MllpSendGetsTheServicesAcknowledgements) {
    const QByteArray bBefore = fileBytes(profileB);
    const QDateTime bModified = QFileInfo(profileB).lastModified();
    ASSERT_TRUE(startHost()) << host.readAllStandardError().toStdString();

    // mllp_send waits for a reply to every message: one file of five messages, one connection.
    const QString path = writeMessages(QStringLiteral("mllp.txt"),
                                       {serviceMessage("P1", kCleanPid), serviceMessage("P2", kNoPatientIdPid),
                                        serviceMessage("PP", kNoIdNoNamePid),
                                        serviceMessage("P3", kNoPatientIdPid, kProfileBId.toLower()),
                                        serviceMessage("P4", kNoPatientIdPid)});
    EXPECT_EQ(listenedOn, QStringLiteral("127.0.0.1")) << "BindAddress narrows it";
    const QStringList out = mllpSend(path);
    const QStringList msa = out.filter(QRegularExpression(QStringLiteral("^MSA\\|")));
    ASSERT_EQ(msa.size(), 5) << out.join('\n').toStdString();
    EXPECT_EQ(msa.at(0), QStringLiteral("MSA|CA|P1"));
    EXPECT_EQ(msa.at(1), QStringLiteral("MSA|CE|P2"));
    EXPECT_EQ(msa.at(2), QStringLiteral("MSA|CE|PP"));
    EXPECT_EQ(msa.at(3), QStringLiteral("MSA|CA|P3")) << "validated against B, named in lower case";
    EXPECT_EQ(msa.at(4), QStringLiteral("MSA|CE|P4")) << "B served P3 only: P4 goes to A";
    // One ERR per finding: P2's one, PP's two, P4's one, each with its text.
    const QStringList err = out.filter(QRegularExpression(QStringLiteral("^ERR\\|")));
    EXPECT_EQ(err.size(), 4) << out.join('\n').toStdString();
    EXPECT_EQ(err.filter(QRegularExpression(QStringLiteral("^ERR\\|\\|PID[^|]*\\|207\\|E\\|\\|\\|.+"))).size(), 4);

    // Content that is no HL7 gets no reply: the first reply after it answers the message behind it.
    MllpTestPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    peer.write("\x0BPID|1\r\x1C\r\x0B" + serviceMessage("P5", kCleanPid) + "\x1C\r");
    ASSERT_TRUE(waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000));
    spin(200);
    EXPECT_EQ(peer.received.count('\x0B'), 1);
    EXPECT_TRUE(peer.received.contains("\rMSA|CA|P5")) << peer.received.toStdString();
    peer.socket.disconnectFromHost();

    ASSERT_EQ(stopHost(), 0) << host.readAllStandardError().toStdString();
    const QDir session(sessionFolder);
    EXPECT_TRUE(session.exists(QStringLiteral("SessionMessages0.tmp")));
    const QStringList stats = QString::fromUtf8(fileBytes(session.filePath(QStringLiteral("SessionStats0.tmp"))))
                                  .split(QStringLiteral("\r\n"));
    EXPECT_EQ(stats.filter(QStringLiteral("Service Port=")).size(), 1) << "one header block";
    EXPECT_TRUE(stats.contains(QStringLiteral("Validation profile=Profile A")));
    EXPECT_TRUE(stats.contains(QStringLiteral("Message Type=ADT")));
    const QStringList rows = stats.filter(QRegularExpression(QStringLiteral("^\\d+\t")));
    ASSERT_EQ(rows.size(), 7) << stats.join('\n').toStdString();
    for (const QString& row : rows)
        EXPECT_EQ(row.count(u'\t'), 11) << row.toStdString();
    EXPECT_EQ(session.entryList({QStringLiteral("0000? MSG_ADT^A01_127.0.0.1*.tmp")}, QDir::Files).size(), 6);
    EXPECT_EQ(session.entryList({QStringLiteral("Non-HL7 Message*.tmp")}, QDir::Files).size(), 1);
    const QStringList reports = session.entryList({QStringLiteral("ValidationRpt*.tmp")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1) << "PP's two findings";
    EXPECT_TRUE(fileBytes(session.filePath(reports.first())).startsWith("Validating Profile: =Profile A\r\n"));
    EXPECT_TRUE(fileBytes(profileB) == bBefore) << "B was written";
    EXPECT_EQ(QFileInfo(profileB).lastModified(), bModified);
    TQVNSettings settings;
    QvActiveLibraries libraries;
    QvSettingsLists lists;
    QvSettingsFile(program, program).LoadProgramSettings(false, settings, libraries, lists);
    EXPECT_EQ(settings.ProfileDiretory, registry);
}

// Killed at message 2,500 as a crash would end it, the service leaves session records that list
// every message it answered: they are written as each message is processed, not at the end.
TEST_F(ValidationServicePeerTest, AKilledServiceLeavesARecordOfEveryMessageItAnswered) {
    const QString sample = dir.path() + u'/' + kSampleProfileName;
    ASSERT_TRUE(QFile::copy(QvTestPaths::binDir() + QStringLiteral("/Projects/") + kSampleProfileName, sample));
    ASSERT_TRUE(startHost(sample)) << host.readAllStandardError().toStdString();
    MllpTestPeer peer;
    ASSERT_TRUE(peer.connectTo(port));
    constexpr int kAnswered = 2500;
    for (int i = 1; i <= kAnswered; ++i) {
        peer.received.clear();
        peer.write('\x0B' + sampleAdtA01(QStringLiteral("K%1").arg(i)) + "\x1C\r");
        ASSERT_TRUE(waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000)) << "no reply to " << i;
    }
    host.kill();
    ASSERT_TRUE(host.waitForFinished(10000));

    const QDir session(sessionFolder);
    QStringList rows;
    for (const QString& name : session.entryList({QStringLiteral("SessionStats*.tmp")}, QDir::Files, QDir::Name))
        rows << QString::fromUtf8(fileBytes(session.filePath(name)))
                    .split(QStringLiteral("\r\n"))
                    .filter(QRegularExpression(QStringLiteral("^\\d+\t")));
    ASSERT_EQ(rows.size(), kAnswered);
    for (int i = 0; i < kAnswered; ++i)
        ASSERT_TRUE(rows.at(i).startsWith(QString::number(i + 1) + u'\t')) << rows.at(i).toStdString();
    qsizetype logged = 0;
    for (const QString& name : session.entryList({QStringLiteral("SessionMessages*.tmp")}, QDir::Files))
        logged += fileBytes(session.filePath(name)).count("\r\nEVN|A01|");
    EXPECT_EQ(logged, kAnswered) << "the message log holds every answered message";
}

// The host's service address is the machine's first address, as the window chooses it: a sender on
// the same machine reaches the service on 127.0.0.1 only when it listens on every interface.
TEST_F(ValidationServicePeerTest, WithoutBindAddressASenderOnThisMachineReachesTheService) {
    QvIniFile(program + QStringLiteral("QVN.ini")).writeString(QStringLiteral("fValServ"), QStringLiteral("BindAddress"),
                                                               QString());
    ASSERT_TRUE(startHost()) << host.readAllStandardError().toStdString();
    EXPECT_EQ(listenedOn, QStringLiteral("every interface"));
    const QStringList out = mllpSend(writeMessages(QStringLiteral("local.txt"), {serviceMessage("L1", kCleanPid)}));
    EXPECT_EQ(out.filter(QRegularExpression(QStringLiteral("^MSA\\|"))), QStringList{QStringLiteral("MSA|CA|L1")})
        << out.join('\n').toStdString();
    EXPECT_EQ(stopHost(), 0) << host.readAllStandardError().toStdString();
}

TEST_F(ValidationServicePeerTest, SimpleHl7ClientGetsTheServicesAcknowledgements) {
    if (!npmPeerInstalled(QStringLiteral("simple-hl7"), QStringLiteral("3.3.0")))
        GTEST_SKIP() << "simple-hl7 3.3.0 is not installed in " << kPeerDir.toStdString()
                     << " (scripts/install-bench-peer.sh installs it)";
    ASSERT_TRUE(startHost()) << host.readAllStandardError().toStdString();
    const QString path = writeMessages(QStringLiteral("simple.txt"),
                                       {serviceMessage("S1", kCleanPid), serviceMessage("S2", kNoPatientIdPid),
                                        serviceMessage("S3", kNoPatientIdPid, kProfileBId.toLower()),
                                        serviceMessage("S4", kNoPatientIdPid)});
    const QStringList out = runNode(QStringLiteral("simple_hl7_send.js"), path);
    const QStringList msa = out.filter(QRegularExpression(QStringLiteral("^MSA\\|")));
    ASSERT_EQ(msa.size(), 4) << out.join('\n').toStdString();
    EXPECT_EQ(msa.at(0), QStringLiteral("MSA|CA|S1"));
    EXPECT_TRUE(msa.at(1).startsWith(QStringLiteral("MSA|CE|S2")));
    EXPECT_EQ(msa.at(2), QStringLiteral("MSA|CA|S3"));
    EXPECT_TRUE(msa.at(3).startsWith(QStringLiteral("MSA|CE|S4"))) << "B served S3 only";
    EXPECT_EQ(out.filter(QRegularExpression(QStringLiteral("^ERR\\|\\|PID.*\\|207\\|E\\|\\|\\|"))).size(), 2)
        << out.join('\n').toStdString();
    EXPECT_EQ(stopHost(), 0) << host.readAllStandardError().toStdString();
}

// node-hl7-client opens two connections and writes on the second: with the default single
// connection the idle first one makes room.
TEST_F(ValidationServicePeerTest, NodeHl7ClientGetsTheServicesAcknowledgements) {
    if (!npmPeerInstalled(QStringLiteral("node-hl7-client"), QStringLiteral("4.0.0")))
        GTEST_SKIP() << "node-hl7-client 4.0.0 is not installed in " << kPeerDir.toStdString()
                     << " (scripts/install-bench-peer.sh installs it)";
    ASSERT_TRUE(startHost()) << host.readAllStandardError().toStdString();
    const QString path = writeMessages(QStringLiteral("node.txt"),
                                       {serviceMessage("N1", kCleanPid), serviceMessage("N2", kNoPatientIdPid)});
    const QStringList out = runNode(QStringLiteral("node_hl7_client_send.js"), path);
    EXPECT_EQ(out.filter(QRegularExpression(QStringLiteral("^MSA\\|"))),
              (QStringList{QStringLiteral("MSA|CA|N1"), QStringLiteral("MSA|CE|N2")}))
        << out.join('\n').toStdString();
    EXPECT_EQ(stopHost(), 0) << host.readAllStandardError().toStdString();
}

}  // namespace
