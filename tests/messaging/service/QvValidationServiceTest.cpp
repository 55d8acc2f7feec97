// The validation service core on real sockets: a listener on 127.0.0.1 with a port the system
// chooses, a raw MLLP peer that sends frames and reads what comes back, the two profiles of
// ServiceProfiles.h written into a temporary projects folder, and the session files read back.

#include "messaging/service/QvValidationService.h"

#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/TableFiles.h"
#include "model/store/NamedLocks.h"
#include "platform/QvPrompter.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvSettingsScope.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

QByteArray framed(const QByteArray& message) {
    return '\x0B' + message + "\x1C\r";
}

class ValidationServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        projects = dir.path() + QStringLiteral("/Projects/");
        ASSERT_TRUE(QDir().mkpath(projects));
        settings.ProjectDir = projects;
        profileA = projects + QStringLiteral("A.qvn");
        profileB = projects + QStringLiteral("B.qvn");
        ASSERT_TRUE(writeServiceProfile(profileA, kProfileAId, true));
        ASSERT_TRUE(writeServiceProfile(profileB, kProfileBId, false));
        setup.Settings = &settings;
        setup.Libraries = &libraries;
        setup.ProfileFile = profileA;
        setup.Registry.add(kProfileBId, profileB);
        setup.ServiceIp = QStringLiteral("127.0.0.1");
        setup.ProjectDir = projects;
        QObject::connect(&service, &QvValidationService::errorReported, [this](const QString& text) { errors << text; });
        QObject::connect(&service, &QvValidationService::fileValidated, [this](const QString&, int n) { fileMessages = n; });
    }
    void TearDown() override { service.close(false); }

    bool start() {
        if (!service.start(setup))
            return false;
        return peer.connectTo(service.port());
    }
    // Sends one frame and waits until its row is in the grid and, when a reply is expected, for
    // the whole reply; returns the reply without its framing.
    QByteArray send(const QByteArray& message, bool replyExpected = true) {
        const int rows = service.model().rowCount();
        peer.received.clear();
        peer.write(framed(message));
        waitUntil([&] { return service.model().rowCount() > rows || !errors.isEmpty(); }, 10000);
        if (replyExpected)
            waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000);
        else
            spin(200);  // a reply, were one sent, would be here by now
        QByteArray reply = peer.received;
        return reply.replace('\x0B', "").replace("\x1C\r", "");
    }
    const QvStatsRow& lastRow() { return service.model().row(service.model().rowCount() - 1); }
    QStringList sessionFiles(const QString& pattern) {
        return QDir(service.sessionFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    QString projects, profileA, profileB;
    TQVNSettings settings;
    QvSettingsScope settingsScope{&settings};
    QvRecordingPrompter prompter;
    QvPrompterScope prompterScope{&prompter};
    QvActiveLibraries state;
    QvMasterTables tables;
    QvActiveProfileLibraries libraries{state, tables, settings};
    QvValidationServiceSetup setup;
    QvValidationService service;
    MllpTestPeer peer;
    QStringList errors;
    int fileMessages = -1;
};

// ---- replies and rows -----------------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    std::function<void(QvValidationServiceOptions&)> options;
    QByteArray message;
    bool replied;
    QStringList expected;   // texts the reply holds
    QStringList forbidden;  // texts it must not hold
    QString result, msgType, encoding;
    int errSegments = 0;
};

TEST_F(ValidationServiceTest, RepliesAndRowsFollowTheOptions) {
    const auto none = [](QvValidationServiceOptions&) {};
    const std::vector<ReplyCase> cases = {
        {"a clean message is accepted without ERR", none, serviceMessage("C1", kCleanPid), true,
         {"MSA|CA|C1"}, {"ERR|"}, "Success", "ADT", "ER7"},
        {"a missing PID-3 gets CE and an ERR 207", none, serviceMessage("C2", kNoPatientIdPid), true,
         {"MSA|CE|C2", "\rERR||", "|207|E|||"}, {}, "Fail", "ADT", "ER7", 1},
        {"ACK Return off answers nothing", [](QvValidationServiceOptions& o) { o.AckReturn = false; },
         serviceMessage("C3", kCleanPid), false, {}, {}, "Success", "ADT", "ER7"},
        {"Force CA/AA answers CA while the row fails", [](QvValidationServiceOptions& o) { o.ForceAccept = true; },
         serviceMessage("C4", kNoPatientIdPid), true, {"MSA|CA|C4"}, {"ERR|"}, "Fail", "ADT", "ER7"},
        {"Use App Ack answers AA", [](QvValidationServiceOptions& o) { o.UseAppAck = true; },
         serviceMessage("C5", kCleanPid), true, {"MSA|AA|C5"}, {}, "Success", "ADT", "ER7"},
        {"Use App Ack answers AE", [](QvValidationServiceOptions& o) { o.UseAppAck = true; },
         serviceMessage("C6", kNoPatientIdPid), true, {"MSA|AE|C6"}, {}, "Fail", "ADT", "ER7", 1},
        {"No Validation gives NA and no type", [](QvValidationServiceOptions& o) { o.NoValidation = true; },
         serviceMessage("C7", kNoPatientIdPid), true, {"MSA|CA|C7"}, {"ERR|"}, "NA", "", "ER7"},
        {"a header cut after the encoding characters gets a well-formed ACK", none, "MSH|^~\\\r", true,
         {"MSH|^~\\&|", "\rMSA|"}, {}, "", "", "ER7"},
        {"SH, is no HL7 and gets no reply", none, "SH,|1\r", false, {}, {}, "NA", "", "Unk"},
        {"MS is no HL7 and gets no reply", none, "MS", false, {}, {}, "NA", "", "Unk"},
        {"PID|1 is no HL7 and gets no reply", none, "PID|1\r", false, {}, {}, "NA", "", "Unk"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        setup.Options = QvValidationServiceOptions();
        c.options(setup.Options);
        ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
        const QString reply = QString::fromLatin1(send(c.message, c.replied));
        EXPECT_EQ(!reply.isEmpty(), c.replied) << reply.toStdString();
        for (const QString& text : c.expected)
            EXPECT_TRUE(reply.contains(text)) << text.toStdString() << " in " << reply.toStdString();
        for (const QString& text : c.forbidden)
            EXPECT_FALSE(reply.contains(text)) << text.toStdString() << " in " << reply.toStdString();
        EXPECT_EQ(reply.count(QStringLiteral("\rERR|")), c.errSegments);
        ASSERT_EQ(service.model().rowCount(), 1);
        EXPECT_EQ(lastRow().result, c.result);
        EXPECT_EQ(lastRow().msgType, c.msgType);
        EXPECT_EQ(lastRow().encoding, c.encoding);
        EXPECT_EQ(lastRow().client, QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        service.close(false);
        peer.socket.abort();
        peer.closed = false;
        service.model().clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
