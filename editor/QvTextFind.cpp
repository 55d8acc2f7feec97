/*
 * Plain-text searching and replacing for the report editor. It offers a backward search with
 * 1-based positions, a forward search with 0-based positions, a replace-all that keeps the text
 * before the caret, and the caret status line.
 */
#include "editor/QvTextFind.h"

namespace {

// True when a letter or digit sits just before start or just after the match; a match at either
// end of t has nothing on that side.
bool touchesWord(const QString& t, qsizetype start, qsizetype length) {
    return (start > 0 && t[start - 1].isLetterOrNumber()) ||
           (start + length < t.size() && t[start + length].isLetterOrNumber());
}

}  // namespace

int FindBackward(const QString& s, const QString& t, bool wholeWord, bool matchCase, int p) {
    const qsizetype n = s.size();
    if (n == 0 || p < n || t.size() < n)
        return 0;
    const QString needle = matchCase ? s : s.toLower();
    const QString text = matchCase ? t : t.toLower();
    // Example: s "ab", t "xabab", p 5: end 5 gives start 3, "ab" matches there, so the answer is
    // 4.
    for (qsizetype end = qMin<qsizetype>(p, text.size()); end >= n; --end) {
        const qsizetype start = end - n;  // 0-based
        if (text[end - 1] != needle[n - 1] || text[start] != needle[0])
            continue;
        if (QStringView(text).mid(start, n) != needle)
            continue;
        if (wholeWord && touchesWord(text, start, n))
            continue;
        return int(start + 1);
    }
    return 0;
}

namespace QvTextFind {

qsizetype findForward(const QString& s, const QString& t, qsizetype from, bool wholeWord, bool matchCase) {
    if (s.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Searching again from at + 1 lets the whole-word test try overlapping occurrences too.
    for (qsizetype at = t.indexOf(s, qMax<qsizetype>(from, 0), cs); at >= 0; at = t.indexOf(s, at + 1, cs))
        if (!wholeWord || !touchesWord(t, at, s.size()))
            return at;
    return -1;
}

QString replaceAllFrom(const QString& s, const QString& replacement, const QString& t, qsizetype caret, bool matchCase) {
    caret = qBound<qsizetype>(0, caret, t.size());
    QString tail = t.mid(caret);
    if (!s.isEmpty())
        tail.replace(s, replacement, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return t.left(caret) + tail;
}

QString caretStatus(int line, int column, qsizetype size) {
    return QStringLiteral("Line = %1 col = %2         (size = %3 chrs)").arg(line).arg(column).arg(size);
}

}  // namespace QvTextFind
