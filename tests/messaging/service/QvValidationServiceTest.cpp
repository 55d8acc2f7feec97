// The validation service core on real sockets: a listener on 127.0.0.1 with a port the system
// chooses, a raw MLLP peer that sends frames and reads what comes back, the two profiles of
// ServiceProfiles.h written into a temporary projects folder, and the session files read back.

#include "messaging/service/QvValidationService.h"

#include "libraries/QvActiveLibraries.h"
#include "libraries/QvActiveProfileLibraries.h"
#include "libraries/QvMasterTables.h"
#include "engine/message/QvAck.h"
#include "model/store/NamedLocks.h"
#include "platform/QvPrompter.h"
#include "platform/net/QvMllpFraming.h"
#include "tests/ProfileTestSupport.h"
#include "tests/QvSettingsScope.h"
#include "tests/messaging/service/ServiceProfiles.h"
#include "tests/messaging/service/ValidationServiceFixture.h"
#include "tests/platform/net/MllpTestPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// ---- replies and rows -----------------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    std::function<void(QvValidationServiceOptions&)> options;
    QByteArray message;
    bool replied;
    // Each entry must appear somewhere in the reply; order is not checked.
    QStringList expected;   // texts the reply holds
    QStringList forbidden;  // texts it must not hold
    QString result, msgType, encoding;
    // -1 skips the ERR count, and skips the result too when result is empty, as for the
    // control-character case whose outcome is not fixed here.
    int errSegments = 0;
    // Empty when the well-formedness option is off; "Yes" or "No" when it is on.
    QString wellFormed;
};

TEST_F(ValidationServiceTest, RepliesAndRowsFollowTheOptions) {
    const auto none = [](QvValidationServiceOptions&) {};
    const std::vector<ReplyCase> cases = {
        {"a clean message is accepted without ERR", none, serviceMessage("C1", kCleanPid), true,
         {"MSA|CA|C1"}, {"ERR|"}, "Success", "ADT", "ER7", 0, ""},
        {"a missing PID-3 gets CE and an ERR 207", none, serviceMessage("C2", kNoPatientIdPid), true,
         {"MSA|CE|C2", "\rERR||", "|207|E|||"}, {}, "Fail", "ADT", "ER7", 1, ""},
        {"ACK Return off answers nothing", [](QvValidationServiceOptions& o) { o.AckReturn = false; },
         serviceMessage("C3", kCleanPid), false, {}, {}, "Success", "ADT", "ER7", 0, ""},
        {"Force CA/AA answers CA while the row fails", [](QvValidationServiceOptions& o) { o.ForceAccept = true; },
         serviceMessage("C4", kNoPatientIdPid), true, {"MSA|CA|C4"}, {"ERR|"}, "Fail", "ADT", "ER7", 0, ""},
        {"Use App Ack answers AA", [](QvValidationServiceOptions& o) { o.UseAppAck = true; },
         serviceMessage("C5", kCleanPid), true, {"MSA|AA|C5"}, {}, "Success", "ADT", "ER7", 0, ""},
        {"Use App Ack answers AE", [](QvValidationServiceOptions& o) { o.UseAppAck = true; },
         serviceMessage("C6", kNoPatientIdPid), true, {"MSA|AE|C6"}, {}, "Fail", "ADT", "ER7", 1, ""},
        {"No Validation gives NA and no type", [](QvValidationServiceOptions& o) { o.NoValidation = true; },
         serviceMessage("C7", kNoPatientIdPid), true, {"MSA|CA|C7"}, {"ERR|"}, "NA", "", "ER7", 0, ""},
        {"a header cut after the encoding characters gets a well-formed refusal", none, "MSH|^~\\\r", true,
         {"MSH|^~\\&|", "\rMSA|CR|"}, {}, "Fail", "", "ER7", 1, ""},
        {"ER7 Well Formedness marks a well-formed message", [](QvValidationServiceOptions& o) { o.Er7WellFormed = true; },
         serviceMessage("W1", kCleanPid), true, {"MSA|CA|W1"}, {}, "Success", "ADT", "ER7", 0, "Yes"},
        {"ER7 Well Formedness marks a control character", [](QvValidationServiceOptions& o) { o.Er7WellFormed = true; },
         serviceMessage("W2", QStringLiteral("PID|1||12345||DO\x01E")), true, {"MSA|"}, {}, "", "ADT", "ER7", -1, "No"},
        {"SH, is no HL7 and gets no reply", none, "SH,|1\r", false, {}, {}, "NA", "", "Unk", 0, ""},
        {"MS is no HL7 and gets no reply", none, "MS", false, {}, {}, "NA", "", "Unk", 0, ""},
        {"PID|1 is no HL7 and gets no reply", none, "PID|1\r", false, {}, {}, "NA", "", "Unk", 0, ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case so that only the option set by the case's lambda differs from the
        // defaults.
        setup.Options = QvValidationServiceOptions();
        c.options(setup.Options);
        ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
        // send is told whether to wait for a reply, so the no-reply cases do not wait out a reply
        // that never comes.
        const QString reply = QString::fromLatin1(send(c.message, c.replied));
        EXPECT_EQ(!reply.isEmpty(), c.replied) << reply.toStdString();
        for (const QString& text : c.expected)
            EXPECT_TRUE(reply.contains(text)) << text.toStdString() << " in " << reply.toStdString();
        for (const QString& text : c.forbidden)
            EXPECT_FALSE(reply.contains(text)) << text.toStdString() << " in " << reply.toStdString();
        if (c.errSegments >= 0) {
            EXPECT_EQ(reply.count(QStringLiteral("\rERR|")), c.errSegments);
        }
        EXPECT_EQ(lastRow().wellFormed, c.wellFormed);
        // The table holds exactly one row per case, so every start after a stop must begin with an
        // empty grid.
        ASSERT_EQ(service.model().rowCount(), 1);
        if (!c.result.isEmpty() || c.errSegments >= 0) {
            EXPECT_EQ(lastRow().result, c.result);
        }
        EXPECT_EQ(lastRow().msgType, c.msgType);
        EXPECT_EQ(lastRow().encoding, c.encoding);
        // The client column holds the sender's address as the listener saw it.
        EXPECT_EQ(lastRow().client, QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        stop();
    }
}


// ---- content the parser cannot take -----------------------------------------------------------------

// The segment of the reply that starts with start, empty when there is none.
QString segmentOf(const QString& reply, const QString& start) {
    // Splits on runs of CR and LF, dropping empty pieces, keeps the pieces that begin with start
    // (escaped, so '|' and '<' are literal), and joins them with LF. For example,
    // "MSA|CR|\rERR|a\rERR|b\r" with start "ERR|" gives "ERR|a\nERR|b", which is how ContentCase
    // writes several ERRs.
    const QStringList segments = reply.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    const QStringList found = segments.filter(QRegularExpression(u'^' + QRegularExpression::escape(start)));
    return found.isEmpty() ? QString() : found.join(u'\n');
}

struct ContentCase {
    const char* fault;
    std::function<void(QvValidationServiceOptions&)> options;
    QByteArray message;
    QString msa;  // the whole MSA segment (ER7) or the MSA element (XML)
    QString err;  // every ERR segment (ER7) or element (XML), one a line
    // Only the case at the separator limit overrides this with "Success".
    QString result = QStringLiteral("Fail");
};

TEST_F(ValidationServiceTest, ContentThatCannotBeParsedIsNeverAccepted) {
    const auto none = [](QvValidationServiceOptions&) {};
    const QByteArray xmlHead = "<?xml version=\"1.0\"?>\n";
    // An entity of 100,000 characters named 101 times: more entity text than the parser takes.
    const QByteArray entities = "<!DOCTYPE ADT_A01 [<!ENTITY big \"" + QByteArray(100'000, 'x') + "\">]>\n";
    // The ERR element of an XML refusal. %1 takes the parser's message, and the code 207 and
    // severity E are fixed.
    const QString xmlErr = QStringLiteral("<ERR><ERR.2><ERL.1></ERL.1><ERL.2></ERL.2><ERL.3></ERL.3><ERL.4></ERL.4>"
                                          "<ERL.5></ERL.5><ERL.6></ERL.6></ERR.2><ERR.3><CWE.1>207</CWE.1></ERR.3>"
                                          "<ERR.4>E</ERR.4><ERR.7>XML message refused: %1</ERR.7></ERR>");
    const std::vector<ContentCase> cases = {
        {"a header of three letters", none, "MSH\r", "MSA|CR|",
         "ERR|||207|E|||Encoding characters must follow the Field Separator in MSH"},
        {"Use App Ack refuses with AR", [](QvValidationServiceOptions& o) { o.UseAppAck = true; }, "MSH\r", "MSA|AR|",
         "ERR|||207|E|||Encoding characters must follow the Field Separator in MSH"},
        {"Force CA/AA accepts nothing that was not parsed", [](QvValidationServiceOptions& o) { o.ForceAccept = true; },
         "MSH\r", "MSA|CR|", "ERR|||207|E|||Encoding characters must follow the Field Separator in MSH"},
        {"no MSH-2: MSH-10 is still read", none, serviceMessage("U2", kCleanPid).replace("|^~\\&|", "||"), "MSA|CR|U2",
         "ERR|||207|E|||Field separator and encoding characters must be unique:    \\F\\\\F\\SND "},
        {"XML that is not well-formed", none, xmlHead + "<ADT_A01><MSH><MSH.10>U3</MSH.10>",
         "<MSA><MSA.1>CR</MSA.1><MSA.2>U3</MSA.2></MSA>",
         xmlErr.arg("Premature end of data in tag MSH line 2 (line 2, column 34)")},
        {"XML whose entities are refused", none,
         xmlHead + entities + "<ADT_A01><MSH><MSH.10>U4</MSH.10></MSH><PID>" + QByteArray("&big;").repeated(101) +
             "</PID></ADT_A01>",
         "<MSA><MSA.1>CR</MSA.1><MSA.2>U4</MSA.2></MSA>",
         xmlErr.arg("Entities expand beyond 10000000 characters at entity &apos;big&apos; (line 3, column 545)")},
        {"parse findings alone make ERRs in their segment", none, serviceMessage("U5", "PID|1||12345||DO\\Q\\E"),
         "MSA|CE|U5",
         "ERR||PID|207|E|||Illegal Escape Sequence(\\E\\) detected in PID at offset 16(context= DO\\E\\Q\\E\\\n"
         "ERR||PID|207|E|||Illegal Escape Sequence(\\E\\) detected in PID at offset 18(context= \\E\\Q\\E\\E"},
        // The message holds 19 field, component and repetition separators.
        {"more separators than the limit: refused unparsed", [](QvValidationServiceOptions& o) { o.MaxSeparators = 18; },
         serviceMessage("U6", kCleanPid), "MSA|CR|U6",
         "ERR|||207|E|||Message not parsed: 19 field, component and repetition separators, more than the 18 the "
         "service parses"},
        {"as many separators as the limit: parsed", [](QvValidationServiceOptions& o) { o.MaxSeparators = 19; },
         serviceMessage("U7", kCleanPid), "MSA|CA|U7", "", "Success"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.fault);
        setup.Options = QvValidationServiceOptions();
        c.options(setup.Options);
        ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
        const QString reply = QString::fromLatin1(send(c.message));
        // The expected MSA tells the encoding: an XML reply is searched for elements, and an ER7
        // reply for segments.
        const bool xml = c.msa.startsWith(u'<');
        EXPECT_EQ(segmentOf(reply, xml ? QStringLiteral("<MSA>") : QStringLiteral("MSA|")), c.msa) << reply.toStdString();
        EXPECT_EQ(segmentOf(reply, xml ? QStringLiteral("<ERR>") : QStringLiteral("ERR|")), c.err) << reply.toStdString();
        EXPECT_EQ(lastRow().result, c.result);
        stop();
    }
}

// ---- senders and their connections -------------------------------------------------------------------

// Frames message on peer and waits for the reply; the reply's MSA segment, empty when none came.
QByteArray msaOf(MllpTestPeer& peer, const QByteArray& message) {
    // Cleared first so that the search below sees only this reply.
    peer.received.clear();
    peer.write(framed(message));
    // Stops at the end of a frame (FS CR) or when the service closes the connection, so a sender
    // that is dropped returns an empty result rather than waiting the full 10 s.
    waitUntil([&] { return peer.received.endsWith("\x1C\r") || peer.closed; }, 10000);
    const qsizetype msa = peer.received.indexOf("\rMSA|");
    // Takes the text from just after the CR before MSA up to the next CR. For example,
    // "...\rMSA|CA|I1\r\x1C\r" gives "MSA|CA|I1".
    return msa < 0 ? QByteArray() : peer.received.mid(msa + 1, peer.received.indexOf('\r', msa + 1) - msa - 1);
}

// The default single connection with an idle limit of 2 s: senders that keep a connection, open
// two, or reconnect at once are all served.
TEST_F(ValidationServiceTest, ConnectionCasesOnTheSingleConnection) {
    setup.Options.IdleLimitSec = 2;
    ASSERT_TRUE(start());
    // The cases below hold only for the default single-connection mode.
    ASSERT_FALSE(setup.Options.MultiConnect);
    {
        SCOPED_TRACE("an idle connection held while another sender sends");
        MllpTestPeer other;
        ASSERT_TRUE(other.connectTo(service.port()));
        EXPECT_EQ(msaOf(other, serviceMessage("I1", kCleanPid)), "MSA|CA|I1");
        // The fixture's peer sent nothing. When another sender is served, the single connection
        // goes to the new sender and the idle one is closed.
        EXPECT_TRUE(waitUntil([&] { return peer.closed; }, 3000)) << "the idle one is closed";
        QElapsedTimer idle;
        idle.start();
        EXPECT_TRUE(waitUntil([&] { return other.closed; }, 5000)) << "idle in its turn, after the limit";
        // With an idle limit of 2 s, 1500 ms leaves slack for timer granularity but still shows
        // that the close waited for the limit and did not come at once.
        EXPECT_GE(idle.elapsed(), 1500);
    }
    {
        SCOPED_TRACE("200 immediate reconnect cycles");
        // From a free place: each sender's closed connection is the only one in its successor's way.
        peer.socket.abort();
        // Lets the service see the abort before the cycles begin.
        spin(100);
        int answered = 0;
        for (int i = 0; i < 200; ++i) {
            MllpTestPeer sender;
            if (sender.connectTo(service.port()) && msaOf(sender, serviceMessage("R" + QString::number(i), kCleanPid)) ==
                                                        "MSA|CA|R" + QByteArray::number(i))
                ++answered;
            sender.socket.disconnectFromHost();
        }
        EXPECT_EQ(answered, 200);
    }
    {
        SCOPED_TRACE("two connections opened and the second written");
        MllpTestPeer first, second;
        ASSERT_TRUE(first.connectTo(service.port()));
        ASSERT_TRUE(second.connectTo(service.port()));
        // The first connection stays silent. The second, which writes, is served anyway.
        EXPECT_EQ(msaOf(second, serviceMessage("T2", kCleanPid)), "MSA|CA|T2");
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// ---- framing faults on the listener ----------------------------------------------------------------

// Each fault is recorded with its reason and byte counts, never the bytes, and counted; the
// frames around it are answered.
TEST_F(ValidationServiceTest, FramingFaultsOnTheListenerLeaveATraceWithoutContent) {
    // One second, which is why the time-out reason below reads 1000 ms.
    setup.Options.ReceiveTimeoutSec = 1;
    int counted = 0;
    // Keeps the latest count, which reaches 4 only after every fault below is recorded.
    QObject::connect(&service, &QvValidationService::receiveErrorsCounted, [&](int count) { counted = count; });
    ASSERT_TRUE(start());
    // Sent inside faulty frames only. The saved record must hold reasons and byte counts, never
    // these bytes.
    const QByteArray secret = "MSH|^~\\&|SECRET-SENDER";
    // The bytes as given, then the reply.
    const auto raw = [&](const QByteArray& bytes) {
        peer.received.clear();
        peer.write(bytes);
        waitUntil([&] { return peer.received.endsWith("\x1C\r"); }, 10000);
        return peer.received;
    };
    // The six letters before the start block are skipped, which the first reason counts as "6
    // byte(s) skipped", and the frame after them is answered.
    EXPECT_TRUE(raw("SECRET" + framed(serviceMessage("F1", kCleanPid))).contains("MSA|CA|F1"))
        << "bytes before the start block";
    // The second start block discards the partial frame holding the secret and starts over, so F2
    // is still answered.
    EXPECT_TRUE(raw('\x0B' + secret + framed(serviceMessage("F2", kCleanPid))).contains("MSA|CA|F2"))
        << "a frame restarted by a start block";
    // A frame that never ends. After the 1 s receive time-out the connection is closed, and the
    // reason counts the 22 bytes of the secret header received.
    peer.write('\x0B' + secret);
    EXPECT_TRUE(waitUntil([&] { return peer.closed; }, 5000)) << "a frame timed out closes its connection";
    // The connection was closed by the service, so the peer is reset and reconnected before the
    // next fault.
    peer.closed = false;
    ASSERT_TRUE(peer.connectTo(service.port()));
    // One byte past the cap, which the reason names as 16777216 bytes. The connection is closed
    // and no reply is awaited.
    peer.write('\x0B' + QByteArray(kMllpMaxFrameSize + 1, 'x'));
    EXPECT_TRUE(waitUntil([&] { return peer.closed; }, 10000)) << "a frame over the cap closes its connection";
    ASSERT_TRUE(waitUntil([&] { return counted == 4; }, 3000)) << counted;
    const QString folder = service.sessionFolder();
    // Closing with true writes the record to SessionRcvErrors0.tmp, one fault per CRLF line, in
    // the order they happened.
    service.close(true);
    const QString record = QString::fromLatin1(fileBytes(folder + QStringLiteral("SessionRcvErrors0.tmp")));
    const QStringList faults = record.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(faults.size(), 4) << record.toStdString();
    const char* reasons[] = {"no start block (VT, 0x0B) where a frame should begin: 6 byte(s) skipped",
                             "start block (VT, 0x0B) inside a frame", "receive time-out of 1000 ms inside a frame after 22",
                             "frame larger than the maximum of 16777216 bytes"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(faults.at(i).startsWith(QStringLiteral("Listener, connection from 127.0.0.1: ") + reasons[i]))
            << faults.at(i).toStdString();
    }
    EXPECT_FALSE(record.contains(QStringLiteral("SECRET"))) << "no content";
    // A run of the oversized frame's filler would show that frame content was written.
    EXPECT_FALSE(record.contains(QStringLiteral("xxx"))) << "no content";
}

// ---- the size of an acknowledgement ---------------------------------------------------------------

// An ADT^A01 profile of MSH and OBX whose Observation Value (OBX-5) is a plain ST and whose
// Observation Identifier (OBX-3) is required.
bool writeObxProfile(const QString& path) {
    QvTestProfile profile;
    QvTreeNode* msh = profile.messageHeader();
    // Adds MSH fields 13 to 21 to the header.
    for (int i = 13; i <= 21; ++i)
        profile.child(msh, QStringLiteral("Field %1").arg(i));
    // The order of the children gives the OBX field numbers: Set ID is OBX-1 and Observation Value
    // is OBX-5.
    QvTreeNode* obx = profile.segment(QStringLiteral("OBX"));
    profile.child(obx, QStringLiteral("Set ID"));
    profile.child(obx, QStringLiteral("Value Type"));
    // The only required OBX field. The test message leaves OBX-3 empty.
    profile.child(obx, QStringLiteral("Observation Identifier"), QStringLiteral("ST"), meRequired);
    profile.child(obx, QStringLiteral("Observation Sub-ID"));
    profile.child(obx, QStringLiteral("Observation Value"));
    profile.finish();
    return saveAdtProfile(path, profile.tree, QStringLiteral("Profile OBX"), kProfileAId);
}

// A megabyte of components in OBX-5, which the profile holds a plain value: the finding quotes the
// value, the acknowledgement only its beginning; the row and the report keep the whole finding.
TEST_F(ValidationServiceTest, AMegabyteValueMakesASmallAcknowledgement) {
    setup.ProfileFile = projects + QStringLiteral("OBX.qvn");
    ASSERT_TRUE(writeObxProfile(setup.ProfileFile));
    ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
    // "AB^" repeated 350,000 times, minus the last '^', gives 1,049,999 bytes: 350,000 components
    // in a field the profile holds as plain ST.
    const QByteArray value = QByteArray("AB^").repeated(350'000).chopped(1);
    const QByteArray message =
        "MSH|^~\\&|SND|SF|RCV|RF|20240101120000||ADT^A01|BIG1|P|2.5.1\rOBX|1|ST|||" + value + "\r";
    const QByteArray reply = send(message);
    // The finding quotes the megabyte value, yet the acknowledgement stays under 4 KB because it
    // quotes only the value's beginning.
    EXPECT_LT(reply.size(), 4096);
    EXPECT_TRUE(reply.contains("\rMSA|CE|BIG1\r")) << reply.left(300).toStdString();
    // In the ER7 acknowledgement, each '^' of the quoted beginning is escaped as \S\, and "..."
    // marks the cut.
    const QByteArray quoted = value.left(kAckQuoteMax).replace("^", "\\S\\");
    EXPECT_TRUE(reply.contains("|Captured value (" + quoted + "...) more complex than specified data type (ST) "
                               "unexpected data will be ignored\r"))
        << reply.toStdString();
    const QStringList findings = service.model().findings(0);
    // The row's findings keep the whole value, in exactly one finding.
    EXPECT_EQ(findings.filter(QString::fromLatin1(value)).size(), 1) << "the row keeps the whole value";
    const QStringList reports = sessionFiles(QStringLiteral("ValidationRpt*.tmp"));
    ASSERT_EQ(reports.size(), 1);
    // The report on disk also quotes the value whole, with no cut.
    EXPECT_TRUE(fileBytes(service.sessionFolder() + reports.first()).contains("Captured value (" + value + ")"));
}

// ---- start failures -------------------------------------------------------------------------------

TEST_F(ValidationServiceTest, StartWithoutAProfileIsRefused) {
    setup.ProfileFile.clear();
    // Refused before anything is opened. The prompter's single message is the no-profile text.
    EXPECT_FALSE(service.start(setup));
    EXPECT_FALSE(service.isRunning());
    EXPECT_EQ(prompter.messages(), QStringList{kNoProfileText});
}

TEST_F(ValidationServiceTest, StartOnAPortInUseIsRefused) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    // The port is held by this test's own server for as long as the test runs.
    setup.Port = taken.serverPort();
    EXPECT_FALSE(service.start(setup));
    EXPECT_FALSE(service.isRunning());
    // The refusal names the port that was asked for.
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Port %1 in use or invalid. Try another port").arg(setup.Port)});
}

TEST_F(ValidationServiceTest, StartOnAPortThatCannotBeSetIsRefused) {
    setup.Port = -1;  // DefValPort that is no number
    EXPECT_FALSE(service.start(setup));
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Port -1 in use or invalid. Try another port")});
}

// ---- session files ----------------------------------------------------------------------------------

TEST_F(ValidationServiceTest, DiscreteFileOfAHostileTypeStaysInTheSessionFolder) {
    // Writes one discrete file per message into the session folder; its name is built from the
    // message's type and event.
    setup.Options.SaveDiscrete = true;
    ASSERT_TRUE(start());
    const QStringList before = QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The message type and event contain dots and slashes.
    send("MSH|^~\\&|S|F|R|F|20240101||../../x^/y|C9|P|2.5.1\rPID|1||1||N\r");
    EXPECT_EQ(lastRow().msgType, QStringLiteral("../../x")) << "the grid keeps the value as received";
    EXPECT_EQ(lastRow().eventType, QStringLiteral("/y"));
    // Each '.' and '/' of type and event becomes '_' in the file name, so the file lands in the
    // session folder and not outside it.
    EXPECT_EQ(sessionFiles(QStringLiteral("00001 MSG_*")), QStringList{QStringLiteral("00001 MSG_______x^_y_127.0.0.10.tmp")});
    // The projects folder lists the same entries as before the message, so nothing was written
    // next to it.
    EXPECT_EQ(QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST_F(ValidationServiceTest, AReportIsWrittenForTwoFindingsNotForOne) {
    const struct {
        const char* name;
        QString pid;
        int reports;
    } cases[] = {{"one finding", kNoPatientIdPid, 0}, {"two findings", kNoIdNoNamePid, 1}};
    // A message with one finding fails but gets no report. A message with two gets one, which
    // begins with the profile's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        send(serviceMessage("R1", c.pid));
        ASSERT_EQ(lastRow().result, QStringLiteral("Fail"));
        const QStringList reports = sessionFiles(QStringLiteral("ValidationRpt*"));
        ASSERT_EQ(reports.size(), c.reports);
        if (c.reports) {
            EXPECT_TRUE(fileBytes(service.sessionFolder() + reports.first())
                            .startsWith("Validating Profile: =Profile A\r\n\r\n"));
        }
        stop();
    }
}

TEST_F(ValidationServiceTest, MessageLogPastTheLimitIsSavedWhileRunning) {
    ASSERT_TRUE(start());
    // A name as long as the whole log limit, so the first message alone takes the log to its
    // limit.
    const QString name = QString(int(QvValidationSession::kMessageLogLimit), u'N');
    send(serviceMessage("L1", QStringLiteral("PID|1||1||") + name));
    // Each message is in the log's file once processed; one past the limit fills the file.
    EXPECT_EQ(sessionFiles(QStringLiteral("SessionMessages*")), QStringList{QStringLiteral("SessionMessages0.tmp")});
    send(serviceMessage("L2", kCleanPid));
    EXPECT_EQ(sessionFiles(QStringLiteral("SessionMessages*")),
              QStringList({QStringLiteral("SessionMessages0.tmp"), QStringLiteral("SessionMessages1.tmp")}));
    // The next message starts SessionMessages1.tmp and does not go into the full file.
    EXPECT_FALSE(fileBytes(service.sessionFolder() + QStringLiteral("SessionMessages0.tmp")).contains("|L2|"));
    EXPECT_TRUE(fileBytes(service.sessionFolder() + QStringLiteral("SessionMessages1.tmp")).startsWith("MSH|"));
}

TEST_F(ValidationServiceTest, FileValidationOfThreeMessagesGivesThreeRows) {
    ASSERT_TRUE(start());
    const QString path = dir.path() + QStringLiteral("/three.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three messages are separated by CRLF.
    file.write(serviceMessage("F1", kCleanPid) + "\r\n" + serviceMessage("F2", kNoIdNoNamePid) + "\r\n" +
               serviceMessage("F3", kCleanPid));
    file.close();
    // Read before the file is validated and before close, which saves the session into this
    // folder.
    const QString folder = service.sessionFolder();
    service.validateFile(path);
    // fileMessages stays negative until the file's count is reported, so this waits for the whole
    // file.
    ASSERT_TRUE(waitUntil([&] { return fileMessages >= 0; }, 10000));
    EXPECT_EQ(fileMessages, 3);
    ASSERT_EQ(service.model().rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(service.model().row(row).client, QStringLiteral("NA"));
    EXPECT_EQ(service.model().row(1).result, QStringLiteral("Fail"));
    // The findings as the walk left them, its separator lines included.
    EXPECT_EQ(service.model().findings(1).filter(QStringLiteral("Error:")).size(), 2);
    EXPECT_TRUE(service.model().findings(0).isEmpty());
    // The report of file validation holds the findings alone.
    const QStringList reports = QDir(folder).entryList({QStringLiteral("ValidationRpt*")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    // The report from file validation begins with the findings, without the profile header that a
    // received message's report has.
    EXPECT_FALSE(fileBytes(folder + reports.first()).startsWith("Validating Profile"));
    service.close(true);
    const QStringList stats = QString::fromUtf8(fileBytes(folder + QStringLiteral("SessionStats0.tmp"))).split(QStringLiteral("\r\n"));
    // The stats file is read after close. One line for each of the three messages, numbered 1 to
    // 3, with type ADT, event A01 and client NA.
    EXPECT_EQ(stats.filter(QRegularExpression(QStringLiteral("^[123]\tADT\tA01\tNA\t"))).size(), 3) << stats.join('\n').toStdString();
}

// The separator limit holds for messages read from a file as for those received: refused unparsed,
// and the reason told.
TEST_F(ValidationServiceTest, FileValidationRefusesAMessageOverTheSeparatorLimit) {
    setup.Options.MaxSeparators = 18;  // the message holds 19 field, component and repetition separators
    ASSERT_TRUE(start());
    const QString path = dir.path() + QStringLiteral("/dense.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(serviceMessage("D1", kCleanPid));
    file.close();
    service.validateFile(path);
    ASSERT_TRUE(waitUntil([&] { return fileMessages >= 0; }, 10000));
    ASSERT_EQ(service.model().rowCount(), 1);
    EXPECT_EQ(service.model().row(0).result, QStringLiteral("Fail"));
    EXPECT_EQ(service.model().row(0).msgType, QString()) << "not parsed";
    // The error names the message's place in the file and the file's path, followed by the same
    // reason a received message gets.
    EXPECT_EQ(errors, QStringList({QStringLiteral("Message 1 of %1: Message not parsed: 19 field, component and "
                                                  "repetition separators, more than the 18 the service parses")
                                       .arg(path)}));
}

// The session lives without its listener: file validation needs none.
TEST_F(ValidationServiceTest, AnOpenSessionValidatesAFileWithoutListening) {
    // open starts the session without a listener.
    ASSERT_TRUE(service.open(setup)) << prompter.messages().join('\n').toStdString();
    EXPECT_FALSE(service.isRunning());
    const QString path = dir.path() + QStringLiteral("/one.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(serviceMessage("F1", kNoPatientIdPid));
    file.close();
    service.validateFile(path);
    ASSERT_TRUE(waitUntil([&] { return fileMessages >= 0; }, 10000));
    EXPECT_EQ(fileMessages, 1);
    ASSERT_EQ(service.model().rowCount(), 1);
    EXPECT_EQ(lastRow().result, QStringLiteral("Fail"));
    // Listening later, the numbering goes on in the same session.
    const QString folder = service.sessionFolder();
    // listen takes port 0 so that the system picks one. The session opened above keeps its folder
    // and its row count.
    ASSERT_TRUE(service.listen(0, QHostAddress::LocalHost, QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(peer.connectTo(service.port()));
    EXPECT_TRUE(send(serviceMessage("F2", kCleanPid)).contains("MSA|CA|F2"));
    // The file's message was row 1, so the received one is row 2.
    EXPECT_EQ(lastRow().number, 2);
    EXPECT_EQ(service.sessionFolder(), folder);
}

// ---- untrusted input, bounded waits, failures ---------------------------------------------------------

TEST_F(ValidationServiceTest, XmlEntityNamingALocalFileIsNeverExpanded) {
    const QString secret = dir.path() + QStringLiteral("/secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TOPSECRET-4711");
    file.close();
    ASSERT_TRUE(start());
    // MSH-10 references a local file through an external entity.
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADT_A01 [<!ENTITY x SYSTEM \"file://" + secret.toUtf8() +
                           "\">]>\n<ADT_A01><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>"
                           "<MSH.9><MSG.1>ADT</MSG.1><MSG.2>A01</MSG.2></MSH.9><MSH.10>X&x;</MSH.10>"
                           "<MSH.12><VID.1>2.5.1</VID.1></MSH.12></MSH><PID><PID.1>1</PID.1></PID></ADT_A01>\n";
    const QByteArray reply = send(xml);
    // The message is still taken as XML and answered. The reply must not hold the file's text.
    EXPECT_EQ(lastRow().encoding, QStringLiteral("XML"));
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_FALSE(reply.contains("TOPSECRET")) << reply.toStdString();
}

TEST_F(ValidationServiceTest, AMessageThatCannotTakeTheLockIsDroppedWithoutReply) {
    setup.Options.ReceiveTimeoutSec = 1;
    ASSERT_TRUE(start());
    // The lock's name is built from the listening port and the sender's address.
    const QString lock = QStringLiteral("LockVal_%1_127.0.0.1").arg(service.port());
    // Held by another thread, as another instance serving the same port and address would.
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        // Times out at 0. If the lock cannot be taken, held stays false, the thread ends at once,
        // and the wait below fails.
        held = TryLockPath(lock, 0);
        while (held && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (held)
            UnlockPath(lock);
    });
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 3000));
    peer.write(framed(serviceMessage("K1", kCleanPid)));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 5000));
    // The message is dropped without a row or a reply, and the error names the lock it could not
    // take.
    EXPECT_TRUE(errors.first().contains(lock)) << errors.first().toStdString();
    EXPECT_EQ(service.model().rowCount(), 0);
    EXPECT_TRUE(peer.received.isEmpty());
    // After the holder unlocks and ends, the next message takes the lock and is answered.
    release = true;
    holder.join();
    errors.clear();
    EXPECT_TRUE(send(serviceMessage("K2", kCleanPid)).contains("MSA|CA|K2"));
}

TEST_F(ValidationServiceTest, AFailureIsReportedAndTheNextMessageGoesOn) {
    setup.Options.SaveDiscrete = true;
    ASSERT_TRUE(start());
    // A plain file where the session folder was: writing the discrete file throws.
    const QString folder = service.sessionFolder();
    // The folder path ends in a separator, so chopped(1) is the folder's own name. The file
    // created under that name keeps the folder from being made again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder.chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    peer.write(framed(serviceMessage("E1", kCleanPid)));
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }, 5000)) << peer.received.toStdString();
    // Gives a late reply time to arrive, so the empty check below is not passed only by being
    // early.
    spin(100);
    EXPECT_TRUE(peer.received.isEmpty());
    ASSERT_TRUE(blocker.remove());
    // With the folder back, the failure did not stop the service: the next message is answered.
    ASSERT_TRUE(QDir().mkpath(folder));
    errors.clear();
    EXPECT_TRUE(send(serviceMessage("E2", kCleanPid)).contains("MSA|CA|E2"));
}

TEST_F(ValidationServiceTest, NewSessionSavesTheOldFolderAndNumbersFromOne) {
    ASSERT_TRUE(start());
    send(serviceMessage("N1", kCleanPid));
    const QString old = service.sessionFolder();
    // With true, the old session's files are saved to its folder, as the stats file shows.
    service.startNewSession(true);
    EXPECT_NE(service.sessionFolder(), old);
    EXPECT_TRUE(QFileInfo::exists(old + QStringLiteral("SessionStats0.tmp")));
    EXPECT_EQ(service.model().rowCount(), 0);
    send(serviceMessage("N2", kCleanPid));
    // Numbering starts again at 1 in the new session.
    EXPECT_EQ(lastRow().number, 1);
}

TEST_F(ValidationServiceTest, RepetitionDebugGivesEachSessionItsOwnDebugFolder) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "REPVALIDDEBUG on" : "REPVALIDDEBUG off");
        setup.RepValidDebug = on;
        ASSERT_TRUE(start());
        const QString first = service.sessionFolder();
        // The debug folder exists exactly when REPVALIDDEBUG is on. A new session gets its own
        // debug folder, not the first one's.
        EXPECT_EQ(QFileInfo(first + QStringLiteral("ValRepDebug")).isDir(), on);
        service.startNewSession(true);
        const QString second = service.sessionFolder();
        EXPECT_NE(second, first);
        EXPECT_EQ(QFileInfo(second + QStringLiteral("ValRepDebug")).isDir(), on);
        stop();
    }
}

// ---- the profile named in MSH-21 ----------------------------------------------------------------------

// Two senders, one naming B: the other's messages go on to A.
TEST_F(ValidationServiceTest, RegisteredProfileNamedInMsh21ServesThatMessageOnly) {
    // Kept to show that validating against B never writes to B's file.
    const QDateTime modified = QFileInfo(profileB).lastModified();
    const QByteArray bytesBefore = fileBytes(profileB);
    QStringList changes;
    QObject::connect(&service, &QvValidationService::profileChanged,
                     [&](const QString& name, const QString& type, const QString& event) {
                         changes << name + u' ' + type + u'^' + event;
                     });
    QStringList shown;  // the profile each message reached the capture tab with
    QObject::connect(&service, &QvValidationService::messageShown,
                     [&](const QString&, const QString& path, bool) { shown << QFileInfo(path).fileName(); });
    setup.Options.MaxSeparators = 30;  // MX's 39 separators are refused, M2's 28 are not
    ASSERT_TRUE(start());
    EXPECT_TRUE(send(serviceMessage("M1", kNoPatientIdPid)).contains("MSA|CE|M1")) << "validated against A";
    // B is named by its id in lower case and is still found.
    const QByteArray m2 = send(serviceMessage("M2", kNoPatientIdPid, kProfileBId.toLower()));
    EXPECT_TRUE(m2.contains("MSA|CA|M2")) << m2.toStdString() << errors.join('\n').toStdString();
    // PID plus 20 more '|' goes over the separator limit, so the message is refused before any
    // profile is chosen.
    EXPECT_TRUE(send(serviceMessage("MX", QStringLiteral("PID|1||12345||DOE") + QString(20, u'|'))).contains("MSA|CR|MX"))
        << "refused unparsed, validated against nothing";
    EXPECT_TRUE(send(serviceMessage("M3", kNoPatientIdPid)).contains("MSA|CE|M3")) << "validated against A again";
    // One entry per message. Only M2 reached the capture tab with a profile file; the others have
    // an empty path.
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("B.qvn"), QString(), QString()}));
    // Only two changes: to B for M2, and back to A for M3. The refused MX, between them, changes
    // nothing.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("B.qvn ADT^A01"), QStringLiteral("Profile A ADT^A01")}))
        << "the window's profile boxes follow";
    EXPECT_TRUE(send(serviceMessage("M4", kNoPatientIdPid, QStringLiteral("F00-UNKNOWN"))).contains("MSA|CE|M4"))
        << "an unknown id is validated against A";
    EXPECT_TRUE(send(serviceMessage("M5", kNoPatientIdPid, kProfileAId)).contains("MSA|CE|M5")) << "A by its own id";
    service.close(true);
    EXPECT_TRUE(fileBytes(profileB) == bytesBefore) << "B was written";
    EXPECT_EQ(QFileInfo(profileB).lastModified(), modified);
    // Messages naming B were served, yet no profile directory setting was written.
    EXPECT_EQ(settings.ProfileDiretory, QString()) << "nothing was registered";
}

// Two registry entries whose files carry one profile id: each file is loaded for its own entry. The
// second file repeats PID-3: its branches are registered, which REPVALIDDEBUG shows as copies of
// their schemas, though the first file, loaded before it with the same profile id, had none.
TEST_F(ValidationServiceTest, EachRegisteredProfileRegistersItsOwnBranches) {
    const QString sharedId = QStringLiteral("5A0C7E21-3D4B-4C6A-9E8F-7B6A5C4D3E2F");
    const QString plainFile = projects + QStringLiteral("C1.qvn");
    const QString repeatingFile = projects + QStringLiteral("C2.qvn");
    ASSERT_TRUE(writeServiceProfile(plainFile, sharedId, true));
    ASSERT_TRUE(writeServiceProfile(repeatingFile, sharedId, true, true));
    const QString plainEntry = QStringLiteral("REG-PLAIN"), repeatingEntry = QStringLiteral("REG-REPEATING");
    setup.Registry.add(plainEntry, plainFile);
    setup.Registry.add(repeatingEntry, repeatingFile);
    setup.RepValidDebug = true;
    ASSERT_TRUE(start());
    const QDir debug(service.sessionFolder() + QStringLiteral("ValRepDebug"));
    ASSERT_TRUE(debug.exists());
    // Counts the schema copies that REPVALIDDEBUG writes into the debug folder.
    const auto schemaCopies = [&debug] { return debug.entryList({QStringLiteral("*.xsd")}, QDir::Files).size(); };
    EXPECT_TRUE(send(serviceMessage("R1", kCleanPid, plainEntry)).contains("MSA|CA|R1"));
    EXPECT_EQ(schemaCopies(), 0) << "C1 has no repetition";
    // Only an acknowledgement for R2 is checked, not its code.
    EXPECT_TRUE(send(serviceMessage("R2", kCleanPid, repeatingEntry)).contains("|R2"));
    EXPECT_GE(schemaCopies(), 1) << "C2's PID-3 branches were registered";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A registry entry whose file carries another profile id is loaded once, and kept under the
// entry's id: the next message naming it is validated without reading the file again.
TEST_F(ValidationServiceTest, ARegisteredProfileIsLoadedOnceUnderTheRegistrysId) {
    const QString file = projects + QStringLiteral("C3.qvn");
    // The id in the file differs from the registry entry's name.
    ASSERT_TRUE(writeServiceProfile(file, QStringLiteral("0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9"), false));
    const QString entry = QStringLiteral("REG-OTHER-ID");
    setup.Registry.add(entry, file);
    ASSERT_TRUE(start());
    EXPECT_TRUE(send(serviceMessage("K1", kNoPatientIdPid, entry)).contains("MSA|CA|K1"));
    // With the file removed, K2 can only be validated if the profile is kept under the entry's id
    // from the first load.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_TRUE(send(serviceMessage("K2", kNoPatientIdPid, entry)).contains("MSA|CA|K2")) << "validated against C3";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// ---- the service's own libraries ------------------------------------------------------------------

TEST_F(ValidationServiceTest, WithoutHandedInLibrariesTheProgramsActiveListIsNeverReplaced) {
    state.ActiveLibraryList = {QStringLiteral("/libs/Program.mcf=")};
    // No libraries are handed in, so the service must work from the library state it is given.
    setup.Libraries = nullptr;
    setup.LibraryState = state;
    ASSERT_TRUE(start()) << prompter.messages().join('\n').toStdString();
    EXPECT_TRUE(send(serviceMessage("L1", kNoPatientIdPid)).contains("MSA|CE|L1")) << "validated against A";
    EXPECT_TRUE(send(serviceMessage("L2", kNoPatientIdPid, kProfileBId)).contains("MSA|CA|L2")) << "B loaded";
    service.close(false);
    // After close, the active list holds the single entry set above, so the service did not
    // replace it.
    EXPECT_EQ(state.ActiveLibraryList, QStringList{QStringLiteral("/libs/Program.mcf=")});
}

TEST_F(ValidationServiceTest, TheWindowGetsTheNewestStatusOncePerPost) {
    QStringList shown;
    QObject::connect(&service, &QvValidationService::statusChanged, [&shown](const QString& text) { shown << text; });
    ASSERT_TRUE(start());
    // Three messages answered while this thread runs no posted events: each sets its profile, its
    // reply and a cleared status, nine texts in all, and the window is told only the newest.
    QByteArray frames;
    // The three frames go out in one write.
    for (const char* id : {"S1", "S2", "S3"})
        frames += framed(serviceMessage(id, kCleanPid));
    peer.socket.write(frames);
    ASSERT_TRUE(peer.socket.waitForBytesWritten(3000));
    // Blocks this thread until three replies arrive, so no queued status signal is delivered
    // meanwhile.
    peer.awaitRepliesBlocking(3, 10000);
    ASSERT_EQ(peer.received.count("MSA|CA|"), 3) << peer.received.toStdString();
    EXPECT_TRUE(shown.isEmpty());
    // Delivering the posted events gives the window exactly one text, the newest, which is the
    // cleared status.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown, QStringList{QString()});
}

}  // namespace
