/*
 * Loads a hunspell dictionary chosen by a language number through open, then answers word and text
 * checks against it. check walks the text, finds words, repeated words and blanks before
 * punctuation, and passes words through isCorrect and suggestions. Words cross to hunspell through
 * encode and decode, in the encoding that open found for the loaded dictionary. Until a dictionary
 * is open, every word counts as correct and there are no suggestions.
 */
#include "platform/QvSpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <hunspell/hunspell.hxx>

namespace {

// Shared by every checker; a change only affects later calls to open.
QString g_dictionaryFolder = QStringLiteral("/usr/share/hunspell");

// An apostrophe inside a word keeps "don't" as one word; check trims apostrophes at the end of a
// word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'\''; }

}  // namespace

QvSpellChecker::QvSpellChecker() = default;
QvSpellChecker::~QvSpellChecker() = default;

const std::vector<QvSpellLanguage>& QvSpellChecker::languages() {
    // Numbers are unique in the table but dictionary names are not: 1034 and 3082 both load es_ES.
    static const std::vector<QvSpellLanguage> table = {
        {1033, "en_US", "English (United States)"}, {2057, "en_GB", "English (United Kingdom)"},
        {3081, "en_AU", "English (Australia)"},     {4105, "en_CA", "English (Canada)"},
        {5129, "en_NZ", "English (New Zealand)"},   {7177, "en_ZA", "English (South Africa)"},
        {1031, "de_DE", "German (Germany)"},        {3079, "de_AT", "German (Austria)"},
        {2055, "de_CH", "German (Switzerland)"},    {1036, "fr_FR", "French (France)"},
        {3084, "fr_CA", "French (Canada)"},         {2060, "fr_BE", "French (Belgium)"},
        {4108, "fr_CH", "French (Switzerland)"},    {1034, "es_ES", "Spanish (Traditional Sort)"},
        {3082, "es_ES", "Spanish (Modern Sort)"},   {2058, "es_MX", "Spanish (Mexico)"},
        {1040, "it_IT", "Italian"},                 {1043, "nl_NL", "Dutch"},
        {2067, "nl_BE", "Dutch (Belgium)"},         {1046, "pt_BR", "Portuguese (Brazil)"},
        {2070, "pt_PT", "Portuguese (Portugal)"},   {1053, "sv_SE", "Swedish"},
        {1030, "da_DK", "Danish"},                  {1044, "nb_NO", "Norwegian (Bokmal)"},
        {2068, "nn_NO", "Norwegian (Nynorsk)"},     {1035, "fi_FI", "Finnish"},
        {1045, "pl_PL", "Polish"},                  {1029, "cs_CZ", "Czech"},
        {1038, "hu_HU", "Hungarian"},               {1049, "ru_RU", "Russian"},
        {1058, "uk_UA", "Ukrainian"},               {1032, "el_GR", "Greek"},
        {1055, "tr_TR", "Turkish"},                 {1037, "he_IL", "Hebrew"},
    };
    return table;
}

QString QvSpellChecker::dictionaryName(int languageNumber) {
    for (const QvSpellLanguage& language : languages())
        if (language.number == languageNumber)
            return QString::fromLatin1(language.dictionary);
    return {};
}

QString QvSpellChecker::dictionaryFolder() { return g_dictionaryFolder; }
void QvSpellChecker::setDictionaryFolder(const QString& folder) { g_dictionaryFolder = folder; }

bool QvSpellChecker::open(int languageNumber, const QString& userWordFile, QString& error) {
    // Reset first, so a failing open leaves the checker closed rather than holding the previous
    // language.
    hunspell_.reset();
    const QString name = dictionaryName(languageNumber);
    if (name.isEmpty()) {
        error = QStringLiteral("no dictionary for language %1").arg(languageNumber);
        return false;
    }
    const QString base = QDir(g_dictionaryFolder).filePath(name);
    const QString aff = base + QStringLiteral(".aff"), dic = base + QStringLiteral(".dic");
    // Both files are checked here because this is the only place a missing dictionary is reported
    // as an error.
    for (const QString& path : {aff, dic})
        if (!QFileInfo(path).isReadable()) {
            error = QStringLiteral("dictionary file %1 not found").arg(path);
            return false;
        }
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // The dictionary's declared encoding decides whether words are sent as UTF-8 or Latin-1; the
    // comparison ignores case, so "utf-8" also counts.
    utf8_ = QString::fromStdString(hunspell_->get_dict_encoding()).compare(QStringLiteral("UTF-8"),
                                                                           Qt::CaseInsensitive) == 0;
    // Kept even when empty or unreadable, so that addWord reports the failure later instead of
    // open.
    userWordFile_ = userWordFile;
    QFile words(userWordFile);
    // A missing word list is not an error. Each line is trimmed, which also drops a stray '\r',
    // and is added to the loaded dictionary only.
    if (!userWordFile.isEmpty() && words.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& line : QString::fromUtf8(words.readAll()).split(u'\n'))
            if (!line.trimmed().isEmpty())
                hunspell_->add(encode(line.trimmed()));
    return true;
}

std::string QvSpellChecker::encode(const QString& word) const {
    // For Latin-1 dictionaries, characters outside Latin-1 become '?' in the conversion.
    return utf8_ ? word.toStdString() : word.toLatin1().toStdString();
}

QString QvSpellChecker::decode(const std::string& word) const {
    return utf8_ ? QString::fromStdString(word) : QString::fromLatin1(word.data(), qsizetype(word.size()));
}

// A digit anywhere skips the word ("HL7"), and so does a word with no small letter ("XIV", "OK",
// or an empty word). "Xiv" still reaches the regular expression, which ignores case.
bool QvSpellChecker::isSkipped(const QString& word) {
    bool hasLower = false;
    for (QChar c : word) {
        if (c.isDigit())
            return true;
        hasLower = hasLower || c.isLower();
    }
    if (!hasLower)
        return true;  // all capitals, which also covers Roman numerals in capitals
    // In small letters only list numbers made of i, v and x: "mix" or "dim" are words to check.
    static const QRegularExpression roman(QStringLiteral("^x{0,3}(ix|iv|v?i{0,3})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only numerals up to xxxix match: "xiv" has x then iv, but "mix" fails at its m, and "xl" or
    // "c" are checked as words.
    return roman.match(word).hasMatch();
}

bool QvSpellChecker::isCorrect(const QString& word) const {
    // The ignore list is compared without case, so ignoring "Foo" also passes "foo".
    if (!hunspell_ || isSkipped(word) || ignored_.contains(word, Qt::CaseInsensitive))
        return true;
    return hunspell_->spell(encode(word));
}

QStringList QvSpellChecker::suggestions(const QString& word) const {
    QStringList out;
    if (hunspell_)
        for (const std::string& s : hunspell_->suggest(encode(word)))
            out << decode(s);
    return out;
}

void QvSpellChecker::ignore(const QString& word) { ignored_ << word; }

// The word goes to hunspell before the file is touched, so it is accepted even when the write
// fails. It is stored as UTF-8, which is how open reads the list back.
bool QvSpellChecker::addWord(const QString& word, QString& error) {
    if (hunspell_)
        hunspell_->add(encode(word));
    QFile file(userWordFile_);
    if (userWordFile_.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text)) {
        error = QStringLiteral("cannot write the word list %1: %2").arg(userWordFile_, file.errorString());
        return false;
    }
    const QByteArray line = word.toUtf8() + '\n';
    if (file.write(line) != line.size()) {
        error = QStringLiteral("cannot write the word list %1: %2").arg(userWordFile_, file.errorString());
        return false;
    }
    return true;
}

// A word starts at a letter or digit and runs over letters, digits and apostrophes. Trailing
// apostrophes are then cut, keeping at least one character: "dogs' " gives "dogs".
std::vector<QvSpellChecker::Issue> QvSpellChecker::check(const QString& text) const {
    std::vector<Issue> issues;
    QString previous;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (text[i].isLetterOrNumber()) {
            qsizetype end = i;
            while (end < n && isWordChar(text[end]))
                ++end;
            while (end > i + 1 && text[end - 1] == u'\'')  // a closing quote is not part of the word
                --end;
            const QString word = text.mid(i, end - i);
            // A repeat is reported instead of a spelling check: in "teh teh" the second word is
            // only a RepeatedWord.
            if (!previous.isEmpty() && previous.compare(word, Qt::CaseInsensitive) == 0)
                issues.push_back({IssueKind::RepeatedWord, i, word.size(), word, {}});
            else if (!isCorrect(word))
                issues.push_back({IssueKind::Misspelled, i, word.size(), word, suggestions(word)});
            previous = word;
            i = end;
            continue;
        }
        // Walks back over the spaces before the mark. In "word ,x" the issue starts at 4 with
        // length 2 (" ,"). Nothing is reported when the spaces begin the text or follow a line
        // end, and tabs are not counted.
        if (QStringLiteral(",.;:!?").contains(c) && i > 0 && text[i - 1] == u' ') {
            qsizetype start = i - 1;
            while (start > 0 && text[start - 1] == u' ')
                --start;
            if (start > 0 && text[start - 1] != u'\n')
                issues.push_back({IssueKind::SpaceBeforePunctuation, start, i + 1 - start, text.mid(start, i + 1 - start), {}});
        }
        // Only blanks between two words make a repetition; punctuation or a line end breaks it.
        if (c != u' ' && c != u'\t')
            previous.clear();
        ++i;
    }
    return issues;
}
