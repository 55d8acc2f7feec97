/*
 * Checks QvProfileRegistry, a list of identifier=path entries read from and written as comma text,
 * and the choice of a profile from MSH-21 of a message header. Lookups ignore case, and the first
 * entry of an identifier wins over later duplicates. add refuses an empty identifier and keeps the
 * path of one already listed. pruneMissing drops entries whose path is not an existing file. The
 * registry is loaded from and stored into TQVNSettings::ProfileDiretory. The selection reads the
 * first component of the first repetition and prefers the current profile's identifier to any
 * registry entry.
 */
#include "messaging/service/QvProfileRegistry.h"

#include "engine/message/THLMessage.h"
#include "model/program/TQVNSettings.h"
#include "platform/QvText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two distinct identifiers. Their lower-case forms are used to show that case is ignored.
const QString kIdA = QStringLiteral("6F1C2A10-0B1E-4C3A-9D1E-AAAAAAAAAAAA");
const QString kIdB = QStringLiteral("0D9E7B22-5C44-4F11-8E2B-BBBBBBBBBBBB");

// Creates an empty file and returns its path. A failure is reported, but the path is still
// returned so the test goes on.
QString touch(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot create " << path.toStdString();
    return path;
}

// A message made of the given MSH line and a PID line, with its header read. Reading the header is
// expected to succeed.
THLMessage headerOf(const QString& msh) {
    THLMessage message;
    message.InputLines = {msh, QStringLiteral("PID|1||123")};
    QString why;
    EXPECT_TRUE(message.ReadHeader(why)) << why.toStdString();
    return message;
}

}  // namespace

TEST(QvProfileRegistry, FirstEntryOfAnIdentifierWinsWithoutCase) {
    const QvProfileRegistry registry(kIdA + "=/p/a.qvn," + kIdB + "=/p/b.qvn," + kIdA.toLower() + "=/p/a2.qvn");
    // size counts the duplicate entry, yet lookup finds index 0, the first entry of kIdA.
    EXPECT_EQ(registry.size(), 3);
    EXPECT_EQ(registry.indexOf(kIdA.toLower()), 0);
    EXPECT_EQ(registry.entry(kIdB.toLower()), kIdB + "=/p/b.qvn");
    EXPECT_EQ(registry.indexOf(QString()), -1);
    // Only a whole identifier matches; a prefix does not.
    EXPECT_EQ(registry.indexOf("6F1C2A10"), -1);  // a prefix is no identifier
}

TEST(QvProfileRegistry, CommaTextKeepsPathsWithBlanks) {
    QvProfileRegistry registry;
    // The path holds a blank and a comma, and it must come back unchanged through commaText.
    EXPECT_EQ(registry.add(kIdA, "/my profiles/a,1.qvn"), 0);
    const QvProfileRegistry back(registry.commaText());
    EXPECT_EQ(back.entries(), QStringList({kIdA + "=/my profiles/a,1.qvn"}));
}

TEST(QvProfileRegistry, AddingAListedIdentifierKeepsItsPath) {
    QvProfileRegistry registry(kIdA + "=/p/a.qvn");
    EXPECT_EQ(registry.add(kIdB, "/p/b.qvn"), 1);
    // A listed identifier, even in another case, returns its existing index and keeps its old
    // path. An empty identifier gives -1 and adds nothing.
    EXPECT_EQ(registry.add(kIdA.toLower(), "/elsewhere/a.qvn"), 0);
    EXPECT_EQ(registry.add(QString(), "/p/c.qvn"), -1);
    EXPECT_EQ(registry.entries(), QStringList({kIdA + "=/p/a.qvn", kIdB + "=/p/b.qvn"}));
}

TEST(QvProfileRegistry, RemoveAtTakesOnlyAnEntry) {
    QvProfileRegistry registry(kIdA + "=/p/a.qvn," + kIdB + "=/p/b.qvn");
    // Indexes past the end or below zero return false and remove nothing.
    EXPECT_FALSE(registry.removeAt(2));
    EXPECT_FALSE(registry.removeAt(-1));
    EXPECT_TRUE(registry.removeAt(0));
    EXPECT_EQ(registry.entries(), QStringList({kIdB + "=/p/b.qvn"}));
}

TEST(QvProfileRegistry, PruneDropsEntriesOfMissingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = touch(dir, "a.qvn");
    const QString b = touch(dir, "b.qvn");
    const QString gone = dir.filePath("gone.qvn");
    // Two missing entries side by side: a scan that moved forward past a removal would skip one.
    QvProfileRegistry registry(QvText::commaText({"X1=" + gone, "X2=" + gone, kIdA + "=" + a, "X3=" + dir.path(),
                                                   "X4", kIdB + "=" + b, "X5=" + gone}));
    // The five entries removed are the three that point at gone.qvn, X3, whose path is a folder,
    // and X4, which has no path.
    EXPECT_EQ(registry.pruneMissing(), 5);
    EXPECT_EQ(registry.entries(), QStringList({kIdA + "=" + a, kIdB + "=" + b}));
}

TEST(QvProfileRegistry, StoreAndReadTheSettings) {
    TQVNSettings settings;
    settings.ProfileDiretory = kIdA + "=/p/a.qvn";
    QvProfileRegistry registry = QvProfileRegistry::fromSettings(settings);
    EXPECT_EQ(registry.entries(), QStringList({kIdA + "=/p/a.qvn"}));
    registry.add(kIdB, "/p/b b.qvn");
    registry.store(settings);
    EXPECT_EQ(QvText::fromCommaText(settings.ProfileDiretory), QStringList({kIdA + "=/p/a.qvn", kIdB + "=/p/b b.qvn"}));
    // Settings with nothing stored give an empty registry.
    EXPECT_TRUE(QvProfileRegistry::fromSettings(TQVNSettings()).entries().isEmpty());
}

TEST(QvProfileSelection, RequestedIdIsTheFirstComponentOfTheFirstRepetition) {
    struct Case {
        const char* fault;
        QString ids;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"empty MSH-21", "", ""},
        {"one identifier", kIdA, kIdA},
        {"a second repetition is ignored", kIdB + "," + kIdA, kIdB},
        {"an assigning authority after the identifier", kIdA + "^QVN^" + kIdB, kIdA},
        {"blanks around the identifier", " " + kIdA + " ", kIdA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // ^ is passed as the component separator. Surrounding blanks are trimmed from the result.
        EXPECT_EQ(QvProfileSelection::requestedId(c.ids, "^"), c.expected);
    }
}

TEST(QvProfileSelection, SelectProfileByMsh21) {
    // kIdB is registered twice, and the message's current profile is kIdA at /cur/a.qvn. The case
    // table shows that the line keeps the identifier as the message wrote it when it names the
    // current profile, but gives the first registry entry for a registered one.
    const QvProfileRegistry registry(kIdB + "=/p/b.qvn," + kIdB + "=/p/b-later.qvn");
    const QString base = "MSH|^~\\&|S|F|R|F|20240101||ADT^A01|MSG1|P|2.5|||||||||";
    struct Case {
        const char* fault;
        QString msh21;
        QString line;
        bool registered;
    };
    const std::vector<Case> cases = {
        {"no MSH-21: the current profile, unnamed", "", "", false},
        {"the current profile's identifier names the current path", kIdA, kIdA + "=/cur/a.qvn", false},
        {"the current identifier in lower case", kIdA.toLower(), kIdA.toLower() + "=/cur/a.qvn", false},
        {"a registered identifier in lower case gives its first entry", kIdB.toLower(), kIdB + "=/p/b.qvn", true},
        {"a repetition after an unknown identifier is not looked at", "UNKNOWN~" + kIdB, "", false},
        {"components after a registered identifier", kIdB + "^QVN^ISO", kIdB + "=/p/b.qvn", true},
        {"an unknown identifier: the current profile", "C0FFEE", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const THLMessage message = headerOf(base + c.msh21);
        const QvProfileChoice choice = SelectProfileByMsh21(message, kIdA, "/cur/a.qvn", registry);
        EXPECT_EQ(choice.line, c.line);
        EXPECT_EQ(choice.registered, c.registered);
    }
    // path() is the part of the chosen line after the identifier, here that of kIdB's first entry.
    EXPECT_EQ(SelectProfileByMsh21(headerOf(base + kIdB), kIdA, "/cur/a.qvn", registry).path(), "/p/b.qvn");
}
