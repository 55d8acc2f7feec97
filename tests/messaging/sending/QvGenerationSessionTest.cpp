// The generation session's folder and files.

#include "messaging/sending/QvGenerationSession.h"

#include "engine/generation/SessionStats.h"
#include "platform/QvFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives "<missing>" for a file that cannot be opened, so a failed comparison shows that text
// instead of matching an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// The generated pane is empty but the ACK pane is not, and End still returns false. It turns
// recording off and leaves no session folder behind. The folder is GenerationSession0 under
// --MsgGenSessions in the root passed to open, and its path ends with '/'.
TEST(QvGenerationSessionTest, EmptyPaneLeavesNoFolder) {
    QTemporaryDir dir;
    QvGenerationSession session;
    session.open(dir.path() + QStringLiteral("/"));
    session.SessionRecording = true;
    ResetSessionStats(session.Stats);
    EXPECT_TRUE(session.GenSessionFolder.endsWith(QStringLiteral("--MsgGenSessions/GenerationSession0/")));
    EXPECT_FALSE(session.EndGenerationSession({}, {QStringLiteral("an ack")}, true, QStringLiteral("h"), QStringLiteral("1")));
    EXPECT_FALSE(session.SessionRecording);
    EXPECT_FALSE(QFileInfo::exists(session.GenSessionFolder));
}

// Parameters.txt holds nine lines: start, an end that is not "0", then IP, port, and at index 7
// the sent count of 1 taken from the single AddSentMessageStats call. End empties Stats. Each pane
// line, the empty one included, is written with CRLF. With false as the third argument no MLLP
// file is made.
TEST(QvGenerationSessionTest, EndWritesParametersAndThePanes) {
    QTemporaryDir dir;
    QvGenerationSession session;
    session.open(dir.path() + QStringLiteral("/"));
    ResetSessionStats(session.Stats);
    AddSentMessageStats(session.Stats, 40);
    ASSERT_TRUE(session.EndGenerationSession({QStringLiteral("MSH|a"), QString()}, {QStringLiteral("MSA|AA")}, false,
                                             QStringLiteral("127.0.0.1"), QStringLiteral("2575")));
    const QStringList parameters = QvFiles::readTextLines(session.GenSessionFolder + QStringLiteral("Parameters.txt"));
    ASSERT_EQ(parameters.size(), 9);
    EXPECT_TRUE(parameters.at(0).startsWith(QStringLiteral("Session Start=")));
    EXPECT_TRUE(parameters.at(1).startsWith(QStringLiteral("Session End=")));
    EXPECT_NE(parameters.at(1), QStringLiteral("Session End=0"));
    EXPECT_EQ(parameters.at(2), QStringLiteral("Server IP=127.0.0.1"));
    EXPECT_EQ(parameters.at(3), QStringLiteral("Server Port=2575"));
    EXPECT_EQ(parameters.at(7), QStringLiteral("Number of Messages sent=1"));
    EXPECT_TRUE(session.Stats.isEmpty());
    EXPECT_EQ(contents(session.GenSessionFolder + QStringLiteral("GeneratedMsg0.tmp")), QByteArray("MSH|a\r\n\r\n"));
    EXPECT_EQ(contents(session.GenSessionFolder + QStringLiteral("ACKMsg0.tmp")), QByteArray("MSA|AA\r\n"));
    EXPECT_FALSE(QFileInfo::exists(session.GenSessionFolder + QStringLiteral("GeneratedMsgMLLP0.tmp")));
}

// Every flush adds new files; the MLLP frames end FS CR CR.
TEST(QvGenerationSessionTest, FlushAddsNewFilesEachTime) {
    // The first flush makes files numbered 0 and the second makes files numbered 1; names are
    // listed in sorted order. In the MLLP file the empty pane line splits the messages, the
    // trailing space of "MSH|1 " is trimmed, and segments end with CR.
    QTemporaryDir dir;
    QvGenerationSession session;
    session.open(dir.path() + QStringLiteral("/"));
    const QStringList pane{QStringLiteral("MSH|1 "), QStringLiteral("PID|1"), QString(), QStringLiteral("MSH|2")};
    session.flush(pane, {}, true);
    session.flush(pane, {}, true);
    const QStringList names = QDir(session.GenSessionFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("GeneratedMsg0.tmp"), QStringLiteral("GeneratedMsg1.tmp"),
                                  QStringLiteral("GeneratedMsgMLLP0.tmp"), QStringLiteral("GeneratedMsgMLLP1.tmp")}));
    EXPECT_EQ(contents(session.GenSessionFolder + QStringLiteral("GeneratedMsgMLLP0.tmp")),
              QByteArray("\x0BMSH|1\rPID|1\r\x1C\r\r\r\n\x0BMSH|2\r\x1C\r\r\r\n"));
}

// Due only when the two counts together pass 64000: 32000 plus 32000 is exactly 64000 and not due,
// while 32001 tips it over.
TEST(QvGenerationSessionTest, FlushIsDueOver64000Characters) {
    EXPECT_FALSE(QvGenerationSession::flushDue(32000, 32000));
    EXPECT_TRUE(QvGenerationSession::flushDue(32000, 32001));
}
