#pragma once
// Perl-compatible regular expressions over PCRE2 (8-bit code units, UTF-8). Character classes are
// ASCII's unless asked for (\d is [0-9] as the stored patterns expect); with Unicode classes \w,
// \d, \s and the POSIX classes follow Unicode properties. Compiled patterns are cached for the whole
// program; a QvRegex object holds its own match state, so one object is used by one thread.
// Matching has limits: a pattern that backtracks without end fails instead of hanging.

#include <QString>

#include <memory>
#include <vector>

class QvRegex {
public:
    QvRegex() = default;
    explicit QvRegex(const QString& pattern, bool caseless = false) { compile(pattern, caseless); }

    // False when the pattern does not compile; errorString() then says why and where.
    bool compile(const QString& pattern, bool caseless = false, bool unicodeClasses = false);
    bool isValid() const { return code_ != nullptr; }
    const QString& pattern() const { return pattern_; }
    const QString& errorString() const { return error_; }

    // Searches from start (a character index); the captures of the last match are kept.
    // False when nothing matches, also when the match limits were hit (matchFailed() tells).
    bool match(const QString& subject, qsizetype start = 0);
    bool matchFailed() const { return limitHit_; }
    // The same search from the start of a subject read where it is, without copying it; no capture
    // is kept (captured() reads none), so the subject need not outlive the call. The answers for
    // short subjects are kept until the next compile: a pattern checked against every value of a
    // message meets the same few characters again and again.
    bool matchInPlace(QStringView subject);
    // True when the whole subject matches.
    bool exactMatch(const QString& subject);
    int captureCount() const;
    // Character index and length of capture group i of the last match; -1 and 0 when unset.
    qsizetype capturedStart(int i = 0) const;
    qsizetype capturedLength(int i = 0) const;
    QString captured(int i = 0) const;

    // Every match replaced by replacement, in which $0..$9 (or ${n}) stand for the captures.
    QString replaceAll(const QString& subject, const QString& replacement);
    // Every match removed.
    QString removeAll(const QString& subject) { return replaceAll(subject, QString()); }

    struct Compiled;

private:
    QString pattern_;
    QString error_;
    std::shared_ptr<const Compiled> code_;
    QString subject_;
    QByteArray subjectUtf8_;
    std::vector<qsizetype> byteToChar_;  // built lazily for non-ASCII subjects
    std::vector<qsizetype> ovector_;     // byte offsets of the last match
    bool limitHit_ = false;
    bool subjectInPlace_ = false;  // subjectUtf8_ holds a subject read in place, not subject_
    // matchInPlace's answers by subject, for subjects of up to seven ASCII characters; a slot
    // remembers the last subject that fell on it. Empty until the first such match.
    struct ShortAnswer {
        quint64 key = 0;  // the length in the top byte, the characters below it; 0: unused
        bool matched = false;
        bool limitHit = false;
    };
    std::vector<ShortAnswer> shortAnswers_;

    bool matchWith(const QString& subject, qsizetype start, quint32 options);
    bool run(qsizetype byteStart, quint32 options, bool keepCaptures);
    void setSubject(const QString& subject);
    void narrow(QStringView subject);
    qsizetype toChar(qsizetype byteOffset) const;
    qsizetype toByte(qsizetype charIndex) const;
};
