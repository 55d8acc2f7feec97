// Leftover temporary files of killed writes: removed by the file's open, its commit and any atomic
// write of it, and nothing else ever removed; a temporary that a live process holds is kept.
#include "platform/QvFiles.h"

#include "platform/QvCompoundFile.h"
#include "tests/platform/WriterProcess.h"
#include "tests/platform/CompoundTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Access = QvStorage::Access;

// What a write killed before its rename leaves beside the file.
const QString kLeftover = QStringLiteral(".p.qvn.1a2b3c4d.tmp");

// The ways a file is opened or saved; each runs plant just before the step that must sweep.
struct Operation {
    const char* name;
    std::function<void(const QString& path, const std::function<void()>& plant)> run;
};

const Operation kOperations[] = {
    {"opening the compound file",
     [](const QString& path, const std::function<void()>& plant) {
         plant();
         QvCompoundFile::open(path, Access::ReadWrite);
     }},
    {"committing the compound file",
     [](const QString& path, const std::function<void()>& plant) {
         auto root = QvCompoundFile::open(path, Access::ReadWrite);
         plant();
         writeStream(*root, QStringLiteral("S"), "new");
         root->commit();
     }},
    {"writing the file atomically",
     [](const QString& path, const std::function<void()>& plant) {
         plant();
         QvFiles::writeFileAtomically(path, "plain");
     }},
};

class LeftoverTemporariesTest : public ::testing::Test {
public:
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.qvn"));

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString& name) const { return dir.filePath(name); }
    void plant(const QString& name) const {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("half a file");
    }
    void makeFile() const {
        QFile::remove(file);
        auto root = QvCompoundFile::create(file);
        writeStream(*root, QStringLiteral("S"), "old");
    }
    // Everything in the folder but the file itself.
    QStringList others() const {
        QStringList names = QDir(dir.path()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral("p.qvn"));
        return names;
    }
};

TEST(TemporaryNamesTest, OnlyTheFilesOwnTemporariesMatch) {
    struct Case {
        const char* fault;
        const char* fileName;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"a write's temporary is not recognised", ".p.qvn.1a2b3c4d.tmp", "p.qvn", true},
        {"a temporary with one digit is not recognised", ".p.qvn.0.tmp", "p.qvn", true},
        {"the temporary of a temporary's own write is not recognised", "..p.qvn.5e.tmp.1f.tmp", "p.qvn", true},
        {"the temporary of a hidden file is not recognised", "..qv.ini.ff.tmp", ".qv.ini", true},
        {"the file itself is taken for its temporary", "p.qvn", "p.qvn", false},
        {"another file's temporary is taken for one", ".q.qvn.1a2b.tmp", "p.qvn", false},
        {"a file whose name begins with the name is taken for one", ".p.qvn.x.1a2b.tmp", "p.qvn", false},
        {"a file whose name is the name's beginning is taken for one", ".p.qv.1a2b.tmp", "p.qvn", false},
        {"a name differing in case is taken for the same", ".P.QVN.1a2b.tmp", "p.qvn", false},
        {"non-hex digits are taken for digits", ".p.qvn.12g4.tmp", "p.qvn", false},
        {"upper-case hex (never written so) is taken for digits", ".p.qvn.1A2B.tmp", "p.qvn", false},
        {"nine digits are taken for a temporary's", ".p.qvn.123456789.tmp", "p.qvn", false},
        {"a name without digits is taken for a temporary", ".p.qvn..tmp", "p.qvn", false},
        {"the name with only \".tmp\" is taken for a temporary", ".p.qvn.tmp", "p.qvn", false},
        {"a visible file is taken for a temporary", "p.qvn.1a2b.tmp", "p.qvn", false},
        {"another ending is taken for \".tmp\"", ".p.qvn.1a2b.tmp~", "p.qvn", false},
        {"an upper-case ending is taken for \".tmp\"", ".p.qvn.1a2b.TMP", "p.qvn", false},
        {"a name without the ending is taken for a temporary", ".p.qvn.1a2b", "p.qvn", false},
        {"the temporary of the hidden file of the same name is taken for one", "..p.qvn.1a2b.tmp", "p.qvn", false},
        {"a temporary's own name without its dot is taken for one", ".p.qvn.1a2b.tmp.3c.tmp", "p.qvn", false},
        {"a temporary of a folder is taken for one of a file in it", ".1a2b.tmp", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(QvFiles::isTemporaryOf(QString::fromUtf8(c.fileName), QString::fromUtf8(c.name)), c.matches)
            << c.fileName << " of " << c.name;
    }
}

TEST_F(LeftoverTemporariesTest, TheFilesOwnLeftoversGoAndNothingElse) {
    struct Case {
        const char* fault;
        std::function<void(const LeftoverTemporariesTest&)> plantCase;
        QStringList kept;  // besides the file; the leftover kLeftover, planted in every row, must go
    };
    const Case cases[] = {
        {"a leftover of a killed write is left behind", [](const auto&) {}, {}},
        {"a leftover of a temporary's own killed write is left behind",
         [](const auto& t) { t.plant(QStringLiteral("..p.qvn.5e.tmp.1f.tmp")); }, {}},
        {"another file's temporary is taken for one of the file's",
         [](const auto& t) { t.plant(QStringLiteral(".q.qvn.1a2b.tmp")); }, {".q.qvn.1a2b.tmp"}},
        {"the temporary of a file whose name begins with the file's is taken for one",
         [](const auto& t) { t.plant(QStringLiteral(".p.qvn.x.1a2b.tmp")); }, {".p.qvn.x.1a2b.tmp"}},
        {"a name with upper-case digits (never written so) is taken for a temporary",
         [](const auto& t) { t.plant(QStringLiteral(".p.qvn.1A2B.tmp")); }, {".p.qvn.1A2B.tmp"}},
        {"a name with nine digits is taken for a temporary",
         [](const auto& t) { t.plant(QStringLiteral(".p.qvn.123456789.tmp")); }, {".p.qvn.123456789.tmp"}},
        {"a name without digits is taken for a temporary",
         [](const auto& t) { t.plant(QStringLiteral(".p.qvn..tmp")); }, {".p.qvn..tmp"}},
        {"a visible file is taken for a temporary", [](const auto& t) { t.plant(QStringLiteral("p.qvn.1a2b.tmp")); },
         {"p.qvn.1a2b.tmp"}},
        {"a folder of the temporaries' form is removed",
         [](const auto& t) { ASSERT_TRUE(QDir(t.dir.path()).mkdir(QStringLiteral(".p.qvn.2b.tmp"))); },
         {".p.qvn.2b.tmp"}},
        {"a symbolic link of the temporaries' form is removed",
         [](const auto& t) {
             t.plant(QStringLiteral("target"));
             ASSERT_TRUE(QFile::link(t.at(QStringLiteral("target")), t.at(QStringLiteral(".p.qvn.3c.tmp"))));
         },
         {".p.qvn.3c.tmp", "target"}},
    };
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.fault);
            makeFile();
            for (const QString& name : others())
                ASSERT_TRUE(QFile::remove(at(name)) || QDir(at(name)).removeRecursively());
            op.run(file, [&] {
                plant(kLeftover);
                c.plantCase(*this);
            });
            EXPECT_EQ(others(), c.kept);
        }
    }
}

TEST_F(LeftoverTemporariesTest, ATemporaryThatALiveProcessHoldsIsKeptUntilTheProcessEnds) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        makeFile();
        WriterProcess holder({QStringLiteral("hold"), file});
        const QString held = holder.readLine();
        ASSERT_TRUE(QvFiles::isTemporaryOf(held, QStringLiteral("p.qvn"))) << held.toStdString();
        op.run(file, [&] { plant(kLeftover); });
        EXPECT_EQ(others(), QStringList{held});
        holder.kill();
        op.run(file, [] {});
        EXPECT_EQ(others(), QStringList());
    }
}

TEST_F(LeftoverTemporariesTest, ATemporaryRootIsHeldUntilReleasedAndRemovedUnlessCommitted) {
    makeFile();
    QString temp;
    {
        auto root = QvCompoundFile::createTemporary(file);
        temp = root->name();
        EXPECT_TRUE(QvFiles::isTemporaryOf(QFileInfo(temp).fileName(), QStringLiteral("p.qvn")));
        writeStream(*root, QStringLiteral("S"), "never");
        root->discardChanges();
    }
    EXPECT_EQ(others(), QStringList());
    auto root = QvCompoundFile::createTemporary(file);
    temp = root->name();
    writeStream(*root, QStringLiteral("S"), "new");
    root->commit();
    QvCompoundFile::open(file, Access::ReadWrite);  // its sweep must not take the finished file
    EXPECT_EQ(others(), QStringList{QFileInfo(temp).fileName()});
    EXPECT_THROW(QvCompoundFile::open(temp, Access::ReadOnly), QvStorageError);  // still held
}

// When a saving process is killed: every other kill at a random moment up to twice a save's time
// after its start, so that kills fall in every step of a save; the others at a random moment within
// a commit, where a kill leaves a temporary. The times are measured first, as a save under a
// sanitizer on a loaded machine takes many times what it takes otherwise.
constexpr int kKills = 30;
constexpr int kMaxKills = 120;  // kills go on past kKills until both outcomes were seen

// The last version a save process says it has saved; saved when it said none.
int lastSaved(const QStringList& lines, int saved) {
    for (const QString& line : lines)
        if (line != QStringLiteral("commit"))
            saved = line.toInt();
    return saved;
}

TEST_F(LeftoverTemporariesTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndOneOpenClearsItsLeftovers) {
    {
        auto root = QvCompoundFile::create(file);
        WriterProcess::writeVersion(*root, 0);
    }
    const QString other = QStringLiteral(".q.qvn.1a2b.tmp");  // another file's, never touched
    plant(other);

    // One writer saves uncut a few times: the longest save and the longest commit set the windows.
    int saveMs = 1;
    int commitMs = 1;
    int saved = 0;
    {
        WriterProcess writer({QStringLiteral("save"), file});
        ASSERT_EQ(writer.readLine(), QStringLiteral("ready")) << writer.errors().toStdString();
        QElapsedTimer save;
        save.start();
        for (int i = 0; i < 3; ++i) {
            QStringList skipped;
            ASSERT_TRUE(writer.readUntil(QStringLiteral("commit"), skipped)) << writer.errors().toStdString();
            QElapsedTimer commit;
            commit.start();
            const QString version = writer.readLine();
            ASSERT_FALSE(version.isEmpty()) << writer.errors().toStdString();
            commitMs = std::max(commitMs, int(commit.elapsed()));
            saveMs = std::max(saveMs, int(save.restart()));
            saved = version.toInt();
        }
        saved = lastSaved(writer.kill(), saved);
    }
    {
        auto root = QvCompoundFile::open(file, Access::ReadWrite);
        saved = WriterProcess::versionOf(*root);
    }

    QRandomGenerator random(20261213);
    int killsLeavingATemporary = 0;
    int killsAfterASave = 0;
    for (int k = 0; k < kMaxKills && (k < kKills || killsLeavingATemporary == 0 || killsAfterASave == 0); ++k) {
        SCOPED_TRACE(k);
        WriterProcess writer({QStringLiteral("save"), file});
        ASSERT_EQ(writer.readLine(), QStringLiteral("ready")) << writer.errors().toStdString();
        QStringList reported;
        if (k % 2 == 0) {
            writer.runFor(int(random.bounded(2 * saveMs)));
        } else {
            ASSERT_TRUE(writer.readUntil(QStringLiteral("commit"), reported)) << writer.errors().toStdString();
            writer.runFor(int(random.bounded(commitMs + 1)));
        }
        reported += writer.kill();
        ASSERT_TRUE(writer.errors().isEmpty()) << writer.errors().toStdString();
        const int before = saved;
        saved = lastSaved(reported, saved);
        if (others() != QStringList{other})
            ++killsLeavingATemporary;
        auto root = QvCompoundFile::open(file, Access::ReadWrite);
        // The killed save either never replaced the file or did so just before it could say so.
        const int version = WriterProcess::versionOf(*root);
        EXPECT_TRUE(version == saved || version == saved + 1) << version << " after " << saved;
        EXPECT_TRUE(WriterProcess::holdsVersion(*root, version)) << version;
        EXPECT_EQ(others(), QStringList{other});
        if (version > before)
            ++killsAfterASave;
        saved = version;
    }
    // Kills that all fell outside the writes would prove nothing about their leftovers.
    EXPECT_GT(killsLeavingATemporary, 0) << "save " << saveMs << " ms, commit " << commitMs << " ms";
    EXPECT_GT(killsAfterASave, 0) << "save " << saveMs << " ms, commit " << commitMs << " ms";
}

}  // namespace
