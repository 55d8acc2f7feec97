#pragma once
// Turning the program's XML texts into report files with XSL stylesheets, and showing where an
// XML text is broken.

#include "platform/xml/QvXml.h"

#include <QString>
#include <QStringList>

#include <memory>

// A new XML document object.
std::unique_ptr<QvXml::Document> CreateDomDocument();

// Transforms the text of xmlLines (joined with CR LF) with the stylesheet at stylesheetPath and
// writes the result, followed by CR LF, to outputPath; kind becomes "html" or "xml". A declared
// UTF-16 encoding of the result's XML declaration is written as UTF-8. When the text is not
// well-formed the report goes to errorText and is shown (showError) or written to outputPath
// under an ERROR banner, and the result is false. A stylesheet that cannot be read or a failing
// transformation throws QvXml::XmlError.
bool XslTransformText(const QStringList& xmlLines, const QString& stylesheetPath, const QString& outputPath,
                      QString& kind, QString& errorText, bool showError);

namespace QvXslTransform {

// "Invalid XML: " reason CR "On line " n " pos " p ":" CR CR, the line, CR, p hyphens and "^",
// n being the 0-based line.
QString xmlParseErrorReport(const QvXml::ParseError& error, const QStringList& lines);

}  // namespace QvXslTransform
