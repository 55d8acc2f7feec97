/*
 * Exercises QvValidationSession against a temporary project folder, with XDG_DATA_HOME pointed
 * inside it so that trashed session folders stay in the temporary tree too. The tests cover how
 * session folders and files are numbered and named, the text layout of stats, duration and report
 * files, when logs are written at once or held in memory and trimmed, and what close and startNew
 * do with the folder. Files are read back as raw bytes, so each expectation pins the exact CR LF
 * line endings the session writes.
 */
#include "messaging/service/QvValidationSession.h"

#include "platform/QvError.h"
#include "platform/QvFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh QTemporaryDir, so folder numbering restarts at 0 in every test.
class QvValidationSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT here ends the test before any session is built if the temporary directory could
        // not be made.
        ASSERT_TRUE(dir.isValid());
        // The trash lives under XDG_DATA_HOME; it must exist, or a trashed folder lands elsewhere.
        QDir().mkpath(dir.filePath("xdg"));
        QDir().mkpath(projectDir());
        // Set only after the folders exist; TearDown unsets it, so a test that overrides it needs
        // no restore of its own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("xdg")));
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Ends in a slash because the expected folder strings are built by concatenation, and
    // session.folder() is compared with its own trailing slash.
    QString projectDir() const { return dir.path() + "/projects/"; }
    QStringList files(const QvValidationSession& session) const {
        // Only regular files, sorted by name, so subfolders are ignored and expected lists are
        // alphabetical, e.g. SessionMessages0, SessionMessages1, SessionRcvErrors0, SessionStats0.
        return QDir(session.folder()).entryList(QDir::Files, QDir::Name);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // The marker makes a missing file fail the comparison, where an empty array could match an
        // expected empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
    // Fixed start time; every duration under test comes from start.addSecs.
    const QDateTime start{QDate(2026, 3, 1), QTime(10, 0)};
};

// Timings 3, 4 and 8 ms, size 120, ER7 and Yes are fixed here and reappear in every expected stats
// line; only the number, type, event and client vary.
QvStatsRow row(int number, const QString& type, const QString& event, const QString& client) {
    QvStatsRow r;
    r.number = number;
    r.msgType = type;
    r.eventType = event;
    r.client = client;
    r.result = QStringLiteral("Success");
    r.parseMs = 3;
    r.validateMs = 4;
    r.totalMs = 8;
    r.size = 120;
    r.encoding = QStringLiteral("ER7");
    r.wellFormed = QStringLiteral("Yes");
    return r;
}

}  // namespace

// Two sessions on the same project folder take consecutive numbers, and construction alone creates
// the folder on disk.
TEST_F(QvValidationSessionTest, FolderIsANewNumberedSessionFolder) {
    const QvValidationSession first(projectDir());
    const QvValidationSession second(projectDir());
    EXPECT_EQ(first.folder(), projectDir() + "--MsgValSessions/ValidationSession0/");
    EXPECT_EQ(second.folder(), projectDir() + "--MsgValSessions/ValidationSession1/");
    EXPECT_TRUE(QFileInfo(first.folder()).isDir());
}

TEST_F(QvValidationSessionTest, DiscreteFileNames) {
    struct Case {
        const char* fault;
        QvStatsRow row;
        QString file;
    };
    const std::vector<Case> cases = {
        {"the documented example", row(12, "ADT", "A01", "10.1.1.5"), "00012 MSG_ADT^A01_10.1.1.50.tmp"},
        {"a path in MSH-9 stays inside the folder", row(3, "../../x", "/y", "127.0.0.1"),
         "00003 MSG_______x^_y_127.0.0.10.tmp"},
        {"type and event cut to 20 characters", row(1, QString(30, u'T'), "E-1_2", "::1"),
         "00001 MSG_" + QString(20, u'T') + "^E-1_2_::10.tmp"},
        {"a caret or a blank in the type", row(100000, "AD T^x", "A\\01", "1.2.3.4"),
         "100000 MSG_AD_T_x^A_01_1.2.3.40.tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QvValidationSession session(projectDir());
        // Lines are passed without endings; the file ends each one with CR LF.
        const QString path = session.saveDiscreteMessage(c.row, {"MSH|^~\\&|A", "PID|1"});
        EXPECT_EQ(QFileInfo(path).fileName(), c.file);
        // Checks the file sits directly in the session folder whatever the type field held.
        EXPECT_EQ(QFileInfo(path).absolutePath() + "/", session.folder());
        EXPECT_EQ(read(path), QByteArray("MSH|^~\\&|A\r\nPID|1\r\n"));
    }
}

TEST_F(QvValidationSessionTest, StatsLineHasTwelveFieldsTheSeventhEmpty) {
    QvStatsRow r = row(7, "ADT", "A01", "10.0.0.1");
    r.result = "Fail";
    // Twelve tab-separated fields: 7, ADT, A01, client, Fail, parse 3, an empty seventh field,
    // validate 4, total 8, size 120, ER7, Yes.
    EXPECT_EQ(QvValidationSession::statsLine(r), "7\tADT\tA01\t10.0.0.1\tFail\t3\t\t4\t8\t120\tER7\tYes");
}

TEST_F(QvValidationSessionTest, DurationIsWrittenWithAPointWhateverTheLocale) {
    const QLocale previous;
    // The German locale uses a decimal comma, so a point in the output shows the line is formatted
    // independently of the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 5400 s is 1.5 hours, written with two decimals as 1.50; 108036 s is 30.01 hours.
    EXPECT_EQ(QvValidationSession::durationLine(start, start.addSecs(5400)), "Session duration=1.50 hr");
    EXPECT_EQ(QvValidationSession::durationLine(start, start.addSecs(3600 * 30 + 36)), "Session duration=30.01 hr");
    // EXPECT does not abort, so the default locale is always restored for later tests.
    QLocale::setDefault(previous);
}

TEST_F(QvValidationSessionTest, OnlyRejectedContentWritesNoSessionFiles) {
    QvValidationSession session(projectDir());
    session.SaveFiles = true;
    session.activate(start, "2575", "a.qvn", "ADT", "A01");
    // Rejected bytes are written unchanged to "Non-HL7 Message0.tmp"; with nothing else recorded,
    // SaveSessionFiles returns false and writes no session files.
    const QString rejected = session.saveRejected(QByteArray("PID|1\r\xff"));
    EXPECT_FALSE(session.SaveSessionFiles(start.addSecs(60)));
    EXPECT_EQ(files(session), QStringList({"Non-HL7 Message0.tmp"}));
    EXPECT_EQ(read(rejected), QByteArray("PID|1\r\xff"));
}

TEST_F(QvValidationSessionTest, TwoSavesWriteNumberedFilesWithTwoPairsOfEndLines) {
    QvValidationSession session(projectDir());
    session.activate(start, "2575", "a.qvn", "ADT", "A01");
    session.addMessage("MSH|^~\\&|A\rPID|1\r");
    session.appendStatsLine(row(1, "ADT", "A01", "127.0.0.1"));
    // The first save at 30 minutes writes file 0 of messages and stats; the receive error added
    // later only appears at the second save, so its file is numbered 0.
    ASSERT_TRUE(session.SaveSessionFiles(start.addSecs(1800)));
    session.addReceiveError("lost");
    ASSERT_TRUE(session.SaveSessionFiles(start.addSecs(3600)));
    EXPECT_EQ(files(session), QStringList({"SessionMessages0.tmp", "SessionMessages1.tmp", "SessionRcvErrors0.tmp",
                                           "SessionStats0.tmp", "SessionStats1.tmp"}));
    // The message's CRs become CR LF and each message is followed by a blank line.
    EXPECT_EQ(read(session.folder() + "SessionMessages1.tmp"), QByteArray("MSH|^~\\&|A\r\nPID|1\r\n\r\n"));
    const QStringList stats = QString::fromUtf8(read(session.folder() + "SessionStats1.tmp")).split("\r\n");
    EXPECT_EQ(stats.at(0), "Service Port=2575");
    EXPECT_EQ(stats.at(3), "Validation profile=a.qvn");
    EXPECT_EQ(stats.at(7), "#\tMT\tET\tClient\t\tStatus\tParse ms\tVal ms\tTot ms\tMsg Size\tWell Formed");
    EXPECT_EQ(stats.at(8), "1\tADT\tA01\t127.0.0.1\tSuccess\t3\t\t4\t8\t120\tER7\tYes");
    // The second stats file holds the whole log, including the end lines of the first save, so two
    // duration and two End time lines appear; the last one is 3600 s, 1.00 hr.
    EXPECT_EQ(stats.filter("Session duration=").size(), 2);
    EXPECT_EQ(stats.filter("Session duration=").last(), "Session duration=1.00 hr");
    EXPECT_EQ(stats.filter("End time=").size(), 2);
}

TEST_F(QvValidationSessionTest, MessageLogFlushesPast64000WhenSaving) {
    // Nine header characters plus 990 x is 999, plus CR LF is 1001 per message; 64 of them make
    // 64064, past kMessageLogLimit.
    const QString message = "MSH|^~\\&|" + QString(990, u'x');  // 1001 characters with CR LF
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saving" : "not saving");
        QvValidationSession session(projectDir());
        session.SaveFiles = save;
        for (int i = 0; i < 64; ++i)
            session.addMessage(message);
        // 64064 characters: past the limit; saving, they are in their file as they came.
        if (save) {
            EXPECT_EQ(files(session), QStringList({"SessionMessages0.tmp"}));
            // When saving, a log past the limit is flushed to its own file and the in-memory log
            // starts again, so the 65th message alone fills file 1 and the log.
            EXPECT_EQ(read(session.folder() + "SessionMessages0.tmp").size(), 64 * 1001);
        } else {
            EXPECT_TRUE(files(session).isEmpty());
        }
        session.addMessage(message);
        if (save) {
            EXPECT_EQ(files(session), QStringList({"SessionMessages0.tmp", "SessionMessages1.tmp"}));
            EXPECT_EQ(read(session.folder() + "SessionMessages0.tmp").size(), 64 * 1001);
            EXPECT_EQ(read(session.folder() + "SessionMessages1.tmp").size(), 1001);
            EXPECT_EQ(session.messageLog().size(), 1001);
        } else {
            EXPECT_TRUE(files(session).isEmpty());
            // When not saving, nothing reaches disk and the log is trimmed to kMessageLogLimit
            // characters, keeping its newest end.
            EXPECT_EQ(session.messageLog().size(), QvValidationSession::kMessageLogLimit);
            EXPECT_TRUE(session.messageLog().endsWith(message + "\r\n"));
        }
    }
}

// A crash must not take the session's records with it: each message is in the files once it has
// been processed, before any save.
TEST_F(QvValidationSessionTest, SavingRecordsEachMessageAsItComes) {
    QvValidationSession session(projectDir());
    session.SaveFiles = true;
    session.activate(start, "2575", "a.qvn", "ADT", "A01");
    for (int i = 1; i <= 3; ++i) {
        session.addMessage(QStringLiteral("MSH|%1\r").arg(i));
        session.appendStatsLine(row(i, "ADT", "A01", "127.0.0.1"));
    }
    // While saving, each message is written as it arrives, with CR LF endings and a blank line
    // after it.
    EXPECT_EQ(read(session.folder() + "SessionMessages0.tmp"), QByteArray("MSH|1\r\n\r\nMSH|2\r\n\r\nMSH|3\r\n\r\n"));
    const QStringList stats = QString::fromUtf8(read(session.folder() + "SessionStats0.tmp")).split("\r\n");
    // Twelve parts: seven header lines, the column header, three rows, and an empty part after the
    // final CR LF.
    ASSERT_EQ(stats.size(), 12) << stats.join('\n').toStdString();
    EXPECT_EQ(stats.at(0), "Service Port=2575");
    EXPECT_EQ(stats.at(10), "3\tADT\tA01\t127.0.0.1\tSuccess\t3\t\t4\t8\t120\tER7\tYes");
    // Turned off and on again, nothing is lost: the log goes on in a new file holding all of it.
    session.SaveFiles = false;
    // Row 4 is only held in memory; the next append with saving on writes a new file SessionStats1
    // holding rows 1 to 5, so 7 + 1 + 5 + 1 = 14 parts.
    session.appendStatsLine(row(4, "ADT", "A01", "127.0.0.1"));
    session.SaveFiles = true;
    session.appendStatsLine(row(5, "ADT", "A01", "127.0.0.1"));
    const QStringList again = QString::fromUtf8(read(session.folder() + "SessionStats1.tmp")).split("\r\n");
    ASSERT_EQ(again.size(), 14);
    EXPECT_TRUE(again.at(11).startsWith("4\t"));
    EXPECT_TRUE(again.at(12).startsWith("5\t"));
}

// Receive errors are in their file as they happen, not only at a save; a save ends the file and a
// later error goes to a new one that begins with the errors before it.
TEST_F(QvValidationSessionTest, SavingRecordsEachReceiveErrorAsItHappens) {
    QvValidationSession session(projectDir());
    session.SaveFiles = true;
    session.activate(start, "2575", "a.qvn", "ADT", "A01");
    session.addReceiveError("Listener, connection from 127.0.0.1: one");
    EXPECT_EQ(read(session.folder() + "SessionRcvErrors0.tmp"),
              QByteArray("Listener, connection from 127.0.0.1: one\r\n"));
    session.addMessage("MSH|1\r");
    session.appendStatsLine(row(1, "ADT", "A01", "127.0.0.1"));
    session.addReceiveError("two");
    ASSERT_TRUE(session.SaveSessionFiles(start.addSecs(60)));
    EXPECT_EQ(files(session).filter("SessionRcvErrors"), QStringList({"SessionRcvErrors0.tmp"}));
    EXPECT_EQ(read(session.folder() + "SessionRcvErrors0.tmp"),
              QByteArray("Listener, connection from 127.0.0.1: one\r\ntwo\r\n"));
    session.addReceiveError("three");
    // After a save the next error starts file 1, which repeats the earlier errors before the new
    // one.
    EXPECT_EQ(read(session.folder() + "SessionRcvErrors1.tmp"),
              QByteArray("Listener, connection from 127.0.0.1: one\r\ntwo\r\nthree\r\n"));
}

// Unsaved, the receive-error log keeps only its last lines, as the statistics log does.
TEST_F(QvValidationSessionTest, UnsavedReceiveErrorsKeepTheirLastLines) {
    QvValidationSession session(projectDir());
    session.activate(start, "2575", "a.qvn", "ADT", "A01");
    session.addMessage("MSH|1\r");
    // Five more errors than kStatsLogLimit, so the oldest five, fault 0 to fault 4, are dropped
    // from memory.
    const qsizetype count = QvValidationSession::kStatsLogLimit + 5;
    for (qsizetype i = 0; i < count; ++i)
        session.addReceiveError(QStringLiteral("fault %1").arg(i));
    // With saving off, errors stay in memory until the explicit save.
    EXPECT_TRUE(files(session).filter("SessionRcvErrors").isEmpty());
    ASSERT_TRUE(session.SaveSessionFiles(start.addSecs(60)));
    const QStringList lines =
        QString::fromUtf8(read(session.folder() + "SessionRcvErrors0.tmp")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), QvValidationSession::kStatsLogLimit);
    EXPECT_EQ(lines.first(), "fault 5");
    EXPECT_EQ(lines.last(), QStringLiteral("fault %1").arg(count - 1));
}

// The session never deletes its files: each name pattern counts on from its last number, so the
// thousandth report costs what the first did; a name someone else took is still skipped.
TEST_F(QvValidationSessionTest, FileNamesCostTheSameHoweverManyTheFolderHolds) {
    QvValidationSession session(projectDir());
    // A pre-existing ValidationRpt1 makes the session skip that name: the first report is 0, the
    // second 2.
    QFile taken(session.folder() + "ValidationRpt1.tmp");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    std::vector<qint64> calls, syncs;
    for (int i = 0; i < 1000; ++i) {
        // QvFiles::fileCalls holds running counters; the difference across one saveReport is that
        // call's cost.
        const QvFiles::QvFileCalls before = QvFiles::fileCalls();
        const QString path = session.saveReport({"finding 1", "finding 2"});
        const QvFiles::QvFileCalls after = QvFiles::fileCalls();
        calls.push_back(after.calls - before.calls);
        syncs.push_back(after.syncs - before.syncs);
        if (i < 2) {
            EXPECT_EQ(QFileInfo(path).fileName(), i == 0 ? "ValidationRpt0.tmp" : "ValidationRpt2.tmp");
        }
    }
    // The thousandth report makes as many file calls as the third, the first after the skipped
    // name.
    EXPECT_EQ(calls.back(), calls.at(2));
    EXPECT_EQ(syncs.back(), 0) << "a file is synced with its batch, not on its own";
    // 1000 reports plus the pre-existing file.
    EXPECT_EQ(files(session).size(), 1001);
    const QvFiles::QvFileCalls before = QvFiles::fileCalls();
    EXPECT_TRUE(session.sync());
    // sync() costs a single sync call for all files written so far.
    EXPECT_EQ(QvFiles::fileCalls().syncs - before.syncs, 1) << "the folder, once for the batch";
}

TEST_F(QvValidationSessionTest, ReportsOfReceivedAndOfFileMessages) {
    QvValidationSession session(projectDir());
    // With a profile and a message, the report has a profile line, a blank line, the findings, a
    // blank line, "Message:", the message with CR turned to CR LF, and a closing blank line;
    // without them it is only the findings.
    const QString received = session.saveReport({"finding 1", "finding 2"}, "=a.qvn", "MSH|x\rPID|1\r");
    EXPECT_EQ(read(received),
              QByteArray("Validating Profile: =a.qvn\r\n\r\nfinding 1\r\nfinding 2\r\n\r\nMessage:\r\nMSH|x\r\nPID|1\r\n\r\n"));
    const QString fromFile = session.saveReport({"finding 1", "finding 2"});
    EXPECT_EQ(read(fromFile), QByteArray("finding 1\r\nfinding 2\r\n"));
    EXPECT_EQ(files(session), QStringList({"ValidationRpt0.tmp", "ValidationRpt1.tmp"}));
}

TEST_F(QvValidationSessionTest, CloseSavesOrTrashesTheFolder) {
    QvValidationSession kept(projectDir());
    kept.addMessage("MSH|a");
    // Closing with true saves messages and stats; no error file appears because no receive error
    // was added.
    kept.close(true, start);
    EXPECT_EQ(files(kept), QStringList({"SessionMessages0.tmp", "SessionStats0.tmp"}));

    QvValidationSession dropped(projectDir());
    dropped.addMessage("MSH|a");
    // Closing with false removes the folder from the project tree.
    dropped.close(false, start);
    EXPECT_FALSE(QFileInfo::exists(dropped.folder()));
}

// Without a desktop trash to use (no data folder, as for a service account), the folder goes to
// "--Recycled" beside the session folders; nothing is made in the working folder.
TEST_F(QvValidationSessionTest, WithoutATrashTheFolderGoesBesideTheSessions) {
    // A data folder that does not exist and an empty HOME leave no trash to use; HOME and the
    // working folder are restored before the checks, and TearDown unsets XDG_DATA_HOME.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("no-data-folder")));
    const QString home = qEnvironmentVariable("HOME");
    qputenv("HOME", QFile::encodeName(dir.filePath("home")));
    QDir().mkpath(dir.filePath("home"));
    QDir().mkpath(dir.filePath("cwd"));
    const QString working = QDir::currentPath();
    QDir::setCurrent(dir.filePath("cwd"));
    QvValidationSession dropped(projectDir());
    dropped.addMessage("MSH|a");
    dropped.close(false, start);
    QDir::setCurrent(working);
    qputenv("HOME", QFile::encodeName(home));
    EXPECT_FALSE(QFileInfo::exists(dropped.folder()));
    // The recycled folder keeps its session name, here without a trailing slash.
    EXPECT_TRUE(QFileInfo(projectDir() + "--MsgValSessions/--Recycled/ValidationSession0").isDir());
    EXPECT_TRUE(QDir(dir.filePath("cwd")).isEmpty()) << "nothing in the working folder";
    EXPECT_TRUE(QDir(dir.filePath("home")).isEmpty());
}

TEST_F(QvValidationSessionTest, NewSessionKeepsTheLogsForTheNewFolder) {
    QvValidationSession session(projectDir());
    session.saveRejected("PID|1");
    session.addMessage("MSH|a");
    // startNew(false, ...) trashes the old folder, rejected file included, and opens a new one,
    // keeping the in-memory logs.
    session.startNew(false, start);
    // The old folder went to the trash, so its number is free again: the new folder may bear its
    // name, but not its files.
    EXPECT_TRUE(QFileInfo(session.folder()).isDir());
    EXPECT_TRUE(files(session).isEmpty());
    // The trash lives under XDG_DATA_HOME, which SetUp pointed at dir/xdg.
    EXPECT_FALSE(QDir(dir.filePath("xdg/Trash/files")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_TRUE(session.SaveSessionFiles(start));
    // The message kept from before startNew is what the first save in the new folder writes.
    EXPECT_EQ(read(session.folder() + "SessionMessages0.tmp"), QByteArray("MSH|a\r\n"));
}

TEST(QvValidationSessionContent, IsHl7Content) {
    struct Case {
        const char* fault;
        QString text;
        bool hl7;
    };
    // True only when the text starts exactly with MSH|, BHS| or FHS| in upper case, or holds an
    // XML declaration even after leading line breaks and blanks; plain XML, other segments,
    // partial headers and empty text are false.
    const std::vector<Case> cases = {
        {"a message header", "MSH|^~\\&|A\r", true},
        {"a batch header", "BHS|^~\\&\r", true},
        {"a file header", "FHS|^~\\&\r", true},
        {"a segment other than a header", "PID|1\r", false},
        {"two letters of a header", "MS", false},
        {"the tail of the list the check once looked into", "SH,", false},
        {"a comma before the header", ",MSH|", false},
        {"lower case", "msh|^~\\&", false},
        {"a blank before the header", " MSH|^~\\&", false},
        {"empty", "", false},
        {"an XML declaration anywhere", "\r\n  <?xml version=\"1.0\"?><ADT_A01/>", true},
        {"XML without declaration", "<ADT_A01/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvValidationSession::isHl7Content(c.text), c.hl7);
    }
}
