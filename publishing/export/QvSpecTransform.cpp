/*
 * Builds a tree's profile document as lines and replaces characters XML does not allow. When a
 * stylesheet is given, it runs the stylesheet through a temporary file and swaps the lines for the
 * transform's output. readOutput loads that output, re-serialized by QvXml when it parses as XML
 * and split as written when it does not.
 */
#include "publishing/export/QvSpecTransform.h"

#include "engine/generation/ProfileXmlWriter.h"
#include "engine/generation/XslTransform.h"
#include "model/program/TQVNSettings.h"
#include "model/store/TempFiles.h"
#include "platform/QvError.h"
#include "platform/QvRegex.h"
#include "platform/QvText.h"
#include "platform/xml/QvXml.h"

#include <QFile>

namespace {

// The transform's output file as lines: an XML result re-indented, anything else as written.
QStringList readOutput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QvIoError(path + QStringLiteral(": ") + file.errorString());
    QString text = QString::fromUtf8(file.readAll());
    // Without the line end the transform adds after its output.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    QvXml::Document document;
    // Whether loadXml succeeds decides the branch, so any text that does not parse keeps its own
    // line breaks.
    return QvText::splitLines(document.loadXml(text) ? document.toString() : text);
}

}  // namespace

QvSpecTransformResult TransformSpecToRichEdit(QvTree& tree, QStringList& lines, const QString& stylesheet,
                                              bool showErrors, const QvProfileXmlSource& source, TQVNSettings& settings) {
    QvSpecTransformResult result;
    // Whatever lines held before is dropped before the document is written into it.
    lines.clear();
    WriteSpecificationXml(tree, lines, {}, {}, qtmBodyOnly, source);
    QvRegex regex;
    ReplaceNonPrintableChars(lines, regex, settings.XmlSubstitute);
    // Without a stylesheet the result keeps its defaults: transformed false and error empty, so
    // the fallback message below is never set.
    if (stylesheet.isEmpty())
        return result;
    const QString temp = UniqueTempFileName(settings.ProjectDir, QStringLiteral("tmp"));
    // The file is removed at the end whether the transform succeeded, returned false or threw a
    // QvError.
    settings.RecordTempFile(temp);
    try {
        // XslTransformText fills kind and error itself; on a false return lines keep the cleaned
        // document.
        if (XslTransformText(lines, stylesheet, temp, result.kind, result.error, showErrors)) {
            lines = readOutput(temp);
            result.transformed = true;
        }
    } catch (const QvError& e) {
        // A QvError from readOutput arrives before lines is assigned, so lines keep the document
        // and transformed stays false.
        result.error = e.message();
    }
    QFile::remove(temp);
    // A failure without a reason still gets one, so callers can show error whenever transformed is
    // false.
    if (!result.transformed && result.error.isEmpty())
        result.error = QStringLiteral("the transform gave no result");
    return result;
}
