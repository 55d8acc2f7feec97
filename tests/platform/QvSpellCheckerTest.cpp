/*
 * Tests for the spell checker, opened with language 1033 and a word list file in a temporary
 * directory. They cover the kinds and order of issues found in a text, suggestions, and the
 * difference between ignore (kept for the session) and addWord (stored in the list). They also
 * cover the table from language number to dictionary name, and opens that fail. The fixture opens
 * the checker in SetUp, so each TEST_F starts with a fresh, empty word list.
 */
#include "platform/QvSpellChecker.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = QvSpellChecker::IssueKind;

// The Debian en_US dictionary (hunspell-en-us) is a build dependency of the tests.
struct SpellCheckerTest : ::testing::Test {
    // Declared before checker, so the directory outlives the checker that uses the word list
    // inside it.
    QTemporaryDir dir;
    QvSpellChecker checker;
    // The file is not created beforehand: open must succeed while the word list does not exist
    // yet.
    QString words() const { return dir.filePath(QStringLiteral("QVNWords.txt")); }
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, with the open error in the
        // message.
        ASSERT_TRUE(checker.open(1033, words(), error)) << error.toStdString();
    }
};

}  // namespace

// Each case lists its expected issues in order. Position and length are checked against the text:
// in "a word , more" the issue " ," starts at 6 with length 2. The word must be exactly that
// slice.
TEST_F(SpellCheckerTest, IssuesOfATextInOrder) {
    struct Case {
        const char* label;
        const char* text;
        std::vector<std::pair<Kind, const char*>> issues;
    } cases[] = {
        {"misspelled word", "teh patient", {{Kind::Misspelled, "teh"}}},
        {"codes are never checked", "HL7 PID3 XIV segment", {}},
        {"lower-case list numbers pass", "see item xiv", {}},
        {"a word that reads as a roman number in capitals only", "mixx", {{Kind::Misspelled, "mixx"}}},
        {"repeated word", "read the the note", {{Kind::RepeatedWord, "the"}}},
        {"repetition across a comma is not one", "the, the note", {}},
        {"blank before punctuation", "a word , more", {{Kind::SpaceBeforePunctuation, " ,"}}},
        {"mixed", "teh the the end .", {{Kind::Misspelled, "teh"}, {Kind::RepeatedWord, "the"},
                                        {Kind::SpaceBeforePunctuation, " ."}}},
        {"closing quote is not part of the word", "the 'patient'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = checker.check(QString::fromUtf8(c.text));
        // A size mismatch ends the whole test here, before found or issues could be indexed out of
        // range; any later cases are not run.
        ASSERT_EQ(found.size(), c.issues.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, c.issues[i].first);
            EXPECT_EQ(found[i].word, QString::fromUtf8(c.issues[i].second));
            // Ties the reported offsets to the reported word, so an off-by-one position fails even
            // when the word text is right.
            EXPECT_EQ(QString::fromUtf8(c.text).mid(found[i].position, found[i].length), found[i].word);
        }
    }
}

TEST_F(SpellCheckerTest, SuggestsTheForTeh) {
    const auto found = checker.check(QStringLiteral("teh"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].suggestions.contains(QStringLiteral("the")));
}

// ignore leaves no trace in the file, while addWord writes to it and reports failure through
// error.
TEST_F(SpellCheckerTest, IgnoreLastsTheSessionAndAddPersistsInTheWordList) {
    checker.ignore(QStringLiteral("Quorvane"));
    EXPECT_TRUE(checker.check(QStringLiteral("Quorvane")).empty());
    QString error;
    ASSERT_TRUE(checker.addWord(QStringLiteral("Bazwort"), error)) << error.toStdString();
    EXPECT_TRUE(checker.check(QStringLiteral("Bazwort")).empty());
    // A second checker on the same list shows what was stored: Bazwort comes back, Quorvane does
    // not.
    QvSpellChecker second;
    ASSERT_TRUE(second.open(1033, words(), error));
    EXPECT_TRUE(second.check(QStringLiteral("Bazwort")).empty());   // read back from the list
    EXPECT_FALSE(second.check(QStringLiteral("Quorvane")).empty());  // ignoring was not stored
}

// dictionaryName returns an empty string for an unknown number such as 0, and open fails with a
// non-empty error.
TEST(QvSpellChecker, LanguageTableAndMissingDictionaries) {
    EXPECT_EQ(QvSpellChecker::dictionaryName(1033), QStringLiteral("en_US"));
    EXPECT_EQ(QvSpellChecker::dictionaryName(2057), QStringLiteral("en_GB"));
    EXPECT_EQ(QvSpellChecker::dictionaryName(1031), QStringLiteral("de_DE"));
    EXPECT_EQ(QvSpellChecker::dictionaryName(0), QString());
    QvSpellChecker checker;
    QString error;
    EXPECT_FALSE(checker.open(0, QString(), error));
    EXPECT_FALSE(error.isEmpty());
    QTemporaryDir empty;
    // The dictionary folder is shared by every checker. It is saved and restored here, and every
    // check in between is an EXPECT, so the restore always runs.
    const QString saved = QvSpellChecker::dictionaryFolder();
    QvSpellChecker::setDictionaryFolder(empty.path());
    error.clear();
    EXPECT_FALSE(checker.open(1033, QString(), error));
    // Pointed at an empty folder, open fails for 1033 with an error naming the missing en_US.aff
    // file and leaves the checker closed.
    EXPECT_TRUE(error.contains(QStringLiteral("en_US.aff")));
    EXPECT_FALSE(checker.isOpen());
    QvSpellChecker::setDictionaryFolder(saved);
}
