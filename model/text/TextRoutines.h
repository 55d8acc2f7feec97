#pragma once
// Small stateless text routines shared by every subsystem: pieces of delimited texts, the halves
// of name=value lines, XML escaping, decimal texts that do not depend on the locale, the HL7
// timestamp. A piece is the text between two occurrences of a delimiter, counted from 1.

#include <QDateTime>
#include <QString>
#include <QStringList>

// 1 plus the number of non-overlapping occurrences of the delimiter, searched from the left;
// 1 for an empty text or an empty delimiter.
int CountPieces(const QString& text, const QString& delimiter);
// The n-th piece; the first piece for n of 1 or less, empty beyond the last piece. The delimiter
// may be longer than one character.
QString GetPiece(const QString& text, const QString& delimiter, int n);
// Pieces n to m joined by the delimiter, as far as they exist; piece n alone when m is not greater
// than n; empty for an empty text or n of 0 or less.
QString GetPieces(const QString& text, const QString& delimiter, int n, int m);
// The text with piece n replaced by value; missing pieces before it are added empty. n of 0 or
// less leaves the text as it is.
QString SetPiece(const QString& text, const QString& delimiter, int n, const QString& value);

// The text before the first "="; empty when there is none.
QString GetNamePart(const QString& line);
// The whole text after the first "="; the whole line when there is none.
QString GetValuePart(const QString& line);

// The text trimmed (QvText::trim) with & < > " and the three apostrophes (', U+2019 and U+00B4,
// and U+0092 for text read byte for byte) written as entities; an existing entity is escaped again.
QString EscapeXmlText(const QString& text);
// EscapeXmlText with "%" also written "&#37;", for DTD attribute defaults and schema annotations.
QString EscapeSchemaText(const QString& text);
// A name usable as XML element name: "_" in front of a leading digit, blanks become "_", every
// character other than A-Z, a-z, 0-9, "_", "-", "." and ":" becomes "-".
QString MakeXmlName(const QString& name);
// Every run of two or more blanks becomes as many copies of nbsp as it has blanks, so that an
// HTML view keeps the spacing; single blanks stay.
QString KeepBlankRuns(const QString& text, const QString& nbsp);
// The delimiter of CurrentDelimiters() that an HL7 escape letter (E, F, R, S, T, any case) stands
// for; empty for every other letter, those of the formatting and hex escapes included.
QString EscapeCodeChar(QChar letter);

// Up to 15 significant digits with "." whatever the locale, fixed unless the exponent is 15 or
// more or below -4 ("1E20", "1.5E-7"); zero gives "0".
QString FloatToDotStr(double value);
// Reads a number written with "." or "," as decimal separator in any default QLocale. Throws
// QvFormatError naming the text when it holds no number.
double DotStrToFloat(const QString& text);
namespace QvDayNumbers {

// Stored dates and times are day numbers: days since 30 Dec 1899 with the time of day as fraction
// (counted forward from the start of the day also before day zero), read as local time; 0 is no
// date: an invalid QDateTime, and back.
QDateTime toDateTime(double dayNumber);
double fromDateTime(const QDateTime& dateTime);
// A stored day number; missing, "0" or no number is no date (0): one bad entry must not stop a
// record loading.
double fromText(const QString& text);

}  // namespace QvDayNumbers

// The next multiple of abs(m) above value, the division truncated toward zero; value when m is 0.
int NextMultipleAbove(int value, int m);
// yyyyMMddhhmmss.zzz followed by the offset from UTC as +hhmm or -hhmm ("+" for zero); empty for
// an invalid date and time.
QString DateTimeToHL7TS(const QDateTime& dateTime);

// The enumeration value's name from the enumeration's name list; empty outside the list.
QString GetEnumText(const QStringList& names, int ordinal);
