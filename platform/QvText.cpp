/*
 * Converts between Windows-1252 bytes and QString, one byte per UTF-16 code unit, and offers small
 * text helpers. It handles line splitting and trimming of control characters, and name=value lists
 * kept as string lists, searched line by line or through QvNameValueIndex. It also writes and
 * reads comma-separated text with quoting.
 */
#include "platform/QvText.h"

#include <array>

namespace QvText {
namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the byte for a code unit, or -1. Values below 0x80 and from 0xA0 to 0xFF pass unchanged;
// anything else must appear in kHigh. So U+0081 gives 0x81, while U+0080 and every surrogate give
// -1.
int encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

}  // namespace

// Every byte has a mapping, so decoding never fails and the result has exactly size characters.
QString fromWin1252(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString fromWin1252(const QByteArray& bytes) { return fromWin1252(bytes.constData(), bytes.size()); }

QByteArray toWin1252(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = encodeChar(src[i].unicode());
        dst[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool isWin1252Encodable(const QString& text) {
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0)
            return false;
    return true;
}

// C0 controls, DEL and the C1 range become '?', and "..." marks a cut.
QString sample(const QString& text, int max) {
    QString out = text.left(max);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = u'?';
    return text.size() > max ? out + QStringLiteral("...") : out;
}

QString oneLine(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out = text;
    // CRLF goes first so that it becomes one blank, not two: "a\r\nb" gives "a b".
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

// CR, LF and CRLF each end a line, and a final terminator adds no empty line. "a\r\n\nb" gives
// ["a", "", "b"], "a\n" gives ["a"], and empty text gives an empty list.
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Strips every code unit up to 32, controls included, which is not the same set that
// QString::trimmed uses.
QString trimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() <= 32)
        ++i;
    return text.mid(i);
}

QString trimRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).unicode() <= 32)
        --n;
    return text.left(n);
}

QString trim(const QString& text) { return trimLeft(trimRight(text)); }

int indexOfName(const QStringList& lines, const QString& name) {
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype eq = line.indexOf(u'=');
        // Only the first '=' counts, so a name holding '=' never matches, and an empty name
        // matches a line starting with '='. The first matching line wins.
        if (eq == name.size() && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString valueOf(const QStringList& lines, const QString& name) {
    const int i = indexOfName(lines, name);
    // The line found has its first "=" right after the name.
    return i < 0 ? QString() : lines.at(i).mid(name.size() + 1);
}

bool hasName(const QStringList& lines, const QString& name) { return indexOfName(lines, name) >= 0; }

void setValue(QStringList& lines, const QString& name, const QString& value) {
    const int i = indexOfName(lines, name);
    // An empty value removes only the first matching line. Otherwise the line is replaced in
    // place, or appended at the end.
    if (value.isEmpty()) {
        if (i >= 0)
            lines.removeAt(i);
        return;
    }
    const QString line = name + u'=' + value;
    if (i < 0)
        lines.append(line);
    else
        lines[i] = line;
}

// Entries are views into the strings of lines_, so lines_ must stay unchanged for the index's
// life. as_const keeps the loop from detaching the shared list. Lines without '=' are skipped;
// duplicate names are kept, and find returns the first.
QvNameValueIndex::QvNameValueIndex(const QStringList& lines) : lines_(lines) {
    entries_.reserve(size_t(lines_.size()));
    for (const QString& line : std::as_const(lines_)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            entries_.push_back({QStringView(line).left(eq), QStringView(line).mid(eq + 1)});
    }
}

namespace {

// Names are ASCII keys in practice: compare those without the cost of full case folding.
bool sameNameWithoutCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x < 0x80 && y < 0x80) {
            // Two different ASCII units are equal only when both are letters that differ in the
            // case bit. '@' and '`' also differ only by 0x20, but fail the a..z test.
            if ((x | 0x20) != (y | 0x20) || (x | 0x20) < u'a' || (x | 0x20) > u'z')
                return false;
            continue;
        }
        // At the first non-ASCII difference, the whole names are compared with Qt's full case
        // folding.
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    return true;
}

}  // namespace

const QvNameValueIndex::Entry* QvNameValueIndex::find(QStringView name) const {
    for (const Entry& e : entries_)
        if (sameNameWithoutCase(e.name, name))
            return &e;
    return nullptr;
}

QString QvNameValueIndex::value(QStringView name) const {
    const Entry* e = find(name);
    return e ? e->value.toString() : QString();
}

int QvNameValueIndex::number(QStringView name, int fallback) const {
    const Entry* e = find(name);
    if (!e)
        return fallback;
    bool ok = false;
    // The value is trimmed first, so "  42 " gives 42; text that is not a number gives fallback.
    const int v = e->value.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QString commaText(const QStringList& items) {
    // A lone empty item is written as "" so it reads back as one item; an empty list gives empty
    // text.
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (int i = 0; i < items.size(); ++i) {
        const QString& s = items.at(i);
        bool quote = false;
        for (QChar c : s)
            if (c.unicode() <= 32 || c == u'"' || c == u',') {
                quote = true;
                break;
            }
        if (i > 0)
            out += u',';
        if (quote) {
            out += u'"';
            out += QString(s).replace(u'"', QStringLiteral("\"\""));
            out += u'"';
        } else {
            out += s;
        }
    }
    return out;
}

QStringList fromCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    // Blanks separate items as well as commas: "a b" reads as ["a", "b"], and "a,,b" as ["a", "",
    // "b"].
    auto isBlank = [&](qsizetype i) { return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= 32; };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (text.at(p) == u'"') {
            ++p;
            while (p < n) {
                if (text.at(p) == u'"') {
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            while (p < n && text.at(p).unicode() > 32 && text.at(p) != u',')
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (isBlank(p))
            ++p;
        if (p < n && text.at(p) == u',') {
            // A comma that ends the text adds an empty last item, so "a," gives ["a", ""],
            // matching how commaText writes it.
            if (p + 1 == n)
                items.append(QString());
            do {
                ++p;
            } while (isBlank(p));
        }
    }
    return items;
}

// Splits at every comma with no quote handling; quotes are simply dropped, and blank items are
// left out. ' "a", ,b' gives ["a", "b"].
QStringList nameList(const QString& text) {
    QStringList names;
    for (const QString& item : text.split(u',')) {
        QString name = item.trimmed();
        name.remove(u'"');
        name = name.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

}  // namespace QvText
