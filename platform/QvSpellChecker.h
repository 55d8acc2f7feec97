#pragma once
// Spell checking over hunspell and its system dictionaries. The program stores a language as a
// Windows language number (setting DocViewSpellLang); one table maps it to a dictionary name. The
// user's own words live in a plain word list, one word a line, that Add appends to.
//
// Words that are all capitals, words holding a digit and Roman numerals are never checked (codes
// such as "HL7", "PID3", "XIV" fill the notes of a profile). A repeated word and a blank before
// punctuation are reported as issues of their own.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Hunspell;

struct QvSpellLanguage {
    int number;              // the Windows language number
    const char* dictionary;  // the hunspell dictionary name
    const char* name;        // shown in language lists
};

class QvSpellChecker {
public:
    enum class IssueKind { Misspelled, RepeatedWord, SpaceBeforePunctuation };
    struct Issue {
        IssueKind kind;
        qsizetype position;  // in the checked text
        qsizetype length;
        QString word;             // the text at position
        QStringList suggestions;  // only for Misspelled
    };

    QvSpellChecker();
    ~QvSpellChecker();
    QvSpellChecker(const QvSpellChecker&) = delete;
    QvSpellChecker& operator=(const QvSpellChecker&) = delete;

    // Every language the table knows, in table order.
    static const std::vector<QvSpellLanguage>& languages();
    // The dictionary name of a language number; empty for an unknown number.
    static QString dictionaryName(int languageNumber);
    // Where system dictionaries are looked for ("/usr/share/hunspell" unless set).
    static QString dictionaryFolder();
    static void setDictionaryFolder(const QString& folder);

    // Loads the dictionary of the language and the user word list (which need not exist). False
    // with a reason when the language is unknown or its dictionary files are missing.
    bool open(int languageNumber, const QString& userWordFile, QString& error);
    bool isOpen() const { return hunspell_ != nullptr; }

    // Every issue of text in order of position. Words ignored this session are passed over.
    std::vector<Issue> check(const QString& text) const;
    bool isCorrect(const QString& word) const;
    QStringList suggestions(const QString& word) const;
    // Passes over the word for the rest of this checker's life.
    void ignore(const QString& word);
    // Accepts the word from now on and appends it to the user word list; false with a reason when
    // the list cannot be written (the word is accepted for this session all the same).
    bool addWord(const QString& word, QString& error);

    // True for words the checker never looks at: all capitals, holding a digit, Roman numerals.
    static bool isSkipped(const QString& word);

private:
    std::string encode(const QString& word) const;
    QString decode(const std::string& word) const;

    std::unique_ptr<Hunspell> hunspell_;
    QString userWordFile_;
    QStringList ignored_;
    bool utf8_ = true;
};
