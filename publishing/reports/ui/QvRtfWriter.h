#pragma once
// Rich text format for the report editor's ".RTF" saves (Qt reads and writes HTML and Markdown,
// not RTF): paragraphs with their alignment and bullets, runs with bold, italic and underline, one
// font table entry per family used, text in the Windows-1252 code page with \u escapes beyond it.

#include <QByteArray>

class QTextDocument;

class QvRtfWriter {
public:
    static QByteArray toRtf(const QTextDocument& document);
};
