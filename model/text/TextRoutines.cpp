#include "model/text/TextRoutines.h"

#include "model/text/QvDelimiterSet.h"
#include "platform/QvError.h"
#include "platform/QvText.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

// Walks text + delimiter from the left the way the piece routines read it: the appended delimiter
// ends the last piece, and the walk is over when nothing is left after a delimiter.
class PieceWalk {
public:
    PieceWalk(const QString& text, const QString& delimiter) : s_(text + delimiter), d_(delimiter) {}

    bool atEnd() const { return pos_ >= s_.size(); }
    QString next() {
        const qsizetype from = pos_;
        const qsizetype end = pieceEnd();
        pos_ = end + d_.size();
        return s_.mid(from, end - from);
    }
    void skip(int count) {
        for (; count > 0 && !atEnd(); --count)
            pos_ = pieceEnd() + d_.size();
    }

private:
    // An empty delimiter never splits. A longer one can overlap its appended copy so that no
    // occurrence is left; the rest is then the last piece.
    qsizetype pieceEnd() const {
        const qsizetype at = d_.isEmpty() || atEnd() ? -1 : s_.indexOf(d_, pos_);
        return at < 0 ? qMax(pos_, s_.size()) : at;
    }

    QString s_;
    QString d_;
    qsizetype pos_ = 0;
};

const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isXmlNameChar(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'-' ||
           c == u'.' || c == u':';
}

// The text as DotStrToFloat hands it to the locale: one written with the other separator gets the
// locale's one instead, and anything after a second separator is dropped ("1,5,7" reads 1.5 where
// "." is the separator). A whole number holds neither separator and passes unchanged.
QString withLocaleSeparator(const QString& text, const QString& separator) {
    if (text.contains(separator))
        return text;
    const QChar other = separator == u"." ? u',' : u'.';
    if (!text.contains(other))
        return text;
    return text.section(other, 0, 0) + separator + text.section(other, 1, 1);
}

}  // namespace

int CountPieces(const QString& text, const QString& delimiter) {
    if (delimiter.isEmpty())
        return 1;
    int count = 1;
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + delimiter.size()))
        ++count;
    return count;
}

QString GetPiece(const QString& text, const QString& delimiter, int n) {
    PieceWalk walk(text, delimiter);
    walk.skip(n - 1);
    return walk.next();
}

QString GetPieces(const QString& text, const QString& delimiter, int n, int m) {
    if (text.isEmpty() || n < 1)
        return {};
    if (m <= n)
        return GetPiece(text, delimiter, n);
    PieceWalk walk(text, delimiter);
    walk.skip(n - 1);
    QString result = walk.next();
    for (int k = n + 1; k <= m && !walk.atEnd(); ++k)
        result += delimiter + walk.next();
    return result;
}

QString SetPiece(const QString& text, const QString& delimiter, int n, const QString& value) {
    if (n < 1)
        return text;
    const int count = qMax(n, CountPieces(text, delimiter));
    PieceWalk walk(text, delimiter);
    QStringList pieces;
    pieces.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString piece = walk.next();
        pieces.append(j == n ? value : piece);
    }
    return pieces.join(delimiter);
}

QString GetNamePart(const QString& line) {
    const qsizetype at = line.indexOf(u'=');
    return at < 0 ? QString() : line.left(at);
}

// No length cap: long values (pasted tables, XML) come back whole.
QString GetValuePart(const QString& line) {
    const qsizetype at = line.indexOf(u'=');
    return at < 0 ? line : line.mid(at + 1);
}

QString EscapeXmlText(const QString& text) {
    const QString trimmed = QvText::trim(text);
    QString out;
    out.reserve(trimmed.size() + trimmed.size() / 8);
    for (const QChar c : trimmed) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'':
        case 0x2019:  // byte 0x92 of Windows-1252
        case 0x0092:  // the same byte read as Latin-1
        case 0x00B4: out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString EscapeSchemaText(const QString& text) {
    // A "%" would start a parameter entity reference inside a DTD.
    return EscapeXmlText(text).replace(u'%', QStringLiteral("&#37;"));
}

QString MakeXmlName(const QString& name) {
    if (name.isEmpty())
        return {};
    QString out = isAsciiDigit(name.front()) ? u'_' + name : name;
    for (QChar& c : out) {
        if (c == u' ')
            c = u'_';
        else if (!isXmlNameChar(c))
            c = u'-';
    }
    return out;
}

QString KeepBlankRuns(const QString& text, const QString& nbsp) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) != u' ') {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && text.at(end) == u' ')
            ++end;
        out += end - i == 1 ? QStringLiteral(" ") : nbsp.repeated(end - i);
        i = end;
    }
    return out;
}

QString EscapeCodeChar(QChar letter) {
    const QvDelimiterSet& d = CurrentDelimiters();
    switch (letter.toUpper().unicode()) {
    case kEscapeCodeEscape: return d.escapeChar;
    case kEscapeCodeField: return d.fieldSep;
    case kEscapeCodeRepetition: return d.repetitionSep;
    case kEscapeCodeComponent: return d.componentSep;
    case kEscapeCodeSubcomponent: return d.subcomponentSep;
    default: return {};
    }
}

QDateTime QvDayNumbers::toDateTime(double dayNumber) {
    if (dayNumber == 0 || !std::isfinite(dayNumber))
        return {};
    qint64 days = qint64(std::trunc(dayNumber));
    qint64 msecs = std::llround(std::fabs(dayNumber - double(days)) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        ++days;
    }
    return QDateTime(kDayZero.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

double QvDayNumbers::fromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0;
    const QDateTime local = dateTime.toLocalTime();
    const double days = double(kDayZero.daysTo(local.date()));
    const double fraction = double(local.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

double QvDayNumbers::fromText(const QString& text) {
    if (text.isEmpty() || text == u"0")
        return 0;
    try {
        return DotStrToFloat(text);
    } catch (const QvFormatError&) {
        return 0;
    }
}

// QString::number always writes the C locale. Its "1e+20" and "1e-05" become "1E20" and "1E-5",
// the form stored records already hold.
QString FloatToDotStr(double value) {
    if (value == 0)
        return QStringLiteral("0");
    const QString text = QString::number(value, 'g', 15).toUpper();
    const qsizetype e = text.indexOf(u'E');
    if (e < 0)
        return text;
    return text.left(e) + u'E' + QString::number(text.mid(e + 1).toInt());
}

double DotStrToFloat(const QString& text) {
    QLocale locale;
    // A group separator would let "1.234,5" pass as a number; the stored texts never hold one.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(withLocaleSeparator(text, locale.decimalPoint()), &ok);
    if (!ok)
        throw QvFormatError(QStringLiteral("'%1' is not a valid floating point value").arg(QvText::sample(text)));
    return value;
}

int NextMultipleAbove(int value, int m) {
    if (m == 0)
        return value;
    const int step = std::abs(m);
    return (value / step + 1) * step;
}

QString DateTimeToHL7TS(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    const int offset = dateTime.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return dateTime.toString(QStringLiteral("yyyyMMddhhmmss.zzz")) + (offset >= 0 ? u'+' : u'-') +
           QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString GetEnumText(const QStringList& names, int ordinal) { return names.value(ordinal); }
