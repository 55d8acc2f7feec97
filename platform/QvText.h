#pragma once
// Text helpers shared by every stored record: the Windows-1252 codec of stored 8-bit text and the
// string-list behaviour that name=value records rely on.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace QvText {

// Stored streams and list files hold 8-bit Windows-1252 text. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, so any byte sequence survives a round trip.
QString fromWin1252(const QByteArray& bytes);
QString fromWin1252(const char* data, qsizetype size);
// Characters the code page cannot hold become '?'.
QByteArray toWin1252(const QString& text);
bool isWin1252Encodable(const QString& text);

// Outside text quoted in a message: cut to max characters ("..." added) with control characters
// shown as "?".
QString sample(const QString& text, int max = 60);

// The text with every line break (CR LF, CR or LF) replaced by one blank: a stored name=value
// line holds one line of text.
QString oneLine(const QString& text);

// Splits text into lines ended by CR, LF or CR LF; a final line end adds no empty line.
QStringList splitLines(const QString& text);

// Removes every character up to and including blank (code <= 32) from both ends.
QString trim(const QString& text);
QString trimLeft(const QString& text);
QString trimRight(const QString& text);

// name=value lines: the name is the text before the first "=", compared without case;
// the first matching line wins.
int indexOfName(const QStringList& lines, const QString& name);
QString valueOf(const QStringList& lines, const QString& name);
bool hasName(const QStringList& lines, const QString& name);
// Replaces the value of the first line of that name, or appends a line; an empty value
// deletes the line, as the list's own Values property does.
void setValue(QStringList& lines, const QString& name, const QString& value);
// A flag as stored records write it: "1" or "0".
inline QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A name=value list indexed once for many lookups: names without case, the first line of a name
// winning, as valueOf does.
class QvNameValueIndex {
public:
    explicit QvNameValueIndex(const QStringList& lines);
    bool contains(QStringView name) const { return find(name) != nullptr; }
    QString value(QStringView name) const;  // empty when missing
    // The value as a whole number, blanks around it ignored; fallback when missing or no number.
    int number(QStringView name, int fallback = 0) const;

private:
    struct Entry {
        QStringView name;
        QStringView value;
    };
    const Entry* find(QStringView name) const;

    QStringList lines_;  // keeps the texts the entries look into
    std::vector<Entry> entries_;  // in line order: the first of a name is found first
};

// Comma text: items joined by ","; an item holding a blank, a control character, a comma or a
// double quote is quoted with doubled inner quotes; a single empty item is written "".
QString commaText(const QStringList& items);
// Reads comma text back: blanks outside quotes also separate items, a quoted item may hold them.
QStringList fromCommaText(const QString& text);
// A comma list of names: split at commas only, blanks around a name and quotes removed, so that
// the quoted form the settings write and a plain "Spec XML,spec rich txt" both read.
QStringList nameList(const QString& text);

}  // namespace QvText
