// The walk's code tables kept from walk to walk: read once while their file stays the same, read
// again once it changes on disk or through the handle they were read from.

#include "engine/validation/QvTableCodeCache.h"
#include "model/store/StorageLayer.h"
#include "platform/QvPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TableFile {
    QTemporaryDir dir;
    QvRecordingPrompter prompter;
    QvPrompterScope scope{&prompter};
    QString path = dir.filePath(QStringLiteral("tables.qvt"));

    // Writes table 0001 with the codes and commits it to disk.
    void write(const QStringList& codes) {
        QvStorageRef library = QvCompoundFile::isCompoundFile(path) ? OpenStorageFile(path) : CreateStorageFile(path);
        save(library, codes);
        library->commit();
    }
    static void save(const QvStorageRef& library, const QStringList& codes) {
        THL7Table table;
        table.TID = QStringLiteral("0001");
        table.Name = QStringLiteral("Sex");
        for (const QString& code : codes)
            table.AddElement(QStringLiteral("description of ") + code + u'=' + code, nullptr);
        table.SaveToStorage(library, table.TID);
    }
};

QSet<QString> textsOf(const QvTableCodeCache::CodeSet& codes) {
    const QStringList list = codes.codes();
    return QSet<QString>(list.begin(), list.end());
}

QSet<QString> codesOf(QvTableCodeCache& cache, const QvStorageRef& library) {
    cache.begin();
    const auto table = cache.table(library, QStringLiteral("0001"));
    return table && table->table ? textsOf(table->codes) : QSet<QString>{QStringLiteral("<none>")};
}

TEST(QvTableCodeCache, AWalkAfterAnotherGetsTheSameTableWithoutReadingIt) {
    TableFile file;
    file.write({"F", "M"});
    QvStorageRef library = OpenStorageFile(file.path);
    QvTableCodeCache cache;
    cache.begin();
    const auto first = cache.table(library, QStringLiteral("0001"));
    ASSERT_TRUE(first && first->table);
    EXPECT_EQ(textsOf(first->codes), QSet<QString>({"F", "M"}));
    cache.begin();
    EXPECT_EQ(cache.table(library, QStringLiteral("0001")), first);  // the same object: not read again
}

TEST(QvTableCodeCache, ATableEditedThroughTheHandleIsReadAgain) {
    TableFile file;
    file.write({"F", "M"});
    QvStorageRef library = OpenStorageFile(file.path);
    QvTableCodeCache cache;
    EXPECT_EQ(codesOf(cache, library), QSet<QString>({"F", "M"}));
    TableFile::save(library, {"F", "M", "U"});  // not committed: only the handle knows
    EXPECT_EQ(codesOf(cache, library), QSet<QString>({"F", "M", "U"}));
}

TEST(QvTableCodeCache, AFileReplacedOnDiskIsReadAgain) {
    TableFile file;
    file.write({"F", "M"});
    QvTableCodeCache cache;
    {
        const QvStorageRef snapshot = QvCompoundFile::openSnapshot(file.path);
        EXPECT_EQ(codesOf(cache, snapshot), QSet<QString>({"F", "M"}));
    }
    file.write({"A"});
    const QvStorageRef snapshot = QvCompoundFile::openSnapshot(file.path);
    EXPECT_EQ(codesOf(cache, snapshot), QSet<QString>({"A"}));
}

TEST(QvTableCodeCache, AMissingTableStaysMissingUntilItsFileChanges) {
    TableFile file;
    file.write({"F"});
    QvStorageRef library = OpenStorageFile(file.path);
    QvTableCodeCache cache;
    cache.begin();
    const auto missing = cache.table(library, QStringLiteral("0002"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->table, nullptr);
    cache.begin();
    EXPECT_EQ(cache.table(library, QStringLiteral("0002")), missing);  // remembered, not looked for again
    THL7Table table;
    table.TID = QStringLiteral("0002");
    table.AddElement(QStringLiteral("Yes=Y"), nullptr);
    table.SaveToStorage(library, table.TID);
    cache.begin();
    const auto added = cache.table(library, QStringLiteral("0002"));
    ASSERT_TRUE(added && added->table);
    EXPECT_EQ(textsOf(added->codes), QSet<QString>({"Y"}));
}

// Lookups as the walk makes them: codes that share a prefix or a length, an empty code, a code
// listed twice, long and non-Latin codes, and enough codes to fill many probe runs.
TEST(QvTableCodeCache, CodeSetFindsEveryListedCodeAndNoOther) {
    QStringList codes = {"A", "AB", "BA", "", "A", "LONGER-THAN-EIGHT", QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
                         QString::fromUtf16(u"\U0001F600")};
    for (int k = 0; k < 500; ++k)
        codes << QString::number(k * 7);
    const QvTableCodeCache::CodeSet set(codes);
    EXPECT_EQ(set.size(), codes.size() - 1);  // "A" once
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(set.contains(code));
    }
    struct Case {
        const char* why;
        QString code;
    };
    const Case absent[] = {
        {"a prefix of a listed code", "LONGER"},
        {"a listed code with more after it", "ABC"},
        {"another case", "a"},
        {"a number not listed", "8"},
        {"one more than a listed number", "3501"},
        {"half of a surrogate pair", QString(QChar(0xD83D))},
        {"a listed code with a space", "A "},
    };
    for (const Case& c : absent) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(set.contains(c.code));
    }
    EXPECT_EQ(set.codes().first(3), QStringList({"A", "AB", "BA"}));
    EXPECT_FALSE(QvTableCodeCache::CodeSet().contains(u"A"));
    EXPECT_FALSE(QvTableCodeCache::CodeSet(QStringList()).contains(u""));
}

}  // namespace
