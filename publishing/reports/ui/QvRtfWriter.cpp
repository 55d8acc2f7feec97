/*
 * Converts a QTextDocument to an RTF byte string in a single pass over its blocks and fragments.
 * Each block becomes a \pard paragraph with its alignment and an optional bullet. Each fragment
 * becomes a braced group that opens with its font index and style switches and then holds its
 * escaped text. Fonts are numbered in order of first use while the body is written, and the font
 * table is assembled afterwards and placed ahead of the body.
 */
#include "publishing/reports/ui/QvRtfWriter.h"

#include <QStringEncoder>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

namespace {

// A character as RTF text: control characters of RTF escaped, Windows-1252 as \'hh, the rest \uN?.
QByteArray escaped(QChar c) {
    switch (c.unicode()) {
    case u'\\': return "\\\\";
    case u'{': return "\\{";
    case u'}': return "\\}";
    case u'\t': return "\\tab ";
    case 0x2028:
    case 0x2029:
    case u'\n': return "\\line ";
    default: break;
    }
    if (c.unicode() < 0x80)
        return QByteArray(1, char(c.unicode()));
    QStringEncoder cp1252("windows-1252");
    const QByteArray bytes = cp1252.encode(QString(c));
    if (!cp1252.hasError() && bytes.size() == 1)
        return "\\'" + QByteArray::number(quint8(bytes[0]), 16).rightJustified(2, '0');
    return "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
}

QByteArray alignment(Qt::Alignment a) {
    // Qt::AlignCenter includes AlignHCenter, so it is tested first; anything without a horizontal
    // flag falls through to left.
    if (a & Qt::AlignHCenter)
        return "\\qc";
    if (a & Qt::AlignRight)
        return "\\qr";
    if (a & Qt::AlignJustify)
        return "\\qj";
    return "\\ql";
}

}  // namespace

QByteArray QvRtfWriter::toRtf(const QTextDocument& document) {
    QStringList fonts;
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \pard resets the paragraph formatting, so no alignment carries over from the previous
        // block.
        body += "\\pard" + alignment(block.blockFormat().alignment());
        if (block.textList())
            body += "{\\pntext\\bullet\\tab}";
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? document.defaultFont().family() : families.first();
            if (!fonts.contains(family))
                fonts.append(family);
            // The index is the family's position in fonts, which becomes its \f number in the
            // table built below.
            body += "{\\f" + QByteArray::number(fonts.indexOf(family));
            if (format.fontWeight() >= QFont::Bold)
                body += "\\b";
            if (format.fontItalic())
                body += "\\i";
            if (format.fontUnderline())
                body += "\\ul";
            const double size = format.fontPointSize();
            if (size > 0)
                body += "\\fs" + QByteArray::number(qRound(size * 2));
            body += ' ';
            for (const QChar c : fragment.text())
                body += escaped(c);
            body += '}';
        }
        body += "\\par\n";
    }
    // \deff0 needs a font 0, so an empty document still gets the default family as its single
    // entry.
    if (fonts.isEmpty())
        fonts.append(document.defaultFont().family());
    QByteArray table = "{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        table += "{\\f" + QByteArray::number(i) + "\\fnil ";
        for (const QChar c : fonts[i])
            table += escaped(c);
        table += ";}";
    }
    table += "}\n";
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0" + table + body + "}\n";
}
