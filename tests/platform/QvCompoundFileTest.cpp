/*
 * Tests of the compound-file storage. Each test builds a file in its own temporary folder through
 * QvCompoundFile::create or open, works on nested storages and streams, and checks the names or
 * bytes that come back, or the QvStorageCode an operation throws. storageCode turns a thrown
 * QvStorageError into its integer code so that an expected failure is a plain comparison. The
 * fixture's makeFile gives many tests a starting file holding the single stream "S". Some tests
 * fork a child so that a second process, or one under a file-size limit, works on the same file
 * and reports back through its exit status.
 */
#include "platform/QvCompoundFile.h"
#include "tests/platform/CompoundTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Access = QvStorage::Access;

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A failed open is recorded as a test failure naming the path, but the function still returns
    // and the test goes on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray streamContent(QvStorage& storage, const QString& name) {
    // The stream is opened read-only, so this also works on a root that was opened read-only.
    return storage.openStream(name, Access::ReadOnly)->readAll();
}

QStringList names(const QvStorage& storage) {
    // Names come in the order elements() yields them, which is the order
    // EnumerationFollowsTheFormatsOrder checks.
    QStringList out;
    for (const auto& e : storage.elements())
        out << e.name;
    return out;
}

// Returns 0 when op completes and the error's code when it throws QvStorageError; any other
// exception escapes and fails the test. For example, op creating a stream named "a/b" yields
// int(QvStorageCode::InvalidName).
int storageCode(const std::function<void()>& op) {
    try {
        op();
    } catch (const QvStorageError& e) {
        return e.code();
    }
    return 0;
}

class CompoundFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, so files from one test never meet another.
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("f.qvn")) const { return dir.filePath(name); }
    // A file holding one stream "S" with the given bytes.
    void makeFile(const QString& p, const QByteArray& bytes) {
        // Tests read the file right after this returns, so releasing root at the end of the
        // function must leave a complete file on disk.
        auto root = QvCompoundFile::create(p);
        writeStream(*root, QStringLiteral("S"), bytes);
    }
};

}  // namespace

TEST_F(CompoundFileTest, NestedStoragesRoundTripByteExact) {
    QByteArray binary;
    for (int i = 0; i < 70000; ++i)  // crosses the small-stream limit of the format
        binary.append(char(i * 7));
    {
        auto root = QvCompoundFile::create(path());
        auto nodes = root->createStorage(QStringLiteral("Nodes"));
        auto deeper = nodes->createStorage(QStringLiteral("Inner"));
        writeStream(*deeper, QStringLiteral("big"), binary);
        writeStream(*nodes, QStringLiteral("0"), "small");
        writeStream(*root, QStringLiteral("Empty"), QByteArray());
    }
    auto root = QvCompoundFile::open(path(), Access::ReadOnly);
    // "Empty" and "Nodes" have the same length, so here the order is decided by their characters.
    EXPECT_EQ(names(*root), QStringList({"Empty", "Nodes"}));
    EXPECT_EQ(streamContent(*root, QStringLiteral("Empty")), QByteArray());
    auto nodes = root->openStorage(QStringLiteral("nodes"));  // names compare without case
    EXPECT_EQ(streamContent(*nodes, QStringLiteral("0")), QByteArray("small"));
    EXPECT_EQ(streamContent(*nodes->openStorage(QStringLiteral("Inner")), QStringLiteral("big")), binary);
}

TEST_F(CompoundFileTest, EnumerationFollowsTheFormatsOrder) {
    auto root = QvCompoundFile::create(path());
    for (const char* n : {"10", "b", "2", "AA", "0", "A1", "1"})
        writeStream(*root, QString::fromLatin1(n), "x");
    // Names sort by length first, so the one-character names all precede the two-character ones;
    // within a length, "b" follows "2" and "A1" precedes "AA".
    EXPECT_EQ(names(*root), QStringList({"0", "1", "2", "b", "10", "A1", "AA"}));
}

TEST_F(CompoundFileTest, InvalidNamesAreRefusedAndNothingIsWritten) {
    makeFile(path(), "keep");
    const QByteArray before = readFile(path());
    {
        auto root = QvCompoundFile::open(path(), Access::ReadWrite);
        // Thirty-two characters is one over the limit; separators, ':' and '!' are refused, and so
        // is the empty name.
        for (const QString& bad : {QString(32, u'x'), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                   QStringLiteral("a:b"), QStringLiteral("a!b"), QString()}) {
            SCOPED_TRACE(bad.toStdString());
            EXPECT_EQ(storageCode([&] { root->createStream(bad); }), int(QvStorageCode::InvalidName));
            EXPECT_EQ(storageCode([&] { root->createStorage(bad); }), int(QvStorageCode::InvalidName));
        }
        EXPECT_NO_THROW(root->createStream(QString(31, u'y')));  // 31 characters is the limit
        // The accepted stream is destroyed again so that the file keeps only "S" for the checks
        // below.
        root->destroyElement(QString(31, u'y'));
    }
    // Only the size is compared.
    EXPECT_EQ(readFile(path()).size(), before.size());
    auto root = QvCompoundFile::open(path(), Access::ReadOnly);
    EXPECT_EQ(names(*root), QStringList{"S"});
}

TEST_F(CompoundFileTest, CreatingReplacesAnElementOfTheSameName) {
    auto root = QvCompoundFile::create(path());
    writeStream(*root, QStringLiteral("Part"), "old");
    auto sub = root->createStorage(QStringLiteral("PART"));  // replaces the stream, without case
    // The storage is released first, because replacing an element that is still open is refused
    // with AccessDenied.
    sub.reset();
    EXPECT_EQ(root->elements().size(), 1);
    EXPECT_EQ(root->elements().first().type, QvElementType::Storage);
    // Writing the stream "part" turns the storage back into a stream, which is then found under
    // "Part".
    writeStream(*root, QStringLiteral("part"), "new");
    EXPECT_EQ(streamContent(*root, QStringLiteral("Part")), QByteArray("new"));
}

TEST_F(CompoundFileTest, OpenElementsAreExclusive) {
    auto root = QvCompoundFile::create(path());
    writeStream(*root, QStringLiteral("S"), "x");
    auto sub = root->createStorage(QStringLiteral("Sub"));
    auto held = root->openStream(QStringLiteral("S"));
    // While one handle to "S" is held, a second open or a re-creation of the same name is refused.
    EXPECT_EQ(storageCode([&] { root->openStream(QStringLiteral("S")); }), int(QvStorageCode::AccessDenied));
    EXPECT_EQ(storageCode([&] { root->createStream(QStringLiteral("S")); }), int(QvStorageCode::AccessDenied));
    // "Sub" is still held by sub, so it can be neither opened again nor destroyed.
    EXPECT_EQ(storageCode([&] { root->openStorage(QStringLiteral("Sub")); }), int(QvStorageCode::AccessDenied));
    EXPECT_EQ(storageCode([&] { root->destroyElement(QStringLiteral("Sub")); }), int(QvStorageCode::AccessDenied));
    held.reset();
    sub.reset();
    EXPECT_NO_THROW(root->openStream(QStringLiteral("S")));
    EXPECT_NO_THROW(root->destroyElement(QStringLiteral("Sub")));
}

TEST_F(CompoundFileTest, AnOpenFileCannotBeOpenedAgainHereOrInAnotherProcess) {
    makeFile(path(), "x");
    auto root = QvCompoundFile::open(path(), Access::ReadWrite);
    // In the same process, both a second open and a create over the held file fail.
    EXPECT_EQ(storageCode([&] { QvCompoundFile::open(path(), Access::ReadOnly); }), int(QvStorageCode::ShareViolation));
    EXPECT_EQ(storageCode([&] { QvCompoundFile::create(path()); }), int(QvStorageCode::ShareViolation));
    // The child checks that another process is refused too. _exit ends it without running
    // destructors or atexit handlers, so the folder and the test framework's state stay with the
    // parent.
    const pid_t child = fork();
    if (child == 0)
        _exit(storageCode([&] { QvCompoundFile::open(path(), Access::ReadOnly); }) ==
                      int(QvStorageCode::ShareViolation) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A commit replaces the file; the lock passes to the new one without a gap.
    writeStream(*root, QStringLiteral("T"), "y");
    root->commit();
    // After the commit, the held file is still refused to a new opener.
    EXPECT_EQ(storageCode([&] { QvCompoundFile::open(path(), Access::ReadOnly); }), int(QvStorageCode::ShareViolation));
    root.reset();
    EXPECT_NO_THROW(QvCompoundFile::open(path(), Access::ReadOnly));
}

TEST_F(CompoundFileTest, ReleasingWithoutChangeDoesNotRewrite) {
    makeFile(path(), "x");
    const QByteArray before = readFile(path());
    // Both access and modification times are set to a fixed second well in the past; an unchanged
    // modification time afterwards shows the file was not rewritten.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), old, 0), 0);
    {
        auto root = QvCompoundFile::open(path(), Access::ReadWrite);
        auto s = root->openStream(QStringLiteral("S"));  // opened read/write, read only
        EXPECT_EQ(s->readAll(), QByteArray("x"));
        // Reading a stream does not mark the file as modified.
        EXPECT_FALSE(root->file().isModified());
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(readFile(path()), before);
}

TEST_F(CompoundFileTest, ReadOnlyFilesRefuseChanges) {
    makeFile(path(), "x");
    // 0444 removes write permission for everyone.
    ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0444), 0);
    EXPECT_TRUE(QvCompoundFile::isReadOnlyFile(path()));
    // A read/write open of a file without write permission is refused.
    EXPECT_EQ(storageCode([&] { QvCompoundFile::open(path(), Access::ReadWrite); }), int(QvStorageCode::AccessDenied));
    auto root = QvCompoundFile::open(path(), Access::ReadOnly);
    EXPECT_EQ(storageCode([&] { root->createStream(QStringLiteral("T")); }), int(QvStorageCode::AccessDenied));
    auto s = root->openStream(QStringLiteral("S"));  // read/write asked, read-only given
    // The stream was given read-only access, so the write fails with -1 and the content stays "x".
    EXPECT_EQ(s->write("zz"), -1);
    EXPECT_EQ(s->readAll(), QByteArray("x"));
}

TEST_F(CompoundFileTest, CommitThatFailsHalfWayLeavesThePreviousFile) {
    makeFile(path(), "previous");
    const QByteArray before = readFile(path());
    const pid_t child = fork();
    if (child == 0) {
        // SIGXFSZ is ignored, so a write past the size limit fails with an error instead of
        // killing the child.
        signal(SIGXFSZ, SIG_IGN);
        // The 64 KiB limit is far below the 1 MiB stream written below, so the commit cannot
        // finish and must report MediumFull.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        {
            auto root = QvCompoundFile::open(path(), Access::ReadWrite);
            writeStream(*root, QStringLiteral("Big"), QByteArray(1 << 20, 'b'));
            code = storageCode([&] { root->commit(); });
            root->destroyElement(QStringLiteral("Big"));  // nothing left to write when released
        }
        _exit(code == int(QvStorageCode::MediumFull) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(path()), before);
    // Hidden entries are listed too, so a dot-named temporary left behind would raise the count
    // above one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
    auto root = QvCompoundFile::open(path(), Access::ReadOnly);
    EXPECT_EQ(streamContent(*root, QStringLiteral("S")), QByteArray("previous"));
}

TEST_F(CompoundFileTest, DamagedFilesFailToOpen) {
    QByteArray bytes;
    {
        auto root = QvCompoundFile::create(path());
        // Fifty streams of 100 to 149 bytes give the real file enough content for its prefixes to
        // be cut from.
        for (int i = 0; i < 50; ++i)
            writeStream(*root, QString::number(i), QByteArray(100 + i, 'x'));
    }
    bytes = readFile(path());
    struct Case {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"plain text", "MSH|^~\\&|A|B\r"},
        {"header only", bytes.left(512)},
        {"signature then zeros", bytes.left(8) + QByteArray(4096, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is reused, and Truncate lets each case start from an empty file.
        const QString p = path(QStringLiteral("bad.qvn"));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const int code = storageCode([&] { QvCompoundFile::open(p, Access::ReadOnly); });
        EXPECT_TRUE(code == int(QvStorageCode::InvalidHeader) || code == int(QvStorageCode::DocFileCorrupt)) << code;
    }
}

TEST_F(CompoundFileTest, CreatedFileLeftUnwrittenLeavesNoEmptyFile) {
    // The parent folder does not exist, so create throws FileNotFound.
    EXPECT_EQ(storageCode([&] { QvCompoundFile::create(dir.filePath(QStringLiteral("missing/x.qvn"))); }),
              int(QvStorageCode::FileNotFound));
    { auto root = QvCompoundFile::create(path()); }
    // Releasing a fresh root that was never written still leaves a valid compound file.
    EXPECT_TRUE(QvCompoundFile::isCompoundFile(path()));  // an empty compound file, not an empty file
}

TEST_F(CompoundFileTest, DiscardedChangesAreNeverWritten) {
    makeFile(path(), "kept");
    const QByteArray before = readFile(path());
    {
        auto root = QvCompoundFile::open(path(), Access::ReadWrite);
        writeStream(*root, QStringLiteral("S"), "replaced");
        root->createStorage(QStringLiteral("Nodes"));
        root->discardChanges();
    }
    // After discardChanges, releasing the root leaves the old bytes exactly as they were.
    EXPECT_EQ(readFile(path()), before);
    {
        // A new file whose content is discarded is not left behind empty.
        auto root = QvCompoundFile::create(path(QStringLiteral("new.qvn")));
        writeStream(*root, QStringLiteral("S"), "never");
        root->discardChanges();
    }
    // A created file whose content was discarded does not exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.qvn"))));
}

TEST_F(CompoundFileTest, CopyToMergesStoragesAndReplacesStreams) {
    auto root = QvCompoundFile::create(path());
    auto a = root->createStorage(QStringLiteral("A"));
    auto b = root->createStorage(QStringLiteral("B"));
    {
        auto aSub = a->createStorage(QStringLiteral("Sub"));
        writeStream(*aSub, QStringLiteral("x"), "from A");
        writeStream(*a, QStringLiteral("s"), "A's s");
        auto bSub = b->createStorage(QStringLiteral("Sub"));
        writeStream(*bSub, QStringLiteral("y"), "B keeps");
        writeStream(*b, QStringLiteral("S"), "B's s");
    }
    a->copyTo(*b);
    // A's "s" replaces B's "S", the names matching without case.
    EXPECT_EQ(streamContent(*b, QStringLiteral("s")), QByteArray("A's s"));
    auto bSub = b->openStorage(QStringLiteral("Sub"));
    // Storages of the same name merge: B's "Sub" keeps its "y" and gains A's "x".
    EXPECT_EQ(names(*bSub), QStringList({"x", "y"}));
    // a lies inside root, so copying root into a is refused.
    EXPECT_EQ(storageCode([&] { root->copyTo(*a); }), int(QvStorageCode::AccessDenied));  // into itself
}
