/*
 * Tests the temp-file and folder naming helpers inside a fresh QTemporaryDir per test, steering
 * the temp location by overriding TEMP, TMP or XDG_DATA_HOME for one test's scope. Most tests call
 * a helper, then compare the returned path and what exists on disk. The race tests start two
 * LockHolder child processes, release both with the same "go" line, and check that no name or
 * folder was handed out twice. The purge test keeps one lock holder alive and kills another, so
 * entries with a running owner and with a gone owner are both present when PurgeOrphanTempFiles
 * runs.
 */
#include "model/store/TempFiles.h"

#include "tests/EnvOverride.h"

#include "tests/model/store/LockHolder.h"
#include "model/store/NamedLocks.h"
#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own QTemporaryDir, removed with its contents when the fixture is destroyed,
// so files made by one test never reach another.
class TempFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // A failed ASSERT here only returns from this helper; the calling test carries on unless it
    // checks for a fatal failure itself.
    static void touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    // A file that cannot be opened yields "<missing>", so a comparison against expected bytes
    // fails visibly instead of matching an empty file.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // lstat does not follow a final symbolic link, so a link's own mode is reported; 0 stands for
    // a failed call and never passes a 0700 check.
    static mode_t modeOf(const QString& file) {
        struct stat st {};
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : 0;
    }
};

// Starts two helpers that each make `count` names once both are ready, and returns all names.
QStringList raceTwoProcesses(const QStringList& args) {
    // Both children start before either is released, so their loops overlap instead of one
    // finishing before the other begins.
    LockHolder first(args);
    LockHolder second(args);
    // Waiting for both "ready" lines means each child has parsed its arguments before the signal
    // goes out.
    EXPECT_EQ(first.readLine(), QStringLiteral("ready"));
    EXPECT_EQ(second.readLine(), QStringLiteral("ready"));
    first.writeLine("go");
    second.writeLine("go");
    // Each child's output is read until it ends; the result holds the first child's names, then
    // the second's.
    QStringList names = first.readToEnd() + second.readToEnd();
    // The failure message prints only the first child's errors.
    EXPECT_TRUE(first.errors().isEmpty() && second.errors().isEmpty()) << first.errors().toStdString();
    return names;
}

}  // namespace

TEST_F(TempFilesTest, UniqueFileNameTakesTheFirstFreeNumberFromOne) {
    const QString report = path(QStringLiteral("report.xml"));
    EXPECT_EQ(UniqueFileName(report), report);  // a free name stays as it is
    touch(report);
    touch(path(QStringLiteral("report_1.xml")));
    // With report.xml and report_1.xml taken, the count moves on to 2, and the suffix goes before
    // the extension.
    EXPECT_EQ(UniqueFileName(report), path(QStringLiteral("report_2.xml")));
    touch(path(QStringLiteral("noext")));
    // A name without an extension gets the suffix at its very end.
    EXPECT_EQ(UniqueFileName(path(QStringLiteral("noext"))), path(QStringLiteral("noext_1")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("report_2.xml"))));  // nothing is created
}

TEST_F(TempFilesTest, MissingTempFolderIsCreatedAndNamesAreReserved) {
    const QString temp = path(QStringLiteral("missing/temp"));
    EnvOverride setTemp("TEMP", temp);
    // Temp names count from 0, unlike UniqueFileName, which starts at 1; prefix "qv" and the
    // default extension give qv0.tmp.
    EXPECT_EQ(UniqueTempFileName(QString(), QStringLiteral("qv")), temp + QStringLiteral("/qv0.tmp"));
    EXPECT_TRUE(QFileInfo(temp).isDir());
    // The first name is now a file of ours, so the next caller gets the next number.
    EXPECT_EQ(UniqueTempFileName(QString(), QStringLiteral("qv")), temp + QStringLiteral("/qv1.tmp"));
    // Names are checked with their own extension, so qv0.xml is free although qv0.tmp and qv1.tmp
    // exist.
    EXPECT_EQ(UniqueTempFileNameExt(QString(), QStringLiteral("qv"), QStringLiteral("xml")),
              temp + QStringLiteral("/qv0.xml"));
    // The folder is returned with a trailing slash.
    EXPECT_EQ(GetTempFolder(), temp + u'/');
}

TEST_F(TempFilesTest, TempFolderFallsBackFromTempToTmp) {
    // With TEMP cleared, the folder comes from TMP, again ending in a slash.
    EnvOverride noTemp("TEMP", QString());
    EnvOverride setTmp("TMP", path(QStringLiteral("tmp")));
    EXPECT_EQ(GetTempFolder(), path(QStringLiteral("tmp/")));
}

TEST_F(TempFilesTest, SharedTempFolderGetsAPrivateSubfolder) {
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);  // like /tmp
    EnvOverride setTemp("TEMP", shared);
    // The subfolder name carries the effective user id, so users of one shared folder each get
    // their own.
    const QString own = shared + QStringLiteral("/quorvane-%1/").arg(::geteuid());
    EXPECT_EQ(GetTempFolder(), own);
    // Only the owner may read, write or enter the private subfolder.
    EXPECT_EQ(modeOf(own) & 0777, 0700u);
    EXPECT_EQ(UniqueTempFileName(QString(), QStringLiteral("x")), own + QStringLiteral("x0.tmp"));
}

TEST_F(TempFilesTest, PlantedSymbolicLinkIsRefusedAsPrivateFolder) {
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("target"))));
    // The link sits exactly where the private subfolder would go and points at a folder outside
    // the shared one.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target")), shared + QStringLiteral("/quorvane-%1").arg(::geteuid())));
    EnvOverride setTemp("TEMP", shared);
    EXPECT_THROW(GetTempFolder(), QvIoError);
    EXPECT_THROW(UniqueTempFileName(QString(), QStringLiteral("x")), QvIoError);
    // An empty target shows that no temp file was written through the link.
    EXPECT_TRUE(QDir(path(QStringLiteral("target"))).isEmpty());
}

TEST_F(TempFilesTest, GivenFolderIsCreatedWithItsParents) {
    const QString folder = path(QStringLiteral("a/b"));
    // A given folder replaces the temp folder; both missing levels are created, and the returned
    // name then exists as a file.
    EXPECT_EQ(UniqueTempFileName(folder, QStringLiteral("p")), folder + QStringLiteral("/p0.tmp"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/p0.tmp")));
}

TEST_F(TempFilesTest, TwoProcessesNeverGetTheSameTempName) {
    const int perProcess = 40;
    const QStringList names = raceTwoProcesses(
        {QStringLiteral("tempnames"), dir.path(), QStringLiteral("race"), QString::number(perProcess)});
    // Each child prints perProcess names, 80 in all.
    ASSERT_EQ(names.size(), 2 * perProcess);
    // The set keeps all 80 only if no name came back twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 2 * perProcess);
    for (const QString& name : names)
        EXPECT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
}

// The number starts at 0: S0 is a folder and S1 a file, so S2 is the first free name.
TEST_F(TempFilesTest, UniqueFolderNameSkipsTakenNamesAndCreatesNothing) {
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("S0"))));
    touch(path(QStringLiteral("S1")));  // a file takes the name too: no folder could be made there
    EXPECT_EQ(UniqueFolderName(dir.path(), QStringLiteral("S")), path(QStringLiteral("S2")));
    // Unlike temp names, a folder name is only chosen, not reserved on disk.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("S2"))));
}

TEST_F(TempFilesTest, SessionFoldersAreNumberedUnderTheProjectsFolder) {
    const QString projects = path(QStringLiteral("Projects/"));
    ASSERT_TRUE(QDir().mkdir(projects));
    // Session folders go into --MsgValSessions inside the projects folder, and the projects path's
    // trailing slash adds no second separator.
    const QString parent = path(QStringLiteral("Projects/--MsgValSessions"));
    EXPECT_EQ(NewValidationSessionFolder(projects), parent + QStringLiteral("/ValidationSession0"));
    // The first call created its folder, so the second call gets number 1.
    EXPECT_EQ(NewValidationSessionFolder(projects), parent + QStringLiteral("/ValidationSession1"));
    EXPECT_TRUE(QFileInfo(parent + QStringLiteral("/ValidationSession1")).isDir());
}

TEST_F(TempFilesTest, TwoProcessesNeverShareASessionFolder) {
    const int perProcess = 15;
    const QString projects = path(QStringLiteral("Projects/"));
    ASSERT_TRUE(QDir().mkdir(projects));
    const QStringList folders =
        raceTwoProcesses({QStringLiteral("sessions"), projects, QString::number(perProcess)});
    ASSERT_EQ(folders.size(), 2 * perProcess);
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 2 * perProcess);
    // Counting the folders on disk shows every returned folder was created and no extra one was
    // left.
    EXPECT_EQ(QDir(path(QStringLiteral("Projects/--MsgValSessions"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
              2 * perProcess);
}

TEST_F(TempFilesTest, SessionSubfolderIsCreatedOrEmptied) {
    // The emptied files go to this trash; Qt only sets one up in a data folder that exists.
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("xdg"))));
    EnvOverride trash("XDG_DATA_HOME", path(QStringLiteral("xdg")));
    const QString session = path(QStringLiteral("ValidationSession0"));
    // Neither the session folder nor its subfolder exists yet; both are created.
    const QString sub = PrepareSessionSubfolder(session, QStringLiteral("ValRepDebug"));
    EXPECT_EQ(sub, session + QStringLiteral("/ValRepDebug"));
    ASSERT_TRUE(QFileInfo(sub).isDir());

    touch(sub + QStringLiteral("/old.txt"));
    // A trailing slash on the session path gives the same subfolder path.
    EXPECT_EQ(PrepareSessionSubfolder(session + u'/', QStringLiteral("ValRepDebug")), sub);
    EXPECT_TRUE(QDir(sub).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("xdg/Trash/files/old.txt"))));  // trashed, not deleted
}

TEST_F(TempFilesTest, RecordTempFileAddsAnEntryToBothPlaces) {
    const QString listFile = path(QStringLiteral("list.tmp"));
    QString list = QStringLiteral("OTHER=/x/y.tmp");
    RecordTempFile(list, listFile, QStringLiteral("/t/a b.tmp"));
    // The new entry is this instance's id, '=', then the path exactly as given, space included.
    const QString entry = QvLocks::instanceId() + QStringLiteral("=/t/a b.tmp");
    EXPECT_EQ(QvText::fromCommaText(list), QStringList({QStringLiteral("OTHER=/x/y.tmp"), entry}));
    // The file is rewritten with the whole updated list, each entry ending in CRLF, not only the
    // new one.
    EXPECT_EQ(contents(listFile), "OTHER=/x/y.tmp\r\n" + entry.toLatin1() + "\r\n");
}

TEST_F(TempFilesTest, EnsureTempFileFileNamesANewFileOnlyWhenMissing) {
    const QString home = path(QStringLiteral("home"));
    QString listFile = path(QStringLiteral("gone.tmp"));
    // gone.tmp does not exist, so a new list file named QVNtmplist, numbered from 0, is made in
    // home and filled with the comma list, one entry per line.
    QvTempFiles::ensureTempFileFile(listFile, QStringLiteral("A=/p1,B=/p2"), home);
    EXPECT_EQ(listFile, home + QStringLiteral("/QVNtmplist0.tmp"));
    EXPECT_EQ(contents(listFile), "A=/p1\r\nB=/p2\r\n");

    const QString kept = listFile;
    // An existing file keeps its name and content; the C entry is not written.
    QvTempFiles::ensureTempFileFile(listFile, QStringLiteral("C=/p3"), home);
    EXPECT_EQ(listFile, kept);
    EXPECT_EQ(contents(listFile), "A=/p1\r\nB=/p2\r\n");
}

// At exit an empty list leaves no file behind; entries, in the list or in the file (another
// instance's), keep it.
TEST_F(TempFilesTest, AnEmptyListFileIsRemovedAtExit) {
    struct Case {
        const char* name;
        QByteArray fileContent;
        QString list;
        bool stays;
    };
    const Case cases[] = {
        {"nothing listed anywhere", "", QString(), false},
        {"an entry in the list", "", QStringLiteral("A=/p1"), true},
        {"an entry only in the file", "B=/p2\r\n", QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString listFile = path(QStringLiteral("QVNtmplist0.tmp"));
        {
            QFile f(listFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.fileContent);
        }
        // The file is removed only when neither the list nor the file holds an entry.
        QvTempFiles::removeEmptyListFile(listFile, c.list);
        EXPECT_EQ(QFileInfo::exists(listFile), c.stays);
    }
    QvTempFiles::removeEmptyListFile(QString(), QString());  // no file named: nothing to do
}

TEST_F(TempFilesTest, PurgeDeletesOnlyFilesWhoseOwnerIsGoneAndThatAreOurs) {
    const QString own = path(QStringLiteral("own"));
    ASSERT_TRUE(QDir().mkdir(own));
    QTemporaryDir elsewhere;  // not an own folder: nothing there may be deleted

    const QString liveOwner = NewGuidCrcId();
    const QString deadOwner = NewGuidCrcId();
    LockHolder live({QStringLiteral("hold"), liveOwner});
    // Each holder takes the lock named by its owner id, as a running instance would; "held"
    // confirms the lock before the cases are built.
    LockHolder dead({QStringLiteral("hold"), deadOwner});
    ASSERT_EQ(live.readLine(), QStringLiteral("held"));
    ASSERT_EQ(dead.readLine(), QStringLiteral("held"));
    dead.kill();  // a crashed instance: its files are orphans now

    struct Case {
        const char* fault;
        QString file;
        QString entry;
        bool fileStays;
        bool entryStays;
    };
    const auto file = [&](const char* name) { return own + u'/' + QLatin1String(name); };
    const QString outside = elsewhere.filePath(QStringLiteral("outside.tmp"));
    // Entries read "owner=path". Inside the own folders a file is deleted unless its owner's lock
    // is held by another process; outside them nothing is deleted but the entry is still dropped,
    // as is an entry whose file is already gone.
    const std::vector<Case> cases = {
        {"owner still runs", file("live.tmp"), liveOwner + u'=' + file("live.tmp"), true, true},
        {"owner crashed", file("dead.tmp"), deadOwner + u'=' + file("dead.tmp"), false, false},
        {"owner is this instance", file("mine.tmp"), QvLocks::instanceId() + u'=' + file("mine.tmp"), false, false},
        {"entry without owner", file("bare.tmp"), file("bare.tmp"), false, false},
        {"file outside the own folders", outside, deadOwner + u'=' + outside, true, false},
        {"bare entry outside the own folders", outside, outside, true, false},
        {"file deleted by hand, owner runs", QString(), liveOwner + u'=' + file("byhand.tmp"), false, false},
        {"later '=' ends the path", file("eq.tmp"), deadOwner + u'=' + file("eq.tmp") + QStringLiteral("=extra"), false,
         false},
    };
    QStringList listEntries;
    for (const Case& c : cases) {
        if (!c.file.isEmpty())
            touch(c.file);
        listEntries.append(c.entry);
    }
    // The list file holds one more orphan; the purge rewrites it with what is left of the list.
    const QString listFile = path(QStringLiteral("QVNtmplist0.tmp"));
    // This entry is in the list file only, not in the comma list, and its file must still be
    // purged.
    touch(file("fromfile.tmp"));
    {
        QFile f(listFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((deadOwner + u'=' + file("fromfile.tmp") + QStringLiteral("\r\n")).toUtf8());
    }
    QString list = QvText::commaText(listEntries);

    QvLocks::holdInstanceLock();  // as a running instance does; its own lock is re-entrant for the purge
    PurgeOrphanTempFiles(list, listFile, {own});
    QvLocks::releaseInstanceLock();

    QStringList expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        if (!c.file.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(c.file), c.fileStays);
        }
        EXPECT_EQ(QvText::fromCommaText(list).contains(c.entry), c.entryStays);
        if (c.entryStays)
            expected.append(c.entry);
    }
    EXPECT_FALSE(QFileInfo::exists(file("fromfile.tmp")));
    EXPECT_EQ(QvText::fromCommaText(list), expected);
    // The kept entries, each ending in CRLF, replace the file's content, so the file-only entry is
    // gone from it too.
    EXPECT_EQ(contents(listFile), expected.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    // Trying the owners' locks left them as they were.
    EXPECT_EQ(LockStateElsewhere(liveOwner), QStringLiteral("taken"));
    // After the release, this instance's own lock is free to another process.
    EXPECT_EQ(LockStateElsewhere(QvLocks::instanceId()), QStringLiteral("free"));
    EXPECT_TRUE(live.finish());
}
