#include "model/text/QvDelimiterSet.h"

#include "platform/QvRegex.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

QvDelimiterSet g_programDelimiters;
thread_local QvDelimiterSet* t_delimiters = nullptr;

// Matched without case, as the parser matches escape sequences: hexadecimal data (\X0D0A\) is
// pairs of hexadecimal digits of either case, as messages carry line breaks.
const QString kBackslashEscapePattern = QStringLiteral(
    "(([\\\\][HNFSTRE][\\\\])|([\\\\]X([0-9A-F]{2})+[\\\\])|([\\\\]Z([0-9A-F]{2})+[\\\\])|"
    "([\\\\]C[0-9A-F]{4}[\\\\])|([\\\\]M[0-9A-F]{6}[\\\\])|([\\\\][.](sp|in|ti|sk)\\d+[\\\\])|"
    "([\\\\][.](br|fi|nf|ce)[\\\\]))+");

// A delimiter as it stands inside a regular-expression character class: a backslash doubled, and
// the characters that would end or negate the class, or make a range of its neighbours, escaped.
QString classMember(const QString& delimiter, bool first) {
    if (delimiter == u"\\")
        return QStringLiteral("\\\\");
    if (delimiter == u"]" || delimiter == u"-" || (first && delimiter == u"^"))
        return u'\\' + delimiter;
    return delimiter;
}

}  // namespace

QvDelimiterSet QvDelimiterSet::defaults() {
    return {QStringLiteral("\r"), QStringLiteral("|"), QStringLiteral("^"),
            QStringLiteral("&"),  QStringLiteral("~"), QStringLiteral("\\")};
}

QString QvDelimiterSet::at(int index) const {
    switch (index) {
    case 0: return segmentTerminator;
    case 1: return fieldSep;
    case 2: return componentSep;
    case 3: return subcomponentSep;
    case 4: return repetitionSep;
    case 5: return escapeChar;
    default: return {};
    }
}

QvDelimiterSet& CurrentDelimiters() { return t_delimiters ? *t_delimiters : g_programDelimiters; }

QvDelimiterScope::QvDelimiterScope(QvDelimiterSet* set) : previous_(t_delimiters) { t_delimiters = set; }
QvDelimiterScope::~QvDelimiterScope() { t_delimiters = previous_; }

QString EscapeHl7Text(const QString& text) {
    const QvDelimiterSet& d = CurrentDelimiters();
    if (text.isEmpty() || !d.isLoaded())
        return text;
    const QString& e = d.escapeChar;
    // Most values hold no delimiter: then none of the replacements below changes anything.
    const QString* delimiters[] = {&e, &d.fieldSep, &d.componentSep, &d.subcomponentSep, &d.repetitionSep};
    if (std::none_of(std::begin(delimiters), std::end(delimiters),
                     [&text](const QString* s) { return !s->isEmpty() && text.contains(*s); }))
        return text;
    QString out = text;
    const auto escape = [&](const QString& delimiter, char16_t code) {
        if (!delimiter.isEmpty())
            out.replace(delimiter, e + QChar(code) + e);
    };
    escape(e, kEscapeCodeEscape);
    escape(d.fieldSep, kEscapeCodeField);
    escape(d.componentSep, kEscapeCodeComponent);
    escape(d.subcomponentSep, kEscapeCodeSubcomponent);
    escape(d.repetitionSep, kEscapeCodeRepetition);
    return out;
}

QString EscapeSequenceRegex() {
    const QString& e = CurrentDelimiters().escapeChar;
    if (e.isEmpty() || e == u"\\")
        return kBackslashEscapePattern;
    QString pattern = kBackslashEscapePattern;
    return pattern.replace(QStringLiteral("[\\\\]"), u'[' + classMember(e, true) + u']');
}

// The delimiters alone: a separating comma would be a member of the class, and a comma beside
// valid escape sequences would then count as a raw delimiter.
QString BuildDelimiterClass(const QvDelimiterSet& set) {
    QString members;
    for (const QString* d : {&set.fieldSep, &set.componentSep, &set.subcomponentSep, &set.repetitionSep, &set.escapeChar})
        members += classMember(*d, members.isEmpty());
    return u'[' + members + u']';
}

bool QvDelimiters::isEscapedHl7Text(const QString& text, QvRegex& regex) {
    const QvDelimiterSet& d = CurrentDelimiters();
    if (d.escapeChar.isEmpty() || text.isEmpty() || !text.contains(d.escapeChar))
        return false;
    if (!regex.compile(EscapeSequenceRegex(), true) || !regex.match(text))
        return false;
    const QString rest = regex.removeAll(text);
    if (rest.isEmpty())
        return true;
    QvRegex delimiters(BuildDelimiterClass(d));
    return delimiters.isValid() && !delimiters.match(rest);
}
