/*
 * Checks path text helpers and file operations. Contents copies truncate the target and remove a
 * partial copy on a write failure. Shell-style copy and rename never overwrite, and a copy picks a
 * free " - Copy" name instead. Recycling moves a file into the trash under XDG_DATA_HOME and makes
 * nothing when there is no data folder. Also covered are emptying a folder without following links
 * and listing files by mask. Failures show their text through the recording prompter.
 */
#include "model/store/QvShellOp.h"

#include "platform/QvPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QString path(const QString& name) const { return dir.filePath(name); }
    // Creates any missing parent folders, and the file closes when f goes out of scope.
    QString make(const QString& name, const QByteArray& bytes) {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // A missing file reads as "<missing>", so it can't be confused with an empty file.
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}  // namespace

// StripPath keeps what follows the last slash, so a trailing slash gives an empty text.
// ExtractFileTitle drops only the last extension: "x.y.qvn" gives "x.y". A dot in a folder name,
// as in "dir.d/file", is not an extension.
TEST(PathText, StripPathAndFileTitle) {
    struct Case {
        const char* path;
        const char* stripped;
        const char* title;
    } cases[] = {
        {"/a/b/x.y.qvn", "x.y.qvn", "x.y"},
        {"name", "name", "name"},
        {"", "", ""},
        {"/a/b/", "", ""},
        {"dir.d/file", "file", "file"},
    };
    for (const Case& c : cases) {
        // Tags any failure with the path of its case.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(StripPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.stripped));
        EXPECT_EQ(ExtractFileTitle(QString::fromLatin1(c.path)), QString::fromLatin1(c.title));
    }
}

TEST_F(FileOperationsTest, CopyFileContentsCopiesBytes) {
    QByteArray data;
    for (int i = 0; i < 5000; ++i)  // several blocks and a partial one
        data.append(char(i));
    const QString src = make(QStringLiteral("src.bin"), data);
    make(QStringLiteral("dst.bin"), QByteArray(9000, 'z'));  // truncated by the copy
    ASSERT_TRUE(CopyFileContents(src, path(QStringLiteral("dst.bin"))));
    // An equal result proves the 9000-byte old contents were cut to the 5000 copied bytes.
    EXPECT_EQ(read(path(QStringLiteral("dst.bin"))), data);

    // A missing source gives exactly one message: "Unable to copy file: ", a carriage return, then
    // text naming the path.
    EXPECT_FALSE(CopyFileContents(path(QStringLiteral("none")), path(QStringLiteral("d2"))));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(QStringLiteral("Unable to copy file: \r")));
    EXPECT_TRUE(prompter.messages().at(0).contains(QStringLiteral("none")));
}

TEST_F(FileOperationsTest, CopyFileContentsOnAFullDiskRemovesThePartialCopy) {
    const QString src = make(QStringLiteral("src.bin"), QByteArray(100000, 'a'));
    const QString dst = path(QStringLiteral("dst.bin"));
    // The limit is applied in a child process, so it cannot affect the test process. The child
    // reports by its exit status, because gtest checks made in the child would not reach the
    // parent.
    const pid_t child = fork();
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process, much as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10000, 10000};  // the disk is "full" after 10,000 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
        QvRecordingPrompter p;
        QvPrompterScope s(&p);
        const bool ok = CopyFileContents(src, dst);
        // _exit skips destructors, so the child does not remove the temporary folder the parent
        // still uses.
        _exit(!ok && p.messages().size() == 1 && p.messages().at(0).startsWith(QStringLiteral("Unable to copy file: ")) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // After the failed write, the partial target must be gone.
    EXPECT_FALSE(QFileInfo::exists(dst));
}

TEST_F(FileOperationsTest, ShellCopyNeverOverwrites) {
    const QString a = make(QStringLiteral("in/a.txt"), "A");
    const QString b = make(QStringLiteral("in/b.txt"), "B");
    make(QStringLiteral("out/a.txt"), "old");
    // An empty destination folder is refused.
    EXPECT_FALSE(ShellCopyFiles({a}, QString()));
    ASSERT_TRUE(ShellCopyFiles({a, b}, path(QStringLiteral("out"))));
    EXPECT_EQ(read(path(QStringLiteral("out/a.txt"))), QByteArray("old"));
    EXPECT_EQ(read(path(QStringLiteral("out/a - Copy.txt"))), QByteArray("A"));
    EXPECT_EQ(read(path(QStringLiteral("out/b.txt"))), QByteArray("B"));
    // "a - Copy.txt" is taken now, so the next free name gets "(2)".
    ASSERT_TRUE(ShellCopyFile(a, path(QStringLiteral("out"))));
    EXPECT_EQ(read(path(QStringLiteral("out/a - Copy (2).txt"))), QByteArray("A"));
    // A folder is copied with its contents, into a destination that does not exist yet.
    ASSERT_TRUE(ShellCopyFile(path(QStringLiteral("in")), path(QStringLiteral("tree"))));  // a folder, recursively
    EXPECT_EQ(read(path(QStringLiteral("tree/b.txt"))), QByteArray("B"));
}

TEST_F(FileOperationsTest, ShellRenameNeverOverwrites) {
    const QString a = make(QStringLiteral("a.txt"), "A");
    const QString b = make(QStringLiteral("b.txt"), "B");
    // Renaming onto an existing name fails and leaves that file untouched.
    EXPECT_FALSE(ShellRenameFile(a, b));
    EXPECT_EQ(read(b), QByteArray("B"));
    ASSERT_TRUE(ShellRenameFile(a, path(QStringLiteral("c.txt"))));
    EXPECT_EQ(read(path(QStringLiteral("c.txt"))), QByteArray("A"));
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST_F(FileOperationsTest, RecycleMovesToTheTrash) {
    // The trash lives under XDG_DATA_HOME; it must exist, or the file lands in the working folder.
    QDir().mkpath(path(QStringLiteral("xdg")));
    // Points the trash at a folder of the test's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("xdg"))));
    const QString a = make(QStringLiteral("a.txt"), "A");
    EXPECT_FALSE(RecycleFile(path(QStringLiteral("missing.txt"))));
    // A folder path is refused, as is a missing file.
    EXPECT_FALSE(RecycleFile(dir.path()));  // a folder is not a file
    ASSERT_TRUE(RecycleFile(a));
    EXPECT_FALSE(QFileInfo::exists(a));
    // Something now exists under the data folder, where the trash holds the moved file.
    EXPECT_FALSE(QDir(path(QStringLiteral("xdg"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    qunsetenv("XDG_DATA_HOME");
}

// A service account has no data folder: nothing is trashed, and nothing is made in the working
// folder instead.
TEST_F(FileOperationsTest, WithoutADataFolderRecycleLeavesTheWorkingFolderAlone) {
    // HOME points at an empty folder and XDG_DATA_HOME at one that does not exist. The working
    // folder is a third empty folder, so any fallback location would show up as a new entry.
    QDir().mkpath(path(QStringLiteral("home")));
    QDir().mkpath(path(QStringLiteral("cwd")));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("missing"))));
    const QString working = QDir::currentPath();
    QDir::setCurrent(path(QStringLiteral("cwd")));
    const QString a = make(QStringLiteral("a.txt"), "A");
    const bool recycled = RecyclePath(a);
    // The working folder and the environment are restored before the checks, so a failing check
    // does not leave them changed.
    QDir::setCurrent(working);
    qputenv("HOME", home);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(recycled);
    EXPECT_TRUE(QFileInfo::exists(a));
    // Both folders stay empty: no trash and no stray copy were made.
    EXPECT_TRUE(QDir(path(QStringLiteral("cwd"))).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("home"))).isEmpty());
}

TEST_F(FileOperationsTest, EmptyFolderKeepsFoldersAndDoesNotFollowLinks) {
    make(QStringLiteral("f/x.txt"), "x");
    make(QStringLiteral("f/.hidden"), "h");
    make(QStringLiteral("f/sub/y.txt"), "y");
    const QString outside = make(QStringLiteral("outside/keep.txt"), "k");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("f/link"))));
    // Files, hidden files and the link are removed. Subfolders are emptied but kept. The link
    // itself is removed without following it into "outside".
    EmptyFolderPlain(path(QStringLiteral("f")));
    EXPECT_EQ(QDir(path(QStringLiteral("f"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"sub"});
    EXPECT_TRUE(QDir(path(QStringLiteral("f/sub"))).isEmpty());
    EXPECT_EQ(read(outside), QByteArray("k"));
}

// The mask matches regardless of case, so "b.QVN" is listed. Folders are left out, and the full
// paths come back sorted by name. A missing folder gives no list at all.
TEST_F(FileOperationsTest, ListFilesByMask) {
    make(QStringLiteral("l/b.QVN"), "");
    make(QStringLiteral("l/a.qvn"), "");
    make(QStringLiteral("l/c.txt"), "");
    QDir().mkpath(path(QStringLiteral("l/d.qvn")));  // a folder is left out
    auto list = ListFiles(path(QStringLiteral("l")), QStringLiteral("*.qvn"));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList({path(QStringLiteral("l/a.qvn")), path(QStringLiteral("l/b.QVN"))}));
    EXPECT_FALSE(ListFiles(path(QStringLiteral("nothere")), QStringLiteral("*")));
}
