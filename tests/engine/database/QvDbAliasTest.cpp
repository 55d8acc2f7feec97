/*
 * Tests how database aliases are read from and added to an ini file kept in a temporary program
 * folder. Each test gets its own QTemporaryDir with a QVN.ini inside it, so ensureDefault, names
 * and find see only the sections that test wrote. Starting from an empty ini, one SQLite alias is
 * expected and its file created under Data. A DBAlias section written first must suppress that
 * default, and a SQLite path is resolved against the folder only when it is relative.
 */
#include "engine/database/QvDbAlias.h"

#include "platform/QvIniFile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QvDbAliasTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Ends with a slash; the third test expects a relative database joined to it to equal
    // dir.filePath of the same path.
    QString programDir() const { return dir.path() + u'/'; }
    // Declared after dir, so the temporary folder already exists when the ini path is taken from
    // it.
    QvIniFile ini{dir.filePath(QStringLiteral("QVN.ini"))};
};

TEST_F(QvDbAliasTest, WithoutAliasesTheDefaultSqliteAliasIsConfiguredAndItsFileCreated) {
    QvDbAliases::ensureDefault(ini, programDir());
    EXPECT_EQ(QvDbAliases::names(ini), QStringList{QStringLiteral("QVNData")});
    // Lookup ignores case: the alias stored as QVNData is found as qvndata.
    const auto alias = QvDbAliases::find(ini, QStringLiteral("qvndata"));
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->name, QStringLiteral("QVNData"));
    EXPECT_TRUE(alias->isSqlite());
    EXPECT_EQ(alias->database, QStringLiteral("Data/QVNData.sqlite"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Data/QVNData.sqlite"))).isFile());
}

TEST_F(QvDbAliasTest, AConfiguredAliasIsReadAndNoDefaultAdded) {
    ini.writeString(QStringLiteral("DBAlias\\Lab"), QStringLiteral("Driver"), QStringLiteral("QPSQL"));
    ini.writeString(QStringLiteral("DBAlias\\Lab"), QStringLiteral("Database"), QStringLiteral("lab"));
    ini.writeString(QStringLiteral("DBAlias\\Lab"), QStringLiteral("Host"), QStringLiteral("/run/postgresql"));
    ini.writeInteger(QStringLiteral("DBAlias\\Lab"), QStringLiteral("Port"), 5433);
    ini.writeString(QStringLiteral("DBAlias\\Lab"), QStringLiteral("User"), QStringLiteral("hl7"));
    // A section outside DBAlias, so names must leave it out and find must not return it.
    ini.writeString(QStringLiteral("fMain"), QStringLiteral("Top"), QStringLiteral("1"));
    QvDbAliases::ensureDefault(ini, programDir());
    EXPECT_EQ(QvDbAliases::names(ini), QStringList{QStringLiteral("Lab")});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Data/QVNData.sqlite"))));
    const auto alias = QvDbAliases::find(ini, QStringLiteral("LAB"));
    ASSERT_TRUE(alias);
    EXPECT_TRUE(alias->isPostgres());
    EXPECT_EQ(alias->database, QStringLiteral("lab"));
    EXPECT_EQ(alias->host, QStringLiteral("/run/postgresql"));
    EXPECT_EQ(alias->port, 5433);
    EXPECT_EQ(alias->user, QStringLiteral("hl7"));
    EXPECT_FALSE(QvDbAliases::find(ini, QStringLiteral("fMain")));
    EXPECT_FALSE(QvDbAliases::find(ini, QStringLiteral("Other")));
}

TEST_F(QvDbAliasTest, SqliteFileIsRelativeToTheProgramFolder) {
    QvDbAlias alias;
    alias.database = QStringLiteral("Data/x.sqlite");
    EXPECT_EQ(QvDbAliases::sqliteFile(alias, programDir()), dir.filePath(QStringLiteral("Data/x.sqlite")));
    // An absolute path comes back as it stands, with the program folder ignored.
    alias.database = QStringLiteral("/srv/x.sqlite");
    EXPECT_EQ(QvDbAliases::sqliteFile(alias, programDir()), QStringLiteral("/srv/x.sqlite"));
}

}  // namespace
