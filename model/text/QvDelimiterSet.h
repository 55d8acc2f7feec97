#pragma once
// The HL7 delimiter set that every ER7 text of the program is written with, HL7 escaping and the
// pattern of valid escape sequences.

#include <QString>

struct QvDelimiterSet {
    // Six one-character texts; all empty until a profile's delimiters were first loaded.
    QString segmentTerminator, fieldSep, componentSep, subcomponentSep, repetitionSep, escapeChar;

    static QvDelimiterSet defaults();  // CR, "|", "^", "&", "~", "\"
    bool isLoaded() const { return !segmentTerminator.isEmpty(); }
    // Index n is also the separator of ER7 level n: 0 segment terminator, 1 field, 2 component,
    // 3 subcomponent, 4 repetition, 5 escape character; empty beyond.
    QString at(int index) const;
};

// The delimiter set of the calling thread: that of the engine context installed for it, else the
// program-wide one.
QvDelimiterSet& CurrentDelimiters();

// Gives the calling thread a delimiter set of its own while it lives (a worker's engine context).
class QvDelimiterScope {
public:
    explicit QvDelimiterScope(QvDelimiterSet* set);
    ~QvDelimiterScope();
    QvDelimiterScope(const QvDelimiterScope&) = delete;
    QvDelimiterScope& operator=(const QvDelimiterScope&) = delete;

private:
    QvDelimiterSet* previous_;
};

// The escape code letters.
inline constexpr char16_t kEscapeCodeEscape = u'E';
inline constexpr char16_t kEscapeCodeField = u'F';
inline constexpr char16_t kEscapeCodeComponent = u'S';
inline constexpr char16_t kEscapeCodeSubcomponent = u'T';
inline constexpr char16_t kEscapeCodeRepetition = u'R';

// Escapes the escape character, then the field, component, subcomponent and repetition
// separators of CurrentDelimiters; the text is returned unchanged while no set was loaded.
QString EscapeHl7Text(const QString& text);
// The regular expression of valid HL7 escape sequences for the current escape character, to be
// matched without case.
QString EscapeSequenceRegex();
// "[" + field, component, subcomponent, repetition and escape delimiters (a backslash doubled)
// + "]".
QString BuildDelimiterClass(const QvDelimiterSet& set);

class QvRegex;

namespace QvDelimiters {

// True when the text holds the current escape character and is made of valid escape sequences
// and text without raw delimiters. regex is the pattern object to work with.
bool isEscapedHl7Text(const QString& text, QvRegex& regex);

}  // namespace QvDelimiters

class QvTree;
// Resets CurrentDelimiters to the defaults, then takes the field separator and the encoding
// characters from the examples of fields 1 and 2 of the tree's header segment (MSH, BHS, FHS),
// when they are one and four characters long.
void LoadDelimitersFromProfile(const QvTree& tree);
